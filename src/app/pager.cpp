// The pager owns the view position for as long as the file is shown and
// turns each key code into a move or a mode change and a redraw. It keeps
// no copy of the text: every redraw reads the file again from the index.
// The art view, when it is on, takes the same commands over the canvas.
#include "app/pager.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "app/art_view.h"
#include "app/ask.h"
#include "app/find.h"
#include "app/open_file.h"
#include "common/key_codes.h"
#include "common/settings.h"
#include "console/text_console.h"
#include "status/status_line.h"
#include "view/input_spool.h"
#include "view/line_stream.h"
#include "view/page_index.h"
#include "view/page_renderer.h"

namespace {

constexpr int16_t MAX_HSCROLL = 944;  // the window then ends at line column 1023

enum class Command {
    none, next_page, previous_page, line_up, line_down, column_left, column_right, top, end,
    toggle_ansi, toggle_clrscr, toggle_view, find, search_next, load,
};

// One table for plain character codes and the second codes of extended
// keys: nothing tells them apart, so typed 'Q' pages down like PgDn.
Command command_for(uint8_t code) {
    switch (code) {
    case key_code::enter: case key_code::space: case key_code::page_down: return Command::next_page;
    case key_code::page_up: return Command::previous_page;
    case key_code::up: return Command::line_up;
    case key_code::down: return Command::line_down;
    case key_code::left: return Command::column_left;
    case key_code::right: return Command::column_right;
    case key_code::home: return Command::top;
    case key_code::end: return Command::end;
    case 65: case 97: return Command::toggle_ansi;
    case 67: case 99: return Command::toggle_clrscr;
    case 87: case 119: return Command::toggle_view;  // 'W', 'w'
    case 70: case 102: return Command::find;          // 'F', 'f'
    case 78: case 110: return Command::search_next;   // 'N', 'n'
    case 76: case 108: return Command::load;          // 'L', 'l'
    default: return Command::none;
    }
}

struct View {
    LineStream& stream;
    PageIndex& index;
    int16_t page = 0;
    int16_t line_in_page = 0;
    int16_t hscroll = 0;
    int16_t max_page = 0;
    int64_t file_size = 0;
    ArtView art{};
    Finder finder{};

    bool art_shown() const { return art_mode != 0 && ansi_enabled != 0; }

    int32_t top_line() const { return static_cast<int32_t>(page) * (text_rows - 1) + line_in_page; }
    void redraw() {
        follow_file_size();
        render_page(stream, index, page, line_in_page, hscroll);
    }

    // The file as it is now. When its size has changed its end is found
    // again; when it has shrunk, the index entries at or past its end are
    // dropped and a view that stood there goes back to the last page left,
    // so no page, End or percentage lies beyond the file.
    void follow_file_size() {
        struct stat st;
        if (::fstat(stream.descriptor(), &st) != 0 || st.st_size == file_size) return;
        const int64_t size = st.st_size;
        if (size < file_size) {
            int kept = 1;
            while (kept < PAGE_SLOTS && index.entry[kept] > 0 && index.entry[kept] < size) ++kept;
            std::fill(index.entry + kept, index.entry + PAGE_SLOTS, 0);
            const int16_t last_kept = static_cast<int16_t>(kept - 1);
            if (page > last_kept) {
                page = last_kept;
                line_in_page = 0;
            }
            max_page = std::min(max_page, last_kept);
        }
        last_line = LAST_LINE_UNKNOWN;
        file_size = size;
        status_line->set_size(size);
    }

    void next_page() {
        ++page;
        if (top_line() > last_line) {
            --page;
        } else if (page >= PAGE_SLOTS) {
            --page;
            status_line->flash_message("..too many Pages!");
            return;
        }
        redraw();
    }

    void previous_page() {
        if (page == 0 && line_in_page > 0) line_in_page = 0;
        page = static_cast<int16_t>(std::max(0, page - 1));
        redraw();
    }

    void line_up() {
        if (--line_in_page < 0) {
            if (page == 0) {
                line_in_page = 0;
            } else {
                --page;
                line_in_page = static_cast<int16_t>(text_rows - 2);
            }
        }
        redraw();
    }

    void line_down() {
        ++line_in_page;
        if (top_line() > last_line) --line_in_page;
        if (line_in_page == text_rows - 1) {
            // The page after the last slot has no entry: stay, as Next page does.
            if (page + 1 >= PAGE_SLOTS) {
                --line_in_page;
            } else {
                line_in_page = 0;
                ++page;
            }
        }
        redraw();
    }

    void end() {
        status_line->set_message("Please wait...");
        console.present();
        // Standard input still arriving: its end first, unless a key says stop.
        if (active_spool != nullptr) active_spool->wait_for_end();
        follow_file_size();
        EndScan scan = index_to_end(stream, index, max_page);
        status_line->clear_message();
        if (scan.index_full) {
            page = 0;
            status_line->flash_message("File too big..!");
            return;
        }
        page = scan.last_page;
        line_in_page = 0;
        redraw();
    }

    void toggle_ansi() {
        ansi_enabled = ansi_enabled == 0 ? 1 : 0;
        console.clear_screen();
        if (art_shown()) {
            enter_art(false);
            return;
        }
        status_line->set_ansi(ansi_enabled);
        // With ANSI off the clear-screen mode has no effect, so its indicator
        // reads Off; back on, it shows the mode as it really is.
        status_line->set_clrscr(ansi_enabled != 0 ? clrscr_mode : 0);
        redraw();
    }

