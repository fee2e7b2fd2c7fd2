// The pure tables behind the terminal edge: the VGA colours on each colour
// depth, and the code page 437 glyphs, the latter also checked against the
// system's own IBM437 codec.
#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <set>

#include "common/cp437.h"
#include "terminal/palette.h"

namespace {

// ---- colours ----

const uint32_t VGA[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// In direct colour the colour number is the RGB value itself, so brown is 0xAA5500, and bright
// colours need no bold.
TEST(Palette, VgaValuesAndDirectColour) {
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(vga_rgb(c), VGA[c]) << "colour " << c;
        EXPECT_EQ(terminal_colour(c, ColourDepth::direct), static_cast<int>(VGA[c])) << "colour " << c;
        EXPECT_FALSE(needs_bold(c, ColourDepth::direct)) << "colour " << c;
    }
}

TEST(Palette, NearestEntriesOfTheFixed256ColourCubeAndGreyRamp) {
    // The nearest cube or grey entry by squared RGB distance; the first 16
    // entries are never used because themes redefine them.
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    // Colour 6, AA5500, lies nearest the cube levels 175, 95 and 0, steps 3, 1 and 0: 16 + 3 * 36
    // + 1 * 6 = 130. Colour 7 is nearer a grey, 168, than the cube's 175, hence 248.
    std::set<int> seen;
    for (int c = 0; c < 16; ++c) {
        const int index = terminal_colour(c, ColourDepth::colours256);
        EXPECT_EQ(index, expected[c]) << "colour " << c;
        EXPECT_GE(index, 16) << "colour " << c;
        EXPECT_LE(index, 255) << "colour " << c;
        seen.insert(index);
        EXPECT_FALSE(needs_bold(c, ColourDepth::colours256)) << "colour " << c;
    }
    EXPECT_EQ(seen.size(), 16u) << "two PC colours look the same";
}

// PC numbers have blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits swap:
// 3 (cyan, 011) becomes 6 (110). Bit 3, bright, stays: 11 becomes 14.
TEST(Palette, SixteenColoursInAnsiOrderWithBrightOnesAbove8) {
    // PC blue, green, cyan, red, magenta, brown -> ANSI blue 4, green 2, cyan 6, red 1, ...
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(terminal_colour(c, ColourDepth::colours16), expected[c]) << "colour " << c;
        EXPECT_FALSE(needs_bold(c, ColourDepth::colours16)) << "colour " << c;
    }
}

TEST(Palette, EightColoursShowBrightForegroundsByBold) {
    const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int c = 0; c < 16; ++c) {
        // Bright colours fall on their dark partners: 12 & 7 is 4, red, sent as ANSI 1, and bold
        // alone tells it from 4.
        EXPECT_EQ(terminal_colour(c, ColourDepth::colours8), expected[c & 7]) << "colour " << c;
        EXPECT_EQ(needs_bold(c, ColourDepth::colours8), c >= 8) << "colour " << c;
    }
}

// The count is rounded down to a depth the palette has: 88 colours are used as 16 and 32767 as
// 256. A count of 0 gives the eight-colour depth too.
TEST(Palette, DepthFromTheTerminalsColourCount) {
    EXPECT_EQ(depth_for(0), ColourDepth::colours8);
    EXPECT_EQ(depth_for(8), ColourDepth::colours8);
    EXPECT_EQ(depth_for(15), ColourDepth::colours8);
    EXPECT_EQ(depth_for(16), ColourDepth::colours16);
    EXPECT_EQ(depth_for(88), ColourDepth::colours16);
    EXPECT_EQ(depth_for(256), ColourDepth::colours256);
    EXPECT_EQ(depth_for(32767), ColourDepth::colours256);
    EXPECT_EQ(depth_for(0x1000000), ColourDepth::direct);
}

// ---- glyphs ----

TEST(Cp437, EveryByteHasAGlyphAndOnlyTheThreeBlanksShareOne) {
    // Holds the glyphs of all bytes but the three blanks, 253 in the end; insert reports false for
    // one already there.
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(b));
        EXPECT_NE(glyph, U'\0') << "byte " << b;
        if (b == 0x00 || b == 0x20 || b == 0xFF) {
            EXPECT_EQ(glyph, U' ') << "byte " << b;
        } else {
            EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " repeats U+" << std::hex
                                                   << static_cast<uint32_t>(glyph);
            // The set can't catch this: the blanks are never put in it, so one stray space would
            // pass as new.
            EXPECT_NE(glyph, U' ') << "byte " << b;
        }
    }
}

// Stops at 0x7E because 0x7F is a glyph of its own, the house U+2302 checked below.
TEST(Cp437, PrintableAsciiIsItself) {
    for (int b = 0x20; b <= 0x7E; ++b) EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(b)), static_cast<char32_t>(b));
}

// Bytes that act as controls elsewhere are pictures in this table, such as 0x0A, the line feed,
// and 0x1B, the escape.
TEST(Cp437, GlyphsOfEachRegion) {
    struct Glyph {
        uint8_t byte;
        char32_t unicode;
    };
    const Glyph glyphs[] = {
        {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x0A, U'\u25D9'}, {0x10, U'\u25BA'},
        {0x15, U'\u00A7'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0x9B, U'\u00A2'}, {0x9E, U'\u20A7'}, {0xA8, U'\u00BF'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'},
        {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDD, U'\u258C'}, {0xDE, U'\u2590'},
        {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xEC, U'\u221E'}, {0xF9, U'\u2219'},
        {0xFA, U'\u00B7'}, {0xFB, U'\u221A'}, {0xFE, U'\u25A0'},
    };
    for (const Glyph& g : glyphs)
        EXPECT_EQ(cp437_to_unicode(g.byte), g.unicode) << "byte 0x" << std::hex << int{g.byte};
}

// The system's codec decodes 0x80 to 0xFE as the code page's glyphs; 0xFF is
// a no-break space there and a blank here.
TEST(Cp437, HighHalfAgreesWithTheSystemsIbm437Codec) {
    // The LE form fixes the byte order and writes no byte order mark, so each character comes out
    // as just four bytes.
    iconv_t codec = iconv_open("UTF-32LE", "IBM437");
    ASSERT_NE(codec, reinterpret_cast<iconv_t>(-1)) << "no IBM437 codec on this system";
    for (int byte = 0x80; byte <= 0xFE; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        unsigned char out[4] = {};
        // iconv moves both pointers and lowers both counts, so they are set anew for each byte.
        char* from = in;
        char* to = reinterpret_cast<char*>(out);
        std::size_t in_left = 1, out_left = 4;
        ASSERT_NE(iconv(codec, &from, &in_left, &to, &out_left), static_cast<std::size_t>(-1)) << std::hex << byte;
        // Lowest byte first: 0x80 decodes to C7 00 00 00, which is U+00C7.
        const char32_t system = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(byte)), system) << "byte 0x" << std::hex << byte;
    }
    iconv_close(codec);
}

}  // namespace
