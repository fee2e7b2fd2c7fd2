// The frame writer: the terminal is kept as it looks, cell by cell, and each
// update sends the cheapest bytes that make it look like the memory screen.
#include "terminal/frame_writer.h"

#include <algorithm>
#include <utility>

namespace {

// Parts of a cell nobody can see: the foreground of a blank, the background
// of a full block. The terminal is never sent a change of those alone.
constexpr uint32_t FOREGROUND_UNSEEN = 1u << 16;
constexpr uint32_t BACKGROUND_UNSEEN = 1u << 17;

// Unchanged cells shorter than this between two changes are written
// through where that needs no colour change: cheaper than a cursor move.
constexpr int GAP_WRITTEN_THROUGH = 4;

// A scroll costs a few cursor moves and commands; it is tried where it
// makes more cells right than that.
constexpr int SCROLL_WORTH = 12;

// "ESC [ params m" with digits and semicolons only: the form two selections
// can be merged in. Colon forms (38:2::R:G:B) stay apart: terminals parse
// them merged with another selection wrongly.
bool is_plain_sgr(const std::string& s) {
    if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
    for (std::size_t i = 2; i + 1 < s.size(); ++i)
        if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) return false;
    return true;
}

uint8_t attr_of(uint32_t look) { return static_cast<uint8_t>(look >> 8); }
uint8_t char_of(uint32_t look) { return static_cast<uint8_t>(look); }

}  // namespace

FrameWriter::FrameWriter(TerminalStrings strings) : t_(std::move(strings)) {
    for (int f = 0; f < 16; ++f)
        for (int b = 0; b < 16; ++b)
            if (is_plain_sgr(t_.foreground[f]) && is_plain_sgr(t_.background[b]))
                merged_[f][b] = t_.foreground[f].substr(0, t_.foreground[f].size() - 1) + ";" + t_.background[b].substr(2);
    // Bit 7 is a bright background, never blink; where the terminal has no
    // bright backgrounds its string is the normal one's, so it counts as that.
    for (int b = 0; b < 16; ++b) background_look_[b] = t_.background[b] == t_.background[b & 7] ? b & 7 : b;
}

void FrameWriter::reset(int rows, int columns) {
    terminal_rows_ = std::max(rows, 0);
    terminal_columns_ = std::max(columns, 0);
    rows_ = std::min(terminal_rows_, MAX_SCREEN_ROWS);
    columns_ = std::min(terminal_columns_, SCREEN_COLS);
    shown_.assign(static_cast<std::size_t>(rows_) * columns_, UNKNOWN);
    move_bytes_.clear();
    move_at_.assign(static_cast<std::size_t>(rows_) * columns_, 0);
    forwards_.assign(static_cast<std::size_t>(columns_) + 1, std::string());
    clear_first_ = true;
    foreground_ = background_ = -1;
    bold_ = false;
    cursor_row_ = cursor_column_ = -1;
    cursor_visible_ = -1;
}

// A cell as it looks: blanks (0x00, space, 0xFF) by their background only,
// the full block by its foreground only.
uint32_t FrameWriter::look(ScreenCell cell) const {
    const uint8_t ch = cell_char(cell);
    const uint8_t attr = cell_attr(cell);
    const uint32_t foreground = attr & 15;
    const uint32_t background = static_cast<uint32_t>(background_look_[attr >> 4]);
    if (ch == ' ' || ch == 0 || ch == 0xFF) return FOREGROUND_UNSEEN | background << 12 | ' ';
    if (ch == 0xDB) return BACKGROUND_UNSEEN | foreground << 8 | 0xDB;
    return background << 12 | foreground << 8 | ch;
}

// Cells of a wanted row that differ from a shown row whose cell c + shift
// would stand at c.
int FrameWriter::mismatches(const std::vector<uint32_t>& wanted, int wanted_row, int shown_row, int shift) const {
    const uint32_t* want = &wanted[static_cast<std::size_t>(wanted_row) * columns_];
    const uint32_t* have = &shown_[static_cast<std::size_t>(shown_row) * columns_];
    int count = 0;
    for (int c = 0; c < columns_; ++c) {
        const int from = c + shift;
        count += from < 0 || from >= columns_ || want[c] != have[from] ? 1 : 0;
    }
    return count;
}

std::string_view FrameWriter::move_string(int row, int column) {
    uint32_t& at = move_at_[static_cast<std::size_t>(row) * columns_ + column];
    if (at == 0) {
        std::string move = t_.move(row, column);
        if (move.empty() || move.size() > 255) {
            long_move_ = std::move(move);  // no terminal's is this long: not kept
            return long_move_;
        }
        at = static_cast<uint32_t>(move_bytes_.size()) << 8 | static_cast<uint32_t>(move.size());
        move_bytes_ += move;
    }
    return std::string_view(move_bytes_).substr(at >> 8, at & 255);
}

