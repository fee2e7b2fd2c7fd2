// A screen of block art as one sixel image, decoded as a terminal would:
// every pixel within one step (of sixel's percentages) per channel of the
// canvas drawn straight, one register defined per colour used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "art/art_reader.h"
#include "pixel/pixel_font.h"
#include "pixel/pixel_picture.h"
#include "pixel/sixel_picture.h"
#include "support/sixel_decode.h"

namespace {

// Fills an 80 by 25 screen with pseudo-random glyph and attribute pairs, reads it into a canvas
// and draws that to RGB. The RGB buffer is then both the input of sixel_image and the reference
// for the decoded result, so the encoder alone is judged here, not the glyph drawing. The fixed
// seed makes each run test the same picture.
TEST(Sixel, ScreenOfGlyphsWithinOneStepPerChannel) {
    std::string cells;
    uint32_t seed = 3;
    static const char GLYPHS[] = "\xDB\xDC\xDF\xB0\xB1\xB2 AZgq\xC4\xC5\xFE.:";
    for (int i = 0; i < 80 * 25; ++i) {
        seed = seed * 1103515245 + 12345;
        // Sixteen glyphs are listed, so the remainder by 16 reaches each one and never the
        // literal's closing NUL.
        cells += GLYPHS[(seed >> 16) % 16];
        cells += static_cast<char>(seed >> 24);
    }
    auto reader = make_pc_screen_reader(80, true, false);
    reader->feed(reinterpret_cast<const uint8_t*>(cells.data()), cells.size());
    const Canvas canvas = reader->finish(false);
    const FontResult font = font_for(canvas);
    ASSERT_NE(font.font, nullptr);
    const PixelPicture picture(canvas, *font.font, false);
    // 80 columns of 8 pixels and 25 rows of 16.
    constexpr int W = 640, H = 400;
    std::vector<uint8_t> rgb(W * H * 3);
    picture.draw(0, 25, 0, 80, 1, rgb.data(), W * 3);
    const std::string bytes = sixel_image(rgb.data(), W, H);
    ASSERT_FALSE(bytes.empty());
    const sixel_decode::Image image = sixel_decode::decode(bytes, W, H);
    EXPECT_TRUE(image.valid);
    std::set<uint32_t> used;
    int off = 0;
    for (int i = 0; i < W * H; ++i) {
        const uint32_t want = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        used.insert(want);
        const uint32_t got = image.pixels[i];
        // One percent of 255 is 2.55, so a channel may be off by up to 3. The count goes on past
        // three, but just the first three misses are reported.
        for (int shift : {16, 8, 0})
            if (std::abs(static_cast<int>(want >> shift & 0xFF) - static_cast<int>(got >> shift & 0xFF)) > 3 && ++off <= 3)
                ADD_FAILURE() << "pixel " << i % W << "," << i / W << std::hex << " " << got << " for " << want;
    }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(image.registers_defined, static_cast<int>(used.size()));
}

}  // namespace
