// Image ids are the band's number times two plus the doubling, from
// KITTY_FIRST_BAND_ID on, so a band of each scale can be held at once and
// one range deletion clears them all, whatever the program was doing.
#include "pixel/kitty_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Pixel bytes aimed at for one band: large enough that a screen is one or
// two bands, small enough that the first screen comes quickly.
constexpr std::size_t BAND_BYTES = std::size_t{2} << 20;

// Rows here count from 0 and the terminal's from 1, so row 0 gives ESC[1;1H.
std::string cursor_to(int row) { return "\x1b[" + std::to_string(row + 1) + ";1H"; }

}  // namespace

KittyPictures::KittyPictures(const PixelPicture& picture, bool tmux, std::size_t max_bytes_held)
    : picture_(&picture), tmux_(tmux), max_bytes_held_(max_bytes_held) {}

int KittyPictures::band_rows(int scale) const {
    // The bytes of one canvas row grow with the square of the scale. With 80 columns of 8x16
    // cells, a row is 30720 bytes at scale 1, giving 68 rows a band, and 122880 at scale 2, giving
    // 17. The clamp keeps one row for a very wide canvas and stops a narrow one at 4096.
    const std::size_t row_bytes = static_cast<std::size_t>(picture_->canvas().width()) * picture_->cell_width() *
                                  picture_->cell_height() * 3 * scale * scale;
    return static_cast<int>(std::clamp<std::size_t>(BAND_BYTES / row_bytes, 1, 4096));
}

uint32_t KittyPictures::id_of(int band, int scale) const {
    // Band 3 at scale 2 is 1000 + 6 + 1 = 1007. Only scales 1 and 2 keep ids apart: a scale of 3
    // would land on the next band's id.
    return KITTY_FIRST_BAND_ID + static_cast<uint32_t>(band) * 2 + static_cast<uint32_t>(scale - 1);
}

void KittyPictures::band_span(int band, int scale, int32_t& first, int32_t& rows) const {
    const int rows_each = band_rows(scale);
    first = static_cast<int32_t>(band) * rows_each;
    // The last band is cut to the canvas: 100 rows in bands of 68 leave band 1 with 32. The band
    // must begin inside the canvas, or the count is not positive.
    rows = std::min<int32_t>(rows_each, picture_->canvas().rows() - first);
}

// This must equal the size of the buffer `transmit` fills, because `show` makes room by this
// figure before anything is drawn.
std::size_t KittyPictures::band_bytes(int band, int scale) const {
    int32_t first = 0, rows = 0;
    band_span(band, scale, first, rows);
    return static_cast<std::size_t>(picture_->canvas().width()) * picture_->cell_width() * scale * 3 *
           static_cast<std::size_t>(rows) * picture_->cell_height() * scale;
}

std::string KittyPictures::wrap(const std::string& sequence) const {
    return tmux_ ? tmux_passthrough(sequence) : sequence;
}

// Call it only for a band not in `sent_`; a second call would add its bytes to `bytes_held_`
// again.
std::string KittyPictures::transmit(int band, int scale) {
    const Canvas& canvas = picture_->canvas();
    int32_t first = 0, rows = 0;
    band_span(band, scale, first, rows);
    const int width = canvas.width() * picture_->cell_width() * scale;
    const int height = rows * picture_->cell_height() * scale;
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<uint8_t> pixels(stride * static_cast<std::size_t>(height));
    picture_->draw(first, rows, 0, canvas.width(), scale, pixels.data(), stride);
    const uint32_t id = id_of(band, scale);
    sent_[id].bytes = pixels.size();
    bytes_held_ += pixels.size();
    // tmux passes a sequence of at most its buffer on: each chunk goes
    // through on its own.
    std::string bytes = kitty_transmit(id, pixels.data(), width, height);
    if (!tmux_) return bytes;
    std::string wrapped;
    for (std::size_t at = 0; at < bytes.size();) {
        // Each chunk ends at ESC \, and the 2 takes in those two bytes. The search relies on every
        // chunk having that ending.
        const std::size_t end = bytes.find("\x1b\\", at) + 2;
        wrapped += tmux_passthrough(bytes.substr(at, end - at));
        at = end;
    }
    return wrapped;
}

