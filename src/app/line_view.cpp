// The line view's moves change page, line_in_page and hscroll and redraw;
// the limits come from last_line and the 13000 slots of the page index.
// The view keeps no copy of the text.
#include "app/line_view.h"

#include <algorithm>
#include <sys/stat.h>

#include "app/find.h"
#include "app/session.h"
#include "view/line_search.h"
#include "view/line_stream.h"
#include "view/page_index.h"

namespace {

constexpr int16_t MAX_HSCROLL = 944;  // the window then ends at line column 1023
// A search past what has arrived of a pipe goes on once this much more has.
constexpr int64_t SEARCH_READ_STEP = int64_t{1} << 20;

}  // namespace

int32_t LineView::top_line() const {
    return static_cast<int32_t>(page_) * (session_.settings.text_rows - 1) + line_in_page_;
}

void LineView::open_file() {
    page_ = line_in_page_ = hscroll_ = max_page_ = 0;
    stream_.seek_end();
    file_size_ = stream_.tell();
    session_.status.set_size(file_size_);
}

void LineView::show_first() {
    session_.status.set_fields({});
    redraw();
    session_.status.clear_message();
    session_.status.set_position(1, stream_.tell());
}

// With ANSI off the clear-screen mode has no effect, so its indicator reads
// Off; back on, it shows the mode as it really is.
void LineView::show_fields() {
    const Settings& settings = session_.settings;
    StatusLine& status = session_.status;
    status.set_fields({});
    status.set_size(file_size_);
    status.set_ansi(settings.ansi_enabled);
    status.set_clrscr(settings.ansi_enabled != 0 ? settings.clrscr_mode : 0);
}

void LineView::show_top() {
    page_ = line_in_page_ = hscroll_ = 0;
    redraw();
}

void LineView::redraw() {
    follow_file_size();
    render_page(session_.page_target(), stream_, index_, page_, line_in_page_, hscroll_);
    shown_end_ = stream_.tell();
    session_.spool.need_until(shown_end_);
}

void LineView::input_ended() {
    follow_file_size();
    session_.status.set_position(top_line() + 1, shown_end_);
}

// The file as it is now. When its size has changed its end is found again;
// when it has shrunk, the index entries at or past its end are dropped and a
// view that stood there goes back to the last page left, so no page, End or
// percentage lies beyond the file.
void LineView::follow_file_size() {
    struct stat st;
    if (::fstat(stream_.descriptor(), &st) != 0 || st.st_size == file_size_) return;
    const int64_t size = st.st_size;
    if (size < file_size_) {
        int kept = 1;
        while (kept < PAGE_SLOTS && index_.entry[kept] > 0 && index_.entry[kept] < size) ++kept;
        std::fill(index_.entry + kept, index_.entry + PAGE_SLOTS, 0);
        const int16_t last_kept = static_cast<int16_t>(kept - 1);
        if (page_ > last_kept) {
            page_ = last_kept;
            line_in_page_ = 0;
        }
        max_page_ = std::min(max_page_, last_kept);
    }
    session_.settings.last_line = LAST_LINE_UNKNOWN;
    file_size_ = size;
    session_.status.set_size(size);
}

void LineView::next_page() {
    ++page_;
    if (top_line() > session_.settings.last_line) {
        --page_;
    } else if (page_ >= PAGE_SLOTS) {
        --page_;
        session_.flash("..too many Pages!");
        return;
    }
    redraw();
}

void LineView::previous_page() {
    if (page_ == 0 && line_in_page_ > 0) line_in_page_ = 0;
    page_ = static_cast<int16_t>(std::max(0, page_ - 1));
    redraw();
}

void LineView::line_up() {
    if (--line_in_page_ < 0) {
        if (page_ == 0) {
            line_in_page_ = 0;
        } else {
            --page_;
            line_in_page_ = static_cast<int16_t>(session_.settings.text_rows - 2);
        }
    }
    redraw();
}

