// The screen writers as the terminal holds them, on a made-up ANSI
// terminal: each remembers what the terminal shows of its own screen, the
// text screen gives the scroll region back when it hands the terminal
// over, and drawing for a return from Ctrl-Z leaves what it knows alone.
#include <gtest/gtest.h>

#include <string>

#include "console/text_console.h"
#include "made_up_terminal.h"
#include "terminal/screen_writer.h"

namespace {

TEST(ScreenWriter, TextScreenHandsTheScrollRegionBack) {
    TerminalStrings t = made_up_terminal::ansi_terminal();
    t.whole_region = [](int) { return std::string("\033[r"); };
    const auto text = text_screen_writer(t);
    text->forget(3, 80);
    TextConsole console;
    console.set_terminal_size(3, 80);
    console.set_screen_mode(ScreenMode::text, 0);

    const std::string drawn = "\033[?25h\033[m\033[H\033[2J\033[1;2r";  // cursor, clear, the text rows' region
    EXPECT_EQ(text->update(console), drawn);
    EXPECT_EQ(text->from_nothing(console, 3, 80), drawn);
    EXPECT_EQ(text->update(console), "") << "the draw from nothing changed what the writer knows";
    EXPECT_EQ(text->hand_over(3, 80), "\033[r");
    EXPECT_EQ(text->hand_over(3, 80), "") << "handed over twice";
    EXPECT_EQ(text->update(console), drawn) << "back from another screen without a clear";
}

TEST(ScreenWriter, PcScreenForgetsWhatItShowed) {
    const auto pc = pc_screen_writer(made_up_terminal::ansi_terminal());
    pc->forget(2, 80);
    TextConsole console;
    console.reset(1);
    console.hide_cursor();
    console.put_cell(0, make_cell('x', ATTR_TEXT));
    // Cursor hidden, the clear in light grey (107) on black (200), the one cell.
    const std::string drawn = "\033[?25l\033[38;5;107;48;5;200m\033[H\033[2Jx";
    EXPECT_EQ(pc->update(console), drawn);
    EXPECT_EQ(pc->from_nothing(console, 2, 80), drawn);
    EXPECT_EQ(pc->update(console), "");
    EXPECT_EQ(pc->hand_over(2, 80), "");
    EXPECT_EQ(pc->update(console), drawn);
}

}  // namespace