std::string KittyPictures::show(const Window& window, int scale, int first_row, int terminal_cell_height) {
    const Canvas& canvas = picture_->canvas();
    BandGeometry geometry;
    geometry.canvas_rows = canvas.rows();
    geometry.canvas_width = canvas.width();
    geometry.band_rows = band_rows(scale);
    geometry.cell_width = picture_->cell_width() * scale;
    geometry.cell_height = picture_->cell_height() * scale;
    geometry.terminal_cell_height = terminal_cell_height;
    const std::vector<BandPlacement> placements = place_bands(window, geometry);

    // The literal is split because "\x1b7" would be read as one longer hex escape.
    std::string out = "\x1b" "7";
    std::set<uint32_t> shown;
    for (const BandPlacement& p : placements) shown.insert(id_of(p.band, scale));
    // Off the screen first, so the bound below may delete them.
    for (auto& [id, sent] : sent_) {
        // Bands of the other scale come off here too, since their ids are not in `shown`. The
        // entry stays in `sent_`, so showing the band again needs only a placement.
        if (sent.placed && shown.count(id) == 0) {
            out += wrap(kitty_unplace(id));
            sent.placed = false;
        }
    }
    for (const BandPlacement& p : placements) {
        const uint32_t id = id_of(p.band, scale);
        if (sent_.count(id) == 0) {
            // Room first: the bands farthest from this one go.
            while (!sent_.empty() && bytes_held_ + band_bytes(p.band, scale) > max_bytes_held_) {
                auto farthest = sent_.end();
                uint32_t distance = 0;
                for (auto it = sent_.begin(); it != sent_.end(); ++it) {
                    if (shown.count(it->first) != 0) continue;
                    // Distance is measured in ids, so a band's other scale is just 1 away. On a
                    // tie the lower id goes, as the map is walked upwards.
                    const uint32_t d = it->first > id ? it->first - id : id - it->first;
                    if (farthest == sent_.end() || d > distance) {
                        farthest = it;
                        distance = d;
                    }
                }
                // Only bands of this screen are left, so the bound is exceeded rather than a shown
                // band deleted.
                if (farthest == sent_.end()) break;
                out += wrap(kitty_delete(farthest->first));
                bytes_held_ -= farthest->second.bytes;
                sent_.erase(farthest);
            }
            out += transmit(p.band, scale);
        }
        // The placement lands at the cursor, so the move comes first. It is not wrapped, so under
        // tmux it is tmux that acts on it.
        out += cursor_to(first_row + p.screen_row);
        out += wrap(kitty_place(id, p.source, 0, p.offset_y));
        sent_[id].placed = true;
    }
    out += "\x1b" "8";
    return out;
}

// The mark is an image of its own, the last id of the bands' range, so
// every ending's deletion takes it too.
std::string KittyPictures::mark(const Window& window, int scale, int first_row, int terminal_cell_width,
                                int terminal_cell_height, int32_t row, int first, int end) {
    // The old mark goes even when the new one turns out to be outside the window and nothing else
    // is sent.
    std::string out = unmark();
    // Clipping to the window and canvas: with `left` 10, cells 5 to 11 become 10 and 11.
    first = std::max(first, window.left);
    end = std::min({end, window.left + window.columns, picture_->canvas().width()});
    if (row < window.top || row >= window.top + window.rows || first >= end || terminal_cell_width <= 0 ||
        terminal_cell_height <= 0)
        return out;
    const int cell_w = picture_->cell_width() * scale, cell_h = picture_->cell_height() * scale;
    const int width = (end - first) * cell_w;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * cell_h * 3);
    picture_->draw(row, 1, first, end - first, scale, pixels.data(), static_cast<std::size_t>(width) * 3,
                   [](int32_t, int) { return true; });
    out += wrap(kitty_transmit(KITTY_LAST_BAND_ID, pixels.data(), width, cell_h));
    // Pixels down from the window's top, split into whole terminal rows and a remainder. Three
    // rows of 32 pixels are 96; on 20-pixel terminal cells that is 4 rows down and an offset of
    // 16.
    const int64_t y = static_cast<int64_t>(row - window.top) * cell_h;
    const int x = (first - window.left) * cell_w;
    out += "\x1b" "7\x1b[" + std::to_string(first_row + y / terminal_cell_height + 1) + ";" +
           std::to_string(x / terminal_cell_width + 1) + "H";
    out += wrap(kitty_place(KITTY_LAST_BAND_ID, {0, 0, width, cell_h}, x % terminal_cell_width,
                            static_cast<int>(y % terminal_cell_height)));
    out += "\x1b" "8";
    marked_ = true;
    return out;
}

std::string KittyPictures::unmark() {
    if (!marked_) return {};
    marked_ = false;
    return wrap(kitty_delete(KITTY_LAST_BAND_ID));
}

std::string KittyPictures::remove_all() {
    std::string out = unmark();
    // The mark has no entry in `sent_`, which is why `unmark` ran first. With the map and the
    // count cleared, the next `show` transmits its bands afresh.
    for (const auto& [id, sent] : sent_) out += wrap(kitty_delete(id));
    sent_.clear();
    bytes_held_ = 0;
    return out;
}
