// Each redraw draws the whole window from the list; the SAUCE titles of the
// rows in it are read first, once each, so a long list costs only what it
// shows. A terminal wider than 80 columns gets the list on the text screen,
// as wide art does, in the same VGA colours as the pc screen's cells.
#include "app/list_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/open_file.h"
#include "app/session.h"
#include "common/cp437.h"
#include "common/pc_colours.h"
#include "pack/pack_list.h"

namespace {

constexpr uint8_t ATTR_CHOSEN = 0x70;  // black on light grey: the text's colours reversed

TextColour vga(int pc_colour) {
    const uint32_t rgb = vga_rgb(pc_colour);
    return TextColour::rgb(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

TextScreenCell text_cell_of(ScreenCell cell) {
    TextScreenCell shown;
    shown.ch = cp437_to_unicode(cell_char(cell));
    shown.style = {vga(cell_attr(cell) & 15), vga(cell_attr(cell) >> 4), 0};
    return shown;
}

}  // namespace

bool ListView::on_text_screen() const { return session_.console.terminal_columns() > SCREEN_COLS; }

int ListView::width() const { return on_text_screen() ? session_.console.terminal_columns() : SCREEN_COLS; }

int ListView::rows() const {
    return on_text_screen() ? std::max(1, session_.console.terminal_rows() - 1) : session_.settings.text_rows;
}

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
    list_->home(rows());
    redraw();
}

void ListView::resized() { redraw(); }

void ListView::redraw() {
    const int rows = this->rows();
    const int width = this->width();
    const bool text_screen = on_text_screen();
    PackList& list = *list_;
    list.choose(list.chosen(), rows);  // the window fitted to the screen as it is now
    list.read_titles(list.top(), static_cast<std::size_t>(rows));
    TextConsole& console = session_.console;
    console.set_screen_mode(text_screen ? ScreenMode::text : ScreenMode::pc, session_.settings.text_rows);
    std::vector<ScreenCell> cells(static_cast<std::size_t>(width));
    for (int i = 0; i < rows; ++i) {
        const std::size_t k = list.top() + static_cast<std::size_t>(i);
        if (k < list.size()) {
            list.row_cells(k, k == list.chosen() ? ATTR_CHOSEN : ATTR_TEXT, cells.data(), width);
        } else {
            std::fill(cells.begin(), cells.end(), make_cell(' ', ATTR_TEXT));
        }
        for (int c = 0; c < width; ++c) {
            if (text_screen) {
                console.put_text_cell(i, c, text_cell_of(cells[static_cast<std::size_t>(c)]));
            } else {
                console.put_cell(i * SCREEN_COLS + c, cells[static_cast<std::size_t>(c)]);
            }
        }
    }
    StatusLine& status = session_.status;
    status.set_fields({list.entry_field().c_str()});
    status.set_size(static_cast<int64_t>(list.size()));
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(list.top()) + rows, static_cast<int64_t>(list.size()));
    status.set_position(static_cast<int32_t>(list.top() + 1), bottom);
}

// End and Find need every header: those still to come are read here, with
// "Please wait..." shown, until a key pressed meanwhile says stop (that key
// stays queued; keys typed ahead of the command stop nothing).
bool ListView::wait_for_list() {
    PackList& list = *list_;
    if (!list.loading()) return true;
    StatusLine& status = session_.status;
    status.set_message("Please wait...");
    TextConsole& console = session_.console;
    console.present();
    const std::size_t typed_ahead = console.keys_waiting();
    while (list.loading() && !(console.key_ready() && console.keys_waiting() > typed_ahead)) list.load_more();
    status.clear_message();
    return !list.loading();
}

bool ListView::run(Command command) {
    const int rows = this->rows();
    PackList& list = *list_;
    if (command == Command::end) wait_for_list();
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
    int64_t found = list_->find(text);
    if (found < 0 && wait_for_list()) found = list_->find(text);
    if (found < 0) {
        session_.flash("..not found!");
        return;
    }
    list_->choose(static_cast<std::size_t>(found), rows());
    redraw();
}
