// The highlight is made on the screen, not in the renderers: after the
// redraw that puts the match at the top, the first run of cells on the top
// row that spells the text gets its attribute halves swapped; the cells are
// kept so the next key puts them back even when it redraws nothing.
#include "app/find.h"

#include <string>

#include "app/art_view.h"
#include "app/ask.h"
#include "common/settings.h"
#include "common/types.h"
#include "console/text_console.h"
#include "status/status_line.h"
#include "view/line_search.h"

namespace {

// The art view searches this many cells before it shows that it is busy.
constexpr int64_t LONG_SEARCH_CELLS = 2000000;

struct Highlight {
    int first = 0;  // cell index of the run
    int count = 0;  // 0: none shown
    ScreenCell kept[SearchText::LIMIT];
};
Highlight highlight;

// 0x07 becomes 0x70, 0x1E (yellow on blue) 0xE1: the background half keeps
// its bit 3, which shows as a bright background.
constexpr uint8_t swap_halves(uint8_t attr) { return static_cast<uint8_t>(attr << 4 | attr >> 4); }

void announce_long_search() {
    status_line->set_message("Please wait...");
    console.present();
}

}  // namespace

void highlight_match(const SearchText& text) {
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

bool Finder::choose_text(bool again) {
    if (again && !last_.empty()) return true;
    std::string typed;
    if (!ask(PromptKind::find, typed)) return false;
    last_ = SearchText(typed.c_str(), static_cast<int>(typed.size()));
    return !last_.empty();
}

bool find_in_lines(LineStream& stream, PageIndex& index, int16_t& page, int16_t& line_in_page,
                   const SearchText& text) {
    const SearchResult result = search_lines(stream, index, page, line_in_page, text, announce_long_search);
    status_line->clear_message();
    switch (result.kind) {
    case SearchResult::Kind::found:
        page = result.page;
        line_in_page = result.line_in_page;
        return true;
    case SearchResult::Kind::not_found: status_line->flash_message("..not found!"); break;
    case SearchResult::Kind::index_full: status_line->flash_message("File too big..!"); break;
    }
    return false;
}


void find_in_art(ArtView& art, const SearchText& text) {
    const Canvas& canvas = art.canvas();
    const int width = canvas.width();
    const int32_t rows = canvas.rows();
    const bool long_search = static_cast<int64_t>(rows - art.top_row()) * width > LONG_SEARCH_CELLS;
    if (long_search) announce_long_search();
    // A row never drawn on is blanks alone.
    bool blank_matches = text.length() <= width;
    for (int k = 0; k < text.length(); ++k) blank_matches = blank_matches && text.folded(k) == ' ';
    int32_t found = -1;
    for (int32_t row = art.top_row() + 1; row < rows && found < 0; ++row) {
        const ScreenCell* cells = canvas.row(row);
        if (cells == nullptr ? blank_matches : find_in_cells(cells, width, text) >= 0) found = row;
    }
    if (long_search) status_line->clear_message();
    if (found < 0) {
        status_line->flash_message("..not found!");
        return;
    }
    art.show_from(found);
    highlight_match(text);
}

void end_highlight() {
    for (int k = 0; k < highlight.count; ++k) console.put_cell(highlight.first + k, highlight.kept[k]);
    highlight.count = 0;
}
