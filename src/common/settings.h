// Viewer settings, global for the run: start-up gives them their first
// values from the switches, the pager's toggles change two of them, and the
// renderers read them on every line.
#pragma once

#include <cstdint>

class StatusLine;

extern int16_t ansi_enabled;    // interpret ANSI sequences and attribute codes
extern int16_t clrscr_mode;     // clear the screen before each page (with ANSI on)
extern int16_t force_25_lines;  // use 25 rows of a tall screen
extern int16_t art_mode;        // show the art view while ANSI display is on
extern int16_t text_rows;       // rows of file text; the status line sits below them
extern uint8_t current_attr;    // attribute of drawn cells, 7 at the start of every line
extern int32_t last_line;       // last line of the file once a drawing reached it
extern StatusLine* status_line;

// last_line until a drawing has met the end of the file: above any line number
// the page index can reach, so it never limits a move by itself.
constexpr int32_t LAST_LINE_UNKNOWN = 650000;

// Back to the values of program start (start-up and tests).
void reset_viewer_settings();
