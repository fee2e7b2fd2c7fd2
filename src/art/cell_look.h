// What a canvas cell looks like, for every screen and for export: its glyph
// as a Unicode character of the canvas's code page, its two colours as RGB.
// Worked out in one place so the pc screen, the text screen and a picture of
// the canvas cannot come to disagree on a glyph or a colour.
#pragma once

#include <array>
#include <cstdint>

#include "art/canvas.h"

struct DrawnCell {
    char32_t glyph;
    // The glyph's number in the file's font: the byte, plus 256 when attribute
    // bit 3 chooses the second half of a 512-glyph font.
    uint16_t font_glyph;
    Rgb foreground, background;
    bool operator==(const DrawnCell&) const = default;
};

class CellLook {
public:
    // The canvas must outlive the look.
    explicit CellLook(const Canvas& canvas);

    // Cell `column` of a row given as the canvas's `row()` and `colour_row()`
    // give it (nullptr for a row never drawn on, or one without colours of
    // its own): the cell's own colours, else its attribute's in the file's
    // palette (the VGA colours for a file without one).
    DrawnCell of(const ScreenCell* cells, const uint16_t* colours, int column) const {
        const ScreenCell cell = cells != nullptr ? cells[column] : ART_UNDRAWN;
        const uint8_t byte = cell_char(cell);
        const uint8_t attr = cell_attr(cell);
        DrawnCell drawn{glyphs_[byte], static_cast<uint16_t>(byte | ((attr & 8) != 0 ? second_half_ : 0)),
                        (*palette_)[attr & 15], (*palette_)[attr >> 4]};
        if (colours != nullptr && colours[column] != 0) {
            const CellRgb& own = (*cell_colours_)[colours[column]];
            drawn.foreground = own.foreground;
            drawn.background = own.background;
        }
        return drawn;
    }
    DrawnCell at(int32_t row, int column) const {
        return of(canvas_->row(row), canvas_->colour_row(row), column);
    }
    // Every cell looks as its byte does in code page 437 and its attribute
    // does in the VGA colours: the pc screen, which holds bytes and attributes,
    // shows such a canvas as it is; any other needs the text screen.
    bool pc_cells() const { return pc_cells_; }

private:
    const Canvas* canvas_;
    const Palette* palette_;
    const std::vector<CellRgb>* cell_colours_;
    std::array<char32_t, 256> glyphs_{};
    uint16_t second_half_ = 0;
    bool pc_cells_ = true;
};
