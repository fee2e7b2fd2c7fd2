// One pass over the line, in place: the attribute code, the control
// sequences ESC [ ... with their ten final bytes, tabs, and the clipping to
// the window. Cursor and colours live in the renderer's state from line to line;
// the page renderer asks for a fresh start at the top of every screenful.
#include "ansi/line_renderer.h"

#include <algorithm>

#include "console/text_console.h"

const uint8_t colour_map[8] = {0, 4, 2, 6, 1, 5, 3, 7};

namespace {

constexpr char ESC = 27;
constexpr char ATTRIBUTE_CODE = 1;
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

// ESC [ params m, walked by fixed widths: a parameter below 10 counts as one
// digit, any other as two, each followed by one separator. The walk stops
// at the final byte `end` whatever the widths say.
}  // namespace

void LineRenderer::colour_walk(const char* line, int params, int end) {
    RenderState& s = state;
    int p = params;
    int16_t n = 0;
    for (;;) {
        int q = p;
        read_number(line, q, n);
        if (n < 10) {
            s.intensity = n;
            if (n == 0) {
                s.foreground = 7;
                s.background = 0;
            }
            if (s.intensity != 0 && s.intensity != 1) s.intensity = INTENSITY_OTHER;
            p += 2;
        } else {
            if (n >= 30 && n <= 37) s.foreground = colour_map[n - 30];
            else if (n >= 40 && n <= 47) s.background = colour_map[n - 40];
            p += 3;
        }
        if (p - 1 >= end) break;
    }
    if (s.foreground < 8 && s.intensity != 0) s.foreground += 8;
    if (s.foreground >= 8 && s.intensity == 0) s.foreground -= 8;
    s.current_attr = static_cast<uint8_t>(s.background * 16 + s.foreground);
    console_.set_attr(s.current_attr);
}

// Handles ESC [ at i. Returns the index of the next byte of the walk.
int LineRenderer::control_sequence(const char* line, int i, int16_t& furthest_x) {
    RenderState& s = state;
    int j = i + 2;
    while (is_digit(line[j]) || line[j] == ';') ++j;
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
    default:
        return i + 1;  // not ours: only the ESC is consumed, the rest is text
    }
    return j + 1;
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

    int i = 0;
    while (line[i] != '\n' && line[i] != '\0') {
        const char c = line[i];
        if (s.cursor_x - hscroll >= SCREEN_COLS) visible = false;
        if (ansi && c == ATTRIBUTE_CODE) {
            const uint8_t b = static_cast<uint8_t>(line[i + 1]);
            if (b == '\n' || b == '\0') break;  // no attribute byte: the line ends here
            if (b == 0xFF) {
                current_attr = s.saved_attr;
            } else {
                s.saved_attr = current_attr;
                current_attr = b & 0x7F;  // no blink
            }
            i += 2;
        } else if (ansi && c == ESC && line[i + 1] == '[') {
            i = control_sequence(line, i, furthest_x);
        } else if (visible) {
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
            ++i;
        } else {
            ++i;
        }
    }

    for (int x = std::max(furthest_x, hscroll); x - hscroll < SCREEN_COLS; ++x)
        console.put_cell(start_row * SCREEN_COLS + x - hscroll, make_cell(' ', ATTR_BLANK));
    ++s.cursor_y;
    return static_cast<int16_t>(s.cursor_y - 1);
}
