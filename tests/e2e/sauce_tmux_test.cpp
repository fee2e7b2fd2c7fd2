// The SAUCE record and iCE colours in the real binary, read back from tmux
// panes: the box on S and its removal, B on a blink file, and art with a
// record opening in the art view without /w. Colours are tmux-256color's
// numbers, written out by hand: black 16, blue 19, brown 130, light grey
// 248, light blue 63.
#include <gtest/gtest.h>

#include <string>

#include "status_row.h"
#include "tmux_harness.h"

namespace {

using namespace std::string_literals;

std::string record(const std::string& title, int flags) {
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    std::string field = title;
    field.resize(35, ' ');
    r.replace(7, 35, field);
    r.replace(42, 6, "Artist");
    r.replace(82, 8, "19950214");
    r[94] = 1;  // character art
    r[95] = 1;  // ANSi
    r[96] = 80;
    r[105] = static_cast<char>(flags);
    return "\x1a" + r;
}

bool cell_is(const PaneScreen& s, int row, int column, char32_t glyph, int fg, int bg) {
    return row < s.height() && column < static_cast<int>(s.rows[row].size()) &&
           looks_as(s.rows[row][column], glyph, fg, bg);
}

// 100 letters and no line end: the art view wraps them at 80, which the
// line view would cut.
TEST(SauceTmux, ArtWithARecordOpensInTheArtViewAndShowsTheBox) {
    TempDir dir;
    std::string art = "\x1b[0;33m";
    for (int k = 0; k < 100; ++k) art += static_cast<char>('a' + k % 26);
    const std::string file = dir.write("piece.ans", art + "\x1b[0m" + record("Dusk\x01 title", 0));
    auto pane = TmuxPane::program(dir, 80, 25, {file}, "tmux-256color");
    ASSERT_TRUE(pane->wait_for_row(1, "cdefghijklmnopqrstuv"));
    // The title in place of the name, its control byte as a glyph.
    const std::string status = " Dusk\u263A title   Ansi On    Art On ";
    EXPECT_EQ(pane->capture().text(24).substr(0, status.size()), status);

    pane->keys({"S"});
    ASSERT_TRUE(pane->wait_for("the box", [](const PaneScreen& s) {
        return s.trimmed(7).find("\u2551 Title       Dusk\u263A title") != std::string::npos &&
               s.trimmed(10).find("\u2551 Date        1995-02-14") != std::string::npos;
    }));
    const PaneScreen box = pane->capture();
    EXPECT_TRUE(cell_is(box, 7, 6, U'\u2551', 248, 19));
    EXPECT_TRUE(cell_is(box, 7, 8, U'T', 248, 19));
    EXPECT_TRUE(cell_is(box, 7, 73, U'\u2551', 248, 19));
    EXPECT_TRUE(cell_is(box, 6, 6, U'\u2554', 248, 19));
    EXPECT_TRUE(cell_is(box, 0, 0, U'a', 130, 16)) << "the art outside the box stays";

    pane->keys({"x"});
    ASSERT_TRUE(pane->wait_for("the box gone", [](const PaneScreen& s) {
        return s.trimmed(7).empty() && s.trimmed(1) == "cdefghijklmnopqrstuv";
    }));
    EXPECT_TRUE(cell_is(pane->capture(), 0, 0, U'a', 130, 16));
    EXPECT_EQ(pane->capture().text(24).substr(0, status.size()), status);
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

TEST(SauceTmux, BOnABlinkFile) {
    TempDir dir;
    const std::string file = dir.write("blink.ans", "\x1b[0;5;44;33mBLINK\x1b[0m\r\n");
    auto pane = TmuxPane::program(dir, 80, 25, {"/w", file}, "tmux-256color");
    ASSERT_TRUE(pane->wait_for("blink as nothing", [](const PaneScreen& s) {
        return cell_is(s, 0, 0, U'B', 130, 19) && status_area(s) == "Ansi On    Art On";
    }));
    pane->keys({"B"});
    ASSERT_TRUE(pane->wait_for("bright backgrounds", [](const PaneScreen& s) {
        return cell_is(s, 0, 0, U'B', 130, 63) && cell_is(s, 0, 4, U'K', 130, 63) &&
               status_area(s) == "Ansi On    Art On iCE";
    }));
    pane->keys({"b"});
    ASSERT_TRUE(pane->wait_for("blink as nothing again", [](const PaneScreen& s) {
        return cell_is(s, 0, 0, U'B', 130, 19) && status_area(s) == "Ansi On    Art On";
    }));
    pane->keys({"s"});
    ASSERT_TRUE(pane->wait_for_text("No SAUCE record."));
    pane->keys({"x", "Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

// An XBin of 180 x 44 in runs, its font of 512 glyphs and an editor's pad
// after the last cell, with a record that leaves width and height 0: no
// damage is told, the bright foreground stays bright with the second half
// of the font, and S gives the header's size.
TEST(SauceTmux, XBinWithAPadAnd512GlyphsThenItsSize) {
    TempDir dir;
    std::string art = "XBIN\x1a\xb4\x00\x2c\x00\x01\x16"s + std::string(512, '\x55');
    art += "\x01" "A\x0F" "B\x07"s;  // white, then light grey
    for (int left = 180 * 44 - 2; left > 0; left -= 64) art += static_cast<char>(0xC0 | (std::min(left, 64) - 1)) + "#\x1E"s;
    art += "\x1a\x00\x00\x00"s;
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    r[94] = 6;  // XBin
    const std::string file = dir.write("wide.xb", art + "\x1a" + r);
    auto pane = TmuxPane::program(dir, 80, 25, {file}, "tmux-256color");
    ASSERT_TRUE(pane->wait_for("the art", [](const PaneScreen& s) {
        return cell_is(s, 0, 0, U'A', 231, 16) && cell_is(s, 0, 1, U'B', 248, 16) && cell_is(s, 0, 2, U'#', 227, 19);
    }));
    EXPECT_EQ(status_area(pane->capture()), "Ansi On    Art On iCE");
    pane->keys({"S"});
    ASSERT_TRUE(pane->wait_for("the box", [](const PaneScreen& s) {
        for (int row = 0; row < 24; ++row)
            if (s.trimmed(row).find("\u2551 Size        180 x 44 ") != std::string::npos) return true;
        return false;
    }));
    pane->keys({"x", "Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

}  // namespace
