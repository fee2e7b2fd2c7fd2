// The matcher on its own, and the same lines searched for in the pager:
// whether the line matches, and where on the top row the highlight falls
// with which attributes (each the drawn attribute with its halves swapped).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pager_session.h"
#include "support/shown_text_rule.h"
#include "view/line_match.h"

namespace {

struct MatchCase {
    const char* name;
    std::string line;  // without its LF
    int16_t ansi;
    std::string text;
    bool matches;
    int column;                   // of the highlight; -1 for none
    std::vector<uint8_t> attrs;   // of the highlighted cells
};

const std::string RUN_OF_100(100, 'x');

const std::vector<MatchCase> CASES = {
    {"plain word", "Hello World", 1, "World", true, 6, {0x70, 0x70, 0x70, 0x70, 0x70}},
    {"case of the text ignored", "Hello World", 1, "wORLD", true, 6, {0x70, 0x70, 0x70, 0x70, 0x70}},
    {"case of the line ignored", "HELLO WORLD", 1, "hello", true, 0, {0x70, 0x70, 0x70, 0x70, 0x70}},
    {"longer than what is there", "Hello World", 1, "Worlds", false, -1, {}},
    {"one character", "abc", 1, "c", true, 2, {0x70}},
    {"the first run is highlighted", "ab ab ab", 1, "ab", true, 0, {0x70, 0x70}},
    {"[ is not the capital of {", "a[b", 1, "{", false, -1, {}},
    {"@ is not the capital of `", "a@b", 1, "`", false, -1, {}},
    {"a blank", "two words", 1, "o w", true, 2, {0x70, 0x70, 0x70}},
    {"a tab is not a blank", "a\tb", 1, "a b", false, -1, {}},
    {"colours hidden with ANSI on", "ab\x1b[1;33;44mcd\x1b[0m", 1, "bcd", true, 1, {0x70, 0xE1, 0xE1}},
    {"a match across a colour change", "a\x1b[31mb", 1, "ab", true, 0, {0x70, 0x40}},
    {"inside a control sequence, ANSI on", "x\x1b[31my", 1, "31m", false, -1, {}},
    {"the sequence's bytes with ANSI off", "x\x1b[31my", 0, "[31m", true, 2, {0x70, 0x70, 0x70, 0x70}},
    {"no match across the ESC with ANSI off", "a\x1b[31mb", 0, "ab", false, -1, {}},
    {"cursor sequences hidden too", "go\x1b[2Cnow", 1, "gonow", true, -1, {}},
    {"an unknown final byte hides only the ESC", "p\x1b[5Xq", 1, "p[5xq", true, 0, {0x70, 0x70, 0x70, 0x70, 0x70}},
    {"attribute code hidden with ANSI on", "ab\x01\x1e" "cd", 1, "bc", true, 1, {0x70, 0xE1}},
    {"attribute code shown with ANSI off", "ab\x01\x1e" "cd", 0, "bc", false, -1, {}},
    {"attribute byte is not text", "ab\x01zcd", 1, "bzc", false, -1, {}},
    {"an attribute code before the text's rarest character", "a\x01Zb1", 1, "ab1", true, 0, {0x70, 0xA5, 0xA5}},
    {"a colour change in a long line", std::string(200, '-') + "ab\x1b[32mcd" + std::string(200, '-'), 1, "abcd", true, -1, {}},
    {"a long line's last bytes", std::string(300, '-') + "tail", 1, "TAIL", true, -1, {}},
    {"attribute code at the end ends the line", "abc\x01", 1, "abc", true, 0, {0x70, 0x70, 0x70}},
    {"the line ends at a NUL", std::string("abc\0def", 7), 1, "def", false, -1, {}},
    {"CR LF line end", "abc\r", 1, "abc", true, 0, {0x70, 0x70, 0x70}},
    {"beyond the 80 columns shown", RUN_OF_100 + "needle", 1, "needle", true, -1, {}},
    {"across the right edge", std::string(76, 'x') + "needle", 1, "needle", true, -1, {}},
    {"ending at the right edge", std::string(74, 'x') + "needle", 1, "needle", true, 74,
     {0x70, 0x70, 0x70, 0x70, 0x70, 0x70}},
    {"32 characters", std::string("<").append(32, 'q').append(">"), 1, std::string(32, 'Q'), true, 1, std::vector<uint8_t>(32, 0x70)},
    {"a bright foreground becomes a bright background", "\x1b[1;37mhi", 1, "hi", true, 0, {0xF0, 0xF0}},
};

TEST(LineMatch, Table) {
    for (const MatchCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const SearchText text(c.text.data(), static_cast<int>(c.text.size()));
        const std::string line = c.line + "\n";
        // The length as the reader gives it: up to the first NUL, the CR LF
        // already made an LF.
        std::string as_read = line.substr(0, line.find('\0'));
        if (as_read.size() >= 2 && as_read[as_read.size() - 2] == '\r') as_read.erase(as_read.size() - 2, 1);
        EXPECT_EQ(line_shows(line.c_str(), as_read.size(), text, c.ansi != 0), c.matches);
    }
}

TEST(LineMatch, TableInThePager) {
    for (const MatchCase& c : CASES) {
        SCOPED_TRACE(c.name);
        PagerSession s("top line\n" + c.line + "\nlast line\n", 24, c.ansi);
        Codes keys{'F'};
        for (char ch : c.text) keys.push_back(static_cast<uint8_t>(ch));
        const std::size_t after = s.press(keys + ENTER);
        if (!c.matches) s.press({'x'});  // dismisses the flash
        s.run();
        const Snapshot& shot = s.at(after);
        if (!c.matches) {
            EXPECT_EQ(shot.status_area(), "..not found!");
            EXPECT_EQ(shot.line_number(), 1);
            continue;
        }
        EXPECT_EQ(shot.line_number(), 2);
        for (int column = 0; column < SCREEN_COLS; ++column) {
            const uint8_t attr = cell_attr(shot.at(0, column));
            const int k = column - c.column;
            if (c.column >= 0 && k >= 0 && k < static_cast<int>(c.attrs.size())) {
                EXPECT_EQ(attr, c.attrs[static_cast<std::size_t>(k)]) << "column " << column;
            } else {
                // Nothing else is swapped: no cell of the top row has a
                // background, except where a line's own colours set one.
                EXPECT_EQ(attr & 0x80, 0) << "column " << column;
            }
        }
    }
}

// Lines of every length up to 300 from a small alphabet, so matches,
// near misses, control sequences and attribute codes fall at every position
// of the sixteen-byte steps, at the ends and in the overlapping last step.
TEST(LineMatch, AgreesWithTheRuleOnGeneratedLines) {
    const std::string line_alphabet = "abAB[m1;\x1b\x01 ";
    const std::string text_alphabet = "abAB[m1 ";
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        const std::size_t length = next() % 301;
        for (std::size_t i = 0; i < length; ++i) line += line_alphabet[next() % line_alphabet.size()];
        std::string text;
        const std::size_t text_length = 1 + next() % 5;
        for (std::size_t i = 0; i < text_length; ++i) text += text_alphabet[next() % text_alphabet.size()];
        const SearchText search(text.data(), static_cast<int>(text.size()));
        for (bool ansi : {true, false}) {
            const bool want = shows_by_the_rule(line, text, ansi);
            matched += want ? 1 : 0;
            ASSERT_EQ(line_shows(line.c_str(), line.size(), search, ansi), want)
                << "line \"" << line << "\" text \"" << text << "\" ansi " << ansi;
        }
    }
    EXPECT_GT(matched, 5000);
    EXPECT_LT(matched, 35000);
}

}  // namespace
