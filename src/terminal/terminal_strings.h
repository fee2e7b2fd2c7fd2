// Everything the screen writers send that comes from the terminal's entry,
// read once at start-up into one struct: every writer (the 80-column pc
// screen, the text screen) draws from the same strings, so a terminal quirk
// is learnt in one place and no writer keeps a copy of its own.
#pragma once

#include <functional>
#include <string>

#include "terminal/palette.h"

struct TerminalStrings {
    // Colours. `depth` is how the terminal shows them, decided once for
    // every writer; the pc screen's 16 selections are formatted from it.
    bool colour = false;  // setaf and setab exist and at least 8 colours
    ColourDepth depth = ColourDepth::colours8;
    std::string foreground[16];  // selects each PC foreground colour
    std::string background[16];  // selects each PC background colour; 8 to 15 the bright ones (bit 7)
    bool adds_bold[16] = {};     // foregrounds that need bold (the bright half on 8 colours)

    // Attributes; each empty where the terminal lacks it, and then left out.
    std::string bold, dim, italic, underline, reverse, strike;
    std::string attributes_off;  // every attribute and colour

    std::string clear;           // whole screen, cursor home
    std::string erase_to_end;    // of the line, in the current background where bce
    std::string scroll_up;       // at the bottom of the scroll region
    std::string scroll_down;     // at its top
    std::string cursor_hidden;
    std::string cursor_shown;
    std::string insert_blank;    // one blank at the cursor, the rest of the row moving right
    std::string delete_cell;     // the cell at the cursor, the rest of the row moving left
    std::function<std::string(int row, int column)> move;           // 0-based
    std::function<std::string(int columns)> forward;                // on the same row; may be empty
    std::function<std::string(int top, int bottom)> scroll_region;  // 0-based, inclusive; may be empty
    std::function<std::string(int rows)> whole_region;  // the scroll region back to the whole terminal; may be empty
    bool erase_uses_background = false;  // bce
    bool last_cell_scrolls = false;      // writing the bottom-right cell scrolls the screen
    std::string glyph[256];              // UTF-8 of each pc cell byte
};

// The text screen's writer reads the same strings.
using TextTerminalStrings = TerminalStrings;
