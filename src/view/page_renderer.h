// One screenful of the file from a page's recorded offset: the skipped
// lines, the drawn lines, the next page's offset, the end of the file.
#pragma once

#include <cstdint>

class LineRenderer;
class LineStream;
class StatusLine;
struct PageIndex;
struct Settings;

// What a drawing of the file reads and changes besides the file: the
// renderer (with its screen and modes), the status row, and the settings
// whose last_line it sets.
struct PageTarget {
    LineRenderer& renderer;
    StatusLine& status;
    Settings& settings;
};

void render_page(const PageTarget& target, LineStream& stream, PageIndex& index, int16_t page,
                 int16_t line_in_page, int16_t hscroll);
