// The page index and the End scan. The scan counts lines without looking at
// them; it is the one place where the viewer reads a whole file, so it
// stays a plain loop that copies nothing.
#include "view/page_index.h"

#include <new>

#include "view/line_stream.h"

PageIndex* allocate_page_index() { return new (std::nothrow) PageIndex{}; }

void release_page_index(PageIndex* index) { delete index; }

EndScan index_to_end(LineStream& stream, PageIndex& index, int16_t start_page, int16_t text_rows) {
    stream.seek(index.entry[start_page]);
    int next_slot = start_page;
    int line_count = 0;
    const int page_lines = text_rows - 1;
    for (;;) {
        if (line_count == 0 || line_count == page_lines) {
            line_count = 0;
            index.entry[next_slot] = stream.tell();
            ++next_slot;
        }
        if (next_slot >= PAGE_SLOTS) return {true, 0};
        skip_line(stream);
        ++line_count;
        if (stream.eof()) break;
    }
    return {false, static_cast<int16_t>(next_slot - 1)};
}
