// The text screen's frame writer. The scroll region is kept on the text rows
// while the text screen shows, so a move by a few rows costs the scrolls, the
// rows that come in and the cells that changed, and the status row never
// moves. Each way of getting to the next frame is drawn on a draft of its
// own; the shortest is sent.
#include "terminal/text_frame_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <cstdlib>

#include "common/pc_colours.h"
#include "common/utf8.h"

namespace {

// Unchanged cells shorter than this between two changes are written
// through where they need no change of style: cheaper than a cursor move.
constexpr int GAP_WRITTEN_THROUGH = 4;

// The attributes shown; blink and hidden are read from the file but the
// view shows text still and visible.
constexpr uint16_t SHOWN_ATTRS = TEXT_BOLD | TEXT_DIM | TEXT_ITALIC | TEXT_UNDERLINE | TEXT_REVERSE | TEXT_STRIKE;

TextStyle shown_style(const TextStyle& style) { return {style.fg, style.bg, static_cast<uint16_t>(style.attrs & SHOWN_ATTRS)}; }

// Parts of a cell nobody sees: the foreground of a blank, the background of
// a full block, where no attribute draws them (underline and strike draw in
// the foreground, reverse swaps the two). Cells are compared as they look,
// and the pen keeps what it has for a part unseen, so art in colours of its
// own costs no more than art in the VGA ones.
constexpr uint16_t ATTRS_SHOWING_BOTH = TEXT_UNDERLINE | TEXT_STRIKE | TEXT_REVERSE;

bool foreground_unseen(const TextScreenCell& cell) {
    return cell.ch == U' ' && cell.marks[0] == 0 && (cell.style.attrs & ATTRS_SHOWING_BOTH) == 0;
}
bool background_unseen(const TextScreenCell& cell) {
    return cell.ch == U'\u2588' && (cell.style.attrs & ATTRS_SHOWING_BOTH) == 0;
}

bool same_marks(const TextScreenCell& a, const TextScreenCell& b) {
    // Element by element: a library compare of two words is a call per cell.
    for (int k = 0; k < TextScreenCell::MARKS; ++k)
        if (a.marks[k] != b.marks[k]) return false;
    return true;
}

bool looks_same(const TextScreenCell& a, const TextScreenCell& b) {
    return a.ch == b.ch && a.width == b.width && same_marks(a, b) &&
           (a.style.attrs & SHOWN_ATTRS) == (b.style.attrs & SHOWN_ATTRS) &&
           (a.style.fg == b.style.fg || foreground_unseen(a)) && (a.style.bg == b.style.bg || background_unseen(a));
}

// looks_same as a callable the compiler can inline into a row's compare
// (through a function pointer it is one call per cell).
constexpr auto LOOKS_SAME = [](const TextScreenCell& a, const TextScreenCell& b) { return looks_same(a, b); };

// Whether the cell shows as wanted when written in the pen's style.
bool fits(const TextStyle& pen, const TextScreenCell& cell) {
    const TextStyle style = shown_style(cell.style);
    return style.attrs == pen.attrs && (style.fg == pen.fg || foreground_unseen(cell)) &&
           (style.bg == pen.bg || background_unseen(cell));
}


}  // namespace

// A way to the next frame: its bytes and the pen, over what the terminal
// shows before it, which is read where it is and never copied (a draft at
// 200x50 would copy a quarter of a megabyte): the frame shown, blank after
// a clear, its text rows moved by a scroll.
struct TextFrameWriter::Draft {
    int rows = 0;
    int columns = 0;
    TextPen pen;
    std::string out;
    const TextScreenCell* shown = nullptr;  // row by row; none: all blank
    int shift = 0;                          // the text rows scrolled up by (down where negative)
    const TextScreenCell* blank = nullptr;  // a row of blanks in the default colours

    // What the terminal shows on `row` at this point of the draft.
    const TextScreenCell* row_at(int row) const {
        if (shown == nullptr) return blank;
        int from = row;
        if (row < text_rows()) {
            from = row + shift;
            if (from < 0 || from >= text_rows()) return blank;
        }
        return shown + static_cast<std::ptrdiff_t>(from) * columns;
    }
    // The rows that scroll: all but the status row, when there is a region.
    int text_rows() const { return rows - 1; }
};

TextFrame TextFrame::unknown(int rows, int columns) {
    TextFrame f;
    f.rows = std::max(rows, 0);
    f.columns = std::max(columns, 0);
    return f;
}

TextFrameWriter::TextFrameWriter(TextTerminalStrings strings) : t_(std::move(strings)) {}

