// Find and search next: the text asked for or remembered, the search in
// the line view (through the file) and in the art view (through the
// canvas), and the highlight of the match on the top row, which lasts until
// the next key.
#pragma once

#include <cstdint>

#include "view/line_match.h"

class ArtView;
class LineStream;
struct PageIndex;

class Finder {
public:
    // F asks for a text; N takes the last one, and asks only before any
    // search. False when the prompt was cancelled.
    bool choose_text(bool again);
    const SearchText& text() const { return last_; }

private:
    SearchText last_;
};

// From the line after the top line. On a match, true with the page and
// line in the page that make it the top line; the caller redraws there and
// calls highlight_match. Otherwise the status row flashes why.
bool find_in_lines(LineStream& stream, PageIndex& index, int16_t& page, int16_t& line_in_page,
                   const SearchText& text);

// The first run of cells on the top row that spells the text, its
// attribute halves swapped.
void highlight_match(const SearchText& text);

// The same over the canvas rows after the top row.
void find_in_art(ArtView& art, const SearchText& text);

// Puts the cells of the highlight back as they were drawn; called for every
// key before its command.
void end_highlight();
