// The look of a canvas cell, which every screen draws: the glyph of its
// byte in the canvas's code page, its colours from the file's palette, the
// VGA colours or its own, and its glyph's number in a font of 512. Canvases
// are made by hand through the writer; expected values are written out.
#include <gtest/gtest.h>

#include <vector>

#include "art/cell_look.h"
#include "art/code_page.h"

namespace {

// A canvas of one row: these cells, this palette, these colours of its own
// (index 0 for none), marked with this code page and font.
Canvas canvas_of(const std::vector<ScreenCell>& cells, const Palette* palette, const std::vector<CellRgb>& own,
                 int code_page, int font_glyphs) {
    CanvasWriter writer(static_cast<int>(cells.size()));
    if (palette != nullptr) writer.set_palette(*palette);
    if (font_glyphs != 0) writer.set_font(16, font_glyphs);
    if (!own.empty()) writer.keep_cell_colours();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (own.empty()) {
            writer.put(0, static_cast<int>(i), cells[i]);
            continue;
        }
        const uint16_t index = own[i] != CellRgb{0, 0} ? writer.colour_index(own[i]) : 0;
        writer.put_coloured(0, static_cast<int>(i), cells[i], index);
    }
    Canvas canvas = writer.finish();
    CanvasWriter::mark(canvas, ArtFormat::ansi, code_page);
    return canvas;
}

struct LookCase {
    const char* name;
    std::vector<ScreenCell> cells;
    const Palette* palette;
    std::vector<CellRgb> own;
    int code_page;
    int font_glyphs;
    std::vector<DrawnCell> looks;
    bool pc_cells;
};

const Palette FILE_PALETTE = {0x102030, 0x405060, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0E0D0};

TEST(CellLook, EachCellAsDrawn) {
    const std::vector<LookCase> cases = {
        {"VGA colours, code page 437", {make_cell(0xB0, 0x1E), make_cell('A', 0x07)}, nullptr, {}, CODE_PAGE_437, 0,
         {{U'\u2591', 0xB0, 0xFFFF55, 0x0000AA}, {U'A', 'A', 0xAAAAAA, 0x000000}}, true},
        {"the file's palette", {make_cell('x', 0x1F), make_cell('y', 0xF0)}, &FILE_PALETTE, {}, CODE_PAGE_437, 0,
         {{U'x', 'x', 0xF0E0D0, 0x405060}, {U'y', 'y', 0x102030, 0xF0E0D0}}, false},
        {"colours of its own beside the attribute's", {make_cell('a', 0x07), make_cell('b', 0x07)}, nullptr,
         {{0x123456, 0x654321}, {0, 0}}, CODE_PAGE_437, 0,
         {{U'a', 'a', 0x123456, 0x654321}, {U'b', 'b', 0xAAAAAA, 0x000000}}, false},
        {"code page 866", {make_cell(0x80, 0x07), make_cell(0xB0, 0x07)}, nullptr, {}, 866, 0,
         {{U'\u0410', 0x80, 0xAAAAAA, 0}, {U'\u2591', 0xB0, 0xAAAAAA, 0}}, false},
        {"code page 866, bytes both share", {make_cell('q', 0x07), make_cell(0xB0, 0x07)}, nullptr, {}, 866, 0,
         {{U'q', 'q', 0xAAAAAA, 0}, {U'\u2591', 0xB0, 0xAAAAAA, 0}}, true},
        {"Amiga", {make_cell(0xAF, 0x07), make_cell(0x9B, 0x07), make_cell(0xFF, 0x07)}, nullptr, {}, CODE_PAGE_AMIGA,
         0, {{U'\u00AF', 0xAF, 0xAAAAAA, 0}, {U' ', 0x9B, 0xAAAAAA, 0}, {U'\u00FF', 0xFF, 0xAAAAAA, 0}}, false},
        {"a font of 512: bit 3 picks the second half", {make_cell('A', 0x0F), make_cell('A', 0x07)}, nullptr, {},
         CODE_PAGE_437, 512, {{U'A', 0x141, 0xFFFFFF, 0}, {U'A', 'A', 0xAAAAAA, 0}}, true},
        {"a font of 256: bit 3 is only bright", {make_cell('A', 0x0F)}, nullptr, {}, CODE_PAGE_437, 256,
         {{U'A', 'A', 0xFFFFFF, 0}}, true},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Canvas canvas = canvas_of(c.cells, c.palette, c.own, c.code_page, c.font_glyphs);
        const CellLook look(canvas);
        for (std::size_t i = 0; i < c.looks.size(); ++i) {
            const DrawnCell got = look.at(0, static_cast<int>(i));
            const DrawnCell& want = c.looks[i];
            EXPECT_EQ(static_cast<uint32_t>(got.glyph), static_cast<uint32_t>(want.glyph)) << "cell " << i;
            EXPECT_EQ(got.font_glyph, want.font_glyph) << "cell " << i;
            EXPECT_EQ(got.foreground, want.foreground) << std::hex << "cell " << i << " got " << got.foreground;
            EXPECT_EQ(got.background, want.background) << std::hex << "cell " << i << " got " << got.background;
        }
        EXPECT_EQ(look.pc_cells(), c.pc_cells);
    }
}

// A row never drawn on is undrawn cells: a blank in light grey on black.
TEST(CellLook, UndrawnRow) {
    CanvasWriter writer(4);
    writer.put(2, 0, make_cell('z', 0x07));
    const Canvas canvas = writer.finish();
    const DrawnCell undrawn = CellLook(canvas).at(0, 3);
    EXPECT_EQ(undrawn.glyph, U' ');
    EXPECT_EQ(undrawn.foreground, Rgb{0xAAAAAA});
    EXPECT_EQ(undrawn.background, Rgb{0});
}

}  // namespace
