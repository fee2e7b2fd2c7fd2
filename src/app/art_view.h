// The art view: the file shown as its canvas, a PC screen of the art's own
// width, paged by canvas rows instead of file lines. The canvas is built
// once, when the view first shows, and kept until it is asked for again.
#pragma once

#include <cstdint>
#include <memory>

#include "art/canvas.h"

class ArtView {
public:
    // Builds the canvas of the open file, with the loading message on the
    // status row while it runs.
    void build(int fd);
    bool built() const { return canvas_ != nullptr; }
    void forget() { canvas_.reset(); }

    // At the top of the canvas, drawn, with the status row set for it; the
    // first time a cut canvas shows, "File too big..!" flashes.
    void show_top();
    void redraw();

    void next_page();
    void previous_page();
    void line_down();
    void line_up();
    void column_right();
    void column_left();
    void top();
    void end();

    // For the search: the canvas (only once built), the top row, and a
    // move that puts a row at the top, the sideways scroll kept.
    const Canvas& canvas() const { return *canvas_; }
    int32_t top_row() const { return top_; }
    void show_from(int32_t row);

private:
    std::unique_ptr<Canvas> canvas_;
    int32_t top_ = 0;    // first canvas row shown
    int16_t left_ = 0;   // first canvas column shown
    bool cut_told_ = false;
};
