// The page index: the file offset of the first line of every page seen so
// far, so that any page shown before is one seek away. One fixed block,
// allocated once.
#pragma once

#include <cstdint>
#include <memory>

class LineStream;

constexpr int PAGE_SLOTS = 13000;

struct PageIndex {
    int64_t entry[PAGE_SLOTS];
};

// Zero-filled, so an entry never recorded leads to the top of the file.
// nullptr when the memory is not there.
PageIndex* allocate_page_index();
void release_page_index(PageIndex* index);

struct PageIndexRelease {
    void operator()(PageIndex* index) const { release_page_index(index); }
};
using PageIndexPtr = std::unique_ptr<PageIndex, PageIndexRelease>;

struct EndScan {
    bool index_full;
    int16_t last_page;  // valid when !index_full
};

// Records the entry of every page from start_page to the end of the file,
// for a view of `text_rows` rows.
EndScan index_to_end(LineStream& stream, PageIndex& index, int16_t start_page, int16_t text_rows);
