// A row of cells is looked up once (colours, glyph rows, ninth-column
// rule), then written out a pixel row at a time; a doubled pixel row is a
// copy of the one above it.
#include "pixel/pixel_picture.h"

#include <cstring>
#include <vector>

namespace {

// Turns a block of canvas cells into RGB bytes in the caller's buffer. For each cell row, draw
// first fills one CellPaint per column, then expands those into pixels, so the cell look and the
// reversed callback run once per cell rather than once per pixel row. The paint vector is refilled
// for each row, and nothing in the picture itself changes.
constexpr uint8_t FIRST_LINE_GLYPH = 0xC0, LAST_LINE_GLYPH = 0xDF;  // the ninth column repeats the eighth

struct CellPaint {
    uint8_t fore[3], back[3];
    const uint8_t* rows;  // the glyph's, nullptr for a cell past the canvas
    bool repeat_eighth;
};

void put_rgb(uint8_t* to, Rgb rgb) {
    to[0] = static_cast<uint8_t>(rgb >> 16);
    to[1] = static_cast<uint8_t>(rgb >> 8);
    to[2] = static_cast<uint8_t>(rgb);
}

}  // namespace

PixelPicture::PixelPicture(const Canvas& canvas, const ArtFont& font, bool nine)
    : canvas_(&canvas), font_(&font), look_(canvas), nine_(nine) {}

void PixelPicture::draw(int32_t first_row, int32_t rows, int first_column, int columns, int scale, uint8_t* out,
                        std::size_t stride, const std::function<bool(int32_t, int)>& reversed) const {
    const int width = cell_width();
    const int height = cell_height();
    std::vector<CellPaint> paint(static_cast<std::size_t>(columns));
    static const uint8_t BLANK_ROWS[32] = {};
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t row = first_row + r;
        const bool on_canvas = row >= 0 && row < canvas_->rows();
        const ScreenCell* cells = on_canvas ? canvas_->row(row) : nullptr;
        const uint16_t* colours = on_canvas ? canvas_->colour_row(row) : nullptr;
        for (int c = 0; c < columns; ++c) {
            const int column = first_column + c;
            CellPaint& p = paint[static_cast<std::size_t>(c)];
            if (!on_canvas || column < 0 || column >= canvas_->width()) {
                // Rows of zero bits let the pixel loop below read p.rows[y] without asking whether
                // the cell exists. This also keeps the null cells and colours of an off-canvas row
                // from being used.
                p = CellPaint{{0, 0, 0}, {0, 0, 0}, BLANK_ROWS, false};
                continue;
            }
            const DrawnCell drawn = look_.of(cells, colours, column);
            // The callback is tested first because calling an empty std::function throws.
            const bool swap = reversed && reversed(row, column);
            put_rgb(p.fore, swap ? drawn.background : drawn.foreground);
            put_rgb(p.back, swap ? drawn.foreground : drawn.background);
            // A glyph number the font doesn't hold falls back to its low byte: with 256 glyphs,
            // 0x1C4 draws 0xC4.
            const int glyph = drawn.font_glyph < font_->glyphs ? drawn.font_glyph : drawn.font_glyph & 0xFF;
            p.rows = font_->glyph(glyph);
            const uint8_t byte = static_cast<uint8_t>(drawn.font_glyph & 0xFF);
            p.repeat_eighth = byte >= FIRST_LINE_GLYPH && byte <= LAST_LINE_GLYPH;
        }
        for (int y = 0; y < height; ++y) {
            // With height 16 and scale 2, pixel row 3 of the second cell row starts (16 + 3) * 2 =
            // 38 strides in.
            uint8_t* line = out + (static_cast<std::size_t>(r) * height + y) * scale * stride;
            uint8_t* to = line;
            for (int c = 0; c < columns; ++c) {
                const CellPaint& p = paint[static_cast<std::size_t>(c)];
                const uint8_t bits = p.rows[y];
                for (int x = 0; x < 8; ++x) {
                    const uint8_t* rgb = (bits & (0x80 >> x)) != 0 ? p.fore : p.back;
                    for (int s = 0; s < scale; ++s, to += 3) std::memcpy(to, rgb, 3);
                }
                if (width == 9) {
                    // Bit 0 is the eighth pixel, the last one the loop above tested.
                    const uint8_t* rgb = p.repeat_eighth && (bits & 1) != 0 ? p.fore : p.back;
                    for (int s = 0; s < scale; ++s, to += 3) std::memcpy(to, rgb, 3);
                }
            }
            // Only the bytes just written are copied, so any padding up to the stride stays
            // untouched.
            for (int s = 1; s < scale; ++s) std::memcpy(line + s * stride, line, to - line);
        }
    }
}
