// F, N and L in the real binary, in a tmux pane read back cell by cell.
// Expected colours are the terminal's own numbers, written out by hand: on
// tmux-256color black goes out as 16, blue as 19, light grey as 248 and
// yellow as 227.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pane_expect.h"
#include "tmux_harness.h"

namespace {

struct Look {
    int column;
    char32_t glyph;
    int fg, bg;
};

// Cells of the top row.
testing::AssertionResult top_row_looks(const PaneScreen& screen, const std::vector<Look>& wanted) {
    if (screen.height() == 0) return testing::AssertionFailure() << "no screen";
    for (const Look& w : wanted) {
        const PaneCell& got = screen.rows[0][static_cast<std::size_t>(w.column)];
        if (!looks_as(got, w.glyph, w.fg, w.bg))
            return testing::AssertionFailure() << "column " << w.column << ": want '" << utf8(w.glyph) << "' fg " << w.fg
                                               << " bg " << w.bg << ", got '" << utf8(got.glyph) << "' fg " << got.fg
                                               << " bg " << got.bg << "; row reads \"" << screen.trimmed(0) << "\"";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult wait_for_top_row(const TmuxPane& pane, const std::string& what, const std::vector<Look>& wanted) {
    testing::AssertionResult waited =
        pane.wait_for(what, [&](const PaneScreen& s) { return static_cast<bool>(top_row_looks(s, wanted)); });
    if (waited) return waited;
    return testing::AssertionFailure() << top_row_looks(pane.capture(), wanted).message() << "\n" << waited.message();
}

// The message area of the status row (columns 16 to 54), trimmed.
testing::AssertionResult wait_for_message(const TmuxPane& pane, const std::string& message) {
    return pane.wait_for("\"" + message + "\" on the status row", [&](const PaneScreen& s) {
        std::string area = s.text(24).substr(15, 39);
        area.erase(area.find_last_not_of(' ') + 1);
        return area == message;
    });
}

// 100 lines; line 50, on the third page at 24 text rows, holds the word in
// yellow on blue, line 70 holds it plain.
std::string first_file() {
    std::string bytes;
    for (int k = 0; k < 100; ++k) {
        if (k == 50) {
            bytes += "find the \x1b[1;33;44mword\x1b[0m here\n";
        } else if (k == 70) {
            bytes += "the word again\n";
        } else {
            bytes += line_name(k) + "\n";
        }
    }
    return bytes;
}

TEST(FindLoadTmux, FindThenSearchNext) {
    TempDir dir;
    const std::string first = dir.write("first.txt", first_file());
    auto pane = TmuxPane::program(dir, 80, 25, {first});
    ASSERT_TRUE(pane->wait_for_row(0, "line 000"));

    pane->keys({"F"});
    pane->type("WORD");
    ASSERT_TRUE(wait_for_message(*pane, "Find: WORD_"));
    EXPECT_EQ(pane->capture().trimmed(0), "line 000");
    pane->keys({"Enter"});
    ASSERT_TRUE(wait_for_top_row(*pane, "line 50 at the top, the word swapped to blue on bright yellow",
                                 {{0, U'f', 248, 16}, {8, U' ', 248, 16}, {9, U'w', 19, 227}, {12, U'd', 19, 227},
                                  {13, U' ', 248, 16}}));
    EXPECT_EQ(pane->capture().trimmed(0), "find the word here");
    ASSERT_TRUE(pane->wait_for_text("Line 51"));

    pane->keys({"n"});
    ASSERT_TRUE(wait_for_top_row(*pane, "line 70 at the top, the word black on light grey",
                                 {{3, U' ', 248, 16}, {4, U'w', 16, 248}, {7, U'd', 16, 248}, {8, U' ', 248, 16}}));
    EXPECT_EQ(pane->capture().trimmed(0), "the word again");
    EXPECT_EQ(pane->capture().trimmed(1), line_name(71));

    // The next key ends the highlight.
    pane->keys({"x"});
    ASSERT_TRUE(wait_for_top_row(*pane, "the highlight gone", {{4, U'w', 248, 16}}));

    pane->keys({"N"});
    ASSERT_TRUE(wait_for_message(*pane, "..not found!"));
    EXPECT_EQ(pane->capture().trimmed(0), "the word again");
    pane->keys({"Escape"});
    ASSERT_TRUE(wait_for_message(*pane, "Ansi On    Clrscr Off"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

TEST(FindLoadTmux, LoadAnotherFileAndBack) {
    TempDir dir;
    const std::string first = dir.write("first.txt", first_file());
    std::string second;
    for (int k = 0; k < 40; ++k) second += "second " + std::to_string(k) + "\n";
    dir.write("second.txt", second);
    auto pane = TmuxPane::program(dir, 80, 25, {first});
    ASSERT_TRUE(pane->wait_for_row(0, "line 000"));
    pane->keys({"NPage"});
    ASSERT_TRUE(pane->wait_for_row(0, "line 023"));

    // Tab completes the folder's one name beginning with "sec".
    pane->keys({"L"});
    pane->type(dir.path() + "/sec");
    pane->keys({"Tab"});
    const std::string completed = dir.path() + "/second.txt";
    ASSERT_TRUE(wait_for_message(*pane, "Load: " + completed.substr(completed.size() > 32 ? completed.size() - 32 : 0) + "_"));
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_row(0, "second 0"));
    ASSERT_TRUE(pane->wait_for_text("SECOND.TXT"));
    EXPECT_EQ(pane->capture().trimmed(23), "second 23");
    ASSERT_TRUE(pane->wait_for_text("Line 1 "));

    // A refusal leaves the second file in view.
    pane->keys({"l"});
    pane->type(dir.path());
    pane->keys({"Enter"});
    const std::string refusal = ">>" + dir.path() + " is not a regular file.";
    ASSERT_TRUE(wait_for_message(*pane, refusal.substr(0, 39)));
    pane->keys({"Down"});
    ASSERT_TRUE(pane->wait_for_row(0, "second 1"));

    pane->keys({"L"});
    pane->type(first);
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_row(0, "line 000"));
    ASSERT_TRUE(pane->wait_for_text("FIRST.TXT"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

// Tab completes in the Load prompt only: in the Find prompt it is no
// character and completes nothing, though a name would complete.
TEST(FindLoadTmux, TabCompletesInTheLoadPromptOnly) {
    TempDir dir;
    dir.write("second.txt", "second\n");
    auto pane = TmuxPane::program_after(dir, 80, 25, "cd " + dir.path() + " && ", {dir.write("first.txt", first_file())},
                                        "tmux-256color", {});
    ASSERT_TRUE(pane->wait_for_row(0, "line 000"));
    pane->keys({"F"});
    pane->type("sec");
    pane->keys({"Tab"});
    pane->type("x");
    ASSERT_TRUE(wait_for_message(*pane, "Find: secx_"));
    pane->keys({"Escape"});
    ASSERT_TRUE(wait_for_message(*pane, "Ansi On    Clrscr Off"));
    pane->keys({"L"});
    pane->type("sec");
    pane->keys({"Tab"});
    ASSERT_TRUE(wait_for_message(*pane, "Load: second.txt_"));
    pane->keys({"Escape", "Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

// L shows the new file as start-up would: from its top and its first column,
// whatever the old file was scrolled to.
TEST(FindLoadTmux, LoadStartsAtTheFirstColumn) {
    TempDir dir;
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890";
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    const std::string other = dir.write("other.txt", letters + "\n");
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("digits.txt", digits + "\n")});
    ASSERT_TRUE(pane->wait_for_row(0, digits.substr(0, 80)));
    pane->keys({"Right", "Right", "Right"});
    ASSERT_TRUE(pane->wait_for_row(0, digits.substr(3, 80)));
    pane->keys({"L"});
    pane->type(other);
    pane->keys({"Enter"});
    ASSERT_TRUE(wait_for_screen(*pane, "the new file from its first column",
                                {{0, row_of({{letters.substr(0, 80), GREY_ON_BLACK}})},
                                 {24, status_row("OTHER.TXT", ON_OFF, 1, "100%")}}));
    pane->keys({"Right"});
    ASSERT_TRUE(pane->wait_for_row(0, letters.substr(1, 80)));
}

// A match that ends in the last byte of a line without LF: the file's last
// line, and the first 1022-byte piece of a longer line. The piece's match
// lies beyond the 80 columns shown, so nothing is highlighted there.
TEST(FindLoadTmux, MatchInTheLastByteOfALineWithoutLineEnd) {
    struct Case {
        const char* name;
        std::string last;
        ExpectedRow top;
    };
    const std::string long_line = std::string(1019, '.') + "xyz" + std::string(100, '-') + "\n";
    const Case cases[] = {
        {"the last line of the file", "the line ends in xyz",
         row_of({{"the line ends in ", GREY_ON_BLACK}, {"xyz", 0x70}})},
        {"a 1022-byte piece", long_line, row_of({{std::string(80, '.'), GREY_ON_BLACK}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto pane = TmuxPane::program(dir, 80, 25, {dir.write("find.txt", numbered_lines(50) + c.last)});
        ASSERT_TRUE(pane->wait_for_row(0, "line 000"));
        pane->keys({"F"});
        pane->type("XYZ");
        pane->keys({"Enter"});
        ASSERT_TRUE(wait_for_screen(*pane, "the match at the top",
                                    {{0, c.top}, {24, status_row("FIND.TXT", ON_OFF, 51, "100%")}}));
        pane->keys({"Escape", "Escape"});
        EXPECT_EQ(pane->wait_exit(), 0);
    }
}

}  // namespace
