// A session of screens through the Kitty bands, read by a stand-in for the
// terminal that decodes what it is sent (transmissions, placements,
// deletions, cursor moves) and composes the picture area as the terminal
// would show it: equal at every key to the canvas drawn straight into the
// area, a key whose bands were sent before costs under 200 bytes, and
// nothing is left once the pictures are removed.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

#include "art/art_reader.h"
#include "pixel/kitty_pictures.h"
#include "pixel/pixel_font.h"
#include "support/stand_in_kitty.h"

namespace {

using stand_in::StandInKitty;

// Block art 160 columns wide and 300 rows deep, in changing colours.
Canvas wide_art() {
    std::string cells;
    uint32_t seed = 99;
    static const char GLYPHS[] = "\xDB\xDC\xDF\xB0\xB1\xB2 AZgq\xC4\xC5\xFE.:";
    for (int i = 0; i < 160 * 300; ++i) {
        seed = seed * 1103515245 + 12345;
        cells += GLYPHS[(seed >> 16) % 16];
        cells += static_cast<char>(seed >> 24);
    }
    auto reader = make_pc_screen_reader(160, true, false);
    reader->feed(reinterpret_cast<const uint8_t*>(cells.data()), cells.size());
    return reader->finish(false);
}

// The area as the canvas drawn straight into it would look.
std::vector<uint32_t> drawn_straight(const PixelPicture& picture, const Window& window, int scale, int width,
                                     int height) {
    const int columns = std::min(window.columns, picture.canvas().width() - window.left);
    const int32_t rows = std::min<int32_t>(window.rows, picture.canvas().rows() - window.top);
    const int w = columns * picture.cell_width() * scale, h = rows * picture.cell_height() * scale;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    picture.draw(window.top, rows, window.left, columns, scale, rgb.data(), static_cast<std::size_t>(w) * 3);
    std::vector<uint32_t> area(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < h && y < height; ++y)
        for (int x = 0; x < w && x < width; ++x) {
            const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            area[static_cast<std::size_t>(y) * width + x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
    return area;
}

TEST(KittySession, EveryKeyShowsTheCanvasAndCostsPlacementsOnly) {
    const Canvas canvas = wide_art();
    const FontResult font = font_for(canvas);
    ASSERT_NE(font.font, nullptr) << font.error;
    const PixelPicture picture(canvas, *font.font, false);
    // A terminal of 100 x 25 cells of 10 x 20 pixels: the picture area is
    // the 24 rows above the status row, 1000 x 480 pixels.
    constexpr int CELL_W = 10, CELL_H = 20, COLUMNS = 100, AREA_ROWS = 24;
    StandInKitty kitty(CELL_W, CELL_H);
    KittyPictures pictures(picture, false);
    struct Step {
        const char* key;
        int32_t top;
        int left;
        int scale;
        bool bands_sent_before;
    };
    // 125 x 30 glyphs fit; 62 x 15 doubled.
    const Step steps[] = {
        {"first", 0, 0, 1, false},  {"PgDn", 30, 0, 1, false},  {"Down", 31, 0, 1, true},
        {"PgUp", 1, 0, 1, true},    {"Right", 1, 1, 1, true},   {"End", 270, 1, 1, false},
        {"Home", 0, 0, 1, true},    {"Z", 0, 0, 2, false},      {"Right doubled", 0, 98, 2, false},
        {"Down doubled", 1, 98, 2, true}, {"z", 1, 98, 1, false}, {"F found", 150, 0, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        const int v = cells_fitting(COLUMNS * CELL_W, picture.cell_width() * step.scale);
        const int p = cells_fitting(AREA_ROWS * CELL_H, picture.cell_height() * step.scale);
        const Window window{step.top, step.left, p, v};
        const std::string bytes = pictures.show(window, step.scale, 0, CELL_H);
        kitty.feed(bytes);
        if (step.bands_sent_before) {
            EXPECT_LT(bytes.size(), 200u);
        }
        const std::vector<uint32_t> shown = kitty.compose(AREA_ROWS, COLUMNS);
        const std::vector<uint32_t> wanted = drawn_straight(picture, window, step.scale, COLUMNS * CELL_W, AREA_ROWS * CELL_H);
        int differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != wanted[i] && ++differing <= 3)
                ADD_FAILURE() << "pixel " << i % (COLUMNS * CELL_W) << "," << i / (COLUMNS * CELL_W) << std::hex << " "
                              << shown[i] << " against " << wanted[i];
        EXPECT_EQ(differing, 0);
    }
    kitty.feed(pictures.remove_all());
    EXPECT_EQ(kitty.images(), 0u);
    EXPECT_EQ(kitty.placements(), 0u);
    EXPECT_EQ(pictures.bands_held(), 0u);
}

// The same through tmux: each sequence wrapped, the terminal gets the same.
TEST(KittySession, ThroughTmuxEverySequenceIsWrapped) {
    const Canvas canvas = wide_art();
    const FontResult font = font_for(canvas);
    ASSERT_NE(font.font, nullptr);
    const PixelPicture picture(canvas, *font.font, false);
    KittyPictures direct(picture, false), wrapped(picture, true);
    const Window window{0, 0, 30, 100};
    const std::string plain = direct.show(window, 1, 0, 16);
    const std::string through = wrapped.show(window, 1, 0, 16);
    // Unwrapped again: the passthrough's ESC P tmux; ... ESC \ with doubled ESCs.
    std::string unwrapped;
    for (std::size_t at = 0; at < through.size();) {
        if (through.compare(at, 7, "\x1bPtmux;") == 0) {
            at += 7;
            while (through.compare(at, 2, "\x1b\\") != 0) {
                if (through[at] == '\x1b') {
                    ASSERT_EQ(through[at + 1], '\x1b');
                    ++at;
                }
                unwrapped += through[at++];
            }
            at += 2;
        } else {
            unwrapped += through[at++];
        }
    }
    EXPECT_EQ(unwrapped, plain);
}

// A canvas whose pixels pass the bound: the bands farthest away go before
// a new one comes, and never one on the screen.
TEST(KittySession, BandsBeyondTheBoundAreDeleted) {
    const Canvas canvas = wide_art();
    const FontResult font = font_for(canvas);
    ASSERT_NE(font.font, nullptr);
    const PixelPicture picture(canvas, *font.font, false);
    // Bands of 34 rows, 61,440 bytes a row: four bands fit 9 MB.
    constexpr std::size_t BOUND = 9000000;
    KittyPictures pictures(picture, false, BOUND);
    ASSERT_EQ(pictures.band_rows(1), 34);
    StandInKitty kitty(8, 16);
    std::size_t most_held = 0;
    for (int32_t top = 0; top + 30 <= canvas.rows(); top += 30) {
        SCOPED_TRACE(top);
        kitty.feed(pictures.show({top, 0, 30, 160}, 1, 0, 16));
        EXPECT_LE(pictures.bytes_held(), BOUND);
        EXPECT_EQ(kitty.images(), pictures.bands_held());
        most_held = std::max(most_held, pictures.bands_held());
        // What is shown is whole.
        const std::vector<uint32_t> shown = kitty.compose(30, 160);
        EXPECT_EQ(shown, drawn_straight(picture, {top, 0, 30, 160}, 1, 160 * 8, 30 * 16));
    }
    EXPECT_EQ(most_held, 4u);
}

}  // namespace
