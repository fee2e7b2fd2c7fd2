// What the pixel view says to a terminal and reads back, as bytes, apart
// from any terminal so each sequence is tested byte for byte: the one
// round trip that finds out what the terminal takes, the Kitty graphics
// protocol's transmissions, placements and deletions, tmux's passthrough,
// and where on the screen each band of the canvas is placed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The id of the detection's query image; the terminal keeps nothing of it.
constexpr uint32_t KITTY_QUERY_ID = 31;
// Band images take ids from here on, so one range deletes them all.
constexpr uint32_t KITTY_FIRST_BAND_ID = 1000;
constexpr uint32_t KITTY_LAST_BAND_ID = 1000 + 0xFFFFF;

// The Kitty graphics query (a=q of a 1x1 image) and the primary device
// attributes, sent together; the attributes always come back and end the
// wait. With `ask_cell_size` the cell's pixel size is asked too (ESC[16t),
// for a terminal whose TIOCGWINSZ leaves the pixel fields 0.
std::string detection_query(bool ask_cell_size);

struct TerminalAnswers {
    bool attributes = false;  // the device attributes came: the wait is over
    bool kitty = false;       // the query was answered OK
    bool sixel = false;       // attribute 4
    int cell_width = 0, cell_height = 0;  // from ESC[6;h;wt, else 0
};
// Takes the answers out of `bytes`, into `answers`; what is left (keys
// typed meanwhile) is returned in order. An answer cut off at the end of
// `bytes` is kept in `held` for the next call.
std::string take_answers(std::string_view bytes, std::string& held, TerminalAnswers& answers);

// Image `id` of `width` x `height` RGB pixels, zlib-compressed (o=z), in
// chunks of 4096 base64 characters; quiet (q=2): the terminal answers
// nothing.
std::string kitty_transmit(uint32_t id, const uint8_t* rgb, int width, int height);

// A rectangle of an image's pixels.
struct SourceRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SourceRect&) const = default;
};
// Placement 1 of image `id`, showing `source`, its top-left `offset_x`,
// `offset_y` pixels into the cell at the cursor; the cursor does not move
// (C=1). The same placement id again moves it rather than adding one.
std::string kitty_place(uint32_t id, const SourceRect& source, int offset_x, int offset_y);
// Image `id`'s placement taken off the screen; its pixels stay for later.
std::string kitty_unplace(uint32_t id);
// Image `id` and its pixels gone.
std::string kitty_delete(uint32_t id);
// Every band image gone, whatever was sent: what every ending sends.
std::string kitty_delete_all_bands();

// `sequence` through tmux to the terminal outside it (ESC P tmux; with
// every ESC doubled, ESC \), which tmux passes on with allow-passthrough.
std::string tmux_passthrough(std::string_view sequence);

// Where the canvas rows `top` to `top + rows - 1`, columns `left` on
// (`columns` of them), fall on the screen, band by band: bands are
// `band_rows` canvas rows of the whole canvas width, each cell
// `cell_width` x `cell_height` pixels (the glyph's, times the doubling);
// the terminal's cells are `terminal_cell_height` pixels high.
struct BandPlacement {
    int band = 0;           // band k holds canvas rows k * band_rows on
    SourceRect source;      // of the band's image
    int screen_row = 0;     // the terminal row of the placement's top
    int offset_y = 0;       // pixels down into that row
    bool operator==(const BandPlacement&) const = default;
};
struct Window {
    int32_t top = 0;
    int left = 0;
    int32_t rows = 0;
    int columns = 0;
};
struct BandGeometry {
    int32_t canvas_rows = 0;
    int canvas_width = 0;
    int band_rows = 0;
    int cell_width = 8, cell_height = 16;
    int terminal_cell_height = 16;
};
std::vector<BandPlacement> place_bands(const Window& window, const BandGeometry& geometry);

// How many canvas cells fit a picture area of `width` x `height` pixels,
// at least one each way.
int cells_fitting(int pixels, int cell_pixels);
