// What to send to the terminal, as a function of what it shows now and the
// new memory screen: changed cells only, one colour string per change, the
// terminal's own scrolling for a screen that moved by one line. It knows
// the terminal only through the strings it is given, so it is tested
// without one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/types.h"

struct TerminalStrings {
    std::string foreground[16];  // selects each PC foreground colour
    std::string background[16];  // selects each PC background colour; 8 to 15 the bright ones (bit 7)
    bool adds_bold[16] = {};     // foregrounds that need bold (the bright half on 8 colours)
    std::string bold;
    std::string attributes_off;
    std::string clear;           // whole screen, cursor home
    std::string erase_to_end;    // of the line, in the current background
    std::string scroll_up;       // at the bottom of the scroll region
    std::string scroll_down;     // at its top
    std::string cursor_hidden;
    std::string cursor_shown;
    std::function<std::string(int row, int column)> move;         // 0-based
    std::function<std::string(int top, int bottom)> scroll_region; // 0-based, inclusive
    bool erase_uses_background = false;  // bce
    bool last_cell_scrolls = false;      // writing the bottom-right cell scrolls the screen
    std::string glyph[256];              // UTF-8 of each cell byte
};

class FrameWriter {
public:
    explicit FrameWriter(TerminalStrings strings);

    // The terminal's size, with its content unknown (start, resize, resume).
    void reset(int rows, int columns);

    // The bytes that make the terminal show `cells` (view_rows rows of 80
    // columns; the rest of the terminal blank in attribute 7).
    std::string update(const ScreenCell* cells, int view_rows, bool cursor_visible);

private:
    static constexpr uint32_t UNKNOWN = 0xFFFFFFFF;

    uint32_t target(const ScreenCell* cells, int view_rows, int row, int column) const;
    bool rows_equal(const std::vector<uint32_t>& wanted, int wanted_row, int shown_row) const;
    void scroll_if_moved(std::string& out, const std::vector<uint32_t>& wanted, int moving_rows);
    void move_to(std::string& out, int row, int column);
    void set_attr(std::string& out, uint8_t attr);
    void put(std::string& out, int row, int column, uint32_t cell);

    TerminalStrings t_;
    std::string merged_[16][16];  // foreground and background in one sequence, where they can be
    int rows_ = 0;
    int columns_ = 0;
    bool clear_first_ = true;
    std::vector<uint32_t> shown_;  // what the terminal shows, row by row
    int foreground_ = -1;          // -1: not known
    int background_ = -1;
    bool bold_ = false;
    int cursor_row_ = -1;
    int cursor_column_ = -1;
    int cursor_visible_ = -1;
};