std::string TextFrameWriter::colour_parameters(TextColour colour, bool foreground) const {
    if (!t_.colour) return {};
    const int base = foreground ? 30 : 40;
    const auto basic = [&](int index) {
        if (index < 8) return std::to_string(base + index);
        // Eight-colour terminals have no bright half: its dark twin.
        return std::to_string(t_.depth == ColourDepth::colours8 ? base + index - 8 : base + 60 + index - 8);
    };
    const auto extended = [&](int index) { return std::string(foreground ? "38;5;" : "48;5;") + std::to_string(index); };
    const auto nearest_basic = [&](uint32_t rgb) {
        return basic(t_.depth == ColourDepth::colours8 ? nearest_8(rgb) : nearest_16(rgb));
    };
    if (colour.is_default()) return std::to_string(base + 9);
    if (colour.is_palette()) {
        const int index = colour.index();
        if (index < 16) return basic(index);
        if (t_.depth == ColourDepth::direct || t_.depth == ColourDepth::colours256) return extended(index);
        return nearest_basic(xterm_256_rgb(index));
    }
    const uint32_t rgb = static_cast<uint32_t>(colour.red()) << 16 | static_cast<uint32_t>(colour.green()) << 8 | colour.blue();
    switch (t_.depth) {
    case ColourDepth::direct:
        return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(colour.red()) + ";" +
               std::to_string(colour.green()) + ";" + std::to_string(colour.blue());
    case ColourDepth::colours256: return extended(nearest_256(rgb));
    default: return nearest_basic(rgb);
    }
}

void TextFrameWriter::move_to(Draft& d, int row, int column) const {
    TextPen& pen = d.pen;
    if (row == pen.row && column == pen.column) return;
    const bool to_row_start = column == 0 && pen.row >= 0 && pen.column >= 0;
    if (to_row_start && row == pen.row) {
        d.out += '\r';
    } else if (to_row_start && row == pen.row + 1 && pen.row != d.text_rows() - 1) {
        // (A line feed on the scroll region's bottom row would scroll it.)
        d.out += "\r\n";
    } else if (t_.forward && row == pen.row && column > pen.column && pen.column >= 0) {
        // Along the row (past a run of cells kept): the shorter way.
        const std::string forward = t_.forward(column - pen.column);
        const std::string absolute = t_.move(row, column);
        d.out += !forward.empty() && forward.size() < absolute.size() ? forward : absolute;
    } else {
        d.out += t_.move(row, column);
    }
    pen.row = row;
    pen.column = column;
}

void TextFrameWriter::set_style(Draft& d, const TextStyle& wanted) const {
    TextPen& pen = d.pen;
    const TextStyle style = shown_style(wanted);
    if (pen.known && pen.style == style) return;
    // From the pen as it is, or from everything off, whichever is shorter.
    if (pen.known && (pen.style.attrs & ~style.attrs) == 0) {
        const std::string from_pen = style_change(pen.style, style);
        const std::string from_off = t_.attributes_off + style_change(TextStyle{}, style);
        d.out += from_pen.size() <= from_off.size() ? from_pen : from_off;
    } else {
        d.out += t_.attributes_off + style_change(TextStyle{}, style);
    }
    pen.known = true;
    pen.style = style;
}

std::string TextFrameWriter::style_change(const TextStyle& from, const TextStyle& style) const {
    std::string out;
    static constexpr std::array<std::pair<uint16_t, std::string TextTerminalStrings::*>, 6> ATTRIBUTE_STRINGS = {{
        {TEXT_BOLD, &TextTerminalStrings::bold},
        {TEXT_DIM, &TextTerminalStrings::dim},
        {TEXT_ITALIC, &TextTerminalStrings::italic},
        {TEXT_UNDERLINE, &TextTerminalStrings::underline},
        {TEXT_REVERSE, &TextTerminalStrings::reverse},
        {TEXT_STRIKE, &TextTerminalStrings::strike},
    }};
    for (const auto& [bit, string] : ATTRIBUTE_STRINGS)
        if ((style.attrs & bit) != 0 && (from.attrs & bit) == 0) out += t_.*string;
    std::string parameters;
    if (style.fg != from.fg) parameters = colour_parameters(style.fg, true);
    if (style.bg != from.bg) {
        const std::string background = colour_parameters(style.bg, false);
        if (!parameters.empty() && !background.empty()) parameters += ';';
        parameters += background;
    }
    if (!parameters.empty()) {
        out += "\033[";
        out += parameters;
        out += 'm';
    }
    return out;
}

