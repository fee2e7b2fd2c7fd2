// The code page's table is made once per canvas; bytes it leaves to code
// page 437 (0 in the table) take the PC's own glyphs. Art of another code
// page that uses only the bytes both share (most often ASCII alone) still
// looks as its bytes do, so it keeps the pc screen.
#include "art/cell_look.h"

#include "art/code_page.h"
#include "common/cp437.h"

CellLook::CellLook(const Canvas& canvas)
    : canvas_(&canvas), palette_(canvas.palette() != nullptr ? canvas.palette() : &VGA_PALETTE),
      cell_colours_(&canvas.cell_colours()) {
    glyphs_ = code_page_glyphs(canvas.code_page());
    bool differs[256] = {};
    bool any_differs = false;
    for (int b = 0; b < 256; ++b) {
        if (glyphs_[b] == 0) glyphs_[b] = cp437_to_unicode(static_cast<uint8_t>(b));
        differs[b] = glyphs_[b] != cp437_to_unicode(static_cast<uint8_t>(b));
        any_differs = any_differs || differs[b];
    }
    if (canvas.font() != nullptr && canvas.font()->glyphs == 512) second_half_ = 256;
    pc_cells_ = canvas.palette() == nullptr && canvas.cell_colours().empty();
    for (int32_t row = 0; pc_cells_ && any_differs && row < canvas.rows(); ++row) {
        const ScreenCell* cells = canvas.row(row);
        if (cells == nullptr) continue;
        for (int column = 0; column < canvas.width(); ++column) {
            if (differs[cell_char(cells[column])]) {
                pc_cells_ = false;
                break;
            }
        }
    }
}
