// One screenful, read straight from the file: seek to the page's offset,
// skip the lines above the top row, draw until a line ends on the bottom
// row or the file ends, and record the next page's offset on the way.
#include "view/page_renderer.h"

#include "ansi/line_renderer.h"
#include "common/settings.h"
#include "console/text_console.h"
#include "status/status_line.h"
#include "view/line_stream.h"
#include "view/page_index.h"

void render_page(const PageTarget& target, LineStream& stream, PageIndex& index, int16_t page,
                 int16_t line_in_page, int16_t hscroll) {
    LineRenderer& renderer = target.renderer;
    TextConsole& console = renderer.console();
    const int16_t text_rows = target.settings.text_rows;
    char line_buffer[LINE_BUFFER_SIZE];
    line_buffer[LINE_BUFFER_SIZE - 1] = '\0';
    const int32_t top = static_cast<int32_t>(page) * (text_rows - 1) + line_in_page;

    console.set_attr(ATTR_TEXT);
    target.status.set_position(top + 1, stream.tell());
    console.move_cursor(1, 1);
    renderer.state.reset_pending = 1;
    stream.seek(index.entry[page]);
    for (int k = 0; k < line_in_page; ++k) read_line(line_buffer, LINE_CAPACITY, stream);
    if (target.settings.ansi_enabled != 0 && target.settings.clrscr_mode != 0) {
        console.clear_screen();
        target.status.draw();
    }

    int16_t row;
    for (;;) {
        line_buffer[0] = '\0';
        read_line(line_buffer, LINE_CAPACITY, stream);
        row = renderer.render_line(line_buffer, hscroll);
        if (row == text_rows - 2 - line_in_page && page + 1 < PAGE_SLOTS) index.entry[page + 1] = stream.tell();
        if (row == text_rows - 1) {
            target.status.set_position(top + 1, stream.tell());
            return;
        }
        if (stream.eof()) break;
    }

    target.status.set_position(top + 1, stream.tell());
    target.settings.last_line = top + row;
    static const char empty_line[] = "\n";
    for (int k = text_rows - 1 - row; k > 0; --k) renderer.render_line(empty_line, 0);
}
