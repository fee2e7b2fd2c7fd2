// Packs as readers use them, in the real binary in a tmux pane: names that
// tell a pack's files apart (shown by their end after a "<"), the list at
// the terminal's whole width, a name flagged UTF-8 as its characters, and
// the frame a member opened from the list leaves, cell for cell the one its
// file opened by name shows. Archives are made by python3's zipfile.
// Colours are tmux-256color's numbers: black 16, light grey 248.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/archive_fixtures.h"
#include "tmux_harness.h"

namespace {

constexpr int BLACK = 16, LIGHT_GREY = 248;

const std::string FIRST = "Block to the Future/Luciano-OB-first-piece.ans";
const std::string SECOND = "Block to the Future/Luciano-OB-second-piece.ans";

// Every cell of the row in these colours, as a person sees them (a blank
// by its background).
testing::AssertionResult cells_in(const PaneScreen& s, int row, int fg, int bg) {
    if (s.height() <= row) return testing::AssertionFailure() << "no row " << row;
    const auto& cells = s.rows[static_cast<std::size_t>(row)];
    for (std::size_t c = 0; c < cells.size(); ++c)
        if (!looks_as(cells[c], cells[c].glyph, fg, bg))
            return testing::AssertionFailure() << "row " << row << " column " << c << ": " << cells[c].fg << " on "
                                               << cells[c].bg;
    return testing::AssertionSuccess();
}

}  // namespace

// Two files of one folder whose names share their first 30 characters:
// each row shows the name's end, after a "<" in column 2, in an archive
// and on the command line alike.
TEST(PackReadingTmux, NamesToldApartByTheirEnd) {
    TempDir dir;
    const std::string zip = dir.path() + "/bttf.zip";
    make_archive(zip, "zip", {{FIRST, "first\r\n"}, {SECOND, "second\r\n"}, {"caf\u00e9 utf8.ans", "cafe\r\n"}});
    auto pane = TmuxPane::program(dir, 80, 25, {zip});
    ASSERT_TRUE(pane->wait_for_text("Entry 1 of 3"));
    PaneScreen list = pane->capture();
    EXPECT_EQ(list.trimmed(0), " <re/Luciano-OB-first-piece.ans          7");
    EXPECT_EQ(list.trimmed(1), " <e/Luciano-OB-second-piece.ans          8");
    EXPECT_EQ(list.trimmed(2), " café utf8.ans                           6") << "the UTF-8 flag read";
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));

    TempDir files;
    std::filesystem::create_directory(files.path() + "/Block to the Future");
    const std::string a = files.write(FIRST, "first\r\n");
    const std::string b = files.write(SECOND, "second\r\n");
    auto names = TmuxPane::program(files, 80, 25, {a, b});
    ASSERT_TRUE(names->wait_for_text("Entry 1 of 2"));
    list = names->capture();
    EXPECT_EQ(list.trimmed(0), " <re/Luciano-OB-first-piece.ans          7");
    EXPECT_EQ(list.trimmed(1), " <e/Luciano-OB-second-piece.ans          8");
    names->keys({"q"});
    EXPECT_EQ(names->wait_exit(), std::optional<int>(0));
}

