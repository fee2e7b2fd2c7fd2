// The canvas as pixels: each cell's glyph from the drawing font in the
// cell's exact colours (from the one cell look), 8 or 9 pixels wide, any
// block of cells at a time, so the screen, the terminal's bands and the
// export each hold only the rows they draw.
#pragma once

#include <cstdint>
#include <functional>

#include "art/canvas.h"
#include "art/cell_look.h"

class PixelPicture {
public:
    // The canvas and the font must outlive the picture. `nine`: 9-pixel
    // letter spacing, whose ninth column repeats the eighth for glyphs 0xC0
    // to 0xDF and is background for the rest, as the VGA draws it.
    PixelPicture(const Canvas& canvas, const ArtFont& font, bool nine);

    int cell_width() const { return nine_ ? 9 : 8; }
    int cell_height() const { return font_->height; }
    const Canvas& canvas() const { return *canvas_; }

    // Cells of rows `first_row` to `first_row + rows - 1` and columns
    // `first_column` to `first_column + columns - 1` into `out`: RGB, three
    // bytes a pixel, each cell cell_width() x cell_height() pixels, each
    // pixel `scale` x `scale`, pixel rows `stride` bytes apart. Cells past
    // the canvas are VGA black. `reversed`, when given, says which cells are
    // drawn with their colours swapped (a search's match).
    void draw(int32_t first_row, int32_t rows, int first_column, int columns, int scale, uint8_t* out,
              std::size_t stride, const std::function<bool(int32_t, int)>& reversed = {}) const;

private:
    const Canvas* canvas_;
    const ArtFont* font_;
    CellLook look_;
    bool nine_;
};
