// The text view's search: the typed text against what a line shows, with
// escape sequences and overstrike gone and ASCII letters without case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"
#include "text/text_file.h"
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

// The search over a whole file: the quick pass over its bytes must find
// the same first line that decoding each line would, wherever what a line
// shows differs from its bytes. Each case: the file, the text (UTF-8, as
// the text view's prompt takes it) and the 0-based line found (-1: none).
struct FileCase {
    const char* what;
    std::string bytes;
    const char* text;
    int64_t line;
};

int64_t found_line(const std::string& bytes, const char* text, std::vector<std::pair<int64_t, int64_t>>* marks = nullptr,
                   int64_t from_line = 0) {
    FixtureFile file(bytes);
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    TextFile reader;
    reader.open(fd, static_cast<int64_t>(bytes.size()));
    int64_t from = 0;
    for (int64_t k = 0; k < from_line; ++k) from = reader.next_line_start(from);
    const SearchText search = SearchText::from_utf8(text, static_cast<int>(std::string(text).size()));
    const TextFile::Found found = reader.find_showing(
        from, from_line, search, 1024,
        [marks](int64_t line, int64_t offset) {
            if (marks != nullptr) marks->push_back({line, offset});
        },
        [](int64_t) {});
    ::close(fd);
    return found.found ? found.line : -1;
}

std::string repeated(const std::string& line, int times) {
    std::string all;
    for (int k = 0; k < times; ++k) all += line;
    return all;
}

TEST(TextSearch, TheFileSearchFindsWhatTheLinesShow) {
    const std::string filler = "some text\nmore text here\n";
    const FileCase cases[] = {
        {"plain, without case", filler + "a NeEdLe\n", "needle", 2},
        {"not there", filler, "needle", -1},
        {"a sequence inside the word", filler + "nee\x1b[1mdle\n", "needle", 2},
        {"overstrike", filler + "N\bNA\bAM\bME\bE\n", "name", 2},
        {"a TAB is a blank", filler + "a\tb\n", "a b", 2},
        {"a mark after a TAB is dropped", filler + "a\t\xcc\x81" "b\n", "a b", 2},
        {"a control shows as ^ and a letter", filler + "x\x01y\n", "ay", 2},
        {"its caret too", filler + "x\x01y\n", "^a", 2},
        {"a CR before LF is dropped", filler + "abc\r\n", "abc", 2},
        {"nothing shows it", filler + "abc\r\n", "c^m", -1},
        {"another CR shows", filler + "a\rm\n", "mm", 2},
        {"DEL shows as ^?", filler + "a\x7f" "b\n", "?b", 2},
        {"a byte that begins no character shows its PC glyph", filler + "caf\x82\n", "caf\xc3\xa9", 2},
        {"the same character as UTF-8", filler + "caf\xc3\xa9\n", "CAF\xc3\xa9", 2},
        {"a lone 0xFF shows as a blank", filler + "5\xff\xff\n", "5  ", 2},
        {"a C1 control shows its bytes' glyphs", filler + "\xc2\x85\n", "\xe2\x94\xac\xc3\xa0", 2},
        {"a sequence's own bytes never show", filler + "\x1b[31mred\x1b[m\n", "31m", -1},
        {"a link shows its text only", filler + "\x1b]8;;http://x/\x07link\x1b]8;;\x07\n", "http", -1},
        {"no match over two lines", filler + "nee\ndle\n", "needle", -1},
        {"CJK", filler + "\xe4\xb8\xad\xe6\x96\x87\n\xe6\x96\x87\xe5\xad\x97\n", "\xe6\x96\x87\xe5\xad\x97", 3},
        {"CJK in colour", filler + "\x1b[1m\xe6\x96\x87\x1b[m\xe5\xad\x97\n", "\xe6\x96\x87\xe5\xad\x97", 2},
        {"blanks only", filler + "a   b\n", "   ", 2},
        {"after a thousand coloured lines", repeated("\x1b[31mred\x1b[m \x1b[1;32mneed\x1b[m\n", 1000) + "\x1b[1mnee\x1b[mdle\n",
         "needle", 1000},
        {"a link among coloured lines", repeated("\x1b[31mred\x1b[m\n", 500) + "\x1b]8;;x\x07need\x1b]8;;\x07le\n",
         "needle", 500},
        {"a sequence cut by the LF", repeated("\x1b[31mred\x1b[m\n", 10) + "\x1b[3\nneedle\n", "needle", 11},
        {"a last line without LF", filler + "needle", "needle", 2},
        {"the match in the second block", std::string(300000, '\n') + std::string(2000000, 'x') + "\nneedle\n",
         "needle", 300001},
        {"at the end of a line longer than a block", "x\n" + std::string(3000000, '.') + "needle\n", "needle", 1},
        {"spelt over a block's end", std::string(1048570, '.') + "needle\n", "needle", 0},
    };
    // Each case twice: as it is, where the last bytes are looked at one by
    // one, and with a long line after it, so the lanes pass over it.
    const std::string tail = std::string(200, '.') + "\n";
    for (const FileCase& c : cases) {
        EXPECT_EQ(found_line(c.bytes, c.text), c.line) << c.what;
        EXPECT_EQ(found_line(c.bytes + tail, c.text), c.line) << c.what << ", a long line after it";
    }
    // The search starts at the line it is given.
    EXPECT_EQ(found_line("needle\nx\nneedle\n", "needle", nullptr, 1), 2);
}

