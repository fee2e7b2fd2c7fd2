// What a Kitty graphics terminal holds of the canvas, and the bytes that
// take it from one screen to the next: bands of canvas rows sent once each,
// compressed, when a screen first needs them; every screen only places the
// bands it shows (a source rectangle each) and takes off those it no longer
// shows; bands beyond a memory bound, far from the window, are deleted.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "pixel/kitty_graphics.h"
#include "pixel/pixel_picture.h"

class KittyPictures {
public:
    // At most this many pixel bytes are kept on the terminal by default:
    // kitty's own bound is 320 MB, and a 64 MiB canvas is far more than that
    // in pixels.
    static constexpr std::size_t MAX_BYTES_HELD = std::size_t{96} << 20;

    // The picture must outlive this. `tmux`: every sequence through tmux's
    // passthrough. `max_bytes_held`: the bound on what the terminal holds.
    KittyPictures(const PixelPicture& picture, bool tmux, std::size_t max_bytes_held = MAX_BYTES_HELD);

    // The bytes that show `window` of the canvas, each pixel `scale` x
    // `scale`, from the picture area's top-left (terminal row `first_row`,
    // 0-based, column 0) on terminal cells `terminal_cell_height` pixels
    // high. The cursor is kept where it was (saved and restored).
    std::string show(const Window& window, int scale, int first_row, int terminal_cell_height);
    // Cells `first` to `end` - 1 of canvas row `row`, in reverse colours, over
    // the screen `show` last drew (a search's match); `unmark` takes it off.
    std::string mark(const Window& window, int scale, int first_row, int terminal_cell_width,
                     int terminal_cell_height, int32_t row, int first, int end);
    std::string unmark();
    // Every image sent deleted, nothing shown: leaving the pixel view,
    // another file, Ctrl-Z, the end.
    std::string remove_all();

    // Canvas rows in a band at `scale`.
    int band_rows(int scale) const;
    // Pixel bytes (RGB) the terminal holds of the bands.
    std::size_t bytes_held() const { return bytes_held_; }
    std::size_t bands_held() const { return sent_.size(); }

private:
    struct Sent {
        std::size_t bytes = 0;
        bool placed = false;
    };
    uint32_t id_of(int band, int scale) const;
    // Canvas rows `first` to `first + rows - 1` of band `band`, and its pixel bytes.
    void band_span(int band, int scale, int32_t& first, int32_t& rows) const;
    std::size_t band_bytes(int band, int scale) const;
    std::string wrap(const std::string& sequence) const;
    std::string transmit(int band, int scale);

    const PixelPicture* picture_;
    bool tmux_;
    std::map<uint32_t, Sent> sent_;  // by image id
    std::size_t bytes_held_ = 0;
    std::size_t max_bytes_held_;
    bool marked_ = false;
};
