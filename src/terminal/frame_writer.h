// What to send to the terminal, as a function of what it shows now and the
// new memory screen: only cells that look different, only the colours a
// cell shows, the terminal's own scrolling for a screen that moved by a
// line and its own deleting and inserting for one that moved by a column.
// It knows the terminal only through the strings it is given, so it is
// tested without one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
    std::string insert_blank;    // one blank at the cursor, the rest of the row moving right
    std::string delete_cell;     // the cell at the cursor, the rest of the row moving left
    std::function<std::string(int row, int column)> move;            // 0-based
    std::function<std::string(int columns)> forward;                 // on the same row; may be empty
    std::function<std::string(int top, int bottom)> scroll_region;   // 0-based, inclusive
    bool erase_uses_background = false;  // bce
    bool last_cell_scrolls = false;      // writing the bottom-right cell scrolls the screen
    std::string glyph[256];              // UTF-8 of each cell byte
};

class FrameWriter {
public:
    explicit FrameWriter(TerminalStrings strings);

    // The terminal's size, with its content unknown (start, resize, resume).
    // Only the cells the view can use (80 x 50) are kept, whatever the
    // size: the rest stays as the first clear left it.
    void reset(int rows, int columns);

    // The bytes that make the terminal show `cells` (view_rows rows of 80
    // columns; the rest of the terminal blank in attribute 7).
    std::string update(const ScreenCell* cells, int view_rows, bool cursor_visible);

private:
    static constexpr uint32_t UNKNOWN = 0xFFFFFFFF;

    uint32_t look(ScreenCell cell) const;
    int mismatches(const std::vector<uint32_t>& wanted, int wanted_row, int shown_row, int shift = 0) const;
    // What an update may try and take back.
    struct State {
        std::vector<uint32_t> shown;
        int foreground, background;
        bool bold;
        int cursor_row, cursor_column;
    };
    State state() const;
    void restore(const State& s);

    bool scroll_if_moved(std::string& out, const std::vector<uint32_t>& wanted, int moving_rows);
    bool shift_sideways(std::string& out, const std::vector<uint32_t>& wanted, int moving_rows);
    std::string_view move_string(int row, int column);
    void move_to(std::string& out, int row, int column);
    bool same_colours(uint32_t cell) const;
    void set_attr(std::string& out, uint32_t cell);
    void put(std::string& out, int row, int column, uint32_t cell);
    void put_last_cell(std::string& out, int row, int column, uint32_t cell);
    void update_row(std::string& out, const uint32_t* want, int row);
    void blank_beside(std::string& out);

    TerminalStrings t_;
    std::string merged_[16][16];  // foreground and background in one sequence, where they can be
    int background_look_[16];     // backgrounds that look the same count as one
    int rows_ = 0;                 // kept, at most 50
    int columns_ = 0;              // kept, at most 80
    int terminal_rows_ = 0;        // the terminal's own size
    int terminal_columns_ = 0;
    bool clear_first_ = true;
    std::vector<uint32_t> shown_;      // what the terminal shows, as it looks, row by row
    // Cursor moves, formatted once each, end to end in one string: a string
    // per cell would cost more than the bytes it holds. Each cell's entry
    // is its offset there times 256 plus its length; 0 until formatted.
    std::string move_bytes_;
    std::vector<uint32_t> move_at_;
    std::string long_move_;
    std::vector<std::string> forwards_;  // moves right on the row, by distance
    int foreground_ = -1;              // -1: not known
    int background_ = -1;
    bool bold_ = false;
    int cursor_row_ = -1;
    int cursor_column_ = -1;
    int cursor_visible_ = -1;
};
