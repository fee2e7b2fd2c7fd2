// The frame writer on a made-up ANSI terminal: what it sends for a first
// paint, for nothing changed, for one changed cell, for a screen that moved
// by a line, and at the edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/types.h"
#include "terminal/frame_writer.h"
#include "made_up_terminal.h"

using namespace made_up_terminal;

TEST(FrameWriter, FirstPaintClearsThenNothingIsSentForAnUnchangedScreen) {
    Writing w(ansi_terminal());
    w.reset(25, 80);
    Screen s;
    s.text(0, "Hi", 0x1E);
    const std::string first = w.update(s.cells.data(), 25, false);
    EXPECT_EQ(first.rfind("\033[?25l\033[38;5;107;48;5;200m\033[H\033[2J", 0), 0u) << first;
    EXPECT_NE(first.find("\033[38;5;114;48;5;201mHi"), std::string::npos) << first;  // merged colours
    EXPECT_EQ(w.update(s.cells.data(), 25, false), "");
}

TEST(FrameWriter, OneChangedCellIsOneMoveAndOneGlyph) {
    Writing w(ansi_terminal());
    w.reset(25, 80);
    Screen s = numbered(25, 0);
    w.update(s.cells.data(), 25, false);
    s.text(7, "X");
    EXPECT_EQ(w.update(s.cells.data(), 25, false), "\033[8;1HX");
    s.text(7, "Y", 0x4F);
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
        if (!c.bright_backgrounds)
            for (int b = 8; b < 16; ++b) t.background[b] = t.background[b - 8];
        Writing w(t);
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
    Writing w(ansi_terminal());
    w.reset(3, 80);
    Screen s;
    s.text(0, "abcdefghijklmnopqrstuvwxyz");
    w.update(s.cells.data(), 3, false);
    s.text(0, "AbcD");
    s.cells[20] = make_cell('Z', ATTR_TEXT);
    const std::string out = w.update(s.cells.data(), 3, false);
    EXPECT_EQ(out, "\033[1;1HAbcD\033[1;21HZ");
}

TEST(FrameWriter, AScreenMovedByOneLineIsScrolledByTheTerminal) {
    for (int shift : {1, -1}) {
        Writing w(ansi_terminal());
        w.reset(25, 80);
        Screen before = numbered(24, 10);
        before.text(24, "status 1", ATTR_STATUS);
        w.update(before.cells.data(), 25, false);
        Screen after = numbered(24, 10 + shift);
        after.text(24, "status 2", ATTR_STATUS);
        const std::string out = w.update(after.cells.data(), 25, false);
        const std::string scroll = shift > 0 ? "\033[1;24r\033[24;1H\n\033[1;25r" : "\033[1;24r\033[1;1H\033M\033[1;25r";
        EXPECT_NE(out.find(scroll), std::string::npos) << shift << ": " << out;
        EXPECT_LT(out.size(), 100u) << shift << ": " << out;
        EXPECT_EQ(w.update(after.cells.data(), 25, false), "") << shift;
    }
}

// Blanks in attribute 0 after text in 7 look the same as blanks in 7: no
// colour is sent for them. Columns 80 on are blanks on black too.
TEST(FrameWriter, BlankTailIsErasedWithoutAColourChange) {
    for (bool bce : {true, false}) {
        SCOPED_TRACE(bce ? "bce" : "no bce");
        Writing w(ansi_terminal(bce));
        w.reset(30, 100);  // larger than the view
        Screen s;
        s.text(0, std::string(80, 'x'));
        w.update(s.cells.data(), 25, false);
        s.text(0, "xx" + std::string(78, ' '), ATTR_BLANK);
        s.text(0, "xx");
        const std::string out = w.update(s.cells.data(), 25, false);
        EXPECT_EQ(out, bce ? "\033[1;3H\033[K" : "\033[1;3H" + std::string(78, ' ')) << out;
    }
}

