// How many rows the view takes of a terminal of a given height, and how many
// of them hold text: one pure rule, settled once at start-up.
#pragma once

#include <cstdint>

struct ScreenSize {
    int console_rows = 0;  // rows of the memory screen, status row included
    int16_t text_rows = 0; // 0: the terminal is too small to show a view
};

ScreenSize screen_size(int terminal_rows, bool force_25_lines);
