// The text view's search: the typed text against what a line shows, with
// escape sequences and overstrike gone and ASCII letters without case.
#include <gtest/gtest.h>

#include <string>

#include "text/text_search.h"
#include "text_notation.h"

namespace {

bool shows(const std::string& line, const char* text) {
    const SearchText search(text, static_cast<int>(std::string(text).size()));
    return text_line_shows(reinterpret_cast<const uint8_t*>(line.data()), line.size(), search);
}

TEST(TextSearch, MatchesWhatTheLineShows) {
    const struct {
        std::string line;
        const char* text;
        bool found;
    } cases[] = {
        {"\x1B[1mHel\x1B[0mlo\n", "hello", true},
        {"N\bNA\bAM\bME\bE\n", "name", true},
        {"_\bl_\bs\n", "LS", true},
        {"\x1B]8;;http://x/\x07link\x1B]8;;\x07 text\n", "link text", true},
        {"\x1B]8;;http://x/\x07link\x1B]8;;\x07\n", "http", false},
        {"caf\xC3\xA9 bar\n", "cafe", false},  // é is not an e
        {"caf\xC3\xA9 bar\n", " BAR", true},
        {"a\tb\n", "a b", true},
        {"a\rb\n", "^m", true},                     // as shown
        {"aaab\n", "aab", true},
        {"abacabad\n", "abad", true},
        {"abc\n", "abd", false},
        {"ab\n", "ab ", false},  // nor is the end of the line a blank
        {std::string(4095, '.') + "needle\n", "needle", true},  // across a piece of the decoding
        {std::string(9000, '.') + "nee\x1B[1mdle", "needle", true},
    };
    for (const auto& c : cases) EXPECT_EQ(shows(c.line, c.text), c.found) << c.line.substr(0, 30) << " / " << c.text;
}

TEST(TextSearch, MatchesShowInReverse) {
    std::vector<TextCell> cells = text_notation::decode("xAbx ab\xCC\x81\x1B[32m-AB");
    const SearchText search("ab", 2);
    EXPECT_TRUE(mark_matches(cells, search));
    EXPECT_EQ(text_notation::describe(cells), "x{r}Ab{}x {r}ab\xCC\x81⁰{f=2}-{r f=2}AB");
    std::vector<TextCell> none = text_notation::decode("abc");
    EXPECT_FALSE(mark_matches(none, SearchText("x", 1)));
    EXPECT_EQ(text_notation::describe(none), "abc");
}

}  // namespace
