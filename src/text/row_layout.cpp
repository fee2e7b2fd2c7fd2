// Tab stops every 8 columns from the start of the row (of the line when
// moved sideways); a wide character never straddles a wrap, and half of
// one at the window's edge shows as a blank.
#include "text/row_layout.h"

#include <algorithm>

#include "text/text_decoder.h"

namespace {

constexpr int TAB_STOP = 8;
// Bytes decoded at a time: the cells of a long line stay small.
constexpr std::size_t PIECE = 4096;

}  // namespace

RowLayout::RowLayout(int width, int64_t window, bool keep_cells)
    : width_(std::max(width, 1)), window_(std::max<int64_t>(window, 0)), keep_cells_(keep_cells) {}

bool RowLayout::needs_new_row(const TextCell& cell) const {
    if (window_ > 0 || (cell.width == 0 && !cell.tab)) return false;
    // A tab at the row's end starts the next row like any character.
    const int needed = cell.tab ? 1 : std::min<int>(cell.width, width_);
    return column_ + needed > width_;
}

void RowLayout::start_row() {
    row_.clear();
    column_ = 0;
    last_shown_ = false;
    marks_ = 0;
}

void RowLayout::blanks(int64_t from, int64_t to, const TextStyle& style) {
    if (!keep_cells_) return;
    for (int64_t c = std::max(from, window_); c < std::min(to, window_ + width_); ++c) {
        row_.push_back(TextCell{U' ', style, 1, false});
    }
}

void RowLayout::put(const TextCell& cell) {
    if (cell.tab) {
        int64_t next = (column_ / TAB_STOP + 1) * TAB_STOP;
        if (window_ == 0) next = std::min<int64_t>(next, width_);
        blanks(column_, next, cell.style);
        column_ = next;
        last_shown_ = false;
        return;
    }
    if (cell.width == 0) {
        // However the cells were made, a row holds at most its columns'
        // characters and a few marks on each.
        if (last_shown_ && keep_cells_ && marks_ < TextDecoder::MARKS_KEPT) {
            row_.push_back(cell);
            ++marks_;
        }
        return;
    }
    marks_ = 0;
    // A wide character on a one-column screen cannot be drawn at all.
    if (cell.width > width_) {
        blanks(column_, column_ + 1, cell.style);
        column_ += 1;
        last_shown_ = false;
        return;
    }
    const int64_t end = column_ + cell.width;
    if (column_ >= window_ && end <= window_ + width_) {
        if (keep_cells_) row_.push_back(cell);
        last_shown_ = true;
    } else {
        blanks(column_, end, cell.style);
        last_shown_ = false;
    }
    column_ = end;
}

std::vector<std::vector<TextCell>> lay_out(const std::vector<TextCell>& cells, int width, int64_t window) {
    std::vector<std::vector<TextCell>> rows;
    auto keep = [&rows](const std::vector<TextCell>& row) { rows.push_back(row); };
    RowLayout layout(width, window);
    layout.place(cells.data(), cells.size(), keep);
    layout.finish(keep);
    return rows;
}

int64_t line_rows(const uint8_t* line, std::size_t length, int width) {
    std::size_t shown = length;
    if (shown > 0 && line[shown - 1] == '\n') --shown;
    if (shown > 0 && line[shown - 1] == '\r' && shown < length) --shown;
    if (std::all_of(line, line + shown, [](uint8_t b) { return b >= 0x20 && b < 0x7F; })) {
        const int64_t w = std::max(width, 1);
        return std::max<int64_t>(1, (static_cast<int64_t>(shown) + w - 1) / w);
    }
    int64_t rows = 0;
    auto count = [&rows](const std::vector<TextCell>&) { ++rows; };
    RowLayout layout(width, 0, false);
    TextDecoder decoder;
    std::vector<TextCell> cells;
    cells.reserve(std::min<std::size_t>(length, PIECE) + 2);
    std::size_t at = 0;
    while (at < length && !decoder.ended()) {
        cells.clear();
        at += decoder.feed(line + at, std::min<std::size_t>(length - at, PIECE), cells);
        layout.place(cells.data(), cells.size(), count);
    }
    cells.clear();
    decoder.finish(cells);
    layout.place(cells.data(), cells.size(), count);
    layout.finish(count);
    return rows;
}
