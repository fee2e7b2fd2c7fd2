// One pass over the line, in place, piece by piece as the line syntax reads
// it: the attribute code, the control sequences ESC [ ... with their ten
// final bytes, tabs, and the clipping to the window. Cursor and colours live
// in the renderer's state from line to line; the page renderer asks for a
// fresh start at the top of every screenful.
#include "ansi/line_renderer.h"

#include <algorithm>

#include "ansi/line_syntax.h"
#include "common/pc_colours.h"
#include "console/text_console.h"

namespace {

constexpr int16_t NUMBER_LIMIT = 32767;
constexpr int16_t INTENSITY_OTHER = 666;  // a bright-making digit other than 1

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "%d" on the parameter text: a run of digits, held to 16 bits. Returns
// false when no digit stands at p, and leaves `value` alone then.
bool read_number(const char* line, int& p, int16_t& value) {
    if (!is_digit(line[p])) return false;
    int v = 0;
    while (is_digit(line[p])) {
        v = std::min(v * 10 + (line[p] - '0'), static_cast<int>(NUMBER_LIMIT));
        ++p;
    }
    value = static_cast<int16_t>(v);
    return true;
}

int16_t clamp16(int v, int lo, int hi) { return static_cast<int16_t>(std::clamp(v, lo, hi)); }

// A colour of the 256-colour table (;5;N) or of RGB (;2;R;G;B) after 38 or
// 48, as a PC colour; -1 when the form is not one of these or a number is
// missing or above 255. `next` reads the next parameter, `more` says
// whether there is one.
template <typename Next>
int extended_colour(Next& next, const bool& more) {
    bool empty = true;
    const int form = more ? next(empty) : 0;
    if (empty || (form != 5 && form != 2)) return -1;  // the form's number is stepped over
    int value[3] = {};
    bool bad = false;
    for (int k = 0; k < (form == 5 ? 1 : 3); ++k) {
        if (!more) return -1;
        value[k] = next(empty);
        bad = bad || empty || value[k] > 255;
    }
    if (bad) return -1;
    return form == 5 ? COLOUR_256_TO_PC[static_cast<std::size_t>(value[0])] : nearest_vga(value[0], value[1], value[2]);
}

}  // namespace

// ESC [ params m: each parameter a whole number (an empty one is 0), applied
// left to right up to the final byte `end`. 0 to 9 set the intensity, 30-37
// and 40-47 the colours by the map, 39 and 49 the grey on black of a fresh
// line, 90-97 the bright foregrounds, 38 and 48 the nearest VGA colour of an
// indexed or RGB one (for a background its dark half); the rest change
// nothing.
void LineRenderer::colour_walk(const char* line, int params, int end) {
    RenderState& s = state;
    int p = params;
    bool more = true;
    const auto next = [&](bool& empty) {
        int16_t value = 0;
        empty = !read_number(line, p, value);
        more = p < end;
        if (more) ++p;  // the ";"
        return static_cast<int>(value);
    };
    while (more) {
        bool empty = true;
        const int n = next(empty);
        if (n < 10) {
            s.intensity = static_cast<int16_t>(n);
            if (n == 0) {
                s.foreground = 7;
                s.background = 0;
                s.foreground_exact = false;
            }
            if (s.intensity != 0 && s.intensity != 1) s.intensity = INTENSITY_OTHER;
        } else if (n >= 30 && n <= 37) {
            s.foreground = colour_map[n - 30];
            s.foreground_exact = false;
        } else if (n >= 40 && n <= 47) {
            s.background = colour_map[n - 40];
        } else if (n == 39) {
            s.foreground = 7;
            s.foreground_exact = false;
        } else if (n == 49) {
            s.background = 0;
        } else if (n >= 90 && n <= 97) {
            s.foreground = static_cast<int16_t>(colour_map[n - 90] | 8);
            s.foreground_exact = true;
        } else if (n == 38 || n == 48) {
            const int colour = extended_colour(next, more);
            if (colour >= 0 && n == 38) {
                s.foreground = static_cast<int16_t>(colour);
                s.foreground_exact = true;
            } else if (colour >= 0) {
                s.background = static_cast<int16_t>(colour & 7);  // a line's background has no bright half
            }
        }
    }
    if (!s.foreground_exact) {
        if (s.foreground < 8 && s.intensity != 0) s.foreground += 8;
        if (s.foreground >= 8 && s.intensity == 0) s.foreground -= 8;
    }
    s.current_attr = static_cast<uint8_t>(s.background * 16 + s.foreground);
    console_.set_attr(s.current_attr);
}

