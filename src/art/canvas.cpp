// The canvas builder is one pass over the art with a small state machine:
// text, ESC, and a control sequence being read. The PC wraps as soon as the
// last column is written, so the wrap is settled before each byte, and an
// artist's cursor-up after a full row lands where it did on the PC.
#include "art/canvas.h"

#include <algorithm>

#include "common/pc_colours.h"

namespace {

constexpr uint8_t TAB = 9, LF = 10, CR = 13, SUB = 26, ESC = 27;

constexpr int MAX_PARAMETER = 9999;

// The bytes below 32 that are not glyphs, as a bit set for the glyph loop.
constexpr uint32_t CONTROL_BYTES = 1u << TAB | 1u << LF | 1u << CR | 1u << SUB | 1u << ESC;

}  // namespace

const ScreenCell* Canvas::row(int32_t row) const {
    const std::size_t block = static_cast<std::size_t>(row / BLOCK_ROWS);
    if (row < 0 || block >= blocks_.size() || !blocks_[block]) return nullptr;
    return blocks_[block].get() + static_cast<std::size_t>(row % BLOCK_ROWS) * width_;
}

ScreenCell Canvas::cell(int32_t row, int column) const {
    const ScreenCell* cells = this->row(row);
    return cells != nullptr && column >= 0 && column < width_ ? cells[column] : ART_UNDRAWN;
}

CanvasBuilder::CanvasBuilder(int width, bool ice) {
    canvas_.width_ = std::clamp(width, 1, ART_MAX_WIDTH);
    canvas_.ice_ = ice;
    row_limit_ = ART_MAX_CELLS / canvas_.width_;
}

ScreenCell* CanvasBuilder::row_for_writing(int64_t row) {
    if (row == row_cells_r_) return row_cells_;
    if (row >= row_limit_) {
        canvas_.cut_ = true;
        return nullptr;
    }
    const std::size_t block = static_cast<std::size_t>(row / Canvas::BLOCK_ROWS);
    if (block >= canvas_.blocks_.size()) canvas_.blocks_.resize(block + 1);
    auto& cells = canvas_.blocks_[block];
    if (!cells) {
        const std::size_t count = static_cast<std::size_t>(Canvas::BLOCK_ROWS) * canvas_.width_;
        cells.reset(new ScreenCell[count]);
        std::fill(cells.get(), cells.get() + count, ART_UNDRAWN);
    }
    lowest_ = std::max(lowest_, row);
    row_cells_r_ = row;
    row_cells_ = cells.get() + static_cast<std::size_t>(row % Canvas::BLOCK_ROWS) * canvas_.width_;
    return row_cells_;
}

void CanvasBuilder::put(ScreenCell cell) {
    ScreenCell* cells = row_for_writing(r_);
    if (cells != nullptr) cells[c_] = cell;
    ++c_;
}

void CanvasBuilder::erase(int first, int last) {
    last = std::min(last, canvas_.width_ - 1);
    ScreenCell* cells = row_for_writing(r_);
    if (cells != nullptr) std::fill(cells + first, cells + last + 1, make_cell(' ', attr_));
}

void CanvasBuilder::clear() {
    canvas_.blocks_.clear();
    lowest_ = -1;
    row_cells_ = nullptr;
    row_cells_r_ = -1;
    r_ = 0;
    c_ = 0;
}

uint8_t CanvasBuilder::drawn_attr() const {
    int foreground = colours_.foreground | (colours_.bold ? 8 : 0);
    int background = colours_.background | (colours_.blink && canvas_.ice_ ? 8 : 0);
    if (colours_.invert) {
        const int inverted_foreground = (background & 7) | (foreground & 8);
        background = foreground & 7;
        foreground = inverted_foreground;
    }
    return static_cast<uint8_t>(background << 4 | foreground);
}

