// The search through the file: forward from the line after the view's top
// line, with the reader the pages use, recording the page index entries it
// passes as paging would, and never past the last page of the index.
#pragma once

#include <cstdint>
#include <functional>

class LineStream;
class SearchText;
struct PageIndex;
struct Settings;

struct SearchResult {
    enum class Kind : uint8_t { found, not_found, index_full } kind;
    // Found: the matching line. Not found: where a search over more of a
    // growing file takes up again (after this line; -1 before the page's
    // first), so the last line, perhaps cut short, is looked at anew.
    int16_t page;
    int16_t line_in_page;
};

// A search that reads this much shows that it is running.
constexpr int64_t LONG_SEARCH_BYTES = int64_t{2} << 20;

// Called once, when the search has read LONG_SEARCH_BYTES.
using LongSearchNotice = std::function<void()>;

// With the modes and text rows of `settings`.
SearchResult search_lines(const Settings& settings, LineStream& stream, PageIndex& index, int16_t page, int16_t line_in_page,
                          const SearchText& text, LongSearchNotice notice);
