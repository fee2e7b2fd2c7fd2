// The frame writer: the terminal is kept as it looks, cell by cell, and each
// frame sends the cheapest bytes that make it look like the memory screen.
// Every way of getting there is worked out on a draft of its own, made from
// the last frame, and the shortest draft becomes the next frame.
#include "terminal/frame_writer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr uint32_t UNKNOWN = Frame::UNKNOWN;

// Parts of a cell nobody can see: the foreground of a blank, the background
// of a full block. The terminal is never sent a change of those alone.
constexpr uint32_t FOREGROUND_UNSEEN = 1u << 16;
constexpr uint32_t BACKGROUND_UNSEEN = 1u << 17;
// A blank on black: the view's blank, and every cell outside the view.
constexpr uint32_t BLACK_BLANK = FOREGROUND_UNSEEN | ' ';

// Unchanged cells shorter than this between two changes are written
// through where that needs no colour change: cheaper than a cursor move.
constexpr int GAP_WRITTEN_THROUGH = 4;

// A scroll costs a few cursor moves and commands; it is tried where it
// makes more cells right than that.
constexpr int SCROLL_WORTH = 12;

// Below the view a terminal without bce is left in its default colours by
// the clear; those rows are written blank once, up to this many cells (a
// screen far larger than any window), so an enormous size costs no more.
constexpr long BELOW_WRITTEN_MAX = 1L << 18;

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

// Cells of a wanted row that differ from a shown row whose cell c + shift
// would stand at c.
int mismatches(const uint32_t* want, const uint32_t* have, int columns, int shift = 0) {
    int count = 0;
    for (int c = 0; c < columns; ++c) {
        const int from = c + shift;
        count += from < 0 || from >= columns || want[c] != have[from] ? 1 : 0;
    }
    return count;
}

// Whether the cell shows in the colours already selected.
bool same_colours(const Pen& pen, uint32_t cell) {
    const uint8_t attr = attr_of(cell);
    const bool foreground_ok = (cell & FOREGROUND_UNSEEN) != 0 ? pen.foreground >= 0 : pen.foreground == (attr & 15);
    const bool background_ok = (cell & BACKGROUND_UNSEEN) != 0 ? pen.background >= 0 : pen.background == (attr >> 4);
    return foreground_ok && background_ok;
}

}  // namespace

// One way of drawing the next frame: the bytes so far and the frame they
// leave. A trial of one row is a draft too, over a copy of that row.
struct FrameWriter::Draft {
    Frame frame;
    std::string out;

    uint32_t* row_at(int row) { return frame.shown.data() + static_cast<std::ptrdiff_t>(row) * frame.columns; }
    // The cells right of the view stand outside what is kept.
    bool wider() const { return frame.terminal_columns > frame.columns; }
    bool is_last_cell(int row, int column, bool last_cell_scrolls) const {
        return last_cell_scrolls && row == frame.terminal_rows - 1 && column == frame.terminal_columns - 1;
    }
};

Frame Frame::unknown(int rows, int columns) {
    Frame f;
    f.terminal_rows = std::max(rows, 0);
    f.terminal_columns = std::max(columns, 0);
    f.rows = std::min(f.terminal_rows, MAX_SCREEN_ROWS);
    f.columns = std::min(f.terminal_columns, SCREEN_COLS);
    f.shown.assign(static_cast<std::size_t>(f.rows) * f.columns, UNKNOWN);
    return f;
}