void TextFrameWriter::put(Draft& d, int row, int column, const TextScreenCell& cell) const {
    TextPen& pen = d.pen;
    move_to(d, row, column);
    // An unseen part keeps what the pen has; where attributes must be reset
    // first, the default, which the reset selects for nothing.
    TextStyle style = shown_style(cell.style);
    const bool keeps_pen = pen.known && (pen.style.attrs & ~style.attrs) == 0;
    if (foreground_unseen(cell)) style.fg = keeps_pen ? pen.style.fg : TextColour();
    if (background_unseen(cell)) style.bg = keeps_pen ? pen.style.bg : TextColour();
    set_style(d, style);
    append_utf8(d.out, cell.ch);
    for (char32_t mark : cell.marks)
        if (mark != 0) append_utf8(d.out, mark);
    pen.column += std::max<int>(cell.width, 1);
    // At the last column the cursor waits to wrap; where it stands then
    // differs between terminals.
    if (pen.column >= d.columns) pen.row = pen.column = -1;
}

void TextFrameWriter::update_row(Draft& d, int row, const TextScreenCell* want) const {
    const int columns = d.columns;
    const TextScreenCell* have = d.row_at(row);
    int first = 0;
    while (first < columns && looks_same(want[first], have[first])) ++first;
    if (first == columns) return;
    int last = columns - 1;
    while (looks_same(want[last], have[last])) --last;
    // A wide character is drawn from its first column, and overwriting
    // either half of one on the terminal takes the other half with it.
    if (first > 0 && (want[first].width == 0 || have[first].width == 0)) --first;
    if (last + 1 < columns && (want[last].width == 2 || have[last].width == 2)) ++last;
    // The bottom-right cell scrolls some terminals: it is left as it is.
    const bool last_cell_kept = t_.last_cell_scrolls && row == d.rows - 1;
    // A blank tail is erased in one go: in the default colours, or in any
    // background where erasing takes the current one (a status row's
    // colours across a wide terminal).
    TextScreenCell tail_blank;
    if (t_.erase_uses_background) tail_blank.style.bg = want[columns - 1].style.bg;
    int tail = columns;
    while (tail > first && looks_same(want[tail - 1], tail_blank)) --tail;
    const bool erase_tail = !t_.erase_to_end.empty() && tail <= last &&
                            last - tail + 1 > static_cast<int>(t_.erase_to_end.size());
    const int write_end = erase_tail ? tail - 1 : last;
    int column = first;
    while (column <= write_end) {
        if (looks_same(want[column], have[column]) && want[column].width != 0) {
            int next = column;
            while (next <= write_end && looks_same(want[next], have[next])) ++next;
            bool through = next <= write_end && next - column < GAP_WRITTEN_THROUGH && d.pen.row == row &&
                           d.pen.column == column;
            // In the pen's style, or in that of the change after them, which
            // is selected then anyway: either way no cursor move.
            const TextStyle after = next <= write_end ? shown_style(want[next].style) : TextStyle{};
            bool in_pen = through && d.pen.known, in_next = through;
            for (int k = column; (in_pen || in_next) && k < next; ++k) {
                in_pen = in_pen && want[k].width == 1 && fits(d.pen.style, want[k]);
                in_next = in_next && want[k].width == 1 && fits(after, want[k]);
            }
            through = in_pen || in_next;
            if (through && !in_pen) set_style(d, after);
            if (!through) {
                column = next;
                continue;
            }
        }
        if (want[column].width == 0) {  // the right half of a wide character drawn before
            ++column;
            continue;
        }
        if (!(last_cell_kept && column == columns - 1)) put(d, row, column, want[column]);
        column += std::max<int>(want[column].width, 1);
    }
    if (erase_tail) {
        move_to(d, row, tail);
        // The foreground draws nothing there: the pen's is kept.
        TextStyle erase{TextColour(), tail_blank.style.bg, 0};
        if (d.pen.known && d.pen.style.attrs == 0 && !tail_blank.style.bg.is_default()) erase.fg = d.pen.style.fg;
        set_style(d, erase);
        d.out += t_.erase_to_end;
    }
}

void TextFrameWriter::clear(Draft& d) const {
    d.pen.known = false;
    set_style(d, TextStyle{});
    d.out += t_.clear;
    d.shown = nullptr;
    d.shift = 0;
    d.pen.row = d.pen.column = 0;
    if (t_.scroll_region && d.rows >= 3) {
        d.out += t_.scroll_region(0, d.rows - 2);
        d.pen.row = d.pen.column = -1;
    }
}