void FrameWriter::move_to(std::string& out, int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    const std::string_view absolute = move_string(row, column);
    if (row == cursor_row_ && cursor_column_ >= 0 && column > cursor_column_ && t_.forward) {
        std::string& forward = forwards_[static_cast<std::size_t>(column - cursor_column_)];
        if (forward.empty()) forward = t_.forward(column - cursor_column_);
        out += !forward.empty() && forward.size() < absolute.size() ? forward : absolute;
    } else {
        out += absolute;
    }
    cursor_row_ = row;
    cursor_column_ = column;
}

// Whether the cell shows in the colours already selected.
bool FrameWriter::same_colours(uint32_t cell) const {
    const uint8_t attr = attr_of(cell);
    const bool foreground_ok = (cell & FOREGROUND_UNSEEN) != 0 ? foreground_ >= 0 : foreground_ == (attr & 15);
    const bool background_ok = (cell & BACKGROUND_UNSEEN) != 0 ? background_ >= 0 : background_ == (attr >> 4);
    return foreground_ok && background_ok;
}

void FrameWriter::set_attr(std::string& out, uint32_t cell) {
    const uint8_t attr = attr_of(cell);
    int foreground = attr & 15;
    int background = attr >> 4;
    if ((cell & FOREGROUND_UNSEEN) != 0 && foreground_ >= 0) foreground = foreground_;
    if ((cell & BACKGROUND_UNSEEN) != 0 && background_ >= 0) background = background_;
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
    shown_[static_cast<std::size_t>(row) * columns_ + column] = cell;
    if (t_.last_cell_scrolls && row == terminal_rows_ - 1 && column == terminal_columns_ - 1) {
        put_last_cell(out, row, column, cell);
        return;
    }
    move_to(out, row, column);
    set_attr(out, cell);
    out += t_.glyph[char_of(cell)];
    // At the last column the cursor waits to wrap; where it stands then
    // differs between terminals.
    if (++cursor_column_ >= terminal_columns_) cursor_row_ = cursor_column_ = -1;
}

// Some terminals scroll when the bottom-right cell is written. There it is
// written one column to the left and pushed into place by inserting a
// blank before it, and the cell on its left is written again; a terminal
// that cannot insert has that one cell left out rather than lose the top row.
void FrameWriter::put_last_cell(std::string& out, int row, int column, uint32_t cell) {
    if (t_.insert_blank.empty() || column < 1) return;
    const uint32_t left = shown_[static_cast<std::size_t>(row) * columns_ + column - 1];
    move_to(out, row, column - 1);
    set_attr(out, cell);
    out += t_.glyph[char_of(cell)];
    cursor_row_ = cursor_column_ = -1;
    move_to(out, row, column - 1);
    out += t_.insert_blank;
    if (left == UNKNOWN) {
        cursor_row_ = cursor_column_ = -1;
        return;
    }
    set_attr(out, left);
    out += t_.glyph[char_of(left)];
    cursor_column_ = column;
}

