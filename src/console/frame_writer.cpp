#include "console/frame_writer.h"

#include <algorithm>
#include <utility>

namespace {

constexpr ScreenCell BLANK = make_cell(' ', ATTR_TEXT);

// Unchanged cells shorter than this between two changes are written
// through: cheaper than moving the cursor over them.
constexpr int GAP_WRITTEN_THROUGH = 4;

// "ESC [ params m" or nothing: the form two selections can be merged in.
bool is_plain_sgr(const std::string& s) {
    if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
    for (std::size_t i = 2; i + 1 < s.size(); ++i)
        if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';' || s[i] == ':')) return false;
    return true;
}

}  // namespace

FrameWriter::FrameWriter(TerminalStrings strings) : t_(std::move(strings)) {
    for (int f = 0; f < 16; ++f)
        for (int b = 0; b < 16; ++b)
            if (is_plain_sgr(t_.foreground[f]) && is_plain_sgr(t_.background[b]))
                merged_[f][b] = t_.foreground[f].substr(0, t_.foreground[f].size() - 1) + ";" + t_.background[b].substr(2);
}

void FrameWriter::reset(int rows, int columns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    shown_.assign(static_cast<std::size_t>(rows_) * columns_, UNKNOWN);
    clear_first_ = true;
    foreground_ = background_ = -1;
    bold_ = false;
    cursor_row_ = cursor_column_ = -1;
    cursor_visible_ = -1;
}

uint32_t FrameWriter::target(const ScreenCell* cells, int view_rows, int row, int column) const {
    if (row < view_rows && column < SCREEN_COLS) return cells[row * SCREEN_COLS + column];
    return BLANK;
}

bool FrameWriter::rows_equal(const std::vector<uint32_t>& wanted, int wanted_row, int shown_row) const {
    return std::equal(wanted.begin() + wanted_row * columns_, wanted.begin() + (wanted_row + 1) * columns_,
                      shown_.begin() + shown_row * columns_);
}

void FrameWriter::move_to(std::string& out, int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    out += t_.move(row, column);
    cursor_row_ = row;
    cursor_column_ = column;
}

void FrameWriter::set_attr(std::string& out, uint8_t attr) {
    const int foreground = attr & 15;
    // Bit 7 is a bright background, never blink; where the terminal has no
    // bright backgrounds its string is the normal one's, so it counts as that.
    int background = attr >> 4 & 15;
    if (t_.background[background] == t_.background[background & 7]) background &= 7;
    const bool bold = t_.adds_bold[foreground];
    if (bold_ && !bold) {
        out += t_.attributes_off;
        bold_ = false;
        foreground_ = background_ = -1;
    }
    if (bold && !bold_) {
        out += t_.bold;
        bold_ = true;
    }
    const bool new_foreground = foreground != foreground_;
    const bool new_background = background != background_;
    if (new_foreground && new_background && !merged_[foreground][background].empty()) {
        out += merged_[foreground][background];
    } else {
        if (new_foreground) out += t_.foreground[foreground];
        if (new_background) out += t_.background[background];
    }
    foreground_ = foreground;
    background_ = background;
}

void FrameWriter::put(std::string& out, int row, int column, uint32_t cell) {
    shown_[row * columns_ + column] = cell;
    // Some terminals scroll when the bottom-right cell is written; that
    // one cell is left out there rather than lose the top row.
    if (t_.last_cell_scrolls && row == rows_ - 1 && column == columns_ - 1) return;
    move_to(out, row, column);
    set_attr(out, cell_attr(static_cast<ScreenCell>(cell)));
    out += t_.glyph[cell_char(static_cast<ScreenCell>(cell))];
    // At the last column the cursor waits to wrap; where it stands then
    // differs between terminals.
    if (++cursor_column_ >= columns_) cursor_row_ = cursor_column_ = -1;
}

