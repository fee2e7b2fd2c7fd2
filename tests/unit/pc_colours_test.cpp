// The shared colour tables against values written out by hand: the VGA
// colours, PC order against ANSI order, entries of the 256-colour table and
// the nearest entry of each table to a few colours, ties included.
#include <gtest/gtest.h>

#include "common/pc_colours.h"

namespace {

TEST(PcColours, VgaValuesInPcAndInAnsiOrder) {
    // PC order: black, blue, green, cyan, red, magenta, brown, light grey, then the bright half.
    const uint32_t pc[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                             0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // ANSI order: black, red, green, yellow (brown), blue, magenta, cyan, white.
    const uint32_t ansi[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                               0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
    const int ansi_of_pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(vga_rgb(c), pc[c]);
        EXPECT_EQ(ANSI_RGB[c], ansi[c]);
        EXPECT_EQ(xterm_256_rgb(c), ansi[c]);
        EXPECT_EQ(ansi_from_pc(c), ansi_of_pc[c]);
        EXPECT_EQ(pc_from_ansi(ansi_of_pc[c]), c);
    }
}

TEST(PcColours, EntriesOfThe256ColourTable) {
    const struct {
        int index;
        uint32_t rgb;
    } cases[] = {
        {16, 0x000000}, {17, 0x00005F}, {21, 0x0000FF}, {22, 0x005F00}, {52, 0x5F0000}, {94, 0x875F00},
        {124, 0xAF0000}, {196, 0xFF0000}, {231, 0xFFFFFF}, {232, 0x080808}, {244, 0x808080}, {255, 0xEEEEEE},
    };
    for (const auto& c : cases) EXPECT_EQ(xterm_256_rgb(c.index), c.rgb) << c.index;
}

TEST(PcColours, NearestEntryOfEachTable) {
    const struct {
        uint32_t rgb;
        int pc, ansi16, ansi8, of_256;
    } cases[] = {
        // The VGA colours themselves, and their nearest of the cube and the
        // ramp; of the eight, dark grey and light red are nearest brown
        // (AA5500: two channels 85 off), yellow light grey.
        {0x000000, 0, 0, 0, 16},   {0x0000AA, 1, 4, 4, 19},   {0xAA5500, 6, 3, 3, 130},
        {0xAAAAAA, 7, 7, 7, 248},  {0x555555, 8, 8, 3, 240},  {0x5555FF, 9, 12, 4, 63},
        {0x55FFFF, 11, 14, 6, 87}, {0xFF5555, 12, 9, 3, 203}, {0xFF55FF, 13, 13, 5, 207},
        {0xFFFF55, 14, 11, 7, 227}, {0xFFFFFF, 15, 15, 7, 231},
        // Off the tables: 0x80 grey is the ramp's 244 and 42 off light grey, 43
        // off dark grey; FF0000 is nearer AA0000 than FF5555.
        {0x808080, 7, 7, 7, 244},  {0xFF0000, 4, 1, 1, 196},  {0x824120, 6, 3, 3, 94},
        // Dark grey is nearest; of the eight, black, red, blue and magenta tie
        // and the lowest number wins.
        {0x550055, 8, 8, 0, 53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
        EXPECT_EQ(nearest_vga(static_cast<int>(c.rgb >> 16), static_cast<int>(c.rgb >> 8 & 0xFF),
                              static_cast<int>(c.rgb & 0xFF)),
                  c.pc);
        EXPECT_EQ(nearest_16(c.rgb), c.ansi16);
        EXPECT_EQ(nearest_8(c.rgb), c.ansi8);
        EXPECT_EQ(nearest_256(c.rgb), c.of_256);
    }
}

}  // namespace
