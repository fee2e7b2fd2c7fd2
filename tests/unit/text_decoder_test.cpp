// The text view's decoder, case by case: each width class, each kind of
// invalid UTF-8, controls, overstrike and each kind of escape sequence,
// with the cells written out by hand in the notation of text_notation.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/char_width.h"
#include "text/text_decoder.h"
#include "text_notation.h"

using text_notation::shown;

namespace {

// Runs the decoder over tables of raw bytes and compares the cells, written out as text, with
// strings made by hand. In that notation braces give the style of what follows, with r for
// reverse, b for bold, u for underlined, f and g for colours, and empty braces for a return to the
// default. A raised 2 stands for the second column of a wide character and a raised 0 for a mark
// joined to the character before it. Two tests go past the tables, one to the width function and
// one to feed itself.
struct Case {
    const char* name;
    std::string bytes;
    const char* cells;
};

void check_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.bytes), c.cells) << c.name;
        // The same line in pieces of one byte: nothing depends on where a
        // read of the file happened to end.
        EXPECT_EQ(shown(c.bytes, 1), c.cells) << c.name << ", fed a byte at a time";
    }
}

// A mark needs a character before it on the line; the line start and a tab offer none, so it is
// dropped there. Some literals are split in two because a hex escape takes in all hex digits that
// follow: without the split, the b after 8B would become part of the escape.
TEST(TextDecoder, CharactersTakeTheColumnsTheTerminalGivesThem) {
    check_table({
        {"ASCII", "Az~", "Az~"},
        {"two-byte", "caf\xC3\xA9", "café"},
        {"three-byte", "\xE2\x80\x94", "—"},
        {"box drawing", "\xE2\x95\x94\xE2\x95\x90", "╔═"},
        {"CJK is wide", "\xE6\xBC\xA2", "漢²"},
        {"fullwidth is wide", "\xEF\xBC\xA1", "Ａ²"},
        {"four-byte emoji is wide", "\xF0\x9F\x98\x80", "😀²"},
        {"combining mark joins the character", "e\xCC\x81", "e\xCC\x81⁰"},
        {"zero-width space joins too", "a\xE2\x80\x8B" "b", "a\xE2\x80\x8B⁰b"},
        {"mark at the start of a line is dropped", "\xCC\x81" "a", "a"},
        {"mark after a tab is dropped", "\t\xCC\x81", "\t"},
        {"C1 control shows its bytes", "\xC2\x85", "{r}┬à"},
        {"unassigned code point shows its bytes", "\xCD\xB8", "{r}═╕"},
    });
}

TEST(TextDecoder, WidthsComeFromTheCLibrary) {
    // The widths depend on a UTF-8 locale, so without one the test stops here with that reason
    // instead of failing on each width. A width of -1 stands for code points that have none, such
    // as controls and unassigned ones.
    ASSERT_TRUE(char_widths_known()) << "no UTF-8 locale on this machine";
    const struct {
        char32_t ch;
        int width;
    } widths[] = {
        {U'A', 1},      {U'\u00E9', 1}, {U'\u4E00', 2}, {U'\uFF01', 2}, {U'\U0001F600', 2},
        {U'\u0301', 0}, {U'\u200B', 0}, {U'\u1160', 0}, {U'\u0378', -1}, {U'\u0085', -1},
    };
    for (const auto& w : widths) EXPECT_EQ(char_width(w.ch), w.width) << std::hex << static_cast<uint32_t>(w.ch);
}

// Each byte of a broken sequence gets a cell of its own, and the byte that broke it is read
// afresh: E2 82 followed by "a" gives two reversed glyphs and a plain a. Well-formed bit patterns
// are refused too when the value is not allowed: ED A0 80 would be U+D800 and F4 90 80 80 would be
// U+110000.
TEST(TextDecoder, EveryInvalidByteShowsAsItsPcGlyphInReverse) {
    check_table({
        // Overlong forms of "/", "i" and "©": none may decode to them.
        {"overlong two-byte", "\xC0\xAF\xC1\xA9", "{r}└»┴⌐"},
        {"overlong three-byte", "\xE0\x82\xA9", "{r}αé⌐"},
        {"overlong four-byte", "\xF0\x80\x82\xA9", "{r}≡Çé⌐"},
        {"surrogate", "\xED\xA0\x80", "{r}φáÇ"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "{r}⌠ÉÇÇ"},
        {"lead byte that never begins one", "\xF5\x80", "{r}⌡Ç"},
        {"lone continuation", "a\x80" "b", "a{r}Ç{}b"},
        {"cut by an ASCII byte", "\xE2\x82" "a", "{r}Γé{}a"},
        {"cut by the end of the line", "\xE2\x82\n", "{r}Γé"},
        {"cut by the end of the file", "x\xF0\x9F", "x{r}≡ƒ"},
        {"a run of 0xFF", "\xFF\xFF\xFF", "{r}   "},
        {"reverse whatever SGR 7 says", "\x1B[7m\xC3", "{r}├"},
        {"in the current colours", "\x1B[32m\xFE", "{r f=2}■"},
    });
}