// The lines passed on the way are counted: every 1024th line's start is
// handed out, in order, up to the line found.
TEST(TextSearch, TheFileSearchCountsTheLinesItPasses) {
    std::string bytes;
    for (int k = 0; k < 5000; ++k) bytes += k % 3 == 0 ? "abcdefghi\n" : k % 3 == 1 ? "\x1b[1mb\x1b[m\n" : "c\n";
    // Lines of 10, 9 and 2 bytes in turn: line k starts at 21 * (k / 3) + {0, 10, 19}[k % 3].
    const auto start = [](int64_t k) { return 21 * (k / 3) + (k % 3 == 0 ? 0 : k % 3 == 1 ? 10 : 19); };
    bytes += "needle\n";
    std::vector<std::pair<int64_t, int64_t>> marks;
    EXPECT_EQ(found_line(bytes, "needle", &marks), 5000);
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {0, 0}, {1024, start(1024)}, {2048, start(2048)}, {3072, start(3072)}, {4096, start(4096)}};
    EXPECT_EQ(marks, expected);
    marks.clear();
    EXPECT_EQ(found_line(bytes, "needle", &marks, 1), 5000);
    EXPECT_EQ(marks.front(), (std::pair<int64_t, int64_t>{1024, start(1024)}));
}

// A file still growing (a pipe's copy): what has come holds no match, and
// the search says where it takes up once more has come: the start of the
// last line while it has no LF yet, else the end, with its line number;
// taken up there over the whole file, it finds the line the match ends.
TEST(TextSearch, ANotFoundSearchSaysWhereMoreOfAGrowingFileIsTakenUp) {
    const std::string filler = "some text\nmore text here\n";  // 25 bytes, 2 lines
    const struct {
        const char* what;
        std::string bytes;
        std::size_t come;  // the bytes that have come
        int64_t offset;    // taken up there
        int64_t line;
        int64_t found;     // once all has come
    } cases[] = {
        {"the match cut", filler + "the nee" + "dle\n", 32, 25, 2, 2},
        {"the line looked at, cut", filler + "the needl" + "e\n", 34, 25, 2, 2},
        {"coloured, cut", filler + "\x1b[1mthe nee" + "dle\x1b[m\n", 36, 25, 2, 2},
        {"cut after an LF", filler + "the needle\n", 25, 25, 2, 2},
        {"cut after the only line", "x\nneedle\n", 2, 2, 1, 1},
        {"nothing but a line cut", "nee" + std::string("dle\n"), 3, 0, 0, 0},
        {"the second block", std::string(300000, '\n') + std::string(2000000, 'x') + "\nnee" + "dle\n", 2300004,
         2300001, 300001, 300001},
        {"a line longer than a block, cut", "x\n" + std::string(2000000, '.') + std::string(1000000, '.') + "needle\n",
         2000002, 2, 1, 1},
        {"a line longer than a block, whole", "x\n" + std::string(2000000, '.') + "\n" + "needle\n", 2000003, 2000003, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureFile file(c.bytes);
        const int fd = ::open(file.path().c_str(), O_RDONLY);
        TextFile reader;
        reader.open(fd, static_cast<int64_t>(c.come));
        const SearchText search("needle", 6);
        const auto no_marks = [](int64_t, int64_t) {};
        const auto no_reads = [](int64_t) {};
        const TextFile::Found rest = reader.find_showing(0, 0, search, 1024, no_marks, no_reads);
        EXPECT_FALSE(rest.found);
        EXPECT_EQ(rest.offset, c.offset);
        EXPECT_EQ(rest.line, c.line);
        reader.set_size(static_cast<int64_t>(c.bytes.size()));
        const TextFile::Found found = reader.find_showing(rest.offset, rest.line, search, 1024, no_marks, no_reads);
        EXPECT_TRUE(found.found);
        EXPECT_EQ(found.line, c.found);
        ::close(fd);
    }
}

}  // namespace