void CanvasBuilder::sgr_parameter(int value, bool empty) {
    Colours& c = pending_;
    if (extended_target_ != 0) {
        if (extended_mode_ == 0) {
            if (!empty && (value == 5 || value == 2)) {
                extended_mode_ = value;
                extended_taken_ = 0;
                extended_bad_ = false;
            } else {
                extended_target_ = 0;  // no such colour form: the selector is stepped over
            }
            return;
        }
        if (empty || value > 255) extended_bad_ = true;
        extended_value_[extended_taken_++] = value;
        if (extended_taken_ < (extended_mode_ == 5 ? 1 : 3)) return;
        if (!extended_bad_) {
            const uint8_t colour = extended_mode_ == 5
                                       ? COLOUR_256_TO_PC[static_cast<std::size_t>(extended_value_[0])]
                                       : static_cast<uint8_t>(nearest_vga(extended_value_[0], extended_value_[1],
                                                                          extended_value_[2]));
            (extended_target_ == 38 ? c.foreground : c.background) = colour;
        }
        extended_target_ = 0;
        return;
    }
    if (empty) value = 0;
    switch (value) {
    case 0: c = Colours{}; break;
    case 1: c.bold = true; break;
    case 22: c.bold = false; break;
    case 5:
    case 6: c.blink = true; break;
    case 25: c.blink = false; break;
    case 7: c.invert = true; break;
    case 27: c.invert = false; break;
    case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
        c.foreground = colour_map[value - 30];
        break;
    case 39: c.foreground = 7; break;
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47:
        c.background = colour_map[value - 40];
        break;
    case 49: c.background = 0; break;
    case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 97:
        c.foreground = static_cast<uint8_t>(colour_map[value - 90] | 8);
        break;
    case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107:
        c.background = static_cast<uint8_t>(colour_map[value - 100] | 8);
        break;
    case 38:
    case 48:
        extended_target_ = value;
        extended_mode_ = 0;
        break;
    default: break;
    }
}

void CanvasBuilder::complete_parameter() {
    const bool empty = !has_digits_;
    if (parameters_ < KEPT_PARAMETERS) {
        value_[parameters_] = number_;
        empty_[parameters_] = empty;
    }
    ++parameters_;
    sgr_parameter(number_, empty);
    number_ = 0;
    has_digits_ = false;
}

void CanvasBuilder::end_sequence(uint8_t final_byte) {
    complete_parameter();
    if (private_) return;
    const int W = canvas_.width_;
    // n of the moves: default 1, and 0 counts as 1.
    const int n = empty_[0] || value_[0] == 0 ? 1 : value_[0];
    switch (final_byte) {
    case 'A': r_ = std::max<int64_t>(0, r_ - n); break;
    case 'B': r_ += n; break;
    case 'C': c_ = std::min(W, c_ + n); break;
    case 'D': c_ = std::max(0, c_ - n); break;
    case 'H':
    case 'f': {
        const int row = parameters_ < 1 || empty_[0] || value_[0] == 0 ? 1 : value_[0];
        const int column = parameters_ < 2 || empty_[1] || value_[1] == 0 ? 1 : value_[1];
        r_ = row - 1;
        c_ = std::min(W - 1, column - 1);
        break;
    }
    case 's':
        saved_r_ = r_;
        saved_c_ = c_;
        break;
    case 'u':
        r_ = saved_r_;
        c_ = saved_c_;
        break;
    case 'J':
        if (!empty_[0] && value_[0] == 2) clear();
        break;
    case 'K':
        if (empty_[0] || value_[0] == 0) erase(c_, W - 1);
        else if (value_[0] == 1) erase(0, c_);
        else if (value_[0] == 2) erase(0, W - 1);
        break;
    case 'm':
        colours_ = pending_;
        attr_ = drawn_attr();
        break;
    case 't': {
        if (empty_[0] || (value_[0] != 0 && value_[0] != 1)) break;
        int rgb[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int i = k + 1;
            if (i < parameters_ && i < KEPT_PARAMETERS && !empty_[i]) rgb[k] = value_[i];
        }
        if (rgb[0] > 255 || rgb[1] > 255 || rgb[2] > 255) break;
        const uint8_t colour = static_cast<uint8_t>(nearest_vga(rgb[0], rgb[1], rgb[2]));
        (value_[0] == 0 ? colours_.background : colours_.foreground) = colour;
        attr_ = drawn_attr();
        break;
    }
    default: break;
    }
}

