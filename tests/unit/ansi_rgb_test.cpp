// ANSI art's exact colours (38;2, 48;2, the 256-colour table's cube and
// greys, PabloDraw's t) kept on each cell beside the attribute, and shown
// as they are on the text screen. The RGB values are written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/ansi_reader.h"
#include "art/cell_look.h"
#include "common/text_cell.h"
#include "support/pager_session.h"

namespace {

// A macro rather than a constant, so that it joins with the string literals beside it. The escape
// ends with its own literal: a hex digit at the start of the next one cannot be read into it.
#define ESC "\x1b"

// One expected cell, rows and columns from 0. The colours are those drawn, after bold, iCE blink
// and invert: `7;38;2;1;2;3;44` is wanted as 0x0000AA on 0x010203.
struct Seen {
    int row, column;
    char32_t glyph;
    Rgb fg, bg;
};

struct RgbCase {
    // Also a switch: a name containing "iCE" is read with iCE colours on, so renaming a case can
    // change what it tests.
    const char* name;
    std::string art;
    // The column count at which rows wrap: at width 4, "abcde" puts the e at row 1, column 0.
    int width;
    // Only the cells given here are checked; a wrong colour elsewhere on the canvas goes
    // unnoticed.
    std::vector<Seen> cells;
};

// Light grey 0xAAAAAA on black: an undrawn cell, or one in the VGA colours
// the art starts with.
constexpr Rgb GREY = 0xAAAAAA;

const std::vector<RgbCase>& rgb_cases() {
    // To work out an erase, follow the cursor. In the narrow K case "ab" leaves it at column 2,
    // `[1D` takes it back to 1, and K blanks 1 to 9. In the wide one "xyz" leaves it at 3, `[1K`
    // blanks 0 to 3 with 3 included, and `[2C` puts the w at 5.
    static const std::vector<RgbCase> cases = {
        {"38;2 and 48;2", ESC "[38;2;18;52;86;48;2;171;205;239mAB" ESC "[0mC", 80,
         {{0, 0, U'A', 0x123456, 0xABCDEF}, {0, 1, U'B', 0x123456, 0xABCDEF}, {0, 2, U'C', GREY, 0}}},
        {"t: 1 the foreground, 0 the background", ESC "[1;255;95;0t" ESC "[0;1;2;3tx", 80,
         {{0, 0, U'x', 0xFF5F00, 0x010203}}},
        {"t with a missing blue", ESC "[1;9;8tx", 80, {{0, 0, U'x', 0x090800, 0}}},
        {"the cube and the greys exact, 0 to 15 the VGA colours", ESC "[38;5;202;48;5;240ma" ESC "[38;5;9;48;5;4mb",
         80, {{0, 0, U'a', 0xFF5F00, 0x585858}, {0, 1, U'b', 0xFF5555, 0x0000AA}}},
        {"a VGA colour again after 31 and 49", ESC "[38;2;1;2;3;48;2;4;5;6mp" ESC "[31mq" ESC "[49mr", 80,
         {{0, 0, U'p', 0x010203, 0x040506}, {0, 1, U'q', 0xAA0000, 0x040506}, {0, 2, U'r', 0xAA0000, 0}}},
        {"bold brightens the VGA side only", ESC "[1;31;48;2;9;9;9mx" ESC "[0;1;38;2;9;9;9;41my", 80,
         {{0, 0, U'x', 0xFF5555, 0x090909}, {0, 1, U'y', 0x090909, 0xAA0000}}},
        {"invert swaps exact colours", ESC "[7;38;2;1;2;3;44mz", 80, {{0, 0, U'z', 0x0000AA, 0x010203}}},
        {"iCE blink brightens a VGA background beside an exact foreground", ESC "[5;38;2;1;2;3;41mz", 80,
         {{0, 0, U'z', 0x010203, 0xFF5555}}},
        {"K erases in the exact background, narrow", ESC "[48;2;10;20;30mab" ESC "[1D" ESC "[K" ESC "[0m", 10,
         {{0, 0, U'a', GREY, 0x0A141E}, {0, 1, U' ', GREY, 0x0A141E}, {0, 9, U' ', GREY, 0x0A141E}}},
        {"K erases in the exact background, wide", "xyz" ESC "[48;2;10;20;30m" ESC "[1K" ESC "[0m" ESC "[2Cw", 120,
         {{0, 0, U' ', GREY, 0x0A141E},
          {0, 3, U' ', GREY, 0x0A141E},
          {0, 4, U' ', GREY, 0},
          {0, 5, U'w', GREY, 0},
          {0, 119, U' ', GREY, 0}}},
        {"a whole row erased, wide, then drawn on", "\n" ESC "[48;2;1;1;1m" ESC "[2K" ESC "[0m" ESC "[5Cv", 120,
         {{1, 0, U' ', GREY, 0x010101}, {1, 5, U'v', GREY, 0}, {1, 119, U' ', GREY, 0x010101}}},
        {"the clear leaves no colour behind", ESC "[48;2;1;1;1mabc" ESC "[2J" ESC "[0md", 80,
         {{0, 0, U'd', GREY, 0}, {0, 1, U' ', GREY, 0}, {0, 2, U' ', GREY, 0}}},
        {"the clear leaves no colour behind, narrow", ESC "[48;2;1;1;1mabc" ESC "[2J" ESC "[0md", 10,
         {{0, 0, U'd', GREY, 0}, {0, 1, U' ', GREY, 0}, {0, 2, U' ', GREY, 0}}},
        {"the exact blank right of the glyphs stays up to a later erase", ESC "[48;2;1;1;1m" ESC "[2K" ESC "[0mab"
         ESC "[5C" ESC "[K", 120,
         {{0, 0, U'a', GREY, 0}, {0, 2, U' ', GREY, 0x010101}, {0, 6, U' ', GREY, 0x010101}, {0, 7, U' ', GREY, 0},
          {0, 119, U' ', GREY, 0}}},
        {"a VGA glyph over an exact one", ESC "[48;2;1;1;1mabc" ESC "[0m" ESC "[1;2HB", 80,
         {{0, 0, U'a', GREY, 0x010101}, {0, 1, U'B', GREY, 0}, {0, 2, U'c', GREY, 0x010101}}},
        {"exact colours after VGA art on the same row", "ab" ESC "[38;2;5;6;7mc", 80,
         {{0, 0, U'a', GREY, 0}, {0, 2, U'c', 0x050607, 0}}},
        {"exact colours wrap with the row", ESC "[38;2;5;6;7m" "abcde", 4, {{1, 0, U'e', 0x050607, 0}}},
    };
    return cases;
}

// Reads the cells through CellLook, since the wanted colours are the drawn ones. The checks are
// EXPECTs, so one wrong cell does not hide the others.
void expect_cells(const Canvas& canvas, const RgbCase& c) {
    const CellLook look(canvas);
    for (const Seen& want : c.cells) {
        const DrawnCell got = look.at(want.row, want.column);
        const std::string where = std::string(c.name) + " at " + std::to_string(want.row) + "," +
                                  std::to_string(want.column);
        EXPECT_EQ(got.glyph, want.glyph) << where;
        EXPECT_EQ(got.foreground, want.fg) << where << std::hex << " got fg " << got.foreground;
        EXPECT_EQ(got.background, want.bg) << where << std::hex << " got bg " << got.background;
    }
}

TEST(AnsiRgb, CellsKeepTheirExactColours) {
    for (const RgbCase& c : rgb_cases()) {
        const bool ice = std::string(c.name).find("iCE") != std::string::npos;
        // The temporary canvas lives until the end of this whole statement, so the reference
        // passed stays valid throughout the check.
        expect_cells(build_canvas(reinterpret_cast<const uint8_t*>(c.art.data()), c.art.size(), c.width, ice), c);
        // The same art again, one byte per feed: each escape sequence is split between calls, so
        // the builder has to carry its parsing state over and still give the same cells.
        CanvasBuilder builder(c.width, ice);
        for (char b : c.art) {
            const auto byte = static_cast<uint8_t>(b);
            builder.feed(&byte, 1);
        }
        expect_cells(builder.finish(false), c);
    }
}

// Where an attribute is needed an exact colour counts as its nearest VGA
// colour, so the line view, search and 16-colour terminals still see one.
TEST(AnsiRgb, AttributeIsTheNearestVgaColour) {
    const std::string art = ESC "[38;2;255;95;0;48;2;0;0;160mx";
    const Canvas canvas = build_canvas(reinterpret_cast<const uint8_t*>(art.data()), art.size(), 80, false);
    // The high digit is the background: 0000A0 is 10 away from blue, 0000AA, which is 1. The low
    // digit is the foreground: by plain squared distance FF5F00 is equally far from brown AA5500
    // and light red FF5555 (85² + 10² = 7325 for both), so 6 also pins which of the two is chosen.
    EXPECT_EQ(canvas.cell(0, 0), make_cell('x', 0x16));  // brown on blue
}

// In the art view, on the text screen: each cell in its own RGB.
TEST(AnsiRgb, ArtViewShowsTheExactColours) {
    // The `0;...t` sets the background alone, so B keeps A's foreground. The reset comes before
    // the line break, so C is back to grey on black.
    PagerSession s(ESC "[38;2;18;52;86;48;2;171;205;239mA" ESC "[0;1;2;3tB" ESC "[0m\r\nC");
    s.session().settings.art_mode = 1;
    s.session().settings.view_switched = 1;
    s.session().console.set_terminal_size(24, 80);
    std::vector<TextScreenCell> shown;
    // Starts as a mode the test does not accept, so a run in which on_read is never called fails
    // at the ASSERT.
    ScreenMode mode = ScreenMode::pc;
    TextConsole& console = s.session().console;
    // The screen is copied while the pager waits for input, as it may have changed by the time run
    // returns. Each read overwrites the last, so the final one counts.
    s.on_read = [&](std::size_t) {
        mode = console.screen_mode();
        if (mode == ScreenMode::text) shown.assign(console.text_cells(), console.text_cells() + 24 * 80);
    };
    s.run();
    ASSERT_EQ(mode, ScreenMode::text);
    // Splits 0xRRGGBB by letting the casts drop the higher bits: 0x123456 >> 8 is 0x1234, kept as
    // 0x34.
    const auto rgb = [](Rgb v) {
        return TextColour::rgb(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
    };
    // Plain grey on black is wanted as RGB too, both for C and for the cell right of B, which the
    // art never draws.
    const struct {
        int row, column;
        char32_t glyph;
        Rgb fg, bg;
    } wanted[] = {
        {0, 0, U'A', 0x123456, 0xABCDEF},
        {0, 1, U'B', 0x123456, 0x010203},
        {1, 0, U'C', GREY, 0},
        {0, 2, U' ', GREY, 0},
    };
    for (const auto& w : wanted) {
        // Cells lie row by row, 80 to a row as set above, so row 1, column 0 is index 80.
        const TextScreenCell& cell = shown.at(static_cast<std::size_t>(w.row * 80 + w.column));
        EXPECT_EQ(cell.ch, w.glyph) << w.row << "," << w.column;
        EXPECT_EQ(cell.style.fg, rgb(w.fg)) << w.row << "," << w.column;
        EXPECT_EQ(cell.style.bg, rgb(w.bg)) << w.row << "," << w.column;
    }
}

}  // namespace
