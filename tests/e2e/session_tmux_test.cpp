// Whole-program runs of what a file's start, a load and piped input leave
// on the screen: the status row of a file loaded after mode changes, the
// renderer's saved cursor, the percentage before and after piped input
// ends, the Find prompt during a long search, ESC during the art view's
// wait for a pipe. Expected texts are written out from the pages.
#include <gtest/gtest.h>

#include <string>

#include "status_row.h"
#include "tmux_harness.h"

namespace {

TEST(SessionTmux, LoadShowsTheIndicatorsAsAStartWould) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "first file\n");
    dir.write("b.txt", "second file\n");
    auto pane = TmuxPane::program(dir, 80, 25, {"/c", a});
    ASSERT_TRUE(pane->wait_for_row(0, "first file"));
    ASSERT_TRUE(pane->wait_for("Clrscr On", [](const PaneScreen& s) { return status_area(s) == "Ansi On    Clrscr On"; }));
    pane->keys({"A"});
    ASSERT_TRUE(pane->wait_for("ANSI off", [](const PaneScreen& s) { return status_area(s) == "Ansi Off    Clrscr Off"; }));
    pane->keys({"L"});
    pane->type(dir.path() + "/b.txt");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_row(0, "second file"));
    // As `huepager /t /c b.txt` starts.
    EXPECT_TRUE(pane->wait_for("the start-up indicators", [](const PaneScreen& s) {
        return status_area(s) == "Ansi Off    Clrscr On" && s.text(24).rfind(" B.TXT ", 0) == 0;
    }));
}

TEST(SessionTmux, LoadStartsWithTheCursorOfAFreshStart) {
    TempDir dir;
    std::string a;
    for (int k = 0; k < 10; ++k) a += k == 6 ? std::string(24, '-') + "\x1b[s\n" : "line " + std::to_string(k) + "\n";
    const std::string first = dir.write("a.txt", a);
    dir.write("b.txt", "\x1b[uX\nsecond\n");
    auto pane = TmuxPane::program(dir, 80, 25, {first});
    ASSERT_TRUE(pane->wait_for_row(0, "line 0"));
    pane->keys({"L"});
    pane->type(dir.path() + "/b.txt");
    pane->keys({"Enter"});
    EXPECT_TRUE(pane->wait_for("X restored to the top left", [](const PaneScreen& s) {
        return s.trimmed(0) == "X" && s.trimmed(1) == "second" && s.trimmed(6).empty();
    }));
}

// 2000 lines of 81 bytes, 162,000 in all; the first 30 arrive a second
// before the rest. The first screen's 24 lines are 1,944 bytes: no
// percentage while the input goes on, 1% of the whole once it has ended.
TEST(SessionTmux, PipedPercentageOfTheWholeInputOnceItEnds) {
    TempDir dir;
    std::string text;
    for (int k = 0; k < 2000; ++k) {
        std::string n = std::to_string(k);
        text += "row " + std::string(4 - n.size(), '0') + n + std::string(72, '.') + "\n";
    }
    const std::string file = dir.write("rows.txt", text);
    auto pane = TmuxPane::program_reading(dir, 80, 25, "(head -n 30 '" + file + "'; sleep 1; tail -n +31 '" + file + "')", {});
    ASSERT_TRUE(pane->wait_for("the first screen with no percentage", [](const PaneScreen& s) {
        return s.text(0).rfind("row 0000", 0) == 0 && s.text(24).find("Line 1") == 61 && percent_field(s).empty();
    }));
    EXPECT_TRUE(pane->wait_for("1% once the input has ended, with no key", [](const PaneScreen& s) {
        return percent_field(s) == "1%" && s.text(0).rfind("row 0000", 0) == 0;
    }));
}

TEST(SessionTmux, NoPercentageBeforeThereIsAPosition) {
    TempDir dir;
    auto pane = TmuxPane::program_reading(dir, 80, 25, "sleep 60", {});
    ASSERT_TRUE(pane->wait_for("the loading message", [](const PaneScreen& s) {
        return status_area(s) == "Please wait. Loading..." && s.text(24).find("Line 1") == 61;
    }));
    EXPECT_EQ(percent_field(pane->capture()), "");
}

// 11 moves of 9,999 rows put the X past the canvas's 100,000 rows, so the
// canvas is cut; the pipe then stays open. ESC cuts the wait short and
// ends the program: it is not taken by the cut canvas's message.
TEST(SessionTmux, EscapeDuringTheArtViewsWaitForAPipeLeaves) {
    TempDir dir;
    std::string art;
    for (int k = 0; k < 11; ++k) art += "\\033[9999B";
    auto pane = TmuxPane::program_reading(dir, 80, 25, "(printf '" + art + "X'; sleep 60)", {"/w"});
    ASSERT_TRUE(pane->wait_for("the loading message", [](const PaneScreen& s) {
        return status_area(s) == "Please wait. Loading...";
    }));
    pane->keys({"Escape"});
    // The pipe's writer sleeps on, so the pane's command has not ended: the
    // parting message on the restored screen says the program has.
    EXPECT_TRUE(pane->wait_for_text("Thank you for using HUEPAGER."));
}

#ifdef HUEPAGER_SLOW_READ
// Reads past the first 256 KiB take 5 s each, so the search reaches the
// 2 MiB at which it says it is busy only after half a minute; the prompt
// must be gone from the screen at Enter all the same.
TEST(SessionTmux, FindPromptGoneAsTheSearchStarts) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + std::string(90, '.') + "\n";
    const std::string file = dir.write("long.txt", text);
    auto pane = TmuxPane::program(dir, 80, 25, {file}, "tmux-256color",
                                  {std::string("LD_PRELOAD=") + HUEPAGER_SLOW_READ, "HUEPAGER_SLOW_READ_MS=5000"});
    ASSERT_TRUE(pane->wait_for("the view", [](const PaneScreen& s) { return s.text(0).rfind("line 0.", 0) == 0; }));
    pane->keys({"F"});
    pane->type("zzzz");
    ASSERT_TRUE(pane->wait_for("the prompt", [](const PaneScreen& s) { return status_area(s) == "Find: zzzz_"; }));
    pane->keys({"Enter"});
    EXPECT_TRUE(pane->wait_for("the indicators back during the search", [](const PaneScreen& s) {
        return status_area(s) == "Ansi On    Clrscr Off";
    }, std::chrono::seconds(10)));
}

// The art view reads 3 MiB in pieces of 256 KiB, each past the first
// taking 3 s: half a minute of "Please wait. Loading...". ESC meanwhile
// ends the program as ESC does anywhere, well before the canvas is done.
TEST(SessionTmux, EscapeWhileTheArtViewLoadsLeaves) {
    TempDir dir;
    std::string art;
    while (art.size() < (3u << 20)) art += "\x1b[1;34m\xdb\xdb\x1b[0m art ";
    const std::string file = dir.write("big.ans", art);
    auto pane = TmuxPane::program(dir, 80, 25, {"/w", file}, "tmux-256color",
                                  {std::string("LD_PRELOAD=") + HUEPAGER_SLOW_READ, "HUEPAGER_SLOW_READ_MS=3000"});
    ASSERT_TRUE(pane->wait_for("the loading message", [](const PaneScreen& s) {
        return status_area(s) == "Please wait. Loading...";
    }));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(std::chrono::seconds(10)), std::optional<int>(0));
    EXPECT_TRUE(pane->wait_for_text("Thank you for using HUEPAGER."));
}
#endif

}  // namespace