void CanvasBuilder::start_sequence() {
    state_ = State::sequence;
    parameters_ = 0;
    number_ = 0;
    has_digits_ = false;
    private_ = false;
    std::fill(std::begin(empty_), std::end(empty_), true);
    pending_ = colours_;
    extended_target_ = 0;
}

bool CanvasBuilder::feed(const uint8_t* bytes, std::size_t length) {
    const uint8_t* p = bytes;
    const uint8_t* const end = bytes + length;
    const int W = canvas_.width_;
    while (p < end) {
        switch (state_) {
        case State::ended: return false;
        case State::text: {
            const uint8_t b = *p++;
            if (c_ == W) {
                ++r_;
                c_ = 0;
            }
            switch (b) {
            case LF:
                ++r_;
                c_ = 0;
                break;
            case CR: c_ = 0; break;
            case TAB: c_ = std::min(W, (c_ / 8 + 1) * 8); break;
            case SUB: state_ = State::ended; return false;
            case ESC:
                if (p < end && *p == '[') {
                    ++p;
                    start_sequence();
                } else {
                    state_ = State::escape;
                }
                break;
            default: {
                // A run of glyphs on one row, the bulk of any art.
                ScreenCell* cells = r_ == row_cells_r_ ? row_cells_ : row_for_writing(r_);
                const uint16_t high = static_cast<uint16_t>(attr_ << 8);
                if (cells != nullptr) cells[c_] = static_cast<ScreenCell>(high | b);
                ++c_;
                while (p < end && c_ < W) {
                    const uint8_t next = *p;
                    if (next < 32 && (CONTROL_BYTES >> next & 1) != 0) break;
                    if (cells != nullptr) cells[c_] = static_cast<ScreenCell>(high | next);
                    ++c_;
                    ++p;
                }
                break;
            }
            }
            break;
        }
        case State::escape:
            if (*p == '[') {
                ++p;
                start_sequence();
            } else {
                state_ = State::text;  // a lone ESC is dropped; this byte is handled as usual
            }
            break;
        case State::sequence: {
            // The parameter bytes in one tight loop: most of dense art is
            // colour sequences.
            int number = number_;
            bool digits = has_digits_;
            while (p < end) {
                const uint8_t b = *p;
                const unsigned digit = static_cast<unsigned>(b) - '0';
                if (digit <= 9) {
                    number = std::min(MAX_PARAMETER, number * 10 + static_cast<int>(digit));
                    digits = true;
                } else if (b == ';') {
                    number_ = number;
                    has_digits_ = digits;
                    complete_parameter();
                    number = 0;
                    digits = false;
                } else if (b >= '<' && b <= '?') {
                    private_ = true;
                } else {
                    break;
                }
                ++p;
            }
            number_ = number;
            has_digits_ = digits;
            if (p == end) break;
            const uint8_t b = *p;
            if (b >= '@' && b <= '~') {
                ++p;
                state_ = State::text;
                end_sequence(b);
            } else {
                state_ = State::text;  // not part of a sequence: the sequence is void, this byte handled as usual
            }
            break;
        }
        }
    }
    return state_ != State::ended;
}

Canvas CanvasBuilder::finish(bool more_art) {
    if (more_art && state_ != State::ended) canvas_.cut_ = true;
    canvas_.rows_ = static_cast<int32_t>(lowest_ + 1 > 0 ? lowest_ + 1 : 1);
    state_ = State::ended;
    row_cells_ = nullptr;
    row_cells_r_ = -1;
    return std::move(canvas_);
}

Canvas build_canvas(const uint8_t* art, std::size_t length, int width, bool ice) {
    CanvasBuilder builder(width, ice);
    builder.feed(art, length);
    return builder.finish(false);
}
