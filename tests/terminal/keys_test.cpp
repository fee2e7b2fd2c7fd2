// The key decoder on the bytes terminals send: every key of the table, the
// forms terminals send whatever their entry says, and the unknown
// sequences that must never pass for the ESC that ends the view.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "terminal/keys.h"

namespace {

using Codes = std::vector<uint8_t>;

// A made-up entry, in the VT100 style: its own strings for a few keys only.
std::string vt100_like(Cap name) {
    static const std::map<Cap, std::string> ENTRY = {
        {Cap::kcuu1, "\033OA"}, {Cap::kcud1, "\033OB"}, {Cap::kcuf1, "\033OC"}, {Cap::kcub1, "\033OD"},
        {Cap::kf1, "\033OP"},   {Cap::kf2, "\033OQ"},   {Cap::kf3, "\033OR"},   {Cap::kf4, "\033OS"},
        {Cap::kdch1, "\010"},   {Cap::kent, "\033Op"},  // one byte, and a keypad Enter of its own
    };
    auto it = ENTRY.find(name);
    return it == ENTRY.end() ? std::string() : it->second;
}

// All bytes at once, then nothing more.
Codes decode(const std::string& bytes) {
    KeyDecoder decoder(key_sequences(vt100_like));
    Codes codes = decoder.feed(bytes);
    if (decoder.waiting()) {
        const Codes rest = decoder.timed_out();
        codes.insert(codes.end(), rest.begin(), rest.end());
    }
    return codes;
}

TEST(KeyDecoder, EveryKeyOfTheTable) {
    struct Case {
        const char* key;
        std::string bytes;
        Codes codes;
    } cases[] = {
        {"CR", "\r", {13}},
        {"LF", "\n", {13}},
        {"keypad Enter, the entry's", "\033Op", {13}},
        {"keypad Enter, application mode", "\033OM", {13}},
        {"ESC", "\033", {27}},
        {"space", " ", {32}},
        {"A", "A", {65}},
        {"a", "a", {97}},
        {"tilde", "~", {126}},
        {"Backspace as DEL", "\x7f", {8}},
        {"Backspace as Ctrl-H", "\b", {8}},
        {"Tab", "\t", {9}},
        {"Up, the entry's", "\033OA", {0, 72}},
        {"Up, normal mode", "\033[A", {0, 72}},
        {"Down", "\033[B", {0, 80}},
        {"Right", "\033[C", {0, 77}},
        {"Left", "\033OD", {0, 75}},
        {"Home", "\033[H", {0, 71}},
        {"Home, VT220", "\033[1~", {0, 71}},
        {"Home, rxvt", "\033[7~", {0, 71}},
        {"End", "\033OF", {0, 79}},
        {"End, VT220", "\033[4~", {0, 79}},
        {"PgUp", "\033[5~", {0, 73}},
        {"PgDn", "\033[6~", {0, 81}},
        {"Insert", "\033[2~", {0, 82}},
        {"Delete", "\033[3~", {0, 83}},
        {"F1", "\033OP", {0, 59}},
        {"F1, VT220", "\033[11~", {0, 59}},
        {"F1, Linux console", "\033[[A", {0, 59}},
        {"F4", "\033[14~", {0, 62}},
        {"F5", "\033[15~", {0, 63}},
        {"F5, Linux console", "\033[[E", {0, 63}},
        {"F6", "\033[17~", {0, 64}},
        {"F7", "\033[18~", {0, 65}},
        {"F8", "\033[19~", {0, 66}},
        {"F9", "\033[20~", {0, 67}},
        {"F10", "\033[21~", {0, 68}},
        {"F11", "\033[23~", {0, 133}},
        {"F12", "\033[24~", {0, 134}},
        // Keys the viewer has no code for are not delivered at all.
        {"Ctrl-A", "\x01", {}},
        {"NUL", std::string(1, '\0'), {}},
        {"F13", "\033[25~", {}},
        {"Shift-Tab", "\033[Z", {}},
        {"a letter above ASCII: its UTF-8 bytes", "\xc3\xa9", {0xc3, 0xa9}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.codes) << c.key;
}

TEST(KeyDecoder, EveryPrintableAsciiCharacterIsItsOwnCode) {
    for (int ch = 32; ch <= 126; ++ch) EXPECT_EQ(decode(std::string(1, static_cast<char>(ch))), Codes{static_cast<uint8_t>(ch)});
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        Codes codes;
    } cases[] = {
        {"Alt-x", "\033x", {}},
        {"Alt-Q then a real Q", "\033QQ", {81}},
        {"unknown CSI with parameters", "\033[1;99XP", {80}},
        {"unknown SS3", "\033OXa", {97}},
        {"CSI cut short", "\033[12", {}},
        {"ESC after a key", "a\033", {97, 27}},
        {"ESC pressed twice", "\033\033", {27, 27}},
        {"ESC then Alt-x", "\033\033x", {27}},
        {"a key after ESC is kept", "\033\033[B", {27, 0, 80}},
        {"bytes above 127 are their own codes", "\xe9z", {0xe9, 122}},
        {"keys in a row", "\033[6~\033[6~q", {0, 81, 0, 81, 113}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.codes) << c.name;
}

// A sequence split between two reads is one key; a lone ESC waits for the
// moment that tells it from a sequence's start.
TEST(KeyDecoder, SequencesSplitBetweenReads) {
    KeyDecoder decoder(key_sequences(vt100_like));
    EXPECT_EQ(decoder.feed("\033"), Codes{});
    EXPECT_TRUE(decoder.waiting());
    EXPECT_EQ(decoder.feed("[2"), Codes{});
    EXPECT_TRUE(decoder.waiting());
    EXPECT_EQ(decoder.feed("0~"), (Codes{0, 67}));
    EXPECT_FALSE(decoder.waiting());
    EXPECT_EQ(decoder.feed("\033"), Codes{});
    EXPECT_EQ(decoder.timed_out(), Codes{27});
    EXPECT_FALSE(decoder.waiting());
}

}  // namespace