// A screen that moved by one line over a run of rows is shifted by the
// terminal itself. The run is the one that makes the most cells right,
// counting the row that comes in blank; the cell diff mends the rest (in
// real art a few cells of many rows differ after the shift).
bool FrameWriter::scroll_if_moved(std::string& out, const std::vector<uint32_t>& wanted, int moving_rows) {
    if (!t_.scroll_region || t_.scroll_up.empty() || t_.scroll_down.empty() || moving_rows < 3) return false;
    const uint32_t fill = t_.erase_uses_background ? look(make_cell(' ', ATTR_BLANK)) : UNKNOWN;
    std::vector<int> now(moving_rows), up(moving_rows), down(moving_rows), blank(moving_rows);
    for (int r = 0; r < moving_rows; ++r) {
        now[r] = mismatches(wanted, r, r);
        up[r] = r + 1 < moving_rows ? mismatches(wanted, r, r + 1) : columns_;
        down[r] = r > 0 ? mismatches(wanted, r, r - 1) : columns_;
        const uint32_t* want = &wanted[static_cast<std::size_t>(r) * columns_];
        blank[r] = static_cast<int>(std::count_if(want, want + columns_, [&](uint32_t c) { return c != fill; }));
    }
    int best_gain = SCROLL_WORTH, best_shift = 0, best_top = 0, best_bottom = 0;
    for (int top = 0; top < moving_rows; ++top) {
        int up_gain = 0, down_gain = 0;
        for (int bottom = top + 1; bottom < moving_rows; ++bottom) {
            // Up: rows top..bottom-1 take the row below, bottom comes in blank.
            up_gain += now[bottom - 1] - up[bottom - 1];
            const int up_total = up_gain + now[bottom] - blank[bottom];
            // Down: rows top+1..bottom take the row above, top comes in blank.
            down_gain += now[bottom] - down[bottom];
            const int down_total = down_gain + now[top] - blank[top];
            if (up_total > best_gain) {
                best_gain = up_total;
                best_shift = 1;
                best_top = top;
                best_bottom = bottom;
            }
            if (down_total > best_gain) {
                best_gain = down_total;
                best_shift = -1;
                best_top = top;
                best_bottom = bottom;
            }
        }
    }
    if (best_shift == 0) return false;

    set_attr(out, look(make_cell(' ', ATTR_BLANK)));  // the line that comes in is blank on black
    out += t_.scroll_region(best_top, best_bottom);
    cursor_row_ = cursor_column_ = -1;
    move_to(out, best_shift > 0 ? best_bottom : best_top, 0);
    out += best_shift > 0 ? t_.scroll_up : t_.scroll_down;
    out += t_.scroll_region(0, terminal_rows_ - 1);
    cursor_row_ = cursor_column_ = -1;

    const auto row_at = [&](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>(row) * columns_; };
    if (best_shift > 0) {
        std::move(row_at(best_top + 1), row_at(best_bottom + 1), row_at(best_top));
    } else {
        std::move_backward(row_at(best_top), row_at(best_bottom), row_at(best_bottom + 1));
    }
    const int came_in = best_shift > 0 ? best_bottom : best_top;
    std::fill(row_at(came_in), row_at(came_in + 1), fill);
    return true;
}

// A row that moved by one column (the view scrolled sideways) is shifted by
// the terminal: one cell deleted or inserted at its start, and the cell
// diff draws the edge that came in.
bool FrameWriter::shift_sideways(std::string& out, const std::vector<uint32_t>& wanted, int moving_rows) {
    if (t_.delete_cell.empty() && t_.insert_blank.empty()) return false;
    bool shifted = false;
    for (int row = 0; row < moving_rows; ++row) {
        const int now = mismatches(wanted, row, row);
        if (now == 0) continue;
        const auto first = shown_.begin() + static_cast<std::ptrdiff_t>(row) * columns_;
        const auto end = first + columns_;
        const int left = t_.delete_cell.empty() ? columns_ : mismatches(wanted, row, row, 1);
        const int right = t_.insert_blank.empty() ? columns_ : mismatches(wanted, row, row, -1);
        // Tried where the shift makes a quarter of the row's changes right.
        if (std::min(left, right) * 4 >= now * 3) continue;
        const bool deleting = left <= right;
        // The cell that comes in is blank in the current background where
        // the terminal erases so.
        const uint32_t fill = t_.erase_uses_background && background_ >= 0
                                  ? look(make_cell(' ', static_cast<uint8_t>(background_ << 4)))
                                  : UNKNOWN;
        const auto shift = [&](std::string& bytes) {
            move_to(bytes, row, 0);
            if (deleting) {
                bytes += t_.delete_cell;
                std::move(first + 1, end, first);
                *(end - 1) = fill;
            } else {
                bytes += t_.insert_blank;
                std::move_backward(first, end - 1, end);
                *first = fill;
            }
        };
        // The row drawn both ways on trial: shifted only where that is shorter.
        const std::vector<uint32_t> row_before(first, end);
        const int foreground = foreground_, background = background_, cursor_row = cursor_row_, cursor_column = cursor_column_;
        const bool bold = bold_;
        std::size_t trial_bytes[2];
        for (int trial = 0; trial < 2; ++trial) {
            std::string bytes;
            if (trial == 1) shift(bytes);
            update_row(bytes, &wanted[static_cast<std::size_t>(row) * columns_], row);
            trial_bytes[trial] = bytes.size();
            std::copy(row_before.begin(), row_before.end(), first);
            foreground_ = foreground;
            background_ = background;
            bold_ = bold;
            cursor_row_ = cursor_row;
            cursor_column_ = cursor_column;
        }
        if (trial_bytes[1] >= trial_bytes[0]) continue;
        // Shifted and drawn at once: the edge is a short move from the start.
        shift(out);
        update_row(out, &wanted[static_cast<std::size_t>(row) * columns_], row);
        shifted = true;
    }
    return shifted;
}

