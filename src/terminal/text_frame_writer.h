// What to send to the terminal for the text screen, as a function of what it
// shows now and the new text screen: changed cells only, colours as SGR in
// the terminal's own palette, attributes as its terminfo has them, and the
// terminal's own scrolling of the text rows for a view that moved by a row.
// Kept apart from the 80-column writer: its cells are Unicode characters of
// any width over the terminal's whole size, not PC words.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/text_cell.h"
#include "terminal/palette.h"

struct TextTerminalStrings {
    bool colour = false;  // setaf and setab exist and at least 8 colours
    ColourDepth depth = ColourDepth::colours8;
    // Each empty where the terminal lacks it: that attribute is left out.
    std::string bold, dim, italic, underline, reverse, strike;
    std::string attributes_off;  // every attribute and colour
    std::string clear;           // whole screen, cursor home
    std::string erase_to_end;    // of the line
    std::string scroll_up;       // at the bottom of the scroll region
    std::string scroll_down;     // at its top
    std::string cursor_hidden;
    std::string cursor_shown;
    std::function<std::string(int row, int column)> move;           // 0-based
    std::function<std::string(int top, int bottom)> scroll_region;  // may be empty
    bool erase_uses_background = false;  // bce
    bool last_cell_scrolls = false;      // writing the bottom-right cell scrolls the screen
};

// What later bytes depend on: the style selected and the cursor (-1 where
// not known).
struct TextPen {
    bool known = false;
    TextStyle style;
    int row = -1;
    int column = -1;
};

struct TextFrame {
    // The terminal's size with its content unknown: the next frame clears it.
    static TextFrame unknown(int rows, int columns);

    int rows = 0;
    int columns = 0;
    std::vector<TextScreenCell> shown;  // what each cell shows, row by row
    TextPen pen;
    int cursor_visible = -1;  // -1: not known
    // The screen was cleared, and the scroll region is the text rows (all
    // rows but the status row at the bottom).
    bool cleared = false;
};

struct TextFrameUpdate {
    std::string bytes;
    TextFrame frame;
};

class TextFrameWriter {
public:
    explicit TextFrameWriter(TextTerminalStrings strings);

    // The bytes that take the terminal from `last` to showing `cells`
    // (`rows` x `columns`, the terminal's size), and the frame it shows then.
    TextFrameUpdate next(const TextFrame& last, const TextScreenCell* cells, int rows, int columns,
                         bool cursor_visible) const;

private:
    struct Draft;

    // The SGR parameters that select a colour on this terminal ("31",
    // "38;5;196", "48;2;1;2;3"); empty on a terminal without colours.
    std::string colour_parameters(TextColour colour, bool foreground) const;

    void clear(Draft& d) const;
    bool scrolls(const TextFrame& f, const TextScreenCell* cells, int shift) const;
    void scroll(Draft& d, int shift) const;
    void update_row(Draft& d, int row, const TextScreenCell* want) const;
    void move_to(Draft& d, int row, int column) const;
    void set_style(Draft& d, const TextStyle& style) const;
    // The bytes from one style to another that has every attribute of it.
    std::string style_change(const TextStyle& from, const TextStyle& to) const;
    void put(Draft& d, int row, int column, const TextScreenCell& cell) const;

    TextTerminalStrings t_;
};
