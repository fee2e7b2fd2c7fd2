// Which view a file opens in, as a table: the view switches over the
// automatic rule, and the rule's reading of the first 64 KiB (valid UTF-8,
// a multi-byte character for named files, no SAUCE record).
#include <gtest/gtest.h>

#include <string>

#include "app/view_choice.h"

namespace {

// The defaults describe a complete file without a SAUCE record, so most rows pass only the bytes
// and whether they came from standard input. The SAUCE flag is set directly here, so a row can
// claim a record that its bytes do not hold.
FileHead head_of(const std::string& bytes, bool standard_input, bool whole = true, bool sauce = false) {
    FileHead head;
    head.bytes.assign(bytes.begin(), bytes.end());
    head.whole = whole;
    head.standard_input = standard_input;
    head.has_sauce = sauce;
    return head;
}

TEST(ViewChoice, SwitchesAndTheAutomaticRule) {
    const std::string ascii = "plain \033[31mred\033[m text\n";
    // Holds one two-byte character (C3 A9) and one three-byte character (E2 94 80). The space
    // after \xa9 matters: a hex escape runs on through any hex digits that follow it.
    const std::string utf8 = "caf\xc3\xa9 \xe2\x94\x80\n";
    // Not UTF-8 from its first byte: DB announces a two-byte character, but the next DB is not a
    // continuation byte (80 to BF).
    const std::string cp437 = "\xdb\xdb\xb0 art\r\n";
    struct Case {
        const char* what;
        ViewSwitch requested;
        FileHead head;
        ViewKind expected;
    };
    // With no switch, a pipe needs only valid UTF-8 for the text view, while a named file also
    // needs a multi-byte character. The same ASCII, or no bytes at all, therefore gives text from
    // a pipe and line from a file. SAUCE or a cursor move gives the line view in both cases, and a
    // requested view wins over whatever the content says.
    const Case cases[] = {
        {"pipe of ASCII", ViewSwitch::none, head_of(ascii, true), ViewKind::text},
        {"pipe of UTF-8", ViewSwitch::none, head_of(utf8, true), ViewKind::text},
        {"pipe of PC bytes", ViewSwitch::none, head_of(cp437, true), ViewKind::line},
        {"pipe with SAUCE", ViewSwitch::none, head_of(ascii, true, true, true), ViewKind::line},
        {"file of ASCII", ViewSwitch::none, head_of(ascii, false), ViewKind::line},
        {"file with a multi-byte character", ViewSwitch::none, head_of(utf8, false), ViewKind::text},
        {"file of PC bytes", ViewSwitch::none, head_of(cp437, false), ViewKind::line},
        {"UTF-8 file with SAUCE", ViewSwitch::none, head_of(utf8, false, true, true), ViewKind::line},
        {"/u on ASCII", ViewSwitch::text, head_of(ascii, false), ViewKind::text},
        {"/u on PC bytes", ViewSwitch::text, head_of(cp437, false), ViewKind::text},
        {"/l on UTF-8", ViewSwitch::line, head_of(utf8, false), ViewKind::line},
        {"/l on a pipe", ViewSwitch::line, head_of(ascii, true), ViewKind::line},
        {"/w on UTF-8", ViewSwitch::art, head_of(utf8, false), ViewKind::art},
        {"empty pipe", ViewSwitch::none, head_of("", true), ViewKind::text},
        {"empty file", ViewSwitch::none, head_of("", false), ViewKind::line},
        {"pipe of ASCII art drawn with moves", ViewSwitch::none, head_of("\033[2;10H*\033[5C*\n", true), ViewKind::line},
        {"UTF-8 file that clears the screen", ViewSwitch::none, head_of("\033[2J" + utf8, false), ViewKind::line},
        {"/u on art drawn with moves", ViewSwitch::text, head_of("\033[5C*\n", true), ViewKind::text},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_view(c.requested, c.head), c.expected) << c.what;
}

TEST(ViewChoice, Utf8AsTheRuleReadsIt) {
    struct Case {
        const char* what;
        std::string bytes;
        // False means more bytes follow the ones given, so a character left unfinished at the very
        // end is accepted. The bytes 61 62 E2 80 are valid with false and invalid with true.
        bool whole;
        bool valid;
        bool multibyte;
    };
    // The rejected rows sit on the edges of the encoding. C0 AF and E0 80 AF would both decode to
    // 2F, which has a one-byte form; ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000,
    // one past the last code point.
    const Case cases[] = {
        {"ASCII and controls", "a\tb\033[1m\x01\n", true, true, false},
        {"two, three and four bytes", "\xc3\xa9\xe2\x80\x94\xf0\x9f\x98\x80", true, true, true},
        {"C1 control as UTF-8", "\xc2\x85", true, true, true},
        {"cut by the boundary", "ab\xe2\x80", false, true, false},
        {"cut at the end of the file", "ab\xe2\x80", true, false, false},
        {"overlong two bytes", "\xc0\xaf", true, false, false},
        {"overlong three bytes", "\xe0\x80\xaf", true, false, false},
        {"surrogate", "\xed\xa0\x80", true, false, false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", true, false, false},
        {"lone continuation", "a\x80", true, false, false},
        {"0xFF run", "\xff\xff", true, false, false},
        {"lead without its continuation", "\xc3 x", true, false, false},
    };
    for (const Case& c : cases) {
        const Utf8Check check =
            check_utf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.whole);
        EXPECT_EQ(check.valid, c.valid) << c.what;
        // The multi-byte flag is compared only for valid input, so the false in the invalid rows
        // is a filler and promises nothing about the result.
        if (c.valid) {
            EXPECT_EQ(check.multibyte, c.multibyte) << c.what;
        }
    }
}

// Which control sequences count as moving the cursor: the final bytes A, B,
// C, D, H, f, J, s and u of ESC "[" only; colours, erases to the end of the
// line and private modes never; a sequence broken by another byte ends there.
TEST(ViewChoice, CursorMovesTellArtFromToolOutput) {
    struct Case {
        const char* what;
        std::string bytes;
        bool moves;
    };
    // Octal escapes stop after three digits, so \033A is ESC and then A, where a hex escape would
    // take the A as a digit. In the last row the space is an intermediate byte and the sequence
    // goes on to its final A; in the row with a newline the sequence ends there, and the C after
    // it is plain text.
    const Case cases[] = {
        {"up", "a\033[A", true},
        {"down", "a\033[3B", true},
        {"forward", "\033[5Cx", true},
        {"back", "x\033[12D", true},
        {"to a place", "\033[2;10H", true},
        {"to a place, f", "\033[1;1f", true},
        {"clear the screen", "\033[2J", true},
        {"save", "\033[s", true},
        {"restore", "\033[u", true},
        {"after a colour", "\033[1;31mred\033[0m\033[10C", true},
        {"colours", "\033[01;34mdir\033[0m\n", false},
        {"erase to the end of the line", "\033[31mx\033[K\033[m\n", false},
        {"private mode", "\033[?25h\033[?1049l", false},
        {"a hyperlink", "\033]8;;http://x/A\033\\text\033]8;;\033\\", false},
        {"letters without the escape", "[5C [2J ABCDHfJsu", false},
        {"ESC without [", "\033A\033H", false},
        {"broken by a control byte", "\033[5\nC", false},
        {"cut at the end", "x\033[5", false},
        {"an intermediate byte before the final", "\033[1 A", true},
    };
    // The length goes along with the bytes, so a sequence cut off before its final byte must end
    // the scan with no move found.
    for (const Case& c : cases)
        EXPECT_EQ(moves_cursor(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.moves) << c.what;
}

}  // namespace
