// What to send to the terminal, as a function of what it shows now and the
// new memory screen: only cells that look different, only the colours a
// cell shows, the terminal's own scrolling for a screen that moved by a
// line and its own deleting and inserting for one that moved by a column.
// The last frame goes in and the next comes out, nothing else changes, so
// it is tested without a terminal and a trial costs nothing to throw away.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/types.h"
#include "terminal/terminal_strings.h"

// What the terminal was last sent that later bytes depend on: the colours
// selected and where the cursor stands (-1 where not known).
struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    int row = -1;
    int column = -1;
};

// What the terminal shows, as far as the writer knows it. Only the cells
// the view can use (80 x 50) are kept, whatever the terminal's size: the
// rest is kept blank in the view's black.
struct Frame {
    static constexpr uint32_t UNKNOWN = 0xFFFFFFFF;

    // The terminal's size with its content unknown (start, resize, resume):
    // the next frame clears it first.
    static Frame unknown(int rows, int columns);

    int terminal_rows = 0;
    int terminal_columns = 0;
    int rows = 0;                 // kept, at most 50
    int columns = 0;              // kept, at most 80
    std::vector<uint32_t> shown;  // each kept cell as it looks, row by row; UNKNOWN where not known
    Pen pen;
    int cursor_visible = -1;      // -1: not known
    bool cleared = false;         // false: nothing is known, not even beside and below the view
};

struct FrameUpdate {
    std::string bytes;
    Frame frame;
};

class FrameWriter {
public:
    explicit FrameWriter(TerminalStrings strings);

    // The bytes that take the terminal from `last` to showing `cells`
    // (view_rows rows of 80 columns; the rest of the terminal blank in the
    // view's black), and the frame it shows then.
    FrameUpdate next(const Frame& last, const ScreenCell* cells, int view_rows, bool cursor_visible) const;

private:
    struct Draft;

    uint32_t look(ScreenCell cell) const;
    std::string_view move_string(int row, int column) const;
    void move_to(std::string& out, Pen& pen, int row, int column) const;
    void set_attr(std::string& out, Pen& pen, uint32_t cell) const;
    void put(Draft& d, uint32_t* have, int row, int column, uint32_t cell) const;
    void put_last_cell(Draft& d, uint32_t* have, int row, int column, uint32_t cell) const;
    void update_row(Draft& d, uint32_t* have, const uint32_t* want, int row) const;
    bool scroll_if_moved(Draft& d, const std::vector<uint32_t>& wanted, int moving_rows) const;
    bool shift_sideways(Draft& d, const std::vector<uint32_t>& wanted, int moving_rows) const;
    void blank_beside(Draft& d, int row, int from, int to) const;
    void clear(Draft& d) const;

    TerminalStrings t_;
    bool plain_foreground_[16];  // selections in the form that can be merged with another
    bool plain_background_[16];
    int background_look_[16];    // backgrounds that look the same count as one
    // Foreground and background in one sequence, cursor moves and moves
    // right on the row, each formatted the first time it is needed: a memo
    // of t_'s strings, never part of a frame.
    mutable std::string merged_[16][16];
    // The cursor moves end to end in one string (a string per cell would
    // cost more than the bytes it holds); each cell's entry is its offset
    // there times 256 plus its length, 0 until formatted.
    mutable std::string move_bytes_;
    mutable std::vector<uint32_t> move_at_;
    mutable std::string long_move_;
    mutable std::vector<std::string> forwards_;
};
