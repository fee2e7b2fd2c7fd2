// Every move works on screen rows: a wrapped line is several, a line cut at
// the window one. Moves backward find line starts by their LFs, so the view
// never needs a line's number to find it; the index serves End, which counts
// on from its last mark. A redraw lays out only the rows that come in: the
// rest are kept, as laid out, from the screen before.
#include "app/text_view.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>

#include "app/find.h"
#include "app/session.h"
#include "view/line_stream.h"

namespace {

// A search says it is busy once it has read this far.
constexpr int64_t LONG_SEARCH_BYTES = 32 << 20;
// A search past what has arrived of a pipe goes on once this much more has.
constexpr int64_t SEARCH_READ_STEP = int64_t{1} << 20;

void append_mark(TextScreenCell& cell, char32_t mark) {
    for (char32_t& slot : cell.marks) {
        if (slot == 0) {
            slot = mark;
            return;
        }
    }
}

}  // namespace

int TextView::width() const { return std::max(1, session_.console.terminal_columns()); }
int TextView::text_rows() const { return std::max(1, session_.console.terminal_rows() - 1); }

void TextView::open_file() {
    struct stat st;
    const int64_t size = ::fstat(stream_.descriptor(), &st) == 0 ? st.st_size : 0;
    file_.open(stream_.descriptor(), size);
    points_.clear();
    rows_known_ = {};
    marks_.assign(1, 0);
    lines_.reset();
    top_offset_ = top_line_ = top_row_ = window_ = 0;
    marked_.reset();
    laid_.clear();
}

// A file that shrank keeps the marks still inside it; a view that stood
// past its new end goes back to the top.
void TextView::follow_file_size() {
    struct stat st;
    if (::fstat(stream_.descriptor(), &st) != 0 || st.st_size == file_.size()) return;
    const int64_t size = st.st_size;
    if (size < file_.size()) {
        while (marks_.size() > 1 && marks_.back() >= size) marks_.pop_back();
        if (top_offset_ >= size) top_offset_ = top_line_ = top_row_ = 0;
    }
    file_.set_size(size);
    points_.clear();
    rows_known_ = {};
    laid_.clear();
    lines_.reset();
    session_.status.set_size(size);
}

WalkOptions TextView::options() {
    WalkOptions o;
    o.width = width();
    o.window = window_;
    o.points = &points_;
    return o;
}

int64_t TextView::rows_of(int64_t line_offset) {
    if (window_ > 0) return 1;
    const int w = width();
    if (rows_known_.offset == line_offset && rows_known_.width == w && rows_known_.window == window_)
        return rows_known_.rows;
    WalkOptions o = options();
    o.first_row = INT64_MAX;
    const int64_t rows = walk_line(file_, line_offset, o, [](const WalkedRow&) { return true; }).rows;
    rows_known_ = {line_offset, w, window_, rows};
    return rows;
}

void TextView::show_fields() {
    StatusLine& status = session_.status;
    status.set_fields({"Text"});
    status.set_size(file_.size());
    session_.console.set_screen_mode(ScreenMode::text, session_.settings.text_rows);
}

void TextView::show_top() {
    top_offset_ = top_line_ = top_row_ = window_ = 0;
    marked_.reset();
    redraw();
}

void TextView::resized() {
    top_row_ = 0;
    redraw();
}

void TextView::put_row(int row, const std::vector<TextCell>& cells) {
    TextConsole& console = session_.console;
    const int columns = console.terminal_columns();
    row_.assign(static_cast<std::size_t>(columns), TextScreenCell{});
    int column = 0;
    int last = -1;  // the column of the last character, which takes the marks after it
    for (const TextCell& cell : cells) {
        if (cell.width == 0) {
            if (last >= 0) append_mark(row_[last], cell.ch);
            continue;
        }
        if (column + cell.width > columns) break;
        TextScreenCell& drawn = row_[column];
        drawn.ch = cell.ch;
        drawn.style = cell.style;
        drawn.width = cell.width;
        if (cell.width == 2) {
            row_[column + 1].style = cell.style;
            row_[column + 1].width = 0;
        }
        last = column;
        column += cell.width;
    }
    for (column = 0; column < columns; ++column) console.put_text_cell(row, column, row_[column]);
}

// The rows kept hold while the file, the width, the window and the marking
// are as they were.
void TextView::keep_laid_out_rows() {
    const bool same = laid_width_ == width() && laid_window_ == window_ && laid_size_ == file_.size() &&
                      laid_marked_ == marked_;
    if (same) return;
    laid_.clear();
    laid_width_ = width();
    laid_window_ = window_;
    laid_size_ = file_.size();
    laid_marked_ = marked_;
}

