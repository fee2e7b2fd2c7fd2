// The canvas builder is one pass over the art with a small state machine:
// text, ESC, and a control sequence being read. The PC wraps as soon as the
// last column is written, so the wrap is settled before each byte, and an
// artist's cursor-up after a full row lands where it did on the PC.
#include "art/canvas.h"

#include <algorithm>

#include "common/pc_colours.h"

namespace {

constexpr uint8_t TAB = 9, LF = 10, CR = 13, MUSIC_END = 14, SUB = 26, ESC = 27;

constexpr int MAX_PARAMETER = 9999;

// The bytes below 32 that are not glyphs, as a bit set for the glyph loop.
constexpr uint32_t CONTROL_BYTES = 1u << TAB | 1u << LF | 1u << CR | 1u << SUB | 1u << ESC;

int hex_digit(uint8_t b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

}  // namespace

const Palette VGA_PALETTE = [] {
    Palette palette{};
    for (int colour = 0; colour < 16; ++colour) palette[colour] = VGA_RGB[colour];
    return palette;
}();

const ScreenCell* Canvas::row(int32_t row) const {
    const std::size_t block = static_cast<std::size_t>(row / BLOCK_ROWS);
    if (row < 0 || block >= blocks_.size() || !blocks_[block]) return nullptr;
    return blocks_[block].get() + static_cast<std::size_t>(row % BLOCK_ROWS) * width_;
}

const uint16_t* Canvas::colour_row(int32_t row) const {
    const std::size_t block = static_cast<std::size_t>(row / BLOCK_ROWS);
    if (row < 0 || block >= colour_blocks_.size() || !colour_blocks_[block]) return nullptr;
    return colour_blocks_[block].get() + static_cast<std::size_t>(row % BLOCK_ROWS) * width_;
}

void reduce_to_vga(Canvas& canvas) {
    canvas.colour_blocks_.clear();
    canvas.cell_colours_.clear();
    if (const Palette* palette = canvas.palette()) {
        uint8_t nearest[16];
        for (int i = 0; i < 16; ++i) nearest[i] = static_cast<uint8_t>(nearest_vga((*palette)[i]));
        const std::size_t count = static_cast<std::size_t>(Canvas::BLOCK_ROWS) * canvas.width_;
        for (auto& block : canvas.blocks_) {
            if (!block) continue;
            for (ScreenCell* cell = block.get(); cell != block.get() + count; ++cell) {
                const uint8_t attr = cell_attr(*cell);
                *cell = make_cell(cell_char(*cell), static_cast<uint8_t>(nearest[attr >> 4] << 4 | nearest[attr & 15]));
            }
        }
    }
    canvas.has_palette_ = false;
}

ScreenCell Canvas::cell(int32_t row, int column) const {
    const ScreenCell* cells = this->row(row);
    return cells != nullptr && column >= 0 && column < width_ ? cells[column] : ART_UNDRAWN;
}

CanvasWriter::CanvasWriter(int width) {
    canvas_.width_ = std::clamp(width, 1, ART_MAX_FORMAT_WIDTH);
    lazy_ = canvas_.width_ >= LAZY_WIDTH;
    row_limit_ = ART_MAX_CELLS / canvas_.width_;
}

bool CanvasWriter::select(int64_t row) {
    if (row >= row_limit_) {
        canvas_.cut_ = true;
        return false;
    }
    const std::size_t block = static_cast<std::size_t>(row / Canvas::BLOCK_ROWS);
    const int in_block = static_cast<int>(row % Canvas::BLOCK_ROWS);
    const std::size_t width = static_cast<std::size_t>(canvas_.width_);
    if (block >= canvas_.blocks_.size()) {
        canvas_.blocks_.resize(block + 1);
        written_rows_.resize(block + 1);
        if (lazy_) spans_.resize(block + 1);
        if (cell_colours_) canvas_.colour_blocks_.resize(block + 1);
    }
    auto& cells = canvas_.blocks_[block];
    if (!cells) {
        const std::size_t count = Canvas::BLOCK_ROWS * width;
        // A wide block's cells are written out from the spans at the end.
        cells.reset(new ScreenCell[count]);
        if (lazy_) spans_[block].reset(new RowSpan[Canvas::BLOCK_ROWS]);
        else std::fill(cells.get(), cells.get() + count, ART_UNDRAWN);
        if (cell_colours_) canvas_.colour_blocks_[block].reset(new uint16_t[count]());
    }
    if (written_rows_[block] == 0) written_blocks_.push_back(static_cast<uint32_t>(block));
    written_rows_[block] |= uint64_t{1} << in_block;
    lowest_ = std::max(lowest_, row);
    row_ = row;
    cells_ = cells.get() + in_block * width;
    span_ = lazy_ ? &spans_[block][in_block] : nullptr;
    if (cell_colours_) colours_ = canvas_.colour_blocks_[block].get() + in_block * width;
    return true;
}

// Makes `column` the span's end or a cell within it, writing out the
// blanks between; a span of nothing between equal blanks just moves.
void CanvasWriter::widen_span(int column) {
    RowSpan& s = *span_;
    if (column >= s.lo && column <= s.hi) return;
    if (s.lo == s.hi && s.left == s.right) {
        s.lo = s.hi = static_cast<uint16_t>(column);
    } else if (column > s.hi) {
        std::fill(cells_ + s.hi, cells_ + column, make_cell(' ', s.right));
        s.hi = static_cast<uint16_t>(column);
    } else {
        std::fill(cells_ + column, cells_ + s.lo, make_cell(' ', s.left));
        s.lo = static_cast<uint16_t>(column);
    }
}

ScreenCell* CanvasWriter::row_from_elsewhere(int64_t row, int column) {
    if (row != row_ && !select(row)) return nullptr;
    if (lazy_) widen_span(column);
    return cells_;
}

void CanvasWriter::put(int64_t row, int column, ScreenCell cell) {
    ScreenCell* cells = row_from(row, column);
    if (cells == nullptr) return;
    cells[column] = cell;
    written_to(column + 1);
}

void CanvasWriter::keep_cell_colours() {
    cell_colours_ = true;
    canvas_.colour_blocks_.resize(canvas_.blocks_.size());
    canvas_.cell_colours_.assign(1, CellRgb{0, 0});
}

uint16_t CanvasWriter::colour_index(const CellRgb& colours) {
    if (colours == last_colours_) return last_index_;
    last_colours_ = colours;
    last_index_ = colour_index_of(colours);
    return last_index_;
}

namespace {

constexpr uint64_t COLOUR_KEY_BITS = (uint64_t{1} << 48) - 1;

uint64_t colour_key(const CellRgb& colours) {
    return static_cast<uint64_t>(colours.foreground & 0xFFFFFF) << 24 | (colours.background & 0xFFFFFF);
}

}  // namespace

// The slot holding `key`, or the empty one where it would go.
std::size_t CanvasWriter::colour_slot(uint64_t key) const {
    const std::size_t mask = colour_slots_.size() - 1;
    uint64_t hash = key * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 32;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (colour_slots_[slot] != 0 && (colour_slots_[slot] & COLOUR_KEY_BITS) != key) slot = (slot + 1) & mask;
    return slot;
}

uint16_t CanvasWriter::colour_index_of(const CellRgb& colours) {
    const uint64_t key = colour_key(colours);
    const bool full = canvas_.cell_colours_.size() > ART_MAX_CELL_COLOURS;
    // Kept at most half full, so a search ends soon.
    if (!full && canvas_.cell_colours_.size() * 2 >= colour_slots_.size()) {
        colour_slots_.assign(colour_slots_.empty() ? 1024 : colour_slots_.size() * 2, 0);
        for (std::size_t index = 1; index < canvas_.cell_colours_.size(); ++index) {
            const uint64_t met = colour_key(canvas_.cell_colours_[index]);
            colour_slots_[colour_slot(met)] = met | static_cast<uint64_t>(index) << 48;
        }
    }
    const std::size_t slot = colour_slot(key);
    if (colour_slots_[slot] != 0) return static_cast<uint16_t>(colour_slots_[slot] >> 48);
    if (full) return 0;
    const auto index = static_cast<uint16_t>(canvas_.cell_colours_.size());
    canvas_.cell_colours_.push_back(colours);
    colour_slots_[slot] = key | static_cast<uint64_t>(index) << 48;
    return index;
}

void CanvasWriter::set_rows(int64_t rows) {
    if (rows > row_limit_) {
        canvas_.cut_ = true;
        rows = row_limit_;
    }
    rows_at_least_ = std::max<int64_t>(1, rows);
}

void CanvasWriter::erase(int64_t row, int first, int last, uint8_t attr) {
    const int W = canvas_.width_;
    last = std::min(last, W - 1);
    if (row != row_ && !select(row)) return;
    if (first > last) return;
    if (!lazy_) {
        std::fill(cells_ + first, cells_ + last + 1, make_cell(' ', attr));
        return;
    }
    RowSpan& s = *span_;
    const auto at = [](int column) { return static_cast<uint16_t>(column); };
    if (first == 0 && last == W - 1) {
        s = RowSpan{0, 0, attr, attr};
    } else if (last == W - 1) {
        // What lies before `first` stays: the left blank, the span's start.
        if (first > s.hi) std::fill(cells_ + s.hi, cells_ + first, make_cell(' ', s.right));
        if (first <= s.lo) s.lo = at(first);
        s.hi = at(first);
        s.right = attr;
    } else {
        const int end = last + 1;
        if (end < s.lo) std::fill(cells_ + end, cells_ + s.lo, make_cell(' ', s.left));
        if (end >= s.hi) s.hi = at(end);
        s.lo = at(end);
        s.left = attr;
    }
}

void CanvasWriter::clear() {
    const std::size_t width = static_cast<std::size_t>(canvas_.width_);
    for (const uint32_t block : written_blocks_) {
        for (uint64_t rows = written_rows_[block]; rows != 0; rows &= rows - 1) {
            const int in_block = __builtin_ctzll(rows);
            if (lazy_) {
                spans_[block][in_block] = RowSpan{};
            } else {
                ScreenCell* cells = canvas_.blocks_[block].get() + in_block * width;
                std::fill(cells, cells + width, ART_UNDRAWN);
            }
        }
        written_rows_[block] = 0;
    }
    written_blocks_.clear();
    lowest_ = -1;
    row_ = -1;
}

// The blanks on either side of each span written out, so every row reads
// whole.
void CanvasWriter::materialise(std::size_t block) {
    const std::size_t width = static_cast<std::size_t>(canvas_.width_);
    ScreenCell* cells = canvas_.blocks_[block].get();
    for (int in_block = 0; in_block < Canvas::BLOCK_ROWS; ++in_block, cells += width) {
        const RowSpan& s = spans_[block][in_block];
        std::fill(cells, cells + s.lo, make_cell(' ', s.left));
        std::fill(cells + s.hi, cells + width, make_cell(' ', s.right));
    }
}

Canvas CanvasWriter::finish() {
    for (std::size_t block = 0; block < canvas_.blocks_.size(); ++block) {
        if (!canvas_.blocks_[block]) continue;
        // A block nothing was written on since the last clear holds only
        // undrawn cells: it goes.
        if (written_rows_[block] == 0) {
            canvas_.blocks_[block].reset();
            if (cell_colours_) canvas_.colour_blocks_[block].reset();
        } else if (lazy_) {
            materialise(block);
        }
    }
    spans_.clear();
    canvas_.rows_ = static_cast<int32_t>(std::max(lowest_ + 1, rows_at_least_));
    row_ = -1;
    return std::move(canvas_);
}

CanvasBuilder::CanvasBuilder(int width, bool ice, bool pcboard)
    : writer_(std::clamp(width, 1, ART_MAX_WIDTH)), width_(writer_.width()), ice_(ice), pcboard_(pcboard) {
    writer_.set_ice(ice);
}

// "@X" and two hexadecimal digits: the background, then the foreground.
void CanvasBuilder::set_pc_attribute(uint8_t background, uint8_t foreground) {
    colours_ = Colours{};
    colours_.background = static_cast<uint8_t>(hex_digit(background));
    colours_.foreground = static_cast<uint8_t>(hex_digit(foreground));
    attr_ = drawn_attr();
}

// "@X" and two hexadecimal digits or "@CLS@";
// the bytes so far are checked as each arrives.
void CanvasBuilder::at_code_byte(uint8_t b) {
    at_code_[at_code_length_++] = b;
    const int n = at_code_length_;
    const bool colour = at_code_[1] == 'X';
    bool fits;
    if (colour) fits = n <= 2 || hex_digit(b) >= 0;
    else fits = b == "@CLS@"[n - 1];
    if (!fits) {
        at_code_failed();
        return;
    }
    if (colour && n == 4) {
        set_pc_attribute(at_code_[2], at_code_[3]);
        state_ = State::text;
    } else if (!colour && n == 5) {
        clear();
        state_ = State::text;
    }
}

// Not a code after all: the "@" is a glyph where it stood, and the bytes
// after it are handled as usual.
void CanvasBuilder::at_code_failed() {
    uint8_t rest[sizeof at_code_];
    const int length = at_code_length_ - 1;
    std::copy(at_code_ + 1, at_code_ + at_code_length_, rest);
    state_ = State::text;
    writer_.put(r_, c_, make_cell('@', attr_));
    ++c_;
    if (length > 0) feed(rest, static_cast<std::size_t>(length));
}

void CanvasBuilder::erase(int first, int last) { writer_.erase(r_, first, last, attr_); }

void CanvasBuilder::clear() {
    writer_.clear();
    r_ = 0;
    c_ = 0;
}

uint8_t CanvasBuilder::drawn_attr() const {
    int foreground = colours_.foreground | (colours_.bold ? 8 : 0);
    int background = colours_.background | (colours_.blink && ice_ ? 8 : 0);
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
    const int W = width_;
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
    const int W = width_;
    const bool pcboard = pcboard_;
    while (p < end) {
        switch (state_) {
        case State::ended: return false;
        case State::music:
            // A tune: nothing up to its end (byte 14, or a line feed, which
            // goes with it) is drawn.
            while (p < end && *p != MUSIC_END && *p != LF && *p != SUB) ++p;
            if (p == end) break;
            if (*p == SUB) {
                state_ = State::ended;
                return false;
            }
            ++p;
            state_ = State::text;
            break;
        case State::at_code: at_code_byte(*p++); break;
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
            case '@':
                if (pcboard) {
                    // A whole code in this piece is read at once; one split
                    // between pieces, or not a code, byte by byte.
                    if (end - p >= 3 && p[0] == 'X' && hex_digit(p[1]) >= 0 && hex_digit(p[2]) >= 0) {
                        set_pc_attribute(p[1], p[2]);
                        p += 3;
                        break;
                    }
                    state_ = State::at_code;
                    at_code_[0] = '@';
                    at_code_length_ = 1;
                    break;
                }
                [[fallthrough]];
            default: {
                // A run of glyphs on one row, the bulk of any art.
                ScreenCell* cells = writer_.row_from(r_, c_);
                const uint16_t high = static_cast<uint16_t>(attr_ << 8);
                if (cells != nullptr) cells[c_] = static_cast<ScreenCell>(high | b);
                ++c_;
                while (p < end && c_ < W) {
                    const uint8_t next = *p;
                    if ((next < 32 && (CONTROL_BYTES >> next & 1) != 0) || (pcboard && next == '@')) break;
                    if (cells != nullptr) cells[c_] = static_cast<ScreenCell>(high | next);
                    ++c_;
                    ++p;
                }
                if (cells != nullptr) writer_.written_to(c_);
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
            if (b == 'M' && parameters_ == 0 && !digits && !private_) {
                ++p;
                state_ = State::music;
            } else if (b >= '@' && b <= '~') {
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
    // Text that ends inside what could have been a code is text.
    while (state_ == State::at_code) at_code_failed();
    if (more_art && state_ != State::ended) writer_.set_cut();
    state_ = State::ended;
    return writer_.finish();
}

Canvas build_canvas(const uint8_t* art, std::size_t length, int width, bool ice) {
    CanvasBuilder builder(width, ice);
    builder.feed(art, length);
    return builder.finish(false);
}
