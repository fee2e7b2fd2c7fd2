// The viewer's modes and the size of its text area, one record for the run:
// start-up gives them their first values from the switches, the toggles
// change them, and the renderers read them on every line. The session owns
// it; each subsystem is handed the record, never a global.
#pragma once

#include <cstdint>

// last_line until a drawing has met the end of the file: above any line number
// the page index can reach, so it never limits a move by itself.
constexpr int32_t LAST_LINE_UNKNOWN = 650000;

struct Settings {
    int16_t ansi_enabled = 1;    // interpret ANSI sequences and attribute codes
    int16_t clrscr_mode = 0;     // clear the screen before each page (with ANSI on)
    int16_t force_25_lines = 0;  // use 25 rows of a tall screen
    // The modes that choose a file's view; the pager keeps the view shown.
    int16_t art_mode = 0;        // the art view while ANSI display is on (W)
    int16_t text_mode = 0;       // the text view (U; never with art_mode)
    int16_t pixel_view = 0;      // the art view drawn in pixels (V, /v)
    int16_t view_switched = 0;   // /w, /u or /l chose the view: no file's content changes it
    int16_t play = 0;            // /p: the art view plays each file as it opens
    int32_t baud = 28800;        // --baud: the speed a playback starts at (0 for Max)
    int16_t text_rows = 24;      // rows of file text; the status line sits below them
    int32_t last_line = LAST_LINE_UNKNOWN;  // last line of the file once a drawing reached it
};