// Where writing the bottom-right cell scrolls, it is written one column to
// the left and pushed into place by an inserted blank, and its left
// neighbour written again; without a way to insert it is left out.
TEST(FrameWriter, BottomRightCellWhereWritingItScrolls) {
    for (bool can_insert : {true, false}) {
        SCOPED_TRACE(can_insert ? "with ich" : "without");
        TerminalStrings t = ansi_terminal(false, true);
        if (can_insert) t.insert_blank = "\033[@";
        Writing w(t);
        w.reset(25, 80);
        Screen s = numbered(25, 0);
        w.update(s.cells.data(), 25, false);
        s.text(24, std::string(78, '#') + "LR", ATTR_STATUS);
        const std::string out = w.update(s.cells.data(), 25, false);
        const std::string row = "\033[25;1H\033[38;5;100;48;5;203m" + std::string(78, '#') + "L";
        EXPECT_EQ(out, can_insert ? row + "\033[25;79HR\033[25;79H\033[@L" : row) << out;
        EXPECT_EQ(w.update(s.cells.data(), 25, false), "");
    }
}

// Colour strings in the colon form are sent one by one: terminals parse
// them wrongly when joined into one sequence.
TEST(FrameWriter, ColonFormColoursAreNeverJoined) {
    TerminalStrings t = ansi_terminal();
    t.foreground[11] = "\033[38:2::85:255:255m";
    t.background[1] = "\033[48:2::0:0:170m";
    Writing w(t);
    w.reset(3, 80);
    Screen s;
    w.update(s.cells.data(), 3, false);
    s.text(1, "T", 0x1B);
    EXPECT_EQ(w.update(s.cells.data(), 3, false), "\033[2;1H\033[38:2::85:255:255m\033[48:2::0:0:170mT");
}

TEST(FrameWriter, ResetRepaintsWholeAndCursorVisibilityFollows) {
    Writing w(ansi_terminal());
    w.reset(25, 80);
    Screen s = numbered(25, 0);
    w.update(s.cells.data(), 25, true);
    EXPECT_EQ(w.update(s.cells.data(), 25, false), "\033[?25l");
    w.reset(25, 80);
    const std::string again = w.update(s.cells.data(), 25, false);
    EXPECT_NE(again.find("\033[2J"), std::string::npos);
    EXPECT_NE(again.find("line 24"), std::string::npos);
}

// A change nobody can see is not sent: the foreground of a blank (space,
// 0x00 and 0xFF alike), the background of a full block.
TEST(FrameWriter, ChangesNobodyCanSeeAreNotSent) {
    Writing w(ansi_terminal());
    w.reset(3, 80);
    Screen s;
    s.text(0, "a  b\xDB", 0x17);
    w.update(s.cells.data(), 3, false);
    s.cells[1] = make_cell(' ', 0x1C);
    s.cells[2] = make_cell(0x00, 0x1F);
    s.cells[4] = make_cell(0xDB, 0x27);
    EXPECT_EQ(w.update(s.cells.data(), 3, false), "");
    s.cells[1] = make_cell(0xFF, 0x4A);  // the background shows
    EXPECT_EQ(w.update(s.cells.data(), 3, false), "\033[1;2H\033[48;5;204m ");
    s.cells[4] = make_cell(0xDB, 0x4E);  // the foreground shows
    EXPECT_EQ(w.update(s.cells.data(), 3, false), "\033[1;5H\033[38;5;114m?");
}

// In real art a few cells of many rows differ after a one-line move; the
// terminal still scrolls, and only those cells are drawn.
TEST(FrameWriter, ScrollsEvenWhereAFewCellsDifferAfterTheMove) {
    Writing w(ansi_terminal());
    w.reset(25, 80);
    Screen before = numbered(24, 10);
    for (int r = 0; r < 24; ++r) before.cells[r * SCREEN_COLS + 60] = make_cell('#', ATTR_TEXT);
    before.text(24, "status 1", ATTR_STATUS);
    w.update(before.cells.data(), 25, false);
    Screen after = numbered(24, 11);
    for (int r = 0; r < 24; r += 2) after.cells[r * SCREEN_COLS + 60] = make_cell('#', ATTR_TEXT);
    after.text(24, "status 2", ATTR_STATUS);
    const std::string out = w.update(after.cells.data(), 25, false);
    EXPECT_EQ(out.rfind("\033[48;5;200m\033[1;24r\033[24;1H\n\033[1;25r", 0), 0u) << out;
    EXPECT_LT(out.size(), 200u) << out;
    EXPECT_EQ(w.update(after.cells.data(), 25, false), "");
}

