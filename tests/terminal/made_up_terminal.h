// A made-up ANSI terminal's strings for the frame writer, the writer with
// the frame it last left, and memory screens to draw: shared by the tests
// of what the writer sends and of what the terminal then shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/types.h"
#include "terminal/frame_writer.h"

namespace made_up_terminal {

// The strings are built whole (std::string(...)): assigned from literals, g++ 12 warns
// wrongly of an overlapping copy once they are inlined.
inline TerminalStrings ansi_terminal(bool bce = true, bool last_cell_scrolls = false) {
    TerminalStrings t;
    for (int c = 0; c < 16; ++c) t.foreground[c] = "\033[38;5;" + std::to_string(100 + c) + "m";
    for (int c = 0; c < 16; ++c) t.background[c] = "\033[48;5;" + std::to_string(200 + c) + "m";
    t.attributes_off = std::string("\033[m");
    t.bold = std::string("\033[1m");
    t.clear = std::string("\033[H\033[2J");
    t.erase_to_end = std::string("\033[K");
    t.scroll_up = std::string("\n");
    t.scroll_down = std::string("\033M");
    t.cursor_hidden = std::string("\033[?25l");
    t.cursor_shown = std::string("\033[?25h");
    t.move = [](int r, int c) { return "\033[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H"; };
    t.scroll_region = [](int top, int bottom) {
        return "\033[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
    };
    t.erase_uses_background = bce;
    t.last_cell_scrolls = last_cell_scrolls;
    for (int c = 0; c < 256; ++c) t.glyph[c] = std::string(1, c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    return t;
}

// The writer and the frame it last left, kept from one update to the next
// as the terminal backend keeps them.
struct Writing {
    explicit Writing(TerminalStrings t) : writer(std::move(t)) {}
    void reset(int rows, int columns) { frame = Frame::unknown(rows, columns); }
    std::string update(const ScreenCell* cells, int view_rows, bool cursor_visible) {
        FrameUpdate u = writer.next(frame, cells, view_rows, cursor_visible);
        frame = std::move(u.frame);
        return u.bytes;
    }
    FrameWriter writer;
    Frame frame;
};

struct Screen {
    std::vector<ScreenCell> cells = std::vector<ScreenCell>(SCREEN_COLS * MAX_SCREEN_ROWS, make_cell(' ', ATTR_TEXT));
    void text(int row, const std::string& s, uint8_t attr = ATTR_TEXT) {
        for (std::size_t i = 0; i < s.size(); ++i)
            cells[row * SCREEN_COLS + i] = make_cell(static_cast<uint8_t>(s[i]), attr);
    }
};

// A screen of distinct numbered lines on `rows` rows.
inline Screen numbered(int rows, int first) {
    Screen s;
    for (int r = 0; r < rows; ++r) s.text(r, "line " + std::to_string(first + r));
    return s;
}

}  // namespace made_up_terminal