// In a pane of 200 columns the list fills it: names in 2 to 151, sizes
// ending at 162, the chosen row reversed to the last column; a name longer
// than 150 still shows its end. Narrowed to 80, the list is 80 again.
TEST(PackReadingTmux, TheListAtTheTerminalsWidth) {
    TempDir dir;
    const std::string zip = dir.path() + "/bttf.zip";
    const std::string deep = std::string(140, 'd') + "/the-last-part.ans";
    make_archive(zip, "zip", {{FIRST, "first\r\n"}, {deep, "deep\r\n"}});
    auto pane = TmuxPane::program(dir, 200, 25, {zip});
    ASSERT_TRUE(pane->wait_for_text("Entry 1 of 2"));
    PaneScreen list = pane->capture();
    ASSERT_EQ(list.rows[0].size(), 200u);
    EXPECT_EQ(list.trimmed(0), " " + FIRST + std::string(150 - FIRST.size(), ' ') + std::string(10, ' ') + "7");
    EXPECT_EQ(list.trimmed(1), " <" + std::string(131, 'd') + "/the-last-part.ans" + std::string(10, ' ') + "6");
    EXPECT_TRUE(cells_in(list, 0, BLACK, LIGHT_GREY)) << "the chosen row reversed across the width";
    EXPECT_TRUE(cells_in(list, 1, LIGHT_GREY, BLACK));
    EXPECT_EQ(list.text(24).substr(0, 28), " BTTF.ZIP      Entry 1 of 2 ");

    pane->resize(80, 25);
    ASSERT_TRUE(pane->wait_for_row(0, " <re/Luciano-OB-first-piece.ans          7"));
    list = pane->capture();
    EXPECT_EQ(list.trimmed(1), " <ddddddddddd/the-last-part.ans          6");
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// Enter on the third entry, the chosen row reversed: the member's screen is
// the one its file opened by name shows, every cell's glyph and colours,
// the blanks' too (column 79 stood in the list's reversed row).
TEST(PackReadingTmux, TheFrameAfterTheListIsTheMembers) {
    std::string art;
    for (int row = 0; row < 30; ++row) art += "\x1b[0;37;40m" + std::string(79, 'y') + "\r\n";
    std::string blanks;
    for (int row = 0; row < 30; ++row) blanks += "\x1b[0;30;47m  grey  \x1b[0;37;40m      x\r\n";
    for (const auto& [downs, bytes] : {std::pair{2, art}, std::pair{3, blanks}}) {
        SCOPED_TRACE(downs);
        TempDir dir, by_name;
        const std::string zip = dir.path() + "/pack.zip";
        make_archive(zip, "zip", {{"a.ans", "a\r\n"}, {"b.ans", "b\r\n"}, {"c.ans", art}, {"d.ans", blanks}});
        auto direct = TmuxPane::program(by_name, 80, 25, {by_name.write("m.ans", bytes)});
        ASSERT_TRUE(direct->wait_for_text(downs == 2 ? "yyyy" : "grey"));
        const PaneScreen wanted = direct->capture();

        auto pane = TmuxPane::program(dir, 80, 25, {zip});
        ASSERT_TRUE(pane->wait_for_text("Entry 1 of 4"));
        for (int k = 0; k < downs; ++k) pane->keys({"Down"});
        ASSERT_TRUE(pane->wait_for_text("Entry " + std::to_string(downs + 1) + " of 4"));
        pane->keys({"Enter"});
        ASSERT_TRUE(pane->wait_for_text(std::to_string(downs + 1) + "/4"));
        const PaneScreen shown = pane->capture();
        for (int row = 0; row < 24; ++row) {
            for (int c = 0; c < 80; ++c) {
                const PaneCell& got = shown.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
                const PaneCell& want = wanted.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
                EXPECT_TRUE(got.glyph == want.glyph && got.fg == want.fg && got.bg == want.bg)
                    << "row " << row << " column " << c << ": " << got.fg << " on " << got.bg << ", wanted " << want.fg
                    << " on " << want.bg;
            }
        }
        pane->keys({"q"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}

// A zip of 100,000 members, made here: the first screen of names, End to
// the last one (the headers after the first screen read while the list
// waited), and Enter on it.
TEST(PackReadingTmux, AHundredThousandMembers) {
    TempDir dir;
    const std::string zip = dir.path() + "/many.zip";
    make_many_member_zip(zip, 100000);
    auto pane = TmuxPane::program(dir, 80, 25, {zip});
    ASSERT_TRUE(pane->wait_for_row(0, " m000000.txt                            12"));
    EXPECT_EQ(pane->capture().trimmed(23), " m000023.txt                            12");
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_row(24, " MANY.ZIP      Entry 100000 of 100000                        Line 99977   100%"));
    EXPECT_EQ(pane->capture().trimmed(23), " m099999.txt                            12");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_row(0, "m099999.txt"));
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// Hostile packs: 100,000 members of one name, each opening as itself; a
// name of 4,000 bytes shown by its end and opened; headers that stop
// halfway marked on the status row, the members before them still opening.
TEST(PackReadingTmux, HostileNamesAndHeaders) {
    {
        TempDir dir;
        const std::string zip = dir.path() + "/same.zip";
        const CommandResult made = run_command(
            {"python3", "-c",
             "import sys, zipfile\n"
             "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
             "    for k in range(100000): z.writestr('same.ans', 'member %d\\n' % k)\n",
             zip});
        ASSERT_EQ(made.status, 0) << made.err;
        auto pane = TmuxPane::program(dir, 80, 25, {zip});
        ASSERT_TRUE(pane->wait_for_text("Entry 1 of"));
        pane->keys({"End"});
        ASSERT_TRUE(pane->wait_for_text("Entry 100000 of 100000"));
        pane->keys({"Up", "Enter"});
        ASSERT_TRUE(pane->wait_for_row(0, "member 99998"));
        pane->keys({">"});
        ASSERT_TRUE(pane->wait_for_row(0, "member 99999"));
        pane->keys({"q"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
    {
        TempDir dir;
        const std::string zip = dir.path() + "/long.zip";
        const std::string name = std::string(3970, 'n') + "/the-end-of-a-long-name.ans";
        make_archive(zip, "zip", {{name, "long named\r\n"}, {"next.ans", "next\r\n"}});
        auto pane = TmuxPane::program(dir, 80, 25, {zip});
        ASSERT_TRUE(pane->wait_for_text("Entry 1 of 2"));
        EXPECT_EQ(pane->capture().trimmed(0), " <nn/the-end-of-a-long-name.ans         12");
        pane->keys({"Enter"});
        ASSERT_TRUE(pane->wait_for_row(0, "long named"));
        pane->keys({"Escape", "Down"});
        ASSERT_TRUE(pane->wait_for_text("Entry 2 of 2"));
        pane->keys({"q"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
    {
        TempDir dir;
        std::vector<FixtureEntry> entries;
        for (int k = 0; k < 3000; ++k) entries.push_back({std::string("m").append(std::to_string(10000 + k)).append(".txt"), "member\n"});
        const std::string tar = dir.path() + "/cut.tar";
        make_archive(tar, "tar", entries);
        write_whole_file(tar, read_whole_file(tar).substr(0, 1500 * 1024 + 256));
        auto pane = TmuxPane::program(dir, 80, 25, {tar});
        ASSERT_TRUE(pane->wait_for_text("Entry 1 of 1500, damaged"));
        pane->keys({"End", "Enter"});
        ASSERT_TRUE(pane->wait_for_row(0, "member"));
        pane->keys({"Escape"});
        ASSERT_TRUE(pane->wait_for_text("Entry 1500 of 1500, damaged"));
        pane->keys({"q"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}