// A view scrolled sideways by one column: each row loses its first cell or
// gains one, and only the edge that came in is drawn.
TEST(FrameWriter, RowsMovedSidewaysAreShiftedByTheTerminal) {
    TerminalStrings t = ansi_terminal();
    t.delete_cell = "\033[P";
    t.insert_blank = "\033[@";
    std::string wide;
    for (int k = 0; k < 90; ++k) wide += static_cast<char>('A' + k % 26);
    for (int step : {1, -1}) {
        SCOPED_TRACE(step > 0 ? "Right" : "Left");
        Writing w(t);
        w.reset(4, 80);
        Screen s;
        const int from = step > 0 ? 0 : 1;
        for (int r = 0; r < 3; ++r) s.text(r, wide.substr(from + r, 80));
        w.update(s.cells.data(), 4, false);
        for (int r = 0; r < 3; ++r) s.text(r, wide.substr(from + step + r, 80));
        const std::string out = w.update(s.cells.data(), 4, false);
        std::string expected;
        for (int r = 0; r < 3; ++r) {
            const std::string row = std::to_string(r + 1);
            expected += step > 0 ? "\033[" + row + ";1H\033[P\033[" + row + ";80H" + wide.substr(from + step + r + 79, 1)
                                 : "\033[" + row + ";1H\033[@" + wide.substr(from + step + r, 1);
        }
        EXPECT_EQ(out, expected);
        EXPECT_EQ(w.update(s.cells.data(), 4, false), "");
    }
}

// A terminal larger than the view: only the view's 80 x 50 cells are
// kept. Right of them each row is written blank once after the clear; below
// them, where the clear leaves black, nothing is ever sent; a scroll gives
// the whole terminal back.
TEST(FrameWriter, TerminalLargerThanTheViewKeepsOnlyTheViewsCells) {
    Writing w(ansi_terminal(true));
    w.reset(4000, 4000);
    // Rows that differ whole from their neighbours: a move by a line scrolls.
    const auto rows_from = [](int first) {
        Screen s;
        for (int r = 0; r < 49; ++r) s.text(r, std::string(60, static_cast<char>('a' + (first + r) % 26)));
        return s;
    };
    Screen s = rows_from(0);
    const std::string first = w.update(s.cells.data(), 50, true);
    EXPECT_NE(first.find("\033[1;81H" + std::string(3920, ' ')), std::string::npos);
    EXPECT_NE(first.find("\033[50;81H"), std::string::npos);
    EXPECT_EQ(first.find("\033[51;"), std::string::npos) << "a row below the view was written";
    Screen moved = rows_from(1);
    const std::string scroll = w.update(moved.cells.data(), 50, true);
    EXPECT_EQ(scroll.find(std::string(81, ' ')), std::string::npos) << "the blanks beside were sent again";
    EXPECT_NE(scroll.find("\033[1;4000r"), std::string::npos) << scroll.substr(0, 200);
}

// Around a scroll: the region back to the whole terminal in its short form
// where the terminal has one, and the colour made black first only where
// the line comes in in the current background; elsewhere it comes in in
// the default colours whatever is selected and is drawn whole.
TEST(FrameWriter, ScrollSendsNoMoreThanTheLineThatComesInNeeds) {
    const struct {
        bool bce;
        std::string starts;
    } cases[] = {
        {true, "\033[48;5;200m\033[1;24r\033[24;1H\n\033[r\033[24;1H\033[38;5;107m" + std::string(60, 'y')},
        {false, "\033[1;24r\033[24;1H\n\033[r\033[24;1H\033[38;5;107;48;5;200m" + std::string(60, 'y')},
    };
    // Rows that differ whole from their neighbours, so the scroll pays.
    const auto rows_from = [](int first) {
        Screen s;
        for (int r = 0; r < 24; ++r) s.text(r, std::string(60, static_cast<char>('a' + (first + r) % 26)));
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bce ? "bce" : "no bce");
        TerminalStrings t = ansi_terminal(c.bce);
        t.whole_region = [](int) { return std::string("\033[r"); };
        Writing w(t);
        w.reset(25, 80);
        Screen before = rows_from(0);
        before.text(24, "status 1" + std::string(72, ' '), ATTR_STATUS);  // ends on cyan
        w.update(before.cells.data(), 25, false);
        Screen after = rows_from(1);
        after.text(24, "status 2" + std::string(72, ' '), ATTR_STATUS);
        const std::string out = w.update(after.cells.data(), 25, false);
        EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out;
        EXPECT_EQ(w.update(after.cells.data(), 25, false), "");
    }
}
