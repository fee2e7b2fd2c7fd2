// The highlight of a search match: the first run of cells on the top row
// that spells the text, its attribute halves swapped. It is made on the
// screen, not in the renderers, and its cells are kept so that the next
// key puts them back even when it redraws nothing.
#pragma once

#include "common/types.h"
#include "view/line_match.h"

class TextConsole;

struct Highlight {
    int first = 0;  // cell index of the run
    int count = 0;  // 0: none shown
    ScreenCell kept[SearchText::LIMIT];
};

// After the redraw that put the match on the top row.
void highlight_match(TextConsole& console, Highlight& highlight, const SearchText& text);

// Puts the cells back as they were drawn; called for every key before its
// command.
void end_highlight(TextConsole& console, Highlight& highlight);
