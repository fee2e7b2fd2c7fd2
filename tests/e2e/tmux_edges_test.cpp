// The real binary in tmux panes on what the other screens leave out: every
// glyph of the code page, single colours and the resets of ESC[2J, the
// switches in upper case, line numbers past 16 bits. Expected cells are
// written out by hand (pane_expect.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pane_expect.h"
#include "tmux_harness.h"

namespace {

// The file viewed at 80x25 with these switches shows the expected rows;
// ESC then ends the program with status 0.
void expect_screen(const std::string& file_name, const std::string& bytes, const std::vector<std::string>& switches,
                   const ExpectedScreen& expected) {
    TempDir dir;
    std::vector<std::string> args = switches;
    args.push_back(dir.write(file_name, bytes));
    auto pane = TmuxPane::program(dir, 80, 25, args);
    EXPECT_TRUE(wait_for_screen(*pane, "the first screen", expected));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

}  // namespace

// Every byte but the three that end or split a line (NUL, TAB, LF), shown
// plain with /t, 32 to a row, each as the glyph of the hand-written table.
TEST(TmuxGlyphs, EveryByteOfTheCodePage) {
    std::string bytes;
    ExpectedScreen expected;
    for (int row = 0; row < 8; ++row) {
        std::string line;
        for (int b = row * 32; b < row * 32 + 32; ++b)
            if (b != 0x00 && b != 0x09 && b != 0x0A) line += static_cast<char>(b);
        bytes += line + "\n";
        expected.push_back({row, row_of({{line, GREY_ON_BLACK}})});
    }
    expected.push_back({24, status_row("GLYPHS.BIN", OFF_OFF, 1, "100%")});
    expect_screen("glyphs.bin", bytes, {"/t"}, expected);
}

// One colour at a time, and what ESC[2J resets: the intensity, foreground
// and background, but not the colour the line is drawing in. ESC[2J also
// goes back to row 0, column 0, so the second line draws over the first.
TEST(TmuxColours, SingleColoursAndTheResetsOfClearScreen) {
    struct Case {
        const char* name;
        std::string bytes;
        ExpectedRow row0;
    };
    const Case cases[] = {
        {"37 after red, bright, on blue", "\033[31mred \033[37mgrey \033[1mwhite \033[44;37mon blue\n",
         row_of({{"red ", 0x04}, {"grey ", 0x07}, {"white ", 0x0F}, {"on blue", 0x1F}})},
        {"the intensity reset", "\033[1;31mbright red\n\033[2J\033[32mgreen\n",
         row_of({{"green", 0x02}, {"t red", 0x0C}})},
        {"the colours reset", "\033[1;33;44mbright on blue\n\033[2J\033[1mwhite\n",
         row_of({{"white", 0x0F}, {"t on blue", 0x1E}})},
        {"the drawing colour kept", "\033[1;31mred\033[2Jx\n", row_of({{"xed", 0x0C}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_screen("colours.ans", c.bytes, {},
                      {{0, c.row0}, {1, blank_row()}, {24, status_row("COLOURS.ANS", ON_OFF, 1, "100%")}});
    }
}

// /C, /T and /W act as /c, /t and /w, before or after the name.
TEST(TmuxSwitches, UpperCaseActsAsLowerCase) {
    const std::string bytes = "\033[31mred\n" + std::string(80, '=') + "wrap\nnext\n";
    const ExpectedRow red = row_of({{"red", 0x04}});
    const ExpectedRow rule = row_of({{std::string(80, '='), 0x07}});
    struct Case {
        std::vector<std::string> switches;
        ExpectedScreen expected;
    };
    const Case cases[] = {
        {{"/C"}, {{0, red}, {1, rule}, {2, row_of({{"next", 0x07}})}, {24, status_row("SWITCH.ANS", ON_ON, 1, "100%")}}},
        {{"/T"},
         {{0, row_of({{"\x1b[31mred", 0x07}})}, {1, rule}, {2, row_of({{"next", 0x07}})},
          {24, status_row("SWITCH.ANS", OFF_OFF, 1, "100%")}}},
        {{"/T", "/C"}, {{0, row_of({{"\x1b[31mred", 0x07}})}, {24, status_row("SWITCH.ANS", OFF_ON, 1, "100%")}}},
        // The art view wraps at 80 columns, so "wrap" goes to a row of its
        // own, and its colours carry on from line to line.
        {{"/W"},
         {{0, red}, {1, row_of({{std::string(80, '='), 0x04}})}, {2, row_of({{"wrap", 0x04}})},
          {3, row_of({{"next", 0x04}})}, {24, status_row("SWITCH.ANS", "Ansi On    Art On", 1, "100%")}}},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& s : c.switches) what += s + " ";
        SCOPED_TRACE(what);
        expect_screen("switch.ans", bytes, c.switches, c.expected);
    }
}

// 70,000 lines of 7 bytes: the status row counts past 65535 at the end, and
// Up, PgUp and Home move by the line numbers it shows.
TEST(TmuxKeys, LineNumbersPastSixteenBits) {
    std::string bytes;
    const auto number = [](int k) {
        std::string digits = std::to_string(k);
        return std::string(6 - digits.size(), '0') + digits;
    };
    for (int k = 0; k < 70000; ++k) bytes += number(k) + "\n";
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("long.txt", bytes)});
    ASSERT_TRUE(pane->wait_for_row(0, "000000"));
    const auto view = [&](int top, int shown, const std::string& percent) {
        ExpectedScreen screen;
        for (int row = 0; row < shown; ++row) screen.push_back({row, row_of({{number(top + row), 0x07}})});
        if (shown < 24) screen.push_back({shown, blank_row()});
        screen.push_back({24, status_row("LONG.TXT", ON_OFF, top + 1, percent)});
        return screen;
    };
    // The last page of 23 lines: 3043 pages down, line 69989; the empty
    // line after the last LF follows the last line.
    pane->keys({"End"});
    ASSERT_TRUE(wait_for_screen(*pane, "the last page", view(69989, 11, "100%")));
    pane->keys({"Up"});
    ASSERT_TRUE(wait_for_screen(*pane, "one line up", view(69988, 12, "100%")));
    // A page up from the last line of page 3042: line 69965; the screen
    // reaches the end of line 69988, 489923 of 490000 bytes.
    pane->keys({"PPage"});
    ASSERT_TRUE(wait_for_screen(*pane, "a page up", view(69965, 24, "99%")));
    pane->keys({"Home"});
    ASSERT_TRUE(wait_for_screen(*pane, "the top", view(0, 24, "0%")));
}
