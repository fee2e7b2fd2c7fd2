// The open file as the text view reads it: bytes through one block cache,
// lines found by their LFs forward and backward, and each line's screen rows
// laid out as they complete. Lines have no length limit: a line is never
// held whole, only the block around the bytes being decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/text_cell.h"
#include "common/search_text.h"
#include "text/row_layout.h"
#include "text/text_decoder.h"
#include "text/text_search.h"

class TextFile {
public:
    TextFile();

    // Reads from `fd` (not owned) from now on, its size as `size`.
    void open(int fd, int64_t size);
    // The file's size changed (a growing pipe, a log being written).
    void set_size(int64_t size);
    int64_t size() const { return size_; }

    // The bytes from `offset` that the cache holds after reading them in:
    // at least one unless `offset` is at or past the end.
    const uint8_t* bytes_at(int64_t offset, std::size_t& available);

    // The start of the line after the one holding `offset`: past its LF,
    // or the end of the file.
    int64_t next_line_start(int64_t offset);
    // Whether the byte before `offset` is an LF, so a line starts there.
    bool follows_lf(int64_t offset);
    // The start of the line that ends at `end` (past its LF, or at the end
    // of a file without a last LF).
    int64_t line_start_before(int64_t end);

    // Counts the LFs from `offset` to the end, calling `line_start(offset)`
    // after every `every`-th one counted from `lines_before` (the line
    // number at `offset`), so an index can keep one offset per so many
    // lines. Returns the LFs counted; stops early when `keep_going` says so.
    int64_t count_lines(int64_t offset, int64_t lines_before, int64_t every,
                        const std::function<void(int64_t)>& line_start,
                        const std::function<bool()>& keep_going);

    // The first line from the one at `offset` (number `line`) on that
    // shows `text`, as line_shows says, or nothing found. The lines passed
    // are counted as count_lines counts them: `line_start(number, offset)`
    // for every `every`-th; `read(offset)` after each block read. Not
    // found, `offset` and `line` say where a search of more of a file that
    // grows takes up: the start of its last line while that has no LF yet,
    // else its end.
    struct Found {
        bool found = false;
        int64_t offset = 0;
        int64_t line = 0;
    };
    Found find_showing(int64_t offset, int64_t line, const SearchText& text, int64_t every,
                       const std::function<void(int64_t, int64_t)>& line_start,
                       const std::function<void(int64_t)>& read);

private:
    bool fill(int64_t offset, std::size_t want);

    int fd_ = -1;
    int64_t size_ = 0;
    std::vector<uint8_t> block_;
    int64_t block_offset_ = 0;
    std::size_t block_length_ = 0;
};

// One screen row of a line as the walk hands it out: its cells, and how far
// into the file it reaches (past its last character; past the line's LF
// for its last row).
struct WalkedRow {
    const std::vector<TextCell>& cells;
    int64_t reached;
};

struct LineWalk {
    int64_t end = 0;    // past the line's LF, or the end of the file
    int64_t rows = 0;   // laid out (all of them unless stopped)
    bool stopped = false;
};

// Where walks over one long line can be taken up again, so a view deep in a
// line of any length does not decode it from its start at every key: the
// decoder and the layout as they stood after a piece, every POINT_BYTES.
class WalkPoints {
public:
    static constexpr int64_t POINT_BYTES = 256 * 1024;

    // The file changed: what was kept may not hold.
    void clear() { points_.clear(); }

private:
    friend LineWalk walk_line(TextFile&, int64_t, const struct WalkOptions&,
                              const std::function<bool(const struct WalkedRow&)>&);
    struct Point {
        int64_t at;
        int64_t rows;
        TextDecoder decoder;
        RowLayout layout;
        MatchMarker marker;
    };
    int64_t line_ = -1;  // the points are of the line at this offset
    int width_ = 0;
    int64_t window_ = -1;
    SearchText marked_;
    std::vector<Point> points_;
};

struct WalkOptions {
    int width = 80;
    int64_t window = 0;     // 0: wrapped rows; else one row cut to the window
    int64_t first_row = 0;  // rows before it are counted, not handed out
    bool keep_cells = true;
    // Rows from this one on tell exactly how far they reach (one byte
    // decoded at a time); earlier ones to the block decoded.
    int64_t exact_from_row = INT64_MAX;
    const SearchText* marked = nullptr;  // matches shown in reverse video
    WalkPoints* points = nullptr;        // kept and used, for cells kept
};

// Lays out the line that starts at `offset`; `row` may return false to stop.
LineWalk walk_line(TextFile& file, int64_t offset, const WalkOptions& options,
                   const std::function<bool(const WalkedRow&)>& row);

// Whether the line at `offset` shows `text` (decoded, ASCII letters without
// case); `end` gets the start of the next line.
bool line_shows(TextFile& file, int64_t offset, const SearchText& text, int64_t& end);
