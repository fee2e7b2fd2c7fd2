// The canvas builder is one pass over the art with a small state machine:
// text, ESC, and a control sequence being read. The PC wraps as soon as the
// last column is written, so the wrap is settled before each byte, and an
// artist's cursor-up after a full row lands where it did on the PC.
#include "art/ansi_reader.h"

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

CanvasBuilder::CanvasBuilder(int width, bool ice, bool pcboard)
    : writer_(std::clamp(width, 1, ART_MAX_WIDTH)), width_(writer_.width()), ice_(ice), pcboard_(pcboard) {
    writer_.set_ice(ice);
}

// "@X" and two hexadecimal digits: the background, then the foreground.
void CanvasBuilder::set_pc_attribute(uint8_t background, uint8_t foreground) {
    colours_ = Colours{};
    colours_.background = static_cast<uint8_t>(hex_digit(background));
    colours_.foreground = static_cast<uint8_t>(hex_digit(foreground));
    colours_changed();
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
    if (ScreenCell* cells = writer_.row_from(r_, c_)) {
        cells[c_] = make_cell('@', attr_);
        writer_.written_to(c_ + 1);
        if (uint16_t* colours = writer_.colours_of_row()) colours[c_] = cell_colours_;
    }
    ++c_;
    if (length > 0) feed(rest, static_cast<std::size_t>(length));
}

void CanvasBuilder::erase(int first, int last) { writer_.erase(r_, first, last, attr_, cell_colours_); }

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

// An exact colour on either side makes the cell's colours its own: bold and
// blink brighten only a VGA side, and invert swaps the two whatever they
// are. The attribute, for where one is needed, stays as the nearest VGA
// colours make it.
void CanvasBuilder::colours_changed() {
    const Colours& c = colours_;
    attr_ = drawn_attr();
    if (c.foreground_rgb == NO_RGB && c.background_rgb == NO_RGB) {
        cell_colours_ = 0;
        return;
    }
    const int foreground = c.foreground | (c.bold ? 8 : 0);
    const int background = c.background | (c.blink && ice_ ? 8 : 0);
    Rgb fg = c.foreground_rgb != NO_RGB ? c.foreground_rgb : VGA_RGB[foreground];
    Rgb bg = c.background_rgb != NO_RGB ? c.background_rgb : VGA_RGB[background];
    if (c.invert) std::swap(fg, bg);
    writer_.keep_cell_colours();
    cell_colours_ = writer_.colour_index(CellRgb{fg, bg});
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
            const int n = extended_value_[0];
            Rgb rgb = NO_RGB;
            if (extended_mode_ == 2)
                rgb = static_cast<Rgb>(n) << 16 | static_cast<Rgb>(extended_value_[1]) << 8 |
                      static_cast<Rgb>(extended_value_[2]);
            else if (n >= 16)
                rgb = xterm_256_rgb(n);
            const uint8_t colour = rgb == NO_RGB ? COLOUR_256_TO_PC[static_cast<std::size_t>(n)]
                                                 : static_cast<uint8_t>(nearest_vga(rgb));
            (extended_target_ == 38 ? c.foreground : c.background) = colour;
            (extended_target_ == 38 ? c.foreground_rgb : c.background_rgb) = rgb;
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
        c.foreground_rgb = NO_RGB;
        break;
    case 39:
        c.foreground = 7;
        c.foreground_rgb = NO_RGB;
        break;
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47:
        c.background = colour_map[value - 40];
        c.background_rgb = NO_RGB;
        break;
    case 49:
        c.background = 0;
        c.background_rgb = NO_RGB;
        break;
    case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 97:
        c.foreground = static_cast<uint8_t>(colour_map[value - 90] | 8);
        c.foreground_rgb = NO_RGB;
        break;
    case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107:
        c.background = static_cast<uint8_t>(colour_map[value - 100] | 8);
        c.background_rgb = NO_RGB;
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
        colours_changed();
        break;
    case 't': {
        if (empty_[0] || (value_[0] != 0 && value_[0] != 1)) break;
        int rgb[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int i = k + 1;
            if (i < parameters_ && i < KEPT_PARAMETERS && !empty_[i]) rgb[k] = value_[i];
        }
        if (rgb[0] > 255 || rgb[1] > 255 || rgb[2] > 255) break;
        const Rgb exact = static_cast<Rgb>(rgb[0]) << 16 | static_cast<Rgb>(rgb[1]) << 8 | static_cast<Rgb>(rgb[2]);
        const uint8_t colour = static_cast<uint8_t>(nearest_vga(exact));
        (value_[0] == 0 ? colours_.background : colours_.foreground) = colour;
        (value_[0] == 0 ? colours_.background_rgb : colours_.foreground_rgb) = exact;
        colours_changed();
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
                const int first = c_;
                if (cells != nullptr) cells[c_] = static_cast<ScreenCell>(high | b);
                ++c_;
                while (p < end && c_ < W) {
                    const uint8_t next = *p;
                    if ((next < 32 && (CONTROL_BYTES >> next & 1) != 0) || (pcboard && next == '@')) break;
                    if (cells != nullptr) cells[c_] = static_cast<ScreenCell>(high | next);
                    ++c_;
                    ++p;
                }
                if (cells != nullptr) {
                    writer_.written_to(c_);
                    if (uint16_t* colours = writer_.colours_of_row())
                        std::fill(colours + first, colours + c_, cell_colours_);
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
