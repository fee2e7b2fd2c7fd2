// The few types every subsystem speaks: a screen cell is a PC text-mode word
// (character byte low, attribute byte high), and the screen is 80 columns
// wide whatever the terminal is.
#pragma once

#include <cstdint>

using ScreenCell = uint16_t;

constexpr int SCREEN_COLS = 80;
constexpr int MAX_SCREEN_ROWS = 50;

// The program's own attributes.
constexpr uint8_t ATTR_TEXT = 0x07;         // light grey on black
constexpr uint8_t ATTR_STATUS = 0x30;       // black on cyan
constexpr uint8_t ATTR_STATUS_NAME = 0x3B;  // light cyan on cyan
constexpr uint8_t ATTR_BLANK = 0x00;        // black on black, behind a line

constexpr ScreenCell make_cell(uint8_t ch, uint8_t attr) {
    return static_cast<ScreenCell>(attr << 8 | ch);
}
constexpr uint8_t cell_char(ScreenCell c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t cell_attr(ScreenCell c) { return static_cast<uint8_t>(c >> 8); }
