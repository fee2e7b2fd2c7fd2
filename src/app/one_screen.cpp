// The rows are counted with the text view's own walk over the lines, so
// "fits" means what the view would show. Each count stops at the first row
// past the screen, so a long input costs no more than a screenful.
#include "app/one_screen.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "input/input_spool.h"
#include "text/text_file.h"

namespace {

// The rows of the line at `offset`; `end` gets the start of the next one.
int64_t line_rows(TextFile& file, int64_t offset, int columns, int64_t& end) {
    WalkOptions options;
    options.width = columns;
    options.keep_cells = false;
    options.first_row = INT64_MAX;  // counted, never handed out
    const LineWalk walk = walk_line(file, offset, options, [](const WalkedRow&) { return true; });
    end = walk.end;
    return walk.rows;
}

}  // namespace

bool fits_one_screen(int fd, int64_t size, int rows, int columns) {
    TextFile file;
    file.open(fd, size);
    int64_t counted = 0;
    for (int64_t offset = 0; offset < size && counted <= rows;) counted += line_rows(file, offset, columns, offset);
    return counted <= rows;
}

// Whole lines are counted once; the line still arriving again at each read.
void read_one_screen(InputSpool& spool, int fd, int rows, int columns) {
    TextFile file;
    file.open(fd, 0);
    int64_t whole_end = 0;  // past the last LF counted
    int64_t whole_rows = 0;
    while (spool.take_available()) {
        file.set_size(spool.size());
        while (whole_end < file.size()) {
            int64_t next = 0;
            const int64_t line = line_rows(file, whole_end, columns, next);
            std::size_t n = 0;
            const uint8_t* last = file.bytes_at(next - 1, n);
            if (last == nullptr || *last != '\n') {
                if (whole_rows + line > rows) return;  // more than a screen before its end
                break;
            }
            whole_rows += line;
            whole_end = next;
            if (whole_rows > rows) return;
        }
    }
}

// A read error ends the bytes there, as it ends the file in every view; a
// failed write is standard output's error, told at the end.
void print_file(int fd, int64_t size) {
    std::vector<char> buffer(1 << 16);
    for (int64_t at = 0; at < size;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), stdout) != static_cast<std::size_t>(got)) return;
        at += got;
    }
}