void TextView::redraw() {
    follow_file_size();
    keep_laid_out_rows();
    const int rows = text_rows();
    const int64_t size = file_.size();
    int drawn = 0;
    int64_t reached = size;
    int64_t offset = top_offset_;
    int64_t first_row = top_row_;
    laying_.clear();
    std::size_t hint = 0;  // where in the kept rows the next one is looked for first
    const auto kept = [&](int64_t line, int64_t row) -> LaidRow* {
        for (std::size_t k = 0; k < laid_.size(); ++k) {
            LaidRow& r = laid_[(hint + k) % laid_.size()];
            if (r.line == line && r.row == row) {
                hint = (hint + k + 1) % laid_.size();
                return &r;
            }
        }
        return nullptr;
    };
    while (drawn < rows && offset < size) {
        // A row kept serves where the rows after it are known to follow it
        // (the bottom needs none after it, but an exact reach).
        const bool bottom = drawn == rows - 1;
        LaidRow* r = kept(offset, first_row);
        if (r != nullptr && (bottom ? r->exact : r->known_last)) {
            put_row(drawn++, r->cells);
            reached = r->reached;
            laying_.push_back(std::move(*r));
            const LaidRow& moved = laying_.back();
            if (moved.known_last && moved.last) {
                offset = moved.next_line;
                first_row = 0;
            } else {
                ++first_row;
            }
            continue;
        }
        WalkOptions o = options();
        o.first_row = first_row;
        o.exact_from_row = first_row + (rows - drawn) - 1;  // the row that lands at the bottom
        o.marked = marked_ ? &*marked_ : nullptr;
        const std::size_t walked_from = laying_.size();
        int64_t row_number = first_row;
        const LineWalk walk = walk_line(file_, offset, o, [&](const WalkedRow& row) {
            put_row(drawn++, row.cells);
            reached = row.reached;
            LaidRow laid;
            laid.line = offset;
            laid.row = row_number;
            laid.cells = row.cells;
            laid.reached = row.reached;
            laid.exact = row_number >= o.exact_from_row;
            laid.known_last = true;  // not the last: another row came after it
            laying_.push_back(std::move(laid));
            ++row_number;
            return drawn < rows;
        });
        if (laying_.size() > walked_from) {
            // The walk's last row: the line's last unless the walk stopped there.
            LaidRow& last = laying_.back();
            last.known_last = !walk.stopped;
            last.last = !walk.stopped;
            last.next_line = walk.end;
        }
        if (walk.stopped) break;
        offset = walk.end;
        first_row = 0;
    }
    std::swap(laid_, laying_);
    if (drawn < rows) reached = size;  // a screen that is not full reaches the end
    for (; drawn < rows; ++drawn) put_row(drawn, {});
    session_.spool.need_until(reached);
    session_.status.set_position(static_cast<int32_t>(std::min<int64_t>(top_line_ + 1, INT32_MAX)), reached);
}

bool TextView::at_last_row() {
    if (file_.next_line_start(top_offset_) < file_.size()) return false;
    return top_row_ + 1 >= rows_of(top_offset_);
}

void TextView::rows_down(int64_t count) {
    int64_t top_rows = -1;  // of the top line, once needed
    for (int64_t k = 0; k < count; ++k) {
        if (top_rows < 0) top_rows = rows_of(top_offset_);
        if (top_row_ + 1 < top_rows) {
            ++top_row_;
            continue;
        }
        const int64_t next = file_.next_line_start(top_offset_);
        if (next >= file_.size()) return;
        top_offset_ = next;
        ++top_line_;
        top_row_ = 0;
        top_rows = -1;
        // The index grows as the view passes its marks.
        if (top_line_ % LINES_PER_MARK == 0 && static_cast<int64_t>(marks_.size()) == top_line_ / LINES_PER_MARK)
            marks_.push_back(top_offset_);
    }
}

void TextView::rows_up(int64_t count) {
    for (int64_t k = 0; k < count; ++k) {
        if (top_row_ > 0) {
            --top_row_;
            continue;
        }
        if (top_offset_ == 0) return;
        top_offset_ = file_.line_start_before(top_offset_);
        --top_line_;
        top_row_ = rows_of(top_offset_) - 1;
    }
}

void TextView::count_to_end() {
    if (lines_) return;
    const int64_t from_line = static_cast<int64_t>(marks_.size() - 1) * LINES_PER_MARK;
    const int64_t counted = file_.count_lines(
        marks_.back(), from_line, LINES_PER_MARK, [this](int64_t start) { marks_.push_back(start); },
        [] { return true; });
    const int64_t size = file_.size();
    std::size_t n = 0;
    const uint8_t* last = size > 0 ? file_.bytes_at(size - 1, n) : nullptr;
    // A last line without its LF is a line too.
    lines_ = from_line + counted + (last != nullptr && *last != '\n' ? 1 : 0);
    // The file's end may lie on a mark: that line is empty and is no line.
    while (marks_.size() > 1 && marks_.back() >= size) marks_.pop_back();
}