// A character hands out at most four of the marks after it; the rest are
// dropped, however many there are, so a line of marks costs what its
// characters do.
TEST(TextDecoder, ACharacterKeepsAtMostFourMarks) {
    std::string acutes, spaces;
    for (int k = 0; k < 100000; ++k) acutes += "\xCC\x81";
    for (int k = 0; k < 7; ++k) spaces += "\xE2\x80\x8B";
    const std::string four = "\xCC\x81⁰\xCC\x81⁰\xCC\x81⁰\xCC\x81⁰";
    // The cells are plain pointers into temporary strings. They stay valid because temporaries
    // live until the end of the whole statement, which includes the call. In the last case 12
    // bytes are six marks of two bytes, so f keeps four and loses two.
    check_table({
        {"four are kept", "x\xCC\x81\xCC\x81\xCC\x81\xCC\x81" "y", ("x" + four + "y").c_str()},
        {"a fifth is dropped", "x\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81" "y", ("x" + four + "y").c_str()},
        {"a hundred thousand", "x" + acutes + "y\n", ("x" + four + "y").c_str()},
        {"zero-width spaces", "x" + spaces, "x\xE2\x80\x8B⁰\xE2\x80\x8B⁰\xE2\x80\x8B⁰\xE2\x80\x8B⁰"},
        {"each character its own four", "e\xCC\x81\xCC\x81" "f" + acutes.substr(0, 12), ("e\xCC\x81⁰\xCC\x81⁰f" + four).c_str()},
    });
}

// The letter is the byte with bit 0x40 flipped: 01 gives A, 1F gives an underscore and 7F gives a
// question mark. Whether a CR shows depends on the byte after it, so with input in single bytes
// the decision has to wait for the next feed. NUL needs an explicit length, since a string built
// from the bare literal would be empty.
TEST(TextDecoder, ControlsShowAsCaretLetters) {
    check_table({
        {"NUL", std::string("\0", 1), "{r}^@"},
        {"SOH", "\x01", "{r}^A"},
        {"BEL outside a sequence", "\x07", "{r}^G"},
        {"DEL", "\x7F", "{r}^?"},
        {"in the current colours", "\x1B[34m\x1F", "{r f=4}^_"},
        {"CR before LF is dropped", "ab\r\n", "ab"},
        {"CR elsewhere shows", "a\rb", "a{r}^M{}b"},
        {"CR at the end of the file shows", "a\r", "a{r}^M"},
        {"CR CR LF shows the first", "a\r\r\n", "a{r}^M"},
        {"tab in the current colours", "a\x1B[41m\tb", "a{g=1}\tb"},
    });
}

// A backspace makes the next character strike over the last one, and the pair decides the style.
// In the last case the colour set between the two strikes does not reach the a, which keeps the
// style it was first drawn in.
TEST(TextDecoder, OverstrikeAsManPagesUseIt) {
    check_table({
        {"c BS c is bold", "N\bNA\bAM\bME\bE", "{b}NAME"},
        {"_ BS c is underlined", "_\bl_\bs", "{u}ls"},
        {"c BS _ is underlined", "l\b_", "{u}l"},
        {"bold and underlined", "_\bx\bx", "{bu}x"},
        {"any other pair shows the second", "a\bb", "b"},
        {"wide characters too", "\xE6\xBC\xA2\b\xE6\xBC\xA2", "{b}漢²"},
        {"BS at the start of a line is dropped", "\bx", "x"},
        {"BS after a tab is dropped", "\t\bx", "\tx"},
        {"BS at the end keeps the character", "x\b", "x"},
        {"a sequence between keeps the strike", "a\b\x1B[31m_", "{u}a"},
    });
}