void LineView::line_down() {
    ++line_in_page_;
    if (top_line() > session_.settings.last_line) --line_in_page_;
    if (line_in_page_ == session_.settings.text_rows - 1) {
        // The page after the last slot has no entry: stay, as Next page does.
        if (page_ + 1 >= PAGE_SLOTS) {
            --line_in_page_;
        } else {
            line_in_page_ = 0;
            ++page_;
        }
    }
    redraw();
}

void LineView::end() {
    StatusLine& status = session_.status;
    session_.wait_before_end();
    follow_file_size();
    EndScan scan = index_to_end(stream_, index_, max_page_, session_.settings.text_rows);
    status.clear_message();
    if (scan.index_full) {
        page_ = 0;
        session_.flash("File too big..!");
        return;
    }
    page_ = scan.last_page;
    line_in_page_ = 0;
    redraw();
}

void LineView::toggle_clrscr() {
    Settings& settings = session_.settings;
    if (settings.ansi_enabled == 0) return;
    settings.clrscr_mode = settings.clrscr_mode == 0 ? 1 : 0;
    session_.status.set_clrscr(settings.clrscr_mode);
    redraw();
}

bool LineView::run(Command command) {
    max_page_ = std::max(max_page_, page_);
    switch (command) {
    case Command::next_page: next_page(); return true;
    case Command::previous_page: previous_page(); return true;
    case Command::line_up: line_up(); return true;
    case Command::line_down: line_down(); return true;
    case Command::column_left:
        hscroll_ = static_cast<int16_t>(std::max(0, hscroll_ - 1));
        redraw();
        return true;
    case Command::column_right:
        hscroll_ = static_cast<int16_t>(std::min<int>(MAX_HSCROLL, hscroll_ + 1));
        redraw();
        return true;
    case Command::top:
        page_ = 0;
        line_in_page_ = 0;
        redraw();
        return true;
    case Command::end: end(); return true;
    case Command::toggle_clrscr: toggle_clrscr(); return true;
    default: return false;
    }
}

KeysHelp LineView::keys_help() const {
    static const char* const LINES[] = {
        "PgDn Enter Space   next page",
        "PgUp               previous page",
        "Down Up            one line down, up",
        "Right Left         one column right, left",
        "Home End           top, last page of the file",
        "A                  ANSI display on or off",
        "C                  clear the screen before each page, on or off",
        "W                  the art view",
        "S                  the SAUCE record: title, author, comments",
        "F /                find a text, from the line after the top line",
        "N                  search next: the same text again",
        "L                  load another file (Tab completes the name)",
    };
    return LINES;
}

// Over piped input still arriving the search reads on past what has come,
// a step at a time, taking up again at the last line it looked at; a key
// stops it there, and the view stays as it was.
void LineView::find(const SearchText& text) {
    follow_file_size();
    auto notice = [this] { announce_long_search(session_); };
    InputSpool& spool = session_.spool;
    int16_t from_page = page_;
    int16_t from_line = line_in_page_;
    SearchResult result;
    for (;;) {
        result = search_lines(session_.settings, stream_, index_, from_page, from_line, text, notice);
        const int64_t searched = file_size_;
        if (result.kind != SearchResult::Kind::not_found || !spool.receiving()) break;
        announce_long_search(session_);
        if (!spool.wait_for_size(session_.console, searched + SEARCH_READ_STEP)) {
            while (session_.console.keys_waiting() > 0) session_.read_code();
            session_.status.clear_message();
            redraw();
            return;
        }
        follow_file_size();
        if (file_size_ == searched) break;  // it ended with nothing more
        from_page = result.page;
        from_line = result.line_in_page;
    }
    session_.status.clear_message();
    switch (result.kind) {
    case SearchResult::Kind::found:
        page_ = result.page;
        line_in_page_ = result.line_in_page;
        redraw();
        highlight_match(session_.console, session_.highlight, text);
        return;
    case SearchResult::Kind::not_found: session_.flash("..not found!"); return;
    case SearchResult::Kind::index_full: session_.flash("File too big..!"); return;
    }
}
