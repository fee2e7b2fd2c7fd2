// One screenful of the file from a page's recorded offset: the skipped
// lines, the drawn lines, the next page's offset, the end of the file.
#pragma once

#include <cstdint>

class LineStream;
struct PageIndex;

void render_page(LineStream& stream, PageIndex& index, int16_t page, int16_t line_in_page, int16_t hscroll);