// 40 to 7E is the full range of bytes that can end a control sequence. In the broken cases the
// offending byte is not swallowed with the sequence but read as ordinary input, which is why "2mx"
// appears as text.
TEST(TextDecoder, ControlSequencesDrawNothing) {
    // Every final byte but "m" is consumed and changes nothing.
    for (int final_byte = 0x40; final_byte <= 0x7E; ++final_byte) {
        if (final_byte == 'm') continue;
        const std::string line = std::string("a\x1B[1;2") + static_cast<char>(final_byte) + "b";
        EXPECT_EQ(shown(line), "ab") << "final byte " << final_byte;
    }
    check_table({
        {"erase to the end of the line (grep)", "\x1B[01;31m\x1B[K" "19\x1B[m\x1B[K:", "{b f=1}19{}:"},
        {"private marker is not SGR", "\x1B[>4;2mx", "x"},
        {"question mark is not SGR", "\x1B[?1mx", "x"},
        {"intermediate is not SGR", "\x1B[1 mx", "x"},
        {"control byte ends the sequence", "\x1B[1\x01x", "{r}^A{}x"},
        {"parameter after intermediate ends it", "\x1B[1 2mx", "2mx"},
        {"byte above 0x7E ends it", "\x1B[31\xC3\xA9m", "ém"},
        {"ESC ends it and starts another", "\x1B[31\x1B[1mx", "{b}x"},
        {"ESC before a control is dropped", "\x1B\x01", "{r}^A"},
        {"ESC before a byte above 0x7E is dropped", "\x1B\x80", "{r}Ç"},
        {"ESC before DEL is dropped", "\x1B\x7F", "{r}^?"},
        {"ESC at the end of the line", "a\x1B", "a"},
        {"unfinished CSI at the end of the line", "a\x1B[31;", "a"},
    });
}

// A string sequence hides its whole content, controls and high bytes included, until BEL or ESC
// backslash ends an OSC, or ESC backslash the other kinds. The end of the line closes an
// unfinished one, so a missing terminator cannot swallow the lines below.
TEST(TextDecoder, StringsAndShortSequencesAreConsumedWhole) {
    check_table({
        {"hyperlink ended by BEL", "\x1B]8;;http://x/\x07link\x1B]8;;\x07.", "link."},
        {"hyperlink ended by ST", "\x1B]8;;file:///a\x1B\\link\x1B]8;;\x1B\\.", "link."},
        {"window title", "\x1B]0;title\x07x", "x"},
        {"OSC holds controls and high bytes", "\x1B]2;a\x01\xFF\tb\x07x", "x"},
        {"unfinished OSC ends with the line", "a\x1B]8;;http://never-ended", "a"},
        {"DCS", "\x1B" "Pq#0;2;0;0;0\x1B\\x", "x"},
        {"APC", "\x1B_Gi=1;AAAA\x1B\\x", "x"},
        {"PM", "\x1B^privacy\x1B\\x", "x"},
        {"SOS", "\x1BXstring\x1B\\x", "x"},
        {"charset select", "\x1B(Bx\x1B)0y", "xy"},
        {"other nF sequences", "\x1B#8x\x1B%Gy", "xy"},
        {"two-byte sequences", "\x1B" "7x\x1B" "8\x1B=\x1B" "cy", "xy"},
        {"charset cut by a control", "\x1B(\x01", "{r}^A"},
    });
}

TEST(TextDecoder, TheLineEndsAtItsLfAndTheNextStartsAfresh) {
    const std::string bytes = "\x1B[1;31ma\x1B]0;unfinished\nb";
    std::vector<TextCell> cells;
    TextDecoder decoder;
    // feed stops behind the LF and returns how much it took: 23 of the 24 bytes here, although the
    // LF comes inside an unfinished OSC. The caller has to pass the rest on as the next line.
    const std::size_t used = decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), cells);
    EXPECT_EQ(used, bytes.find('\n') + 1);
    EXPECT_TRUE(decoder.ended());
    EXPECT_EQ(text_notation::describe(cells), "{b f=1}a");
    // What follows is the next line's, read in the default colours with no
    // sequence under way.
    EXPECT_EQ(shown(bytes.substr(used)), "b");
}

}  // namespace