// By how many rows (up for a positive direction) the text rows wanted are
// mostly the shown ones moved: a line of several rows comes in by as many.
// A shift is tried where most of the rows it moves match, and the rows that
// differ after it (a match marked, one no longer) are mended cell by cell;
// the draft that comes out shorter is the one sent. 0: none.
int TextFrameWriter::scroll_rows(const Draft& d, const TextScreenCell* cells, int direction) const {
    const int text_rows = d.text_rows();
    const std::string& command = direction > 0 ? t_.scroll_up : t_.scroll_down;
    if (!t_.scroll_region || command.empty() || text_rows < 2) return 0;
    const std::size_t row_cells = static_cast<std::size_t>(d.columns);
    // Row `row` of the wanted screen against the shown row it comes from.
    const auto moved_matches = [&](int shift, int row) {
        const TextScreenCell* want = cells + (direction > 0 ? row : row + shift) * row_cells;
        const TextScreenCell* have = d.row_at(direction > 0 ? row + shift : row);
        return std::equal(want, want + row_cells, have, LOOKS_SAME);
    };
    int best = 0, best_moved = 0;
    for (int shift = 1; shift < text_rows; ++shift) {
        const int moving = text_rows - shift;
        // A cheap look first: a screen moved keeps its first or last moved row.
        if (!moved_matches(shift, 0) && !moved_matches(shift, moving - 1)) continue;
        int moved = 0;
        for (int row = 0; row < moving; ++row) moved += moved_matches(shift, row) ? 1 : 0;
        if (2 * moved > moving && moved > best_moved) {
            best = shift;
            best_moved = moved;
        }
    }
    return best;
}

// The terminal scrolls the text rows by `shift` rows (up where positive);
// the rows that come in are blank in the default colours.
void TextFrameWriter::scroll(Draft& d, int shift) const {
    const std::string& command = shift > 0 ? t_.scroll_up : t_.scroll_down;
    set_style(d, TextStyle{});  // where erasing takes the current background
    move_to(d, shift > 0 ? d.text_rows() - 1 : 0, 0);
    for (int k = 0; k < std::abs(shift); ++k) d.out += command;
    d.shift = shift;
}

TextFrameUpdate TextFrameWriter::next(const TextFrame& last, const TextScreenCell* cells, int rows, int columns,
                                      bool cursor_visible) const {
    const bool same_size = last.rows == rows && last.columns == columns;
    TextFrame f = TextFrame::unknown(rows, columns);
    if (same_size) {
        f.pen = last.pen;
        f.cursor_visible = last.cursor_visible;
        f.cleared = last.cleared;
    }
    if (f.rows == 0 || f.columns == 0) return {{}, std::move(f)};
    const std::vector<TextScreenCell> blank(static_cast<std::size_t>(f.columns));
    Draft start;
    start.rows = f.rows;
    start.columns = f.columns;
    start.pen = f.pen;
    start.shown = same_size && f.cleared ? last.shown.data() : nullptr;
    start.blank = blank.data();
    if (f.cursor_visible != static_cast<int>(cursor_visible)) {
        start.out += cursor_visible ? t_.cursor_shown : t_.cursor_hidden;
        f.cursor_visible = cursor_visible;
    }
    if (!f.cleared) clear(start);
    f.cleared = true;
    const std::size_t total = static_cast<std::size_t>(rows) * columns;
    f.shown.assign(cells, cells + total);  // what the terminal shows once the bytes are sent
    bool unchanged = true;
    for (int row = 0; row < rows && unchanged; ++row) {
        const TextScreenCell* want = cells + static_cast<std::size_t>(row) * columns;
        unchanged = std::equal(want, want + columns, start.row_at(row), LOOKS_SAME);
    }
    if (unchanged) {
        f.pen = start.pen;
        return {std::move(start.out), std::move(f)};
    }

    // Scrolled up or down where the rows moved, as it stands, and cleared
    // first where most of the screen changed; the shortest is sent, a tie
    // going to as it stands, then up, then down. The scrolls are drawn
    // first, so that a draft stops once it costs more than the best so far
    // (a screen written out whole at every scroll is most of a key's time).
    const auto draw = [&](Draft& d, std::size_t budget) {
        for (int row = 0; row < rows; ++row) {
            update_row(d, row, cells + static_cast<std::size_t>(row) * columns);
            if (d.out.size() > budget) return false;
        }
        return true;
    };
    std::optional<Draft> scrolled;
    for (int way = 1; way < 3; ++way) {
        const int shift = scroll_rows(start, cells, way == 1 ? 1 : -1) * (way == 1 ? 1 : -1);
        if (shift == 0) continue;
        Draft d = start;
        d.out.clear();
        scroll(d, shift);
        if (scrolled && scrolled->out.empty()) continue;
        if (draw(d, scrolled ? scrolled->out.size() - 1 : SIZE_MAX)) scrolled = std::move(d);
    }
    Draft best = start;
    best.out.clear();
    if (!draw(best, scrolled ? scrolled->out.size() : SIZE_MAX)) best = std::move(*scrolled);
    if (!best.out.empty() && best.out.size() >= total / 2) {
        Draft d = start;
        d.out.clear();
        clear(d);
        if (draw(d, best.out.size() - 1)) best = std::move(d);
    }
    f.pen = best.pen;
    return {start.out + best.out, std::move(f)};
}
