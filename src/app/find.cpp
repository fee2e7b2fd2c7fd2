// The highlight is kept beside the screen: the cells it changed are held,
// so the next key can put them back whatever it redraws.
#include "app/find.h"

#include <string>

#include "app/ask.h"
#include "app/highlight.h"
#include "app/session.h"
#include "console/text_console.h"

namespace {

// 0x07 becomes 0x70, 0x1E (yellow on blue) 0xE1: the background half keeps
// its bit 3, which shows as a bright background.
constexpr uint8_t swap_halves(uint8_t attr) { return static_cast<uint8_t>(attr << 4 | attr >> 4); }

}  // namespace

void announce_long_search(Session& session) {
    session.status.set_message("Please wait...");
    session.console.present();
}

void highlight_match(TextConsole& console, Highlight& highlight, const SearchText& text) {
    const int column = find_in_cells(console.cells(), SCREEN_COLS, text);
    if (column < 0) return;
    highlight.first = column;
    highlight.count = text.length();
    for (int k = 0; k < highlight.count; ++k) {
        const ScreenCell cell = console.cell(column + k);
        highlight.kept[k] = cell;
        console.put_cell(column + k, make_cell(cell_char(cell), swap_halves(cell_attr(cell))));
    }
}

void end_highlight(TextConsole& console, Highlight& highlight) {
    for (int k = 0; k < highlight.count; ++k) console.put_cell(highlight.first + k, highlight.kept[k]);
    highlight.count = 0;
}

bool Finder::choose_text(Session& session, bool again, bool any_character) {
    if (again && !last_.empty()) return true;
    std::string typed;
    if (!ask(session, PromptKind::find, typed, any_character)) return false;
    const int length = static_cast<int>(typed.size());
    last_ = any_character ? SearchText::from_utf8(typed.c_str(), length) : SearchText(typed.c_str(), length);
    // The prompt leaves the terminal as the search starts, not when it ends.
    session.console.present();
    return !last_.empty();
}
