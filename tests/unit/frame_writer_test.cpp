// The frame writer on a made-up ANSI terminal: what it sends for a first
// paint, for nothing changed, for one changed cell, for a screen that moved
// by a line, and at the edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/types.h"
#include "console/frame_writer.h"

namespace {

// Builds the terminal description from recognisable made-up values: foreground c is sent as 100 +
// c and background c as 200 + c. Attribute 0x1E, foreground 14 on background 1, must therefore
// show up as 114 and 201, and a test can tell which half of an attribute produced which number.
TerminalStrings ansi_terminal(bool bce = true, bool last_cell_scrolls = false) {
    TerminalStrings t;
    for (int c = 0; c < 16; ++c) t.foreground[c] = "\033[38;5;" + std::to_string(100 + c) + "m";
    for (int c = 0; c < 16; ++c) t.background[c] = "\033[48;5;" + std::to_string(200 + c) + "m";
    t.attributes_off = "\033[m";
    t.bold = "\033[1m";
    t.clear = "\033[H\033[2J";
    t.erase_to_end = "\033[K";
    t.scroll_up = "\n";
    t.scroll_down = "\033M";
    t.cursor_hidden = "\033[?25l";
    t.cursor_shown = "\033[?25h";
    // Rows and columns count from 0 here but from 1 on the wire, so move(7, 0) yields "\033[8;1H".
    t.move = [](int r, int c) { return "\033[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H"; };
    t.scroll_region = [](int top, int bottom) {
        return "\033[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
    };
    t.erase_uses_background = bce;
    t.last_cell_scrolls = last_cell_scrolls;
    // Bytes outside printable ASCII all become '?', so every glyph is exactly one byte and output
    // lengths can be counted in cells.
    for (int c = 0; c < 256; ++c) t.glyph[c] = std::string(1, c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    return t;
}

struct Screen {
    std::vector<ScreenCell> cells = std::vector<ScreenCell>(SCREEN_COLS * MAX_SCREEN_ROWS, make_cell(' ', ATTR_TEXT));
    // Overwrites only as many cells as the string has; whatever stood further right stays. Nothing
    // clips the string, so more than SCREEN_COLS characters would run on into the next row.
    void text(int row, const std::string& s, uint8_t attr = ATTR_TEXT) {
        for (std::size_t i = 0; i < s.size(); ++i)
            cells[row * SCREEN_COLS + i] = make_cell(static_cast<uint8_t>(s[i]), attr);
    }
};

// A screen of distinct numbered lines on `rows` rows.
Screen numbered(int rows, int first) {
    Screen s;
    for (int r = 0; r < rows; ++r) s.text(r, "line " + std::to_string(first + r));
    return s;
}

}  // namespace

TEST(FrameWriter, FirstPaintClearsThenNothingIsSentForAnUnchangedScreen) {
    FrameWriter w(ansi_terminal());
    w.reset(25, 80);
    Screen s;
    s.text(0, "Hi", 0x1E);
    const std::string first = w.update(s.cells.data(), 25, false);
    // rfind with position 0 tests for a prefix. The colours, 107 on 200 for ATTR_TEXT, have to
    // precede the clear, because this terminal erases with the current background.
    EXPECT_EQ(first.rfind("\033[?25l\033[38;5;107;48;5;200m\033[H\033[2J", 0), 0u) << first;
    EXPECT_NE(first.find("\033[38;5;114;48;5;201mHi"), std::string::npos) << first;  // merged colours
    EXPECT_EQ(w.update(s.cells.data(), 25, false), "");
}

TEST(FrameWriter, OneChangedCellIsOneMoveAndOneGlyph) {
    FrameWriter w(ansi_terminal());
    w.reset(25, 80);
    Screen s = numbered(25, 0);
    w.update(s.cells.data(), 25, false);
    s.text(7, "X");
    // No colour sequence is expected, since X has the attribute that the first paint left active.
    EXPECT_EQ(w.update(s.cells.data(), 25, false), "\033[8;1HX");
    s.text(7, "Y", 0x4F);
    // The cursor stands after the X, so rewriting column 0 needs a new move; 0x4F gives foreground
    // 115 and background 204.
    EXPECT_EQ(w.update(s.cells.data(), 25, false), "\033[8;1H\033[38;5;115;48;5;204mY");
}

// Attribute bit 7 is the bright background, never blink; on a terminal
// whose bright backgrounds are the normal ones it costs nothing extra.
TEST(FrameWriter, BitSevenIsTheBrightBackground) {
    struct Case {
        const char* what;
        bool bright_backgrounds;
        uint8_t first, second;
        const char* sent;
    } cases[] = {
        {"white on bright blue", true, 0x1F, 0x9F, "\033[8;1H\033[38;5;115;48;5;201mA\033[48;5;209mB"},
        {"dark grey background", true, 0x0F, 0x8F, "\033[8;1H\033[38;5;115mA\033[48;5;208mB"},
        {"no bright backgrounds: the same colour", false, 0x1F, 0x9F, "\033[8;1H\033[38;5;115;48;5;201mAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalStrings t = ansi_terminal();
        // Makes background 9 send the same string as background 1, so going from 0x1F to 0x9F
        // needs no sequence between A and B. The writer is constructed only after this change.
        if (!c.bright_backgrounds)
            for (int b = 8; b < 16; ++b) t.background[b] = t.background[b - 8];
        FrameWriter w(t);
        w.reset(25, 80);
        Screen s = numbered(25, 0);
        w.update(s.cells.data(), 25, false);
        s.text(7, "A", c.first);
        s.cells[7 * SCREEN_COLS + 1] = make_cell('B', c.second);
        const std::string out = w.update(s.cells.data(), 25, false);
        EXPECT_EQ(out, c.sent) << out;
        EXPECT_EQ(out.find("\033[5m"), std::string::npos);
    }
}

TEST(FrameWriter, ShortUnchangedStretchesAreWrittenThroughLongOnesSkipped) {
    FrameWriter w(ansi_terminal());
    w.reset(3, 80);
    Screen s;
    s.text(0, "abcdefghijklmnopqrstuvwxyz");
    w.update(s.cells.data(), 3, false);
    // Columns 0 and 3 change. Rewriting the unchanged "bc" costs two bytes where a move costs six,
    // but the 16 cells up to column 20 are dearer than a move.
    s.text(0, "AbcD");
    s.cells[20] = make_cell('Z', ATTR_TEXT);
    const std::string out = w.update(s.cells.data(), 3, false);
    EXPECT_EQ(out, "\033[1;1HAbcD\033[1;21HZ");
}

TEST(FrameWriter, AScreenMovedByOneLineIsScrolledByTheTerminal) {
    // With shift 1 the text goes up and a new line appears at the bottom; with -1 it goes down and
    // one appears at the top.
    for (int shift : {1, -1}) {
        FrameWriter w(ansi_terminal());
        w.reset(25, 80);
        Screen before = numbered(24, 10);
        before.text(24, "status 1", ATTR_STATUS);
        w.update(before.cells.data(), 25, false);
        Screen after = numbered(24, 10 + shift);
        after.text(24, "status 2", ATTR_STATUS);
        const std::string out = w.update(after.cells.data(), 25, false);
        // The region covers rows 1 to 24, which keeps the status row still. A newline scrolls only
        // from the bottom margin and "\033M" only from the top one, hence the different moves;
        // afterwards the region is set back to all 25 rows.
        const std::string scroll = shift > 0 ? "\033[1;24r\033[24;1H\n\033[1;25r" : "\033[1;24r\033[1;1H\033M\033[1;25r";
        EXPECT_NE(out.find(scroll), std::string::npos) << shift << ": " << out;
        // Rewriting even one digit on each of 24 rows, with a move for each, would take over 100
        // bytes.
        EXPECT_LT(out.size(), 100u) << shift << ": " << out;
        // An empty result shows that the writer's record of the screen was scrolled along with the
        // terminal.
        EXPECT_EQ(w.update(after.cells.data(), 25, false), "") << shift;
    }
}

TEST(FrameWriter, BlankTailIsErasedAndTheRestOfTheTerminalIsBlackBlank) {
    FrameWriter w(ansi_terminal());
    w.reset(30, 100);  // larger than the view
    Screen s;
    s.text(0, std::string(80, 'x'));
    w.update(s.cells.data(), 25, false);
    s.text(0, "xx" + std::string(78, ' '), ATTR_BLANK);
    // Puts back the first two cells as they were, leaving only columns 2 to 79 different from the
    // last paint.
    s.text(0, "xx");
    const std::string out = w.update(s.cells.data(), 25, false);
    // Columns 2 to 79 become black blanks in attribute 0; columns 80 on keep their blanks.
    EXPECT_EQ(out, "\033[1;3H\033[38;5;100m" + std::string(78, ' ')) << out;
}

TEST(FrameWriter, BottomRightCellIsLeftAloneWhereWritingItScrolls) {
    FrameWriter w(ansi_terminal(false, true));
    w.reset(25, 80);
    Screen s = numbered(25, 0);
    w.update(s.cells.data(), 25, false);
    // All 80 cells of the last row change, yet only 79 are expected to be sent.
    s.text(24, std::string(80, '#'));
    const std::string out = w.update(s.cells.data(), 25, false);
    EXPECT_EQ(out, "\033[25;1H" + std::string(79, '#'));
}

TEST(FrameWriter, ResetRepaintsWholeAndCursorVisibilityFollows) {
    FrameWriter w(ansi_terminal());
    w.reset(25, 80);
    Screen s = numbered(25, 0);
    w.update(s.cells.data(), 25, true);
    // The cells are the same, so the visibility change alone is sent.
    EXPECT_EQ(w.update(s.cells.data(), 25, false), "\033[?25l");
    w.reset(25, 80);
    const std::string again = w.update(s.cells.data(), 25, false);
    EXPECT_NE(again.find("\033[2J"), std::string::npos);
    // Row 24 is the last one, and its unchanged text is sent again only because reset discarded
    // what the writer knew.
    EXPECT_NE(again.find("line 24"), std::string::npos);
}
