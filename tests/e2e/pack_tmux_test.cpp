// Packs in the real binary, in a tmux pane read back cell by cell: a zip of
// the project's own samples opened as a list, a member opened and stepped
// from, ESC back to the list, q; several names on the command line. The
// colours are tmux-256color's numbers, written out by hand: black goes out
// as 16, blue as 19, light grey as 248 and yellow as 227.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/archive_fixtures.h"
#include "tmux_harness.h"

namespace {

constexpr int BLACK = 16, BLUE = 19, LIGHT_GREY = 248, YELLOW = 227;

// Every cell of the row in these colours (blanks by their background).
bool row_in(const PaneScreen& s, int row, int fg, int bg) {
    if (s.height() <= row) return false;
    for (const PaneCell& cell : s.rows[static_cast<std::size_t>(row)])
        if (!looks_as(cell, cell.glyph, fg, bg)) return false;
    return true;
}

std::string samples_zip(const TempDir& dir) {
    dir.write("FILE_ID.DIZ", "HUEPAGER samples, packed by the tests\r\n");
    dir.write("notes.txt", "notes of the pack\n");
    const std::string zip = dir.path() + "/pack.zip";
    const std::string samples = HUEPAGER_SAMPLES;
    const CommandResult made = run_command({"zip", "-q", "-j", zip, samples + "/huepager-art.ans",
                                            dir.path() + "/FILE_ID.DIZ", samples + "/huepager-sample.ans",
                                            dir.path() + "/notes.txt"});
    EXPECT_EQ(made.status, 0) << made.err;
    return zip;
}

}  // namespace

TEST(PackTmux, ASamplesZipOpenedSteppedAndLeft) {
    TempDir dir;
    const std::string zip = samples_zip(dir);
    const auto sample_size = std::to_string(std::filesystem::file_size(std::string(HUEPAGER_SAMPLES) + "/huepager-sample.ans"));
    auto pane = TmuxPane::program(dir, 80, 25, {zip});

    ASSERT_TRUE(pane->wait_for_row(24, " PACK.ZIP      Entry 1 of 4                                  Line 1       100%"));
    PaneScreen list = pane->capture();
    EXPECT_EQ(list.trimmed(0), list_row("FILE_ID.DIZ", "39"));
    EXPECT_EQ(list.trimmed(1).substr(0, 17), " huepager-art.ans");
    EXPECT_EQ(list.trimmed(2), list_row("huepager-sample.ans", sample_size));
    EXPECT_EQ(list.trimmed(3), list_row("notes.txt", "18"));
    EXPECT_TRUE(row_in(list, 0, BLACK, LIGHT_GREY)) << "the chosen row in reverse video";
    EXPECT_TRUE(row_in(list, 2, LIGHT_GREY, BLACK));

    // The third member: the sample screen, its name and place on the status row.
    pane->keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(pane->wait_for_text("HUEPAGER sample screen: colours, glyphs, tabs and cursor moves"));
    PaneScreen shown = pane->capture();
    EXPECT_EQ(shown.text(0).substr(0, 12), "╔═══");
    EXPECT_TRUE(looks_as(shown.rows[1][2], U'H', YELLOW, BLUE));
    EXPECT_EQ(shown.text(24).substr(0, 49), " HUEPAGER-SAMPLAnsi On    Clrscr Off             ");
    EXPECT_EQ(shown.text(24).substr(49, 12), "3/4         ");

    // ESC: the list again, the member still chosen.
    pane->keys({"Escape"});
    ASSERT_TRUE(pane->wait_for_row(24, " PACK.ZIP      Entry 3 of 4                                  Line 1       100%"));
    list = pane->capture();
    EXPECT_TRUE(row_in(list, 2, BLACK, LIGHT_GREY));
    EXPECT_TRUE(row_in(list, 0, LIGHT_GREY, BLACK));

    // > and < from a member, without the list between.
    pane->keys({"Enter", ">"});
    ASSERT_TRUE(pane->wait_for_row(0, "notes of the pack"));
    EXPECT_EQ(pane->capture().text(24).substr(49, 3), "4/4");
    pane->keys({"<"});
    ASSERT_TRUE(pane->wait_for_text("HUEPAGER sample screen"));
    EXPECT_EQ(pane->capture().text(24).substr(49, 3), "3/4");

    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    EXPECT_TRUE(pane->wait_for_row(0, "Thank you for using HUEPAGER."));
}

// Two names: the list of them; Enter opens the first, > the second, ESC
// goes back to the list and ESC there leaves.
TEST(PackTmux, SeveralNamesOnTheCommandLine) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "the first file\n");
    const std::string b = dir.write("b.txt", "the second file\n");
    auto pane = TmuxPane::program(dir, 80, 25, {a, dir.path() + "/gone.txt", b});
    ASSERT_TRUE(pane->wait_for_row(24, " (files)       Entry 1 of 3                                  Line 1       100%"));
    const PaneScreen list = pane->capture();
    EXPECT_EQ(list.trimmed(1).substr(list.trimmed(1).size() - 7), "missing");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_row(0, "the first file"));
    EXPECT_EQ(pane->capture().text(24).substr(0, 15), " A.TXT         ");
    pane->keys({">"});
    ASSERT_TRUE(pane->wait_for_text(">>" + (dir.path() + "/gone.txt").substr(0, 20)));
    pane->keys({"x", ">"});
    ASSERT_TRUE(pane->wait_for_row(0, "the second file"));
    EXPECT_EQ(pane->capture().text(24).substr(49, 3), "3/3");
    pane->keys({"Escape"});
    ASSERT_TRUE(pane->wait_for_row(24, " (files)       Entry 3 of 3                                  Line 1       100%"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// A member's name of control bytes reaches the screen as glyphs only.
TEST(PackTmux, ControlBytesOfANameAreGlyphs) {
    TempDir dir;
    const std::string zip = dir.path() + "/ctl.zip";
    make_archive(zip, "zip", {{"bell\x07\x1b[2J\x1b]0;t\x07.ans", "x"}, {"second.ans", "y"}});
    auto pane = TmuxPane::program(dir, 80, 25, {zip});
    ASSERT_TRUE(pane->wait_for_row(24, " CTL.ZIP       Entry 1 of 2                                  Line 1       100%"));
    EXPECT_EQ(pane->capture().trimmed(0), " bell•←[2J←]0;t•.ans                     1");
    EXPECT_NE(pane->query("#{pane_title}"), "t") << "the name set the terminal's title";
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}