// A screen that moved by one line in a run of rows is shifted by the
// terminal itself, and only the line that came in is drawn.
void FrameWriter::scroll_if_moved(std::string& out, const std::vector<uint32_t>& wanted, int moving_rows) {
    if (!t_.scroll_region || t_.scroll_up.empty() || t_.scroll_down.empty() || moving_rows < 3) return;
    int best_gain = 1, best_shift = 0, best_first = 0, best_last = 0;
    for (int shift : {1, -1}) {
        int first = -1;
        for (int row = 0; row <= moving_rows; ++row) {
            const int from = row + shift;
            const bool moved = row < moving_rows && from >= 0 && from < moving_rows && rows_equal(wanted, row, from);
            if (moved && first < 0) first = row;
            if (moved || first < 0) continue;
            int gain = 0;
            for (int r = first; r < row; ++r) gain += rows_equal(wanted, r, r) ? 0 : 1;
            if (gain > best_gain) {
                best_gain = gain;
                best_shift = shift;
                best_first = first;
                best_last = row - 1;
            }
            first = -1;
        }
    }
    if (best_shift == 0) return;

    const int top = best_shift > 0 ? best_first : best_first - 1;
    const int bottom = best_shift > 0 ? best_last + 1 : best_last;
    set_attr(out, ATTR_TEXT);  // the line that comes in is blank on black
    out += t_.scroll_region(top, bottom);
    cursor_row_ = cursor_column_ = -1;
    move_to(out, best_shift > 0 ? bottom : top, 0);
    out += best_shift > 0 ? t_.scroll_up : t_.scroll_down;
    out += t_.scroll_region(0, rows_ - 1);
    cursor_row_ = cursor_column_ = -1;

    const auto row_at = [&](int row) { return shown_.begin() + row * columns_; };
    if (best_shift > 0) {
        std::move(row_at(top + 1), row_at(bottom + 1), row_at(top));
    } else {
        std::move_backward(row_at(top), row_at(bottom), row_at(bottom + 1));
    }
    const int came_in = best_shift > 0 ? bottom : top;
    std::fill(row_at(came_in), row_at(came_in + 1), t_.erase_uses_background ? BLANK : UNKNOWN);
}

std::string FrameWriter::update(const ScreenCell* cells, int view_rows, bool cursor_visible) {
    std::string out;
    if (rows_ == 0 || columns_ == 0) return out;
    if (cursor_visible_ != static_cast<int>(cursor_visible)) {
        out += cursor_visible ? t_.cursor_shown : t_.cursor_hidden;
        cursor_visible_ = cursor_visible;
    }
    if (clear_first_) {
        set_attr(out, ATTR_TEXT);
        out += t_.clear;
        cursor_row_ = cursor_column_ = 0;
        std::fill(shown_.begin(), shown_.end(), t_.erase_uses_background ? BLANK : UNKNOWN);
        clear_first_ = false;
    }

    std::vector<uint32_t> wanted(shown_.size());
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            wanted[row * columns_ + column] = target(cells, view_rows, row, column);

    scroll_if_moved(out, wanted, std::min(view_rows, rows_));

    for (int row = 0; row < rows_; ++row) {
        const uint32_t* want = &wanted[row * columns_];
        const uint32_t* have = &shown_[row * columns_];
        int last = columns_ - 1;
        while (last >= 0 && want[last] == have[last]) --last;
        int column = 0;
        while (column <= last) {
            if (want[column] == have[column]) {
                ++column;
                continue;
            }
            // A blank tail in one attribute is erased in one go where the
            // erase takes the current background.
            if (t_.erase_uses_background && !t_.erase_to_end.empty() && cell_char(want[column]) == ' ' &&
                last - column >= 8 &&
                std::all_of(want + column, want + columns_, [&](uint32_t c) { return c == want[column]; })) {
                move_to(out, row, column);
                set_attr(out, cell_attr(static_cast<ScreenCell>(want[column])));
                out += t_.erase_to_end;
                std::fill(shown_.begin() + row * columns_ + column, shown_.begin() + (row + 1) * columns_, want[column]);
                break;
            }
            put(out, row, column, want[column]);
            ++column;
            // Write through a short stretch of unchanged cells to the next change.
            int next = column;
            while (next <= last && want[next] == have[next]) ++next;
            if (next <= last && next - column < GAP_WRITTEN_THROUGH) {
                while (column < next) {
                    put(out, row, column, want[column]);
                    ++column;
                }
            } else {
                column = next;
            }
        }
    }
    return out;
}
