// Matching is a prefix-function walk over the cells, since a line's cells
// come one at a time and a partial match must survive a piece boundary.
#include "text/text_search.h"

#include <algorithm>

#include "text/text_decoder.h"

namespace {

// Each decoded cell is folded to one character and fed to a matcher that remembers only how many
// characters of the text are matched so far. One function stops at the first match in a line's
// bytes, while the others set reverse video on the cells of matches, either in a stream of pieces
// or in a finished vector. The streaming marker holds cells back, so it needs a flush once the
// line has ended.
char32_t folded(const TextCell& cell) {
    if (cell.tab) return U' ';
    return cell.ch >= U'A' && cell.ch <= U'Z' ? cell.ch + (U'a' - U'A') : cell.ch;
}

}  // namespace

TextMatcher::TextMatcher(const SearchText& text) : length_(text.length()) {
    for (int i = 0; i < length_; ++i) chars_[i] = text.folded_char(i);
    int k = 0;
    // Builds the fallbacks: entry n is the longest shorter prefix that also ends the first n
    // characters. For "abab", entries 2, 3 and 4 are 0, 1 and 2.
    for (int i = 1; i < length_; ++i) {
        while (k > 0 && chars_[i] != chars_[k]) k = fallback_[k];
        if (chars_[i] == chars_[k]) ++k;
        fallback_[i + 1] = k;
    }
}

bool TextMatcher::next(const TextCell& cell) {
    // Without this an empty text would match on every cell, as matched_ is never below 0.
    if (length_ == 0) return false;
    const char32_t ch = folded(cell);
    while (matched_ > 0 && ch != chars_[matched_]) matched_ = fallback_[matched_];
    if (ch == chars_[matched_]) ++matched_;
    if (matched_ < length_) return false;
    // Keeps matched_ below length_ for the next lookup and lets matches overlap: "abab" in
    // "ababab" ends on the fourth and the sixth cell.
    matched_ = fallback_[matched_];
    return true;
}

void MatchMarker::pass(const std::vector<TextCell>& in, std::vector<TextCell>& out) {
    if (!matcher_) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    const std::size_t length = static_cast<std::size_t>(matcher_->length());
    for (const TextCell& cell : in) {
        held_.push_back(cell);
        if (cell.width == 0 && !cell.tab && marking_marks_) {
            held_.back().style.attrs |= TEXT_REVERSE;
            continue;
        }
        marking_marks_ = false;
        if (matcher_->next(cell)) {
            for (std::size_t k = held_.size() - length; k < held_.size(); ++k) held_[k].style.attrs |= TEXT_REVERSE;
            marking_marks_ = true;  // a mark on the last character belongs to its match
        }
        // No match is longer than LIMIT, so cells before the last LIMIT can no longer change.
        if (held_.size() > static_cast<std::size_t>(SearchText::LIMIT)) {
            const auto passed = held_.end() - SearchText::LIMIT;
            out.insert(out.end(), held_.begin(), passed);
            held_.erase(held_.begin(), passed);
        }
    }
}

void MatchMarker::flush(std::vector<TextCell>& out) {
    out.insert(out.end(), held_.begin(), held_.end());
    held_.clear();
}

bool text_line_shows(const uint8_t* line, std::size_t length, const SearchText& text) {
    TextMatcher matcher(text);
    TextDecoder decoder;
    std::vector<TextCell> cells;
    std::size_t at = 0;
    // The matcher outlives each round, so a match may span two pieces; cells from finish are
    // matched too.
    while (!decoder.ended()) {
        cells.clear();
        if (at < length) {
            at += decoder.feed(line + at, std::min<std::size_t>(length - at, 4096), cells);
        } else {
            decoder.finish(cells);
        }
        for (const TextCell& cell : cells) {
            if (matcher.next(cell)) return true;
        }
    }
    return false;
}

bool mark_matches(std::vector<TextCell>& cells, const SearchText& text) {
    TextMatcher matcher(text);
    bool any = false;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!matcher.next(cells[k])) continue;
        any = true;
        // With a length of 3 and a match ending at k = 6, cells 4 to 6 are marked.
        const std::size_t first = k + 1 - static_cast<std::size_t>(text.length());
        for (std::size_t m = first; m <= k; ++m) cells[m].style.attrs |= TEXT_REVERSE;
        // A mark on the last character belongs to its match.
        for (std::size_t m = k + 1; m < cells.size() && cells[m].width == 0 && !cells[m].tab; ++m) {
            cells[m].style.attrs |= TEXT_REVERSE;
        }
    }
    return any;
}
