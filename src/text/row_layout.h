// Places a decoded line on screen rows. At window column 0 the line wraps
// at the screen's width; moved sideways, the line is one row cut to the
// window. Rows are handed out as they complete, so a line of any length is
// laid out with one row in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text_cell.h"

class RowLayout {
public:
    // `width` columns from column `window` of the line (0: wrapped rows).
    // Without `keep_cells` the rows handed out are empty: for counting.
    RowLayout(int width, int64_t window, bool keep_cells = true);

    // Lays out the next cells; `row_done(const std::vector<TextCell>&)` gets
    // each row that is complete. A row's cells are in column order, their
    // widths adding up to at most `width`: tabs as blanks, a mark (width 0)
    // right after its character, at most TextDecoder::MARKS_KEPT of them.
    template <class RowDone>
    void place(const TextCell* cells, std::size_t count, RowDone&& row_done) {
        for (std::size_t k = 0; k < count; ++k) {
            if (needs_new_row(cells[k])) {
                row_done(static_cast<const std::vector<TextCell>&>(row_));
                start_row();
            }
            put(cells[k]);
        }
    }
    // The line's last row (every line has at least one).
    template <class RowDone>
    void finish(RowDone&& row_done) {
        row_done(static_cast<const std::vector<TextCell>&>(row_));
        start_row();
    }
    // Moved sideways, and nothing more of the line can reach the window.
    bool past_window() const { return window_ > 0 && column_ >= window_ + width_; }

private:
    bool needs_new_row(const TextCell& cell) const;
    void start_row();
    void put(const TextCell& cell);
    void blanks(int64_t from, int64_t to, const TextStyle& style);

    int width_;
    int64_t window_;
    int64_t column_ = 0;  // of the row when wrapping, of the line when moved
    bool last_shown_ = false;  // the last character is on the row, so its marks are
    int marks_ = 0;            // on the row after the last character
    bool keep_cells_;
    std::vector<TextCell> row_;
};

// The rows of a whole line at once, for lines known to be short.
std::vector<std::vector<TextCell>> lay_out(const std::vector<TextCell>& cells, int width, int64_t window);

// How many wrapped rows of `width` columns a line's bytes (up to and
// including its LF) take. Printable ASCII is counted without decoding.
int64_t line_rows(const uint8_t* line, std::size_t length, int width);
