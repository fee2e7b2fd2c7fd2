// The search reads lines as the pages do, so a match is the line that a
// redraw would put at the top, and it counts pages as the End scan does,
// recording each page's entry before reading its first line. The entry of
// the view's own page is where the reading starts.
#include "view/line_search.h"

#include "common/settings.h"
#include "view/line_match.h"
#include "view/line_stream.h"
#include "view/page_index.h"

SearchResult search_lines(const Settings& settings, LineStream& stream, PageIndex& index, int16_t page,
                          int16_t line_in_page, const SearchText& text, LongSearchNotice notice) {
    const int page_lines = settings.text_rows - 1;
    const bool ansi = settings.ansi_enabled != 0;
    const int64_t start = index.entry[page];
    stream.seek(start);
    // The lines above the top row and the top line itself.
    for (int k = 0; k <= line_in_page; ++k) {
        skip_line(stream);
        if (stream.eof()) return {SearchResult::Kind::not_found, page, line_in_page};
    }

    char line_buffer[LINE_BUFFER_SIZE];
    line_buffer[LINE_BUFFER_SIZE - 1] = '\0';
    int current_page = page;
    int in_page = line_in_page + 1;
    bool told = false;
    std::size_t passable = 0;  // bytes ahead, in whole lines, none of which can match
    for (;;) {
        if (in_page == page_lines) {
            in_page = 0;
            if (++current_page >= PAGE_SLOTS) return {SearchResult::Kind::index_full, 0, 0};
            index.entry[current_page] = stream.tell();
        }
        if (passable == 0) {
            std::size_t available = 0;
            const char* ahead = look_ahead(stream, available);
            passable = ahead != nullptr ? lines_without(ahead, available, text, ansi) : 0;
        }
        if (passable > 0) {
            // Passed as the End scan passes lines; the span ends at a line
            // end, so it is used up exactly.
            const int64_t before = stream.tell();
            skip_line(stream);
            passable -= static_cast<std::size_t>(stream.tell() - before);
        } else {
            // A line that might match is looked at where the stream holds
            // it; only one that runs past its buffer is copied out.
            std::size_t length = 0;
            const char* line = look_at_line(stream, length);
            if (line == nullptr) {
                length = read_line_length(line_buffer, LINE_CAPACITY, stream);
                line = line_buffer;
            }
            if (length > 0 && line_shows(line, length, text, ansi))
                return {SearchResult::Kind::found, static_cast<int16_t>(current_page), static_cast<int16_t>(in_page)};
            if (stream.eof())
                return {SearchResult::Kind::not_found, static_cast<int16_t>(current_page), static_cast<int16_t>(in_page - 1)};
        }
        if (!told && notice != nullptr && stream.tell() - start >= LONG_SEARCH_BYTES) {
            told = true;
            notice();
        }
        ++in_page;
    }
}
