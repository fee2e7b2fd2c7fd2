// The real binary reading a pipe in a tmux pane: a writer that never ends
// is read only as far as the view needs and 1 MiB beyond (the kept copy's
// size read off /proc); a slow pipe's first line shows at once and the
// rest as it comes, the percentage once the input has ended; a search and
// the art view read on as they need.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pane_expect.h"
#include "status_row.h"
#include "tmux_harness.h"

namespace {

constexpr long long MiB = 1 << 20;

// Waits until the viewer's copy in `folder` has exactly `size` bytes: a
// copy read without bound runs past it and never settles there.
testing::AssertionResult copy_settles_at(int pid, const std::string& folder, long long size) {
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    long long held = -1;
    while ((held = held_file_size(pid, folder)) != size && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (held == size) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the copy holds " << held << " bytes, not " << size;
}

std::string spool_folder(const TempDir& dir) {
    const std::string path = dir.path() + "/spool";
    std::filesystem::create_directory(path);
    return path;
}

// A shell command that prints `first`, then waits for the file `gate` in
// the folder and prints `then`; the pipe ends after it.
std::string gated(const TempDir& dir, const std::string& first, const std::string& gate, const std::string& then) {
    return "(cat " + dir.write("first", first) + "; while [ ! -e " + dir.path() + "/" + gate +
           " ]; do sleep 0.02; done; cat " + dir.write("then", then) + ")";
}

}  // namespace

// `yes | huepager`, looking at the first screen and moving a little: the
// copy holds what the screen shows ("y\n" per row) and 1 MiB more, no
// further, in the line view and in the text view alike; `yes` waits.
TEST(PipeTmux, AnEndlessWriterIsReadNoFurtherThanTheViewNeeds) {
    struct Case {
        const char* view;
        std::vector<std::string> args;
        std::vector<std::string> moves;
        const char* line_shown;
        long long shown_bytes;  // "y\n" up to the bottom row after the moves
    };
    const Case cases[] = {
        {"the line view, two pages on: lines 47 to 70", {"/l"}, {"NPage", "NPage"}, "Line 47 ", 70 * 2},
        {"the text view, two rows down: lines 3 to 26", {}, {"Down", "Down"}, "Line 3 ", 26 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        TempDir dir;
        const std::string spool = spool_folder(dir);
        auto pane = TmuxPane::program_reading(dir, 80, 25, "yes", c.args, {"TMPDIR=" + spool});
        ASSERT_TRUE(pane->wait_for_row(23, "y"));
        const int pid = viewer_pid(*pane);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(copy_settles_at(pid, spool, 24 * 2 + MiB)) << "at the first screen";
        EXPECT_EQ(percent_field(pane->capture()), "") << "the input has not ended";

        for (const std::string& key : c.moves) pane->keys({key});
        ASSERT_TRUE(pane->wait_for_text(c.line_shown));
        EXPECT_TRUE(copy_settles_at(pid, spool, c.shown_bytes + MiB)) << "after the moves";

        pane->keys({"Escape"});
        EXPECT_TRUE(pane->wait_for_query("#{alternate_on}", "0"));
        EXPECT_TRUE(std::filesystem::is_empty(spool));
    }
}

// `(echo first line; sleep; echo second) | huepager`: "first line" at once,
// not "Please wait. Loading..." until a screenful; "second" drawn when it
// comes, no key pressed; the percentage once the pipe has ended.
TEST(PipeTmux, ASlowPipesFirstLineShowsAtOnce) {
    struct Case {
        const char* view;
        std::vector<std::string> args;
        const char* fields;
    };
    const Case cases[] = {{"the line view", {"/l"}, "Ansi On    Clrscr Off"}, {"the text view", {}, "Text"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        TempDir dir;
        auto pane = TmuxPane::program_reading(dir, 80, 25, gated(dir, "first line\n", "go", "second\n"), c.args);
        const std::string fields = c.fields;
        ASSERT_TRUE(pane->wait_for("the first line alone, no percentage", [&](const PaneScreen& s) {
            return s.trimmed(0) == "first line" && s.trimmed(1).empty() && status_area(s) == fields &&
                   s.text(24).find("Line 1") == 61 && percent_field(s).empty();
        }));
        dir.write("go", "");
        ASSERT_TRUE(pane->wait_for("the second line, and 100% at the end", [&](const PaneScreen& s) {
            return s.trimmed(0) == "first line" && s.trimmed(1) == "second" && status_area(s) == fields &&
                   percent_field(s) == "100%";
        }));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}

// The same first screen in the line view, cell by cell: the one line that
// has come, blank rows, the status row without a percentage.
TEST(PipeTmux, ASlowPipesFirstScreenCellByCell) {
    TempDir dir;
    auto pane = TmuxPane::program_reading(dir, 80, 25, gated(dir, "first line\n", "go", "second\n"), {"/l"});
    ExpectedScreen first = text_rows_of({"first line"});
    for (int row = 1; row < 24; ++row) first.push_back({row, blank_row()});
    first.push_back({24, status_row("(STDIN)", ON_OFF, 1, "")});
    ASSERT_TRUE(wait_for_screen(*pane, "the first line", first));
    dir.write("go", "");
    ASSERT_TRUE(wait_for_screen(*pane, "both lines at 100%",
                                text_rows_of({"first line", "second", ""}) +
                                    ExpectedScreen{{3, blank_row()}, {24, status_row("(STDIN)", ON_OFF, 1, "100%")}}));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// The line view's search reads on past the 1 MiB kept ahead: "needle" 3 MB
// down a pipe is found, not "..not found!".
TEST(PipeTmux, TheLineViewsSearchReadsOnThroughThePipe) {
    TempDir dir;
    std::string text;
    for (int k = 0; k < 3000; ++k) text += std::string(999, '.') + "\n";
    text += "the needle\n";
    for (int k = 0; k < 100; ++k) text += "after\n";
    const std::string file = dir.write("haystack.txt", text);
    auto pane = TmuxPane::program_reading(dir, 80, 25, "cat " + file, {"/l"});
    ASSERT_TRUE(pane->wait_for_row(23, std::string(80, '.')));
    pane->keys({"F"});
    pane->type("needle");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for("the needle at the top", [](const PaneScreen& s) {
        return s.trimmed(0) == "the needle" && s.trimmed(1) == "after" && s.text(24).find("Line 3001 ") == 61;
    }));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// The text view's search reads on the same way: "needle" 3 MB down a pipe
// is found, N finds the next one 3 MB further, and N again is "..not
// found!" once the pipe has ended.
TEST(PipeTmux, TheTextViewsSearchReadsOnThroughThePipe) {
    TempDir dir;
    std::string dots;
    for (int k = 0; k < 3000; ++k) dots += std::string(999, '.') + "\n";
    std::string text = dots + "the needle\n" + dots + "the needle again\n";
    for (int k = 0; k < 100; ++k) text += "after\n";
    const std::string file = dir.write("haystack.txt", text);
    auto pane = TmuxPane::program_reading(dir, 80, 25, "cat " + file, {"/u"});
    ASSERT_TRUE(pane->wait_for_row(23, std::string(80, '.')));
    pane->keys({"F"});
    pane->type("needle");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for("the needle at the top", [](const PaneScreen& s) {
        return s.trimmed(0) == "the needle" && s.trimmed(1) == std::string(80, '.') && status_area(s) == "Text" &&
               s.text(24).find("Line 3001 ") == 61;
    }));
    pane->keys({"N"});
    ASSERT_TRUE(pane->wait_for("the next needle at the top", [](const PaneScreen& s) {
        return s.trimmed(0) == "the needle again" && s.trimmed(1) == "after" && status_area(s) == "Text" &&
               s.text(24).find("Line 6002 ") == 61;
    }));
    pane->keys({"N"});
    ASSERT_TRUE(pane->wait_for("no third one", [](const PaneScreen& s) { return status_area(s) == "..not found!"; }));
    pane->keys({"Escape"});
    ASSERT_TRUE(pane->wait_for("the message gone, the view where it was", [](const PaneScreen& s) {
        return s.trimmed(0) == "the needle again" && status_area(s) == "Text";
    }));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// `yes | huepager` and a search for what never comes: "Please wait..."
// while it reads on; a key stops it, the view stays at the top with no
// "..not found!", and the key does nothing else.
TEST(PipeTmux, AKeyStopsTheTextViewsSearchOfAnEndlessPipe) {
    TempDir dir;
    auto pane = TmuxPane::program_reading(dir, 80, 25, "yes", {"/u"});
    ASSERT_TRUE(pane->wait_for_row(23, "y"));
    pane->keys({"F"});
    pane->type("needle");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_text("Please wait..."));
    pane->keys({"Down"});
    ASSERT_TRUE(pane->wait_for("the search stopped, the view as it was", [](const PaneScreen& s) {
        return s.trimmed(0) == "y" && status_area(s) == "Text" && s.text(24).find("Line 1 ") == 61;
    }));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// W on a pipe still arriving: the art view interprets the whole input, so
// it waits for the end ("Please wait. Loading..."), and then shows the
// last row, which came after W.
TEST(PipeTmux, TheArtViewWaitsForTheWholePipe) {
    TempDir dir;
    std::string rows;
    for (int k = 0; k < 30; ++k) rows += "art row " + std::to_string(k) + "\r\n";
    auto pane = TmuxPane::program_reading(dir, 80, 25, gated(dir, rows, "go", "the last row\r\n"), {"/l"});
    ASSERT_TRUE(pane->wait_for_row(0, "art row 0"));
    pane->keys({"W"});
    ASSERT_TRUE(pane->wait_for_text("Please wait. Loading..."));
    dir.write("go", "");
    ASSERT_TRUE(pane->wait_for("the art view", [](const PaneScreen& s) { return s.text(24).find("Art On") != std::string::npos; }));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_text("the last row"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}
