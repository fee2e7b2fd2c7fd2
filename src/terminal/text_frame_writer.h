// What to send to the terminal for the text screen, as a function of what it
// shows now and the new text screen: changed cells only, colours as SGR in
// the terminal's own palette, attributes as its terminfo has them, and the
// terminal's own scrolling of the text rows for a view that moved by a row.
// Kept apart from the 80-column writer: its cells are Unicode characters of
// any width over the terminal's whole size, not PC words.
#pragma once

#include <string>
#include <vector>

#include "common/text_cell.h"
#include "terminal/terminal_strings.h"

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
    int scroll_rows(const Draft& d, const TextScreenCell* cells, int direction) const;
    void scroll(Draft& d, int shift) const;
    void update_row(Draft& d, int row, const TextScreenCell* want) const;
    void move_to(Draft& d, int row, int column) const;
    void set_style(Draft& d, const TextStyle& style) const;
    // The bytes from one style to another that has every attribute of it.
    std::string style_change(const TextStyle& from, const TextStyle& to) const;
    void put(Draft& d, int row, int column, const TextScreenCell& cell) const;

    TextTerminalStrings t_;
};
