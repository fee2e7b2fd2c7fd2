// Screen row i shows canvas row top + i, columns left to left + 79; what
// lies beyond the canvas is blank on black. Each command redraws the whole
// text area from the canvas, which costs no file access.
#include "app/art_view.h"

#include <algorithm>

#include "art/art_file.h"
#include "common/settings.h"
#include "common/types.h"
#include "console/text_console.h"
#include "status/status_line.h"

namespace {

constexpr ScreenCell BEYOND = make_cell(' ', ATTR_BLANK);

}  // namespace

void ArtView::build(int fd) {
    status_line->set_message("Please wait. Loading...");
    console.present();
    canvas_ = std::make_unique<Canvas>(load_canvas(fd));
    status_line->clear_message();
}

void ArtView::show_top() {
    top_ = 0;
    left_ = 0;
    status_line->set_size(canvas_->rows());
    redraw();
    if (canvas_->cut() && !cut_told_) {
        cut_told_ = true;
        status_line->flash_message("File too big..!");
    }
}

void ArtView::redraw() {
    const Canvas& canvas = *canvas_;
    const int width = canvas.width();
    for (int i = 0; i < text_rows; ++i) {
        const int64_t row = static_cast<int64_t>(top_) + i;
        const ScreenCell* cells = row < canvas.rows() ? canvas.row(static_cast<int32_t>(row)) : nullptr;
        for (int column = 0; column < SCREEN_COLS; ++column) {
            const int x = left_ + column;
            ScreenCell cell = BEYOND;
            if (row < canvas.rows() && x < width) cell = cells != nullptr ? cells[x] : ART_UNDRAWN;
            console.put_cell(i * SCREEN_COLS + column, cell);
        }
    }
    // The percentage is how far down the canvas the screen reaches.
    status_line->set_position(top_ + 1, static_cast<int64_t>(top_) + text_rows);
}

void ArtView::next_page() {
    const int64_t next = static_cast<int64_t>(top_) + text_rows - 1;
    if (next <= canvas_->rows() - 1) top_ = static_cast<int32_t>(next);
    redraw();
}

void ArtView::previous_page() {
    top_ = std::max(0, top_ - (text_rows - 1));
    redraw();
}

void ArtView::line_down() {
    top_ = std::min(canvas_->rows() - 1, top_ + 1);
    redraw();
}

void ArtView::line_up() {
    top_ = std::max(0, top_ - 1);
    redraw();
}

void ArtView::column_right() {
    left_ = static_cast<int16_t>(std::min(std::max(0, canvas_->width() - SCREEN_COLS), left_ + 1));
    redraw();
}

void ArtView::column_left() {
    left_ = static_cast<int16_t>(std::max(0, left_ - 1));
    redraw();
}

void ArtView::top() {
    top_ = 0;
    redraw();
}

void ArtView::end() {
    top_ = std::max(0, canvas_->rows() - text_rows);
    redraw();
}

void ArtView::show_from(int32_t row) {
    top_ = std::clamp(row, 0, canvas_->rows() - 1);
    redraw();
}
