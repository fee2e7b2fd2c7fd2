/*
 * Keeps the viewer's modes as globals that one function returns to their starting values.
 */
#include "common/settings.h"

int16_t ansi_enabled = 1;
int16_t clrscr_mode = 0;
int16_t force_25_lines = 0;
int16_t art_mode = 0;
int16_t text_rows = 24;
uint8_t current_attr = 7;
int32_t last_line = LAST_LINE_UNKNOWN;
StatusLine* status_line = nullptr;

// Repeats the initialisers above, so change a default in both places.
void reset_viewer_settings() {
    ansi_enabled = 1;
    clrscr_mode = 0;
    force_25_lines = 0;
    art_mode = 0;
    text_rows = 24;
    current_attr = 7;
    last_line = LAST_LINE_UNKNOWN;
    status_line = nullptr;
}