void FrameWriter::update_row(std::string& out, const uint32_t* want, int row) {
    const uint32_t* have = &shown_[static_cast<std::size_t>(row) * columns_];
    int last = columns_ - 1;
    while (last >= 0 && want[last] == have[last]) --last;
    int column = 0;
    while (column <= last) {
        if (want[column] == have[column]) {
            ++column;
            continue;
        }
        // A blank tail in one background is erased in one go where the
        // erase takes the current background.
        if (t_.erase_uses_background && !t_.erase_to_end.empty() && char_of(want[column]) == ' ' &&
            last - column + 1 > static_cast<int>(t_.erase_to_end.size()) &&
            std::all_of(want + column, want + columns_, [&](uint32_t c) { return c == want[column]; })) {
            move_to(out, row, column);
            set_attr(out, want[column]);
            out += t_.erase_to_end;
            std::fill(shown_.begin() + static_cast<std::ptrdiff_t>(row) * columns_ + column,
                      shown_.begin() + static_cast<std::ptrdiff_t>(row + 1) * columns_, want[column]);
            break;
        }
        put(out, row, column, want[column]);
        ++column;
        // Write through a short stretch of unchanged cells to the next
        // change, where they need no colour change.
        int next = column;
        while (next <= last && want[next] == have[next]) ++next;
        bool through = next <= last && next - column < GAP_WRITTEN_THROUGH && cursor_column_ == column;
        for (int k = column; through && k < next; ++k) through = same_colours(want[k]);
        if (through) {
            while (column < next) {
                put(out, row, column, want[column]);
                ++column;
            }
        } else {
            column = next;
        }
    }
}

std::string FrameWriter::update(const ScreenCell* cells, int view_rows, bool cursor_visible) {
    std::string out;
    if (rows_ == 0 || columns_ == 0) return out;
    if (cursor_visible_ != static_cast<int>(cursor_visible)) {
        out += cursor_visible ? t_.cursor_shown : t_.cursor_hidden;
        cursor_visible_ = cursor_visible;
    }
    if (clear_first_) {
        set_attr(out, static_cast<uint32_t>(ATTR_TEXT) << 8);
        out += t_.clear;
        cursor_row_ = cursor_column_ = 0;
        std::fill(shown_.begin(), shown_.end(), t_.erase_uses_background ? look(make_cell(' ', ATTR_TEXT)) : UNKNOWN);
        clear_first_ = false;
        blank_beside(out);
    }

    const uint32_t outside = look(make_cell(' ', ATTR_TEXT));
    std::vector<uint32_t> wanted(shown_.size());
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            wanted[static_cast<std::size_t>(row) * columns_ + column] =
                row < view_rows && column < SCREEN_COLS ? look(cells[row * SCREEN_COLS + column]) : outside;

    if (wanted == shown_) return out;
    // With a scroll, with a sideways shift and with neither: the shortest is sent.
    const int moving_rows = std::min(view_rows, rows_);
    const State before = state();
    std::string best;
    State best_state;
    std::size_t plain_size = 0;
    bool scrolled_small = false;
    for (int way = 0; way < 3; ++way) {
        if (way > 0) restore(before);
        std::string bytes;
        // Where the scroll already saved most of the bytes the screen moved
        // up or down, not sideways: the shift is not tried.
        const bool moved = way == 0   ? true
                           : way == 1 ? scroll_if_moved(bytes, wanted, moving_rows)
                                      : !scrolled_small && shift_sideways(bytes, wanted, moving_rows);
        if (!moved) continue;
        for (int row = 0; row < rows_; ++row) update_row(bytes, &wanted[static_cast<std::size_t>(row) * columns_], row);
        if (way == 0) plain_size = bytes.size();
        if (way == 1) scrolled_small = bytes.size() * 4 <= plain_size;
        if (way == 0 || bytes.size() < best.size()) {
            best = std::move(bytes);
            best_state = state();
        }
    }
    restore(best_state);
    return out + best;
}

// Right of the 80 columns nothing is kept: those cells are written blank
// in the view's black once after each clear, the terminal's default
// background never showing there, and left alone afterwards.
void FrameWriter::blank_beside(std::string& out) {
    if (terminal_columns_ <= columns_) return;
    for (int row = 0; row < rows_; ++row) {
        int count = terminal_columns_ - columns_;
        if (t_.last_cell_scrolls && row == terminal_rows_ - 1) --count;  // the cell that would scroll
        out += t_.move(row, columns_);
        set_attr(out, look(make_cell(' ', ATTR_TEXT)));
        out.append(static_cast<std::size_t>(count), ' ');
    }
    cursor_row_ = cursor_column_ = -1;
}

FrameWriter::State FrameWriter::state() const {
    return {shown_, foreground_, background_, bold_, cursor_row_, cursor_column_};
}

void FrameWriter::restore(const State& s) {
    shown_ = s.shown;
    foreground_ = s.foreground;
    background_ = s.background;
    bold_ = s.bold;
    cursor_row_ = s.cursor_row;
    cursor_column_ = s.cursor_column;
}
