// Playing in the real binary in tmux panes, read back with capture-pane:
// what the status row says while playing and paused, End's last frame cell
// by cell in its colours, p from the line view, HUEPAGER=/p, an ANSiMation
// that plays by itself and a format that does not play. Expected colours
// are tmux-256color's numbers, written out by hand (black 16, red 124,
// light grey 248, yellow 227, light green 83).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "status_row.h"
#include "tmux_harness.h"

namespace {

std::string sauce(int file_type) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 1;
    record[95] = static_cast<char>(file_type);
    record[96] = 80;
    return "\x1a" + record;
}

// 40 rows "row NN" in red, then the cursor back to row 3 for a yellow
// "up" and down to row 30 for a light green "end".
std::string piece() {
    std::string art;
    for (int row = 0; row < 40; ++row) art += "\x1b[31mrow " + std::to_string(row) + "\r\n";
    art += "\x1b[3;10H\x1b[1;33mup\x1b[30;10H\x1b[32;1mend";
    return art;
}

bool looks_at(const PaneScreen& s, int row, int column, char32_t glyph, int fg, int bg) {
    return row < s.height() && column < static_cast<int>(s.rows[row].size()) &&
           looks_as(s.rows[row][column], glyph, fg, bg);
}

// End from the start of a 300-baud playing: the last frame, the window
// where the drawing left it (row 29, "end", the bottom row: top row 6), in
// the art view, which goes on (Up moves it).
TEST(PlaybackTmux, EndShowsTheLastFrameWhereTheDrawingLeftIt) {
    TempDir dir;
    const std::string path = dir.write("piece.ans", piece());
    auto pane = TmuxPane::program(dir, 80, 25, {"--baud", "300", "/p", path});
    ASSERT_TRUE(pane->wait_for("playing", [](const PaneScreen& s) { return status_area(s) == "Play 300"; }));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for("the art view after End", [](const PaneScreen& s) { return status_area(s) == "Ansi On    Art On"; }));
    const PaneScreen s = pane->capture();
    EXPECT_EQ(s.trimmed(0), "row 6") << s.dump();
    EXPECT_EQ(s.trimmed(23), "row 29   end") << s.dump();
    EXPECT_TRUE(looks_at(s, 0, 0, U'r', 124, 16)) << s.dump();
    EXPECT_TRUE(looks_at(s, 23, 9, U'e', 83, 16)) << s.dump();
    EXPECT_EQ(std::stoi(s.text(24).substr(66, 8)), 7) << "the top row's number: " << s.trimmed(24);
    EXPECT_EQ(percent_field(s), "75%") << "the art view's: (6 + 24) x 100 / 40";
    pane->keys({"Up"});
    EXPECT_TRUE(pane->wait_for_row(0, "row 5"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// Space pauses: "Pause 300" and the screen holds still; Space goes on.
TEST(PlaybackTmux, SpacePausesAndGoesOn) {
    TempDir dir;
    const std::string path = dir.write("piece.ans", piece());
    auto pane = TmuxPane::program(dir, 80, 25, {"--baud", "300", "/p", path});
    ASSERT_TRUE(pane->wait_for_text("row 0"));
    pane->keys({"Space"});
    ASSERT_TRUE(pane->wait_for("paused", [](const PaneScreen& s) { return status_area(s) == "Pause 300"; }));
    const std::string held = pane->capture().dump();
    EXPECT_TRUE(pane->holds_for("nothing drawn while paused", [&](const PaneScreen& s) { return s.dump() == held; },
                                std::chrono::milliseconds(600)));
    pane->keys({"Space"});
    EXPECT_TRUE(pane->wait_for("playing again", [](const PaneScreen& s) { return status_area(s) == "Play 300"; }));
    EXPECT_TRUE(pane->wait_for_text("row 1"));
}

// p in the line view switches to the art view and plays; + steps the speed.
TEST(PlaybackTmux, TypedPInTheLineViewPlaysInTheArtView) {
    TempDir dir;
    const std::string path = dir.write("piece.txt", piece());
    auto pane = TmuxPane::program(dir, 80, 25, {"--baud", "1200", "/l", path});
    ASSERT_TRUE(pane->wait_for_text("row 0"));
    pane->keys({"p"});
    ASSERT_TRUE(pane->wait_for("playing", [](const PaneScreen& s) { return status_area(s) == "Play 1200"; }));
    pane->type("+");
    EXPECT_TRUE(pane->wait_for("faster", [](const PaneScreen& s) { return status_area(s) == "Play 2400"; }));
    pane->keys({"p"});
    EXPECT_TRUE(pane->wait_for("stopped by p", [](const PaneScreen& s) { return status_area(s) == "Ansi On    Art On"; }));
}

// HUEPAGER=/p plays; an ANSiMation plays with no switch at all.
TEST(PlaybackTmux, TheSwitchFromTheEnvironmentAndAnAnimation) {
    TempDir dir, other;
    const std::string plain = dir.write("piece.ans", piece());
    auto by_switch = TmuxPane::program(dir, 80, 25, {"--baud", "2400", plain}, "tmux-256color", {"HUEPAGER=/p"});
    EXPECT_TRUE(by_switch->wait_for("playing", [](const PaneScreen& s) { return status_area(s) == "Play 2400"; }));
    const std::string animation = other.write("anim.ans", piece() + sauce(2));
    auto by_record = TmuxPane::program(other, 80, 25, {"--baud", "2400", animation});
    EXPECT_TRUE(by_record->wait_for("playing", [](const PaneScreen& s) { return status_area(s) == "Play 2400"; }));
    by_record->keys({"End"});
    EXPECT_TRUE(by_record->wait_for_row(23, "row 29   end"));
}

// Of the view switches the later wins: /w after /p shows the art view
// without playing, /p after /w plays.
TEST(PlaybackTmux, TheLaterViewSwitchWins) {
    TempDir dir, other;
    const std::string first = dir.write("piece.ans", piece());
    auto still = TmuxPane::program(dir, 80, 25, {"--baud", "300", "/p", first, "/w"});
    EXPECT_TRUE(still->wait_for("the art view, still", [](const PaneScreen& s) { return status_area(s) == "Ansi On    Art On"; }));
    EXPECT_TRUE(still->wait_for_row(0, "row 0"));
    const std::string second = other.write("piece.ans", piece());
    auto played = TmuxPane::program(other, 80, 25, {"/w", second, "--baud", "300", "/P"});
    EXPECT_TRUE(played->wait_for("playing", [](const PaneScreen& s) { return status_area(s) == "Play 300"; }));
}

// Ctrl-Z and fg in the middle of playing, then a resize: the playing goes
// on, End still shows the last frame whole, and the terminal comes back as
// it was.
TEST(PlaybackTmux, SuspendedAndResizedMidPlay) {
    TempDir dir;
    const std::string path = dir.write("piece.ans", piece());
    auto pane = TmuxPane::shell(dir, 80, 25);
    ASSERT_TRUE(pane->wait_for_row(0, "$"));
    pane->type("'" HUEPAGER_BINARY "' --baud 1200 /p " + path);
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for("playing", [](const PaneScreen& s) { return status_area(s) == "Play 1200"; }));
    pane->keys({"C-z"});
    ASSERT_TRUE(pane->wait_for_stopped_job());
    pane->type("fg");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for("playing again", [](const PaneScreen& s) {
        return status_area(s) == "Play 1200" && s.trimmed(0) == "row 0";
    }));
    pane->resize(90, 30);
    pane->keys({"End"});
    // The pc screen keeps the rows it started with: the window as before.
    EXPECT_TRUE(pane->wait_for("the last frame", [](const PaneScreen& s) {
        return s.trimmed(0) == "row 6" && s.trimmed(23) == "row 29   end" && status_area(s) == "Ansi On    Art On";
    }));
    pane->keys({"Escape"});
    EXPECT_TRUE(pane->wait_for_query("#{alternate_on} #{cursor_flag}", "0 1"));
}

// A binary screen does not play: the flash, then the art view as usual.
TEST(PlaybackTmux, ABinaryScreenHasNothingToPlay) {
    TempDir dir;
    std::string cells;
    for (int k = 0; k < 160 * 5; ++k) cells += {'#', '\x1e'};
    const std::string path = dir.write("screen.bin", cells);
    auto pane = TmuxPane::program(dir, 80, 25, {"/p", path});
    ASSERT_TRUE(pane->wait_for("the flash", [](const PaneScreen& s) { return status_area(s) == "Nothing to play."; }));
    pane->keys({"x"});
    EXPECT_TRUE(pane->wait_for("the art view", [](const PaneScreen& s) { return status_area(s) == "Ansi On    Art On"; }));
}

}  // namespace