// Acts on the control sequence at i whose final byte is at j.
void LineRenderer::control_sequence(const char* line, int i, int j, int16_t& furthest_x) {
    RenderState& s = state;
    const int params = i + 2;
    const int bottom = settings_.text_rows - 1;
    int16_t count = 1;
    int p = params;
    switch (line[j]) {
    case 'A':
        read_number(line, p, count);
        s.cursor_y = clamp16(s.cursor_y - count, 0, bottom);
        break;
    case 'B':
        read_number(line, p, count);
        s.cursor_y = clamp16(s.cursor_y + count, 0, bottom);
        break;
    case 'C':
        read_number(line, p, count);
        s.cursor_x = clamp16(s.cursor_x + count, 0, SCREEN_COLS - 1);
        furthest_x = std::max(furthest_x, s.cursor_x);
        break;
    case 'D':
        read_number(line, p, count);
        s.cursor_x = static_cast<int16_t>(std::max(0, s.cursor_x - count));
        break;
    case 'H':
    case 'f': {
        // "%d;%d": a missing row also drops the column after it.
        int16_t row = 0, column = 0;
        if (read_number(line, p, row) && line[p] == ';') {
            ++p;
            read_number(line, p, column);
        }
        s.cursor_x = clamp16(column - 1, 0, SCREEN_COLS - 1);
        s.cursor_y = clamp16(row - 1, 0, bottom);
        furthest_x = std::max(furthest_x, s.cursor_x);
        break;
    }
    case 'J':
        if (line[j - 1] == '2') {
            s.cursor_x = 0;
            s.cursor_y = 0;
            s.intensity = 0;
            s.foreground = 7;
            s.background = 0;
            s.foreground_exact = false;
        }
        break;
    case 'm': colour_walk(line, params, j); break;
    case 's':
        s.saved_x = s.cursor_x;
        s.saved_y = s.cursor_y;
        break;
    case 'u':
        s.cursor_x = s.saved_x;
        s.cursor_y = clamp16(s.saved_y, 0, bottom);
        break;
    }
}

int16_t LineRenderer::render_line(const char* line, int16_t hscroll) {
    RenderState& s = state;
    TextConsole& console = console_;
    uint8_t& current_attr = s.current_attr;
    if (s.reset_pending != 0) {
        s.cursor_y = 0;
        s.intensity = 0;
        s.foreground = 7;
        s.background = 0;
        s.foreground_exact = false;
        s.saved_attr = 7;
        s.reset_pending = 0;
    }
    // Only a caller that ignores the full-screen row can get here below the
    // text area; hold it there rather than write past it.
    s.cursor_y = std::min<int16_t>(s.cursor_y, static_cast<int16_t>(settings_.text_rows - 1));

    bool visible = true;
    int16_t furthest_x = 0;
    s.cursor_x = 0;
    const int16_t start_row = s.cursor_y;
    current_attr = ATTR_TEXT;
    const bool ansi = settings_.ansi_enabled != 0;

    using Kind = LinePiece::Kind;
    std::size_t i = 0;
    for (;;) {
        const LinePiece piece = piece_at(line, i, TO_LINE_END, ansi);
        if (piece.kind == Kind::line_end) break;
        const char c = line[i];
        if (s.cursor_x - hscroll >= SCREEN_COLS) visible = false;
        if (piece.kind == Kind::attribute_code) {
            const uint8_t b = static_cast<uint8_t>(line[i + 1]);
            if (b == 0xFF) {
                current_attr = s.saved_attr;
            } else {
                s.saved_attr = current_attr;
                current_attr = b & 0x7F;  // no blink
            }
        } else if (piece.kind == Kind::control_sequence) {
            control_sequence(line, static_cast<int>(i), static_cast<int>(piece.final_at), furthest_x);
        } else if (piece.kind == Kind::shown && visible) {
            if (c == '\t') {
                const int count = 8 - s.cursor_x % 8;
                for (int k = 0; k < count; ++k) {
                    const int column = s.cursor_x + k - hscroll;
                    if (column >= 0 && column < SCREEN_COLS)
                        console.put_cell(s.cursor_y * SCREEN_COLS + column, make_cell(' ', current_attr));
                }
                s.cursor_x = static_cast<int16_t>(s.cursor_x + count);
            } else {
                if (s.cursor_x >= hscroll)
                    console.put_cell(s.cursor_y * SCREEN_COLS + s.cursor_x - hscroll,
                                     make_cell(static_cast<uint8_t>(c), current_attr));
                ++s.cursor_x;
                furthest_x = std::max(furthest_x, s.cursor_x);
            }
        }
        i = piece.next;
    }

    for (int x = std::max(furthest_x, hscroll); x - hscroll < SCREEN_COLS; ++x)
        console.put_cell(start_row * SCREEN_COLS + x - hscroll, make_cell(' ', ATTR_BLANK));
    ++s.cursor_y;
    return static_cast<int16_t>(s.cursor_y - 1);
}