FrameWriter::FrameWriter(TerminalStrings strings)
    : t_(std::move(strings)),
      moves_(static_cast<std::size_t>(MAX_SCREEN_ROWS) * SCREEN_COLS),
      forwards_(SCREEN_COLS + 1) {
    for (int c = 0; c < 16; ++c) {
        plain_foreground_[c] = is_plain_sgr(t_.foreground[c]);
        plain_background_[c] = is_plain_sgr(t_.background[c]);
    }
    // Bit 7 is a bright background, never blink; where the terminal has no
    // bright backgrounds its string is the normal one's, so it counts as that.
    for (int b = 0; b < 16; ++b) background_look_[b] = t_.background[b] == t_.background[b & 7] ? b & 7 : b;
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

const std::string& FrameWriter::move_string(int row, int column) const {
    std::string& s = moves_[static_cast<std::size_t>(row) * SCREEN_COLS + column];
    if (s.empty()) s = t_.move(row, column);
    return s;
}

void FrameWriter::move_to(std::string& out, Pen& pen, int row, int column) const {
    if (row == pen.row && column == pen.column) return;
    const std::string& absolute = move_string(row, column);
    if (row == pen.row && pen.column >= 0 && column > pen.column && t_.forward) {
        std::string& forward = forwards_[static_cast<std::size_t>(column - pen.column)];
        if (forward.empty()) forward = t_.forward(column - pen.column);
        out += !forward.empty() && forward.size() < absolute.size() ? forward : absolute;
    } else {
        out += absolute;
    }
    pen.row = row;
    pen.column = column;
}

void FrameWriter::set_attr(std::string& out, Pen& pen, uint32_t cell) const {
    const uint8_t attr = attr_of(cell);
    int foreground = attr & 15;
    int background = attr >> 4;
    if ((cell & FOREGROUND_UNSEEN) != 0 && pen.foreground >= 0) foreground = pen.foreground;
    if ((cell & BACKGROUND_UNSEEN) != 0 && pen.background >= 0) background = pen.background;
    const bool bold = t_.adds_bold[foreground];
    if (pen.bold && !bold) {
        out += t_.attributes_off;
        pen.bold = false;
        pen.foreground = pen.background = -1;
    }
    if (bold && !pen.bold) {
        out += t_.bold;
        pen.bold = true;
    }
    const bool new_foreground = foreground != pen.foreground;
    const bool new_background = background != pen.background;
    if (new_foreground && new_background && plain_foreground_[foreground] && plain_background_[background]) {
        std::string& merged = merged_[foreground][background];
        if (merged.empty())
            merged = t_.foreground[foreground].substr(0, t_.foreground[foreground].size() - 1) + ";" +
                     t_.background[background].substr(2);
        out += merged;
    } else {
        if (new_foreground) out += t_.foreground[foreground];
        if (new_background) out += t_.background[background];
    }
    pen.foreground = foreground;
    pen.background = background;
}

void FrameWriter::put(Draft& d, uint32_t* have, int row, int column, uint32_t cell) const {
    have[column] = cell;
    Pen& pen = d.frame.pen;
    if (d.is_last_cell(row, column, t_.last_cell_scrolls)) {
        put_last_cell(d, have, row, column, cell);
        return;
    }
    move_to(d.out, pen, row, column);
    set_attr(d.out, pen, cell);
    d.out += t_.glyph[char_of(cell)];
    // At the last column the cursor waits to wrap; where it stands then
    // differs between terminals.
    if (++pen.column >= d.frame.terminal_columns) pen.row = pen.column = -1;
}

// Some terminals scroll when the bottom-right cell is written. There it is
// written one column to the left and pushed into place by inserting a
// blank before it, and the cell on its left is written again; a terminal
// that cannot insert has that one cell left out rather than lose the top row.
void FrameWriter::put_last_cell(Draft& d, uint32_t* have, int row, int column, uint32_t cell) const {
    if (t_.insert_blank.empty() || column < 1) return;
    Pen& pen = d.frame.pen;
    const uint32_t left = have[column - 1];
    move_to(d.out, pen, row, column - 1);
    set_attr(d.out, pen, cell);
    d.out += t_.glyph[char_of(cell)];
    pen.row = pen.column = -1;
    move_to(d.out, pen, row, column - 1);
    d.out += t_.insert_blank;
    if (left == UNKNOWN) {
        pen.row = pen.column = -1;
        return;
    }
    set_attr(d.out, pen, left);
    d.out += t_.glyph[char_of(left)];
    pen.column = column;
}

// Cells right of the view on one row, from `from` to `to`, written blank
// on black: after each clear, and where a scroll or a shift moved something
// else there. The cell that would scroll the screen is left out.
void FrameWriter::blank_beside(Draft& d, int row, int from, int to) const {
    if (d.is_last_cell(row, to - 1, t_.last_cell_scrolls)) --to;
    if (from >= to) return;
    d.out += t_.move(row, from);
    set_attr(d.out, d.frame.pen, BLACK_BLANK);
    d.out.append(static_cast<std::size_t>(to - from), ' ');
    d.frame.pen.row = d.frame.pen.column = -1;
}

// A screen that moved by one line over a run of rows is shifted by the
// terminal itself. The run is the one that makes the most cells right,
// counting the row that comes in blank; the cell diff mends the rest (in
// real art a few cells of many rows differ after the shift).
bool FrameWriter::scroll_if_moved(Draft& d, const std::vector<uint32_t>& wanted, int moving_rows) const {
    if (!t_.scroll_region || t_.scroll_up.empty() || t_.scroll_down.empty() || moving_rows < 3) return false;
    const int columns = d.frame.columns;
    const uint32_t fill = t_.erase_uses_background ? BLACK_BLANK : UNKNOWN;
    const auto want_at = [&](int row) { return &wanted[static_cast<std::size_t>(row) * columns]; };
    std::vector<int> now(moving_rows), up(moving_rows), down(moving_rows), blank(moving_rows);
    for (int r = 0; r < moving_rows; ++r) {
        now[r] = mismatches(want_at(r), d.row_at(r), columns);
        up[r] = r + 1 < moving_rows ? mismatches(want_at(r), d.row_at(r + 1), columns) : columns;
        down[r] = r > 0 ? mismatches(want_at(r), d.row_at(r - 1), columns) : columns;
        blank[r] = static_cast<int>(std::count_if(want_at(r), want_at(r) + columns, [&](uint32_t c) { return c != fill; }));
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

    Pen& pen = d.frame.pen;
    // The line that comes in is blank in the current background where the
    // terminal erases so, and that is made black; elsewhere it comes in in
    // the default colours whatever is selected, and is drawn whole.
    if (t_.erase_uses_background) set_attr(d.out, pen, BLACK_BLANK);
    d.out += t_.scroll_region(best_top, best_bottom);
    pen.row = pen.column = -1;
    move_to(d.out, pen, best_shift > 0 ? best_bottom : best_top, 0);
    d.out += best_shift > 0 ? t_.scroll_up : t_.scroll_down;
    d.out += t_.whole_region ? t_.whole_region(d.frame.terminal_rows) : t_.scroll_region(0, d.frame.terminal_rows - 1);
    pen.row = pen.column = -1;

    const auto first = d.frame.shown.begin();
    const auto row_start = [&](int row) { return first + static_cast<std::ptrdiff_t>(row) * columns; };
    if (best_shift > 0) {
        std::move(row_start(best_top + 1), row_start(best_bottom + 1), row_start(best_top));
    } else {
        std::move_backward(row_start(best_top), row_start(best_bottom), row_start(best_bottom + 1));
    }
    const int came_in = best_shift > 0 ? best_bottom : best_top;
    std::fill(row_start(came_in), row_start(came_in + 1), fill);
    // The whole width scrolled: beside the view the line came in in the
    // terminal's default colours where it does not erase in the current ones.
    if (d.wider() && !t_.erase_uses_background) blank_beside(d, came_in, columns, d.frame.terminal_columns);
    return true;
}

// A row that moved by one column (the view scrolled sideways) is shifted by
// the terminal: one cell deleted or inserted at its start, and the cell
// diff draws the edge that came in.
bool FrameWriter::shift_sideways(Draft& d, const std::vector<uint32_t>& wanted, int moving_rows) const {
    if (t_.delete_cell.empty() && t_.insert_blank.empty()) return false;
    const int columns = d.frame.columns;
    const int terminal_columns = d.frame.terminal_columns;
    bool shifted = false;
    for (int row = 0; row < moving_rows; ++row) {
        const uint32_t* want = &wanted[static_cast<std::size_t>(row) * columns];
        uint32_t* have = d.row_at(row);
        const int now = mismatches(want, have, columns);
        if (now == 0) continue;
        const int left = t_.delete_cell.empty() ? columns : mismatches(want, have, columns, 1);
        const int right = t_.insert_blank.empty() ? columns : mismatches(want, have, columns, -1);
        // Tried where the shift makes a quarter of the row's changes right.
        if (std::min(left, right) * 4 >= now * 3) continue;
        const bool deleting = left <= right;

        // The row drawn both ways on trial, each on a draft of its own.
        struct Trial {
            Draft draft;
            std::array<uint32_t, SCREEN_COLS> cells;
        };
        const auto trial_of = [&]() {
            Trial t{Draft{Frame{}, {}}, {}};
            t.draft.frame.terminal_rows = d.frame.terminal_rows;
            t.draft.frame.terminal_columns = terminal_columns;
            t.draft.frame.rows = d.frame.rows;
            t.draft.frame.columns = columns;
            t.draft.frame.pen = d.frame.pen;
            std::copy(have, have + columns, t.cells.begin());
            return t;
        };
        Trial plain = trial_of();
        update_row(plain.draft, plain.cells.data(), want, row);

        Trial moved = trial_of();
        Draft& m = moved.draft;
        uint32_t* cells = moved.cells.data();
        move_to(m.out, m.frame.pen, row, 0);
        // What comes in: a blank in the current background where the
        // terminal erases so, else one not known; at the view's right edge of
        // a wider terminal, the blank on black that stood right of it.
        const uint32_t erased = t_.erase_uses_background && m.frame.pen.background >= 0
                                    ? look(make_cell(' ', static_cast<uint8_t>(m.frame.pen.background << 4)))
                                    : UNKNOWN;
        if (deleting) {
            m.out += t_.delete_cell;
            std::move(cells + 1, cells + columns, cells);
            // The cell never written at the bottom right is as the clear left it.
            const bool never_written = d.is_last_cell(row, columns, t_.last_cell_scrolls) && !t_.erase_uses_background;
            cells[columns - 1] = !d.wider() ? erased : never_written ? UNKNOWN : BLACK_BLANK;
        } else {
            m.out += t_.insert_blank;
            std::move_backward(cells, cells + columns - 1, cells + columns);
            cells[0] = erased;
        }
        const uint32_t pushed_out = have[columns - 1];
        const bool erased_black = erased == BLACK_BLANK;
        update_row(m, cells, want, row);
        // Beside the view the terminal's row moved too: deleting brought in a
        // cell at its end, inserting pushed the view's last cell past its edge.
        if (d.wider()) {
            if (deleting && !erased_black) blank_beside(m, row, terminal_columns - 1, terminal_columns);
            if (!deleting && pushed_out != BLACK_BLANK) blank_beside(m, row, columns, columns + 1);
        }
        if (m.out.size() >= plain.draft.out.size()) continue;
        d.out += m.out;
        d.frame.pen = m.frame.pen;
        std::copy(cells, cells + columns, have);
        shifted = true;
    }
    return shifted;
}

void FrameWriter::update_row(Draft& d, uint32_t* have, const uint32_t* want, int row) const {
    const int columns = d.frame.columns;
    Pen& pen = d.frame.pen;
    int last = columns - 1;
    while (last >= 0 && want[last] == have[last]) --last;
    int column = 0;
    while (column <= last) {
        if (want[column] == have[column]) {
            ++column;
            continue;
        }
        // A blank tail in one background is erased in one go where the
        // erase takes the current background; on a terminal wider than the
        // view only in black, as the erase runs on beside it.
        if (t_.erase_uses_background && !t_.erase_to_end.empty() && char_of(want[column]) == ' ' &&
            (!d.wider() || want[column] == BLACK_BLANK) &&
            last - column + 1 > static_cast<int>(t_.erase_to_end.size()) &&
            std::all_of(want + column, want + columns, [&](uint32_t c) { return c == want[column]; })) {
            move_to(d.out, pen, row, column);
            set_attr(d.out, pen, want[column]);
            d.out += t_.erase_to_end;
            std::fill(have + column, have + columns, want[column]);
            break;
        }
        put(d, have, row, column, want[column]);
        ++column;
        // Write through a short stretch of unchanged cells to the next
        // change, where they need no colour change.
        int next = column;
        while (next <= last && want[next] == have[next]) ++next;
        bool through = next <= last && next - column < GAP_WRITTEN_THROUGH && pen.column == column;
        for (int k = column; through && k < next; ++k) through = same_colours(pen, want[k]);
        if (through) {
            while (column < next) {
                put(d, have, row, column, want[column]);
                ++column;
            }
        } else {
            column = next;
        }
    }
}

// The whole terminal cleared in the view's black; right of the view each
// row written blank on black once, and below it too where the clear left
// the terminal's default colours.
void FrameWriter::clear(Draft& d) const {
    Frame& f = d.frame;
    set_attr(d.out, f.pen, static_cast<uint32_t>(ATTR_TEXT) << 8);
    d.out += t_.clear;
    f.pen.row = f.pen.column = 0;
    std::fill(f.shown.begin(), f.shown.end(), t_.erase_uses_background ? BLACK_BLANK : UNKNOWN);
    f.cleared = true;
    if (d.wider())
        for (int row = 0; row < f.rows; ++row) blank_beside(d, row, f.columns, f.terminal_columns);
    if (!t_.erase_uses_background &&
        static_cast<long>(f.terminal_rows - f.rows) * f.terminal_columns <= BELOW_WRITTEN_MAX)
        for (int row = f.rows; row < f.terminal_rows; ++row) blank_beside(d, row, 0, f.terminal_columns);
}

FrameUpdate FrameWriter::next(const Frame& last, const ScreenCell* cells, int view_rows, bool cursor_visible) const {
    Draft start{last, {}};
    Frame& f = start.frame;
    if (f.rows == 0 || f.columns == 0) return {{}, std::move(f)};
    if (f.cursor_visible != static_cast<int>(cursor_visible)) {
        start.out += cursor_visible ? t_.cursor_shown : t_.cursor_hidden;
        f.cursor_visible = cursor_visible;
    }
    const bool clearing = !f.cleared;
    if (clearing) clear(start);

    std::vector<uint32_t> wanted(f.shown.size());
    for (int row = 0; row < f.rows; ++row)
        for (int column = 0; column < f.columns; ++column)
            wanted[static_cast<std::size_t>(row) * f.columns + column] =
                row < view_rows ? look(cells[row * SCREEN_COLS + column]) : BLACK_BLANK;
    if (wanted == f.shown) return {std::move(start.out), std::move(f)};

    // With a scroll, with a sideways shift and with neither: the shortest is
    // sent. On a screen just cleared every row is the same blank, so there
    // is nothing to scroll or shift.
    const int moving_rows = clearing ? 0 : std::min(view_rows, f.rows);
    Draft best{Frame{}, {}};
    std::size_t plain_size = 0;
    bool scrolled_small = false;
    for (int way = 0; way < 3; ++way) {
        Draft d{f, {}};
        // Where the scroll already saved most of the bytes the screen moved
        // up or down, not sideways: the shift is not tried.
        const bool moved = way == 0   ? true
                           : way == 1 ? scroll_if_moved(d, wanted, moving_rows)
                                      : !scrolled_small && shift_sideways(d, wanted, moving_rows);
        if (!moved) continue;
        for (int row = 0; row < f.rows; ++row)
            update_row(d, d.row_at(row), &wanted[static_cast<std::size_t>(row) * f.columns], row);
        if (way == 0) plain_size = d.out.size();
        if (way == 1) scrolled_small = d.out.size() * 4 <= plain_size;
        if (way == 0 || d.out.size() < best.out.size()) best = std::move(d);
    }
    return {start.out + best.out, std::move(best.frame)};
}
