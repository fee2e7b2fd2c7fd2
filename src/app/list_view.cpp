// Each redraw draws the whole window from the list; the SAUCE titles of the
// rows in it are read first, once each, so a long list costs only what it
// shows.
#include "app/list_view.h"

#include <algorithm>
#include <string>

#include "app/open_file.h"
#include "app/session.h"
#include "pack/pack_list.h"

namespace {

constexpr uint8_t ATTR_CHOSEN = 0x70;  // black on light grey: the text's colours reversed

}  // namespace

// The status row names the archive as it names a file, or the command
// line's names as a whole.
void ListView::show_fields() {
    StatusLine& status = session_.status;
    status.set_fields({list_->entry_field().c_str()});
    status.set_list_position("");
    if (list_->of_archive()) {
        status.set_name(display_name(list_->archive_name()));
    } else {
        status.set_name_as_written("(files)");
    }
}

void ListView::show_top() {
    list_->home(session_.settings.text_rows);
    redraw();
}

void ListView::redraw() {
    const int rows = session_.settings.text_rows;
    PackList& list = *list_;
    list.read_titles(list.top(), static_cast<std::size_t>(rows));
    TextConsole& console = session_.console;
    ScreenCell cells[SCREEN_COLS];
    for (int i = 0; i < rows; ++i) {
        const std::size_t k = list.top() + static_cast<std::size_t>(i);
        if (k < list.size()) {
            list.row_cells(k, k == list.chosen() ? ATTR_CHOSEN : ATTR_TEXT, cells);
        } else {
            std::fill(std::begin(cells), std::end(cells), make_cell(' ', ATTR_TEXT));
        }
        for (int c = 0; c < SCREEN_COLS; ++c) console.put_cell(i * SCREEN_COLS + c, cells[c]);
    }
    StatusLine& status = session_.status;
    status.set_fields({list.entry_field().c_str()});
    status.set_size(static_cast<int64_t>(list.size()));
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(list.top()) + rows, static_cast<int64_t>(list.size()));
    status.set_position(static_cast<int32_t>(list.top() + 1), bottom);
}

bool ListView::run(Command command) {
    const int rows = session_.settings.text_rows;
    PackList& list = *list_;
    switch (command) {
    case Command::line_up: list.line_up(rows); break;
    case Command::line_down: list.line_down(rows); break;
    case Command::previous_page: list.page_up(rows); break;
    case Command::next_page: list.page_down(rows); break;
    case Command::top: list.home(rows); break;
    case Command::end: list.end(rows); break;
    case Command::column_left: case Command::column_right:
    case Command::toggle_ansi: case Command::toggle_clrscr: case Command::toggle_view:
    case Command::toggle_text: case Command::toggle_ice: return true;
    default: return false;
    }
    redraw();
    return true;
}

KeysHelp ListView::keys_help() const {
    static const char* const LINES[] = {
        "Down Up            the next, the previous entry",
        "PgDn Space PgUp    a page of entries down, up",
        "Home End           the first, the last entry",
        "Enter              open the chosen entry",
        "> .  < ,           open the next, the previous entry",
        "F /                find a name, below the chosen entry",
        "N                  search next: the same name again",
        "S                  the chosen entry's SAUCE record",
    };
    return LINES;
}

void ListView::find(const SearchText& text) {
    const int64_t found = list_->find(text);
    if (found < 0) {
        session_.flash("..not found!");
        return;
    }
    list_->choose(static_cast<std::size_t>(found), session_.settings.text_rows);
    redraw();
}