    void toggle_clrscr() {
        if (ansi_enabled == 0) return;
        clrscr_mode = clrscr_mode == 0 ? 1 : 0;
        status_line->set_clrscr(clrscr_mode);
        redraw();
    }

    // Either way a new view starts at the top of the file.
    void enter_art(bool rebuild) {
        status_line->set_ansi(1);
        status_line->set_art(1);
        if (rebuild || !art.built()) art.build(stream.descriptor());
        art.show_top();
    }

    void leave_art() {
        console.clear_screen();
        status_line->set_art(0);
        status_line->set_size(file_size);
        status_line->set_ansi(ansi_enabled);
        status_line->set_clrscr(ansi_enabled != 0 ? clrscr_mode : 0);
        page = 0;
        line_in_page = 0;
        hscroll = 0;
        redraw();
    }

    // W: the art view is built again from the file as it is now.
    void toggle_view() {
        if (ansi_enabled == 0) return;
        art_mode = 1;
        console.clear_screen();
        enter_art(true);
    }

    // The view of a file from its top, as it starts: also for a file
    // loaded while viewing, in the modes as they stand.
    void start() {
        index.entry[0] = 0;
        console.set_attr(ATTR_TEXT);
        console.hide_cursor();
        console.clear_screen();
        status_line->set_message("Please wait. Loading...");
        console.present();
        stream.seek_end();
        file_size = stream.tell();
        status_line->set_size(file_size);
        if (art_shown()) {
            enter_art(true);
        } else {
            redraw();
            status_line->clear_message();
            status_line->set_position(1, stream.tell());
        }
    }

    void find(bool again) {
        if (!finder.choose_text(again)) return;
        if (art_shown()) {
            find_in_art(art, finder.text());
            return;
        }
        follow_file_size();
        if (find_in_lines(stream, index, page, line_in_page, finder.text())) {
            redraw();
            highlight_match(finder.text());
        }
    }

    // On success the old file is closed and everything start-up sets for
    // a file is set again; a refusal leaves the file being viewed as it was.
    void load() {
        std::string name;
        if (!ask(PromptKind::load, name)) return;
        char refusal[40];
        switch (open_file(name, stream)) {
        case OpenResult::opened: break;
        case OpenResult::not_found:
            std::snprintf(refusal, sizeof refusal, NOT_FOUND_FORMAT, name.c_str());
            status_line->flash_message(refusal);
            return;
        case OpenResult::not_regular:
            std::snprintf(refusal, sizeof refusal, NOT_REGULAR_FORMAT, name.c_str());
            status_line->flash_message(refusal);
            return;
        case OpenResult::no_memory:
            status_line->flash_message(NO_MEMORY_TEXT);
            return;
        }
        if (active_spool != nullptr) active_spool->stop();  // standard input is no longer viewed
        std::fill(std::begin(index.entry), std::end(index.entry), 0);  // as allocated
        last_line = LAST_LINE_UNKNOWN;
        page = line_in_page = hscroll = max_page = 0;
        art = ArtView{};
        status_line->set_name(display_name(name));
        start();
    }

    void run_art(Command command) {
        switch (command) {
        case Command::none: break;
        case Command::next_page: art.next_page(); break;
        case Command::previous_page: art.previous_page(); break;
        case Command::line_up: art.line_up(); break;
        case Command::line_down: art.line_down(); break;
        case Command::column_left: art.column_left(); break;
        case Command::column_right: art.column_right(); break;
        case Command::top: art.top(); break;
        case Command::end: art.end(); break;
        case Command::toggle_ansi:
            ansi_enabled = 0;
            leave_art();
            break;
        case Command::toggle_clrscr: break;  // no meaning on a canvas
        case Command::find: find(false); break;
        case Command::search_next: find(true); break;
        case Command::load: load(); break;
        case Command::toggle_view:
            art_mode = 0;
            leave_art();
            break;
        }
    }

    void run(Command command) {
        if (art_shown()) {
            run_art(command);
            return;
        }
        switch (command) {
        case Command::none: break;
        case Command::next_page: next_page(); break;
        case Command::previous_page: previous_page(); break;
        case Command::line_up: line_up(); break;
        case Command::line_down: line_down(); break;
        case Command::column_left:
            hscroll = static_cast<int16_t>(std::max(0, hscroll - 1));
            redraw();
            break;
        case Command::column_right:
            hscroll = static_cast<int16_t>(std::min<int>(MAX_HSCROLL, hscroll + 1));
            redraw();
            break;
        case Command::top:
            page = 0;
            line_in_page = 0;
            redraw();
            break;
        case Command::end: end(); break;
        case Command::toggle_ansi: toggle_ansi(); break;
        case Command::toggle_clrscr: toggle_clrscr(); break;
        case Command::toggle_view: toggle_view(); break;
        case Command::find: find(false); break;
        case Command::search_next: find(true); break;
        case Command::load: load(); break;
        }
    }
};

}  // namespace

void view_file(LineStream& stream, PageIndex& index) {
    View view{stream, index};
    view.start();

    for (;;) {
        uint8_t code = console.read_key();
        if (code == 0) code = console.read_key();
        end_highlight();
        if (code == key_code::escape) break;
        view.max_page = std::max(view.max_page, view.page);
        view.run(command_for(code));
    }

    stream.close();
    console.set_attr(ATTR_TEXT);
    console.clear_screen();
}
