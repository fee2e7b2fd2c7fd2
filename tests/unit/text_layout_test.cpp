// Rows of the text view: wrapping at the screen's width, tab stops that
// count from each row's start, wide characters that never straddle a wrap,
// and the window moved sideways with half of a wide character as a blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/row_layout.h"
#include "text_notation.h"

namespace {

std::vector<std::string> rows(const std::string& line, int width, int64_t window = 0) {
    std::vector<std::string> out;
    for (const auto& row : lay_out(text_notation::decode(line), width, window)) out.push_back(text_notation::describe(row));
    return out;
}

using Rows = std::vector<std::string>;

TEST(TextLayout, LongLinesWrapAtTheScreenWidth) {
    EXPECT_EQ(rows("abcdefgh", 3), (Rows{"abc", "def", "gh"}));
    EXPECT_EQ(rows("abcdef", 3), (Rows{"abc", "def"}));
    EXPECT_EQ(rows("", 3), (Rows{""}));
    EXPECT_EQ(rows("\x1B[32mabcd", 2), (Rows{"{f=2}ab", "{f=2}cd"}));
}

TEST(TextLayout, WideCharactersAndMarks) {
    // A wide character that does not fit the end of a row goes to the next.
    EXPECT_EQ(rows("ab\xE6\xBC\xA2" "c", 3), (Rows{"ab", "漢²c"}));
    EXPECT_EQ(rows("\xE6\xBC\xA2\xE6\xBC\xA2", 4), (Rows{"漢²漢²"}));
    // A mark stays with its character across the wrap.
    EXPECT_EQ(rows("abc\xCC\x81" "d", 3), (Rows{"abc\xCC\x81⁰", "d"}));
    // On a one-column screen a wide character cannot be drawn.
    EXPECT_EQ(rows("\xE6\xBC\xA2", 1), (Rows{" "}));
}

// Cells made by hand with more marks than a cell keeps: the row holds four
// after each character, so a row's cells stay within its columns' worth.
TEST(TextLayout, ARowKeepsAtMostFourMarksPerCharacter) {
    const TextCell acute{U'\u0301', {}, 0, false};
    std::vector<TextCell> cells{TextCell{U'x', {}, 1, false}};
    cells.insert(cells.end(), 1000, acute);
    cells.push_back(TextCell{U'y', {}, 1, false});
    cells.insert(cells.end(), 5, acute);
    const std::string four = "\xCC\x81⁰\xCC\x81⁰\xCC\x81⁰\xCC\x81⁰";
    std::vector<std::string> shown;
    for (const auto& row : lay_out(cells, 80, 0)) shown.push_back(text_notation::describe(row));
    EXPECT_EQ(shown, (Rows{"x" + four + "y" + four}));
    // Moved sideways, the same for the characters in the window.
    shown.clear();
    for (const auto& row : lay_out(cells, 80, 1)) shown.push_back(text_notation::describe(row));
    EXPECT_EQ(shown, (Rows{"y" + four}));
}

TEST(TextLayout, TabsStopEveryEightColumnsOfTheRow) {
    EXPECT_EQ(rows("a\tb", 20), (Rows{"a       b"}));
    EXPECT_EQ(rows("abcdefgh\tb", 20), (Rows{"abcdefgh        b"}));
    EXPECT_EQ(rows("\x1B[44m\t\x1B[mx", 20), (Rows{"{g=4}        {}x"}));
    // Each wrapped row counts afresh.
    EXPECT_EQ(rows("abcdefghij\tx", 10), (Rows{"abcdefghij", "        x"}));
    // A tab that reaches the row's end ends the row.
    EXPECT_EQ(rows("abcdefghij\tx", 12), (Rows{"abcdefghij  ", "x"}));
    EXPECT_EQ(rows("abcdefghijk\tx", 12), (Rows{"abcdefghijk ", "x"}));
}

TEST(TextLayout, MovedSidewaysTheLineIsCutAtTheWindow) {
    EXPECT_EQ(rows("0123456789", 4, 3), (Rows{"3456"}));
    EXPECT_EQ(rows("0123", 4, 8), (Rows{""}));
    // Half of a wide character at either edge of the window is a blank.
    EXPECT_EQ(rows("a\xE6\xBC\xA2" "b", 3, 2), (Rows{" b"}));
    EXPECT_EQ(rows("ab\xE6\xBC\xA2", 2, 1), (Rows{"b "}));
    // Tabs count from the start of the line; marks go with their character.
    EXPECT_EQ(rows("\tx", 8, 4), (Rows{"    x"}));
    EXPECT_EQ(rows("ab\xCC\x81" "c", 2, 2), (Rows{"c"}));
    EXPECT_EQ(rows("a\xCC\x81" "bc", 2, 1), (Rows{"bc"}));
}

TEST(TextLayout, MovedSidewaysTheRestOfALineIsNotNeededPastTheWindow) {
    const std::vector<TextCell> cells = text_notation::decode("0123456789");
    auto ignore = [](const std::vector<TextCell>&) {};
    RowLayout moved(4, 2);
    moved.place(cells.data(), 5, ignore);
    EXPECT_FALSE(moved.past_window());
    moved.place(cells.data() + 5, 1, ignore);
    EXPECT_TRUE(moved.past_window());
    // Wrapping, every cell has a row to go to.
    RowLayout wrapped(4, 0);
    wrapped.place(cells.data(), cells.size(), ignore);
    EXPECT_FALSE(wrapped.past_window());
}

TEST(TextLayout, RowsOfALine) {
    const struct {
        std::string line;
        int width;
        int64_t rows;
    } cases[] = {
        {"\n", 80, 1},
        {"", 80, 1},
        {"abcdef\n", 3, 2},
        {"abcdefg\n", 3, 3},
        {"abcdef\r\n", 3, 2},
        {"abc\r", 3, 2},                     // a CR not before LF shows as ^M
        {"\x1B[31mab\x1B[m\n", 2, 1},        // sequences take no room
        {"\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\n", 5, 2},
        {"a\rb\n", 2, 2},
        {std::string(10000, 'x') + "\t\n", 80, 126},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line_rows(reinterpret_cast<const uint8_t*>(c.line.data()), c.line.size(), c.width), c.rows)
            << c.line.substr(0, 20) << " at width " << c.width;
    }
}

}  // namespace
