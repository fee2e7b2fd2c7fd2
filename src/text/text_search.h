// The search of the text view: the typed text against what a line shows
// once decoded (escape sequences and overstrike gone, UTF-8 read), ASCII
// letters without case, any other character as it is. A tab counts as one
// blank. The matcher is fed one cell at a time, so a line of any length is
// searched in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/text_cell.h"
#include "common/search_text.h"

class TextMatcher {
public:
    explicit TextMatcher(const SearchText& text);

    // The next cell of the line; true when a match ends on it.
    bool next(const TextCell& cell);
    int length() const { return length_; }

private:
    // The text's own characters, so a matcher can be copied and kept
    // (a walk's resume points) apart from the text it was made from.
    char32_t chars_[SearchText::LIMIT] = {};
    int length_ = 0;
    int matched_ = 0;
    // Where to go on when the character after `k` matched ones differs,
    // so each cell is looked at once.
    int fallback_[SearchText::LIMIT + 1] = {};
};

// Cells on their way from the decoder to the layout, held back as long as
// a match could still end on them, so every match shows in reverse video,
// also one that runs over a row's end.
class MatchMarker {
public:
    explicit MatchMarker(const SearchText* text) {
        if (text != nullptr && !text->empty()) matcher_.emplace(*text);
    }

    // Passes `in` on to `out`, keeping back the cells a match may still need.
    void pass(const std::vector<TextCell>& in, std::vector<TextCell>& out);
    // The line has ended: every cell held goes on.
    void flush(std::vector<TextCell>& out);

private:
    std::optional<TextMatcher> matcher_;
    std::vector<TextCell> held_;  // at most LIMIT cells and a few marks
    bool marking_marks_ = false;
};

// Whether the line (its bytes up to and including its LF) shows the text.
bool text_line_shows(const uint8_t* line, std::size_t length, const SearchText& text);

// Puts every match in the decoded cells in reverse video, as the view shows
// a match; false when there is none.
bool mark_matches(std::vector<TextCell>& cells, const SearchText& text);
