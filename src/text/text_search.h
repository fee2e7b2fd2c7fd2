// The search of the text view: the typed text against what a line shows
// once decoded (escape sequences and overstrike gone, UTF-8 read), ASCII
// letters without case. A tab counts as one blank. The matcher is fed one
// cell at a time, so a line of any length is searched in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text_cell.h"
#include "common/search_text.h"

class TextMatcher {
public:
    explicit TextMatcher(const SearchText& text);

    // The next cell of the line; true when a match ends on it.
    bool next(const TextCell& cell);

private:
    const SearchText& text_;
    int matched_ = 0;
    // Where to go on when the character after `k` matched ones differs,
    // so each cell is looked at once.
    int fallback_[SearchText::LIMIT + 1] = {};
};

// Whether the line (its bytes up to and including its LF) shows the text.
bool text_line_shows(const uint8_t* line, std::size_t length, const SearchText& text);

// Puts every match in the decoded cells in reverse video, as the view shows
// a match; false when there is none.
bool mark_matches(std::vector<TextCell>& cells, const SearchText& text);