void TextView::end() {
    StatusLine& status = session_.status;
    session_.wait_before_end();
    follow_file_size();
    count_to_end();
    status.clear_message();
    // Back from the end, line by line, until the rows fill the screen.
    int64_t need = text_rows();
    int64_t line_end = file_.size();
    int64_t line = *lines_ - 1;
    top_offset_ = top_line_ = top_row_ = 0;
    while (line_end > 0) {
        const int64_t start = file_.line_start_before(line_end);
        const int64_t rows = rows_of(start);
        if (rows >= need) {
            top_offset_ = start;
            top_line_ = line;
            top_row_ = rows - need;
            break;
        }
        need -= rows;
        line_end = start;
        --line;
    }
    redraw();
}

bool TextView::run(Command command) {
    follow_file_size();  // moves go as far as what has arrived by now
    const int half = std::max(1, width() / 2);
    switch (command) {
    // A page keeps one row of the last screen, as the line view keeps its
    // bottom line.
    case Command::next_page: rows_down(std::max(1, text_rows() - 1)); break;
    case Command::previous_page: rows_up(std::max(1, text_rows() - 1)); break;
    case Command::line_down:
        if (!at_last_row()) rows_down(1);
        break;
    case Command::line_up: rows_up(1); break;
    case Command::column_right:
        window_ += half;
        top_row_ = 0;
        break;
    case Command::column_left:
        window_ = std::max<int64_t>(0, window_ - half);
        top_row_ = 0;
        break;
    case Command::top:
        top_offset_ = top_line_ = top_row_ = window_ = 0;
        marked_.reset();  // Home ends the marking, as a new search does
        break;
    case Command::end: end(); return true;
    // The text view shows every sequence as the terminal would: there is no
    // plain display to switch to, and no clearing between pages.
    case Command::toggle_ansi: case Command::toggle_clrscr: break;
    default: return false;
    }
    redraw();
    return true;
}

// Over piped input still arriving the search reads on past what has come,
// a step at a time, taking up again at the last line it looked at, which
// may have grown since; a key stops it there, and the view stays as it was.
void TextView::find(const SearchText& text) {
    follow_file_size();
    InputSpool& spool = session_.spool;
    // The search starts on the line after the top one, which has not begun
    // while the top line is still arriving.
    int64_t from = file_.next_line_start(top_offset_);
    int64_t from_line = top_line_ + 1;
    bool begun = from < file_.size() || file_.follows_lf(from);
    const int64_t first = from;
    bool announced = false;
    TextFile::Found found;
    for (;;) {
        found = file_.find_showing(
            from, from_line, text, LINES_PER_MARK,
            [this](int64_t line, int64_t offset) {
                if (static_cast<int64_t>(marks_.size()) == line / LINES_PER_MARK) marks_.push_back(offset);
            },
            [&](int64_t offset) {
                if (announced || offset - first <= LONG_SEARCH_BYTES) return;
                announce_long_search(session_);
                announced = true;
            });
        if (found.found || !spool.receiving()) break;
        const int64_t searched = file_.size();
        if (!announced) announce_long_search(session_);
        announced = true;
        if (!spool.wait_for_size(session_.console, searched + SEARCH_READ_STEP)) {
            // The key that stopped it does nothing else.
            while (session_.console.keys_waiting() > 0) session_.read_code();
            session_.status.clear_message();
            redraw();
            return;
        }
        follow_file_size();
        if (file_.size() == searched) break;  // it ended with nothing more
        if (begun) {
            from = found.offset;
            from_line = found.line;
        } else {
            from = file_.next_line_start(top_offset_);
            begun = from < file_.size() || file_.follows_lf(from);
        }
    }
    session_.status.clear_message();
    if (!found.found) {
        session_.flash("..not found!");
        return;
    }
    top_offset_ = found.offset;
    top_line_ = found.line;
    top_row_ = 0;
    marked_ = text;
    redraw();
}

KeysHelp TextView::keys_help() const {
    static const char* const LINES[] = {
        "PgDn Enter Space   next page",
        "PgUp               previous page",
        "Down Up            one row down, up",
        "Right Left         half a screen right, left (lines cut, not wrapped)",
        "Home End           top, last screenful of the file",
        "U                  the line view",
        "W                  the art view",
        "F /                find a text, from the line after the top line",
        "N                  search next: the same text again",
        "L                  load another file (Tab completes the name)",
    };
    return LINES;
}
