// One block of the file is cached: drawing a screen reads a few kilobytes
// around the top, scans read it through whole blocks. A read error counts
// as the end of the file, as in the line view.
#include "text/text_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text/row_layout.h"
#include "text/shown_filter.h"
#include "text/text_decoder.h"
#include "text/text_search.h"
#include "common/search_text.h"

namespace {

// Scans read whole blocks; a screen drawn or a line start looked for reads
// a small piece first, so the first screen of a cold file costs one short
// read.
constexpr std::size_t BLOCK_BYTES = 1 << 20;
constexpr std::size_t NEAR_BYTES = 64 * 1024;
// Bytes decoded at a time while laying out rows.
constexpr std::size_t PIECE = 4096;

// LFs in a run of bytes: sixteen at a time where the machine has SSE2 (every
// x86-64 does), else eight at a time in a word.
int64_t lf_count(const uint8_t* p, std::size_t n) {
    int64_t count = 0;
    std::size_t k = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    for (; k + 16 <= n; k += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        count += __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
    }
#else
    constexpr uint64_t ONES = 0x0101010101010101ULL;
    constexpr uint64_t HIGHS = 0x8080808080808080ULL;
    for (; k + 8 <= n; k += 8) {
        uint64_t word;
        std::memcpy(&word, p + k, 8);
        const uint64_t x = word ^ (ONES * '\n');
        // A byte of x is zero exactly where an LF was: its high bit set here.
        const uint64_t zero = ~(((x & ~HIGHS) + ~HIGHS) | x | ~HIGHS);
        count += __builtin_popcountll(zero);
    }
#endif
    for (; k < n; ++k) count += p[k] == '\n' ? 1 : 0;
    return count;
}

}  // namespace

TextFile::TextFile() : block_(BLOCK_BYTES) {}

void TextFile::open(int fd, int64_t size) {
    fd_ = fd;
    size_ = size;
    block_offset_ = 0;
    block_length_ = 0;
}

void TextFile::set_size(int64_t size) {
    if (size < size_) block_length_ = 0;  // what was cached may be gone
    size_ = size;
}

bool TextFile::fill(int64_t offset, std::size_t want) {
    want = std::min(want, block_.size());
    std::size_t got = 0;
    while (got < want && offset + static_cast<int64_t>(got) < size_) {
        const ssize_t n = ::pread(fd_, block_.data() + got, want - got, offset + static_cast<int64_t>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    block_offset_ = offset;
    block_length_ = got;
    return got > 0;
}

const uint8_t* TextFile::bytes_at(int64_t offset, std::size_t& available) {
    available = 0;
    if (offset < 0 || offset >= size_ || fd_ < 0) return nullptr;
    const int64_t end = block_offset_ + static_cast<int64_t>(block_length_);
    if (offset < block_offset_ || offset >= end) {
        if (!fill(offset, NEAR_BYTES)) return nullptr;
    }
    const std::size_t at = static_cast<std::size_t>(offset - block_offset_);
    available = std::min<int64_t>(block_length_ - at, size_ - offset);
    return block_.data() + at;
}

int64_t TextFile::next_line_start(int64_t offset) {
    while (offset < size_) {
        std::size_t n = 0;
        const uint8_t* p = bytes_at(offset, n);
        if (p == nullptr) return size_;
        const void* lf = std::memchr(p, '\n', n);
        if (lf != nullptr) return offset + (static_cast<const uint8_t*>(lf) - p) + 1;
        offset += static_cast<int64_t>(n);
    }
    return size_;
}

int64_t TextFile::line_start_before(int64_t end) {
    // The line's own LF, just before `end`, is not where it starts.
    int64_t to = std::min(end, size_) - 1;
    std::size_t reach = NEAR_BYTES;
    while (to > 0) {
        const int64_t from = std::max<int64_t>(0, to - static_cast<int64_t>(reach));
        reach = std::min(reach * 2, BLOCK_BYTES);
        if (from < block_offset_ || to > block_offset_ + static_cast<int64_t>(block_length_)) {
            if (!fill(from, static_cast<std::size_t>(to - from))) return 0;
        }
        const uint8_t* p = block_.data() + (from - block_offset_);
        // A short read (an error) leaves less than asked for: only that is looked at.
        const std::size_t n = static_cast<std::size_t>(std::min(to, block_offset_ + static_cast<int64_t>(block_length_)) - from);
        const void* lf = memrchr(p, '\n', n);
        if (lf != nullptr) return from + (static_cast<const uint8_t*>(lf) - p) + 1;
        to = from;
    }
    return 0;
}

int64_t TextFile::count_lines(int64_t offset, int64_t lines_before, int64_t every,
                              const std::function<void(int64_t)>& line_start,
                              const std::function<bool()>& keep_going) {
    constexpr std::size_t STRETCH = 4096;
    int64_t counted = 0;
    int64_t next_mark = (lines_before / every + 1) * every;
    while (offset < size_ && keep_going()) {
        if (!fill(offset, BLOCK_BYTES)) break;
        const uint8_t* p = block_.data();
        const std::size_t n = std::min<int64_t>(block_length_, size_ - offset);
        for (std::size_t at = 0; at < n;) {
            const std::size_t len = std::min(STRETCH, n - at);
            const int64_t here = lf_count(p + at, len);
            if (lines_before + counted + here < next_mark) {
                counted += here;
            } else {
                // A line to keep starts in this stretch: found LF by LF.
                for (std::size_t k = at; k < at + len; ++k) {
                    if (p[k] != '\n') continue;
                    ++counted;
                    if (lines_before + counted == next_mark) {
                        line_start(offset + static_cast<int64_t>(k) + 1);
                        next_mark += every;
                    }
                }
            }
            at += len;
        }
        offset += static_cast<int64_t>(n);
    }
    return counted;
}

TextFile::Found TextFile::find_showing(int64_t offset, int64_t line, const SearchText& text, int64_t every,
                                       const std::function<void(int64_t, int64_t)>& line_start,
                                       const std::function<void(int64_t)>& read) {
    const ShownFilter filter(text);
    int64_t next_mark = (line + every - 1) / every * every;
    const uint8_t* p = nullptr;
    // The lines that start in [from, to), `to` a line start, passed unmatched.
    const auto pass = [&](std::size_t from, std::size_t to) {
        if (from >= to) return;
        if (line == next_mark) {
            line_start(line, offset + static_cast<int64_t>(from));
            next_mark += every;
        }
        const int64_t lfs = lf_count(p + from, to - from);
        // The last line starting inside, past `from`; at the file's end the
        // last line may have no LF.
        const int64_t last_inside = line + lfs - (p[to - 1] == '\n' ? 1 : 0);
        if (next_mark > last_inside) {
            line += lfs;
            return;
        }
        for (std::size_t k = from; k < to; ++k) {
            if (p[k] != '\n') continue;
            if (++line == next_mark && k + 1 < to) {
                line_start(line, offset + static_cast<int64_t>(k) + 1);
                next_mark += every;
            }
        }
    };
    while (offset < size_) {
        if (!fill(offset, BLOCK_BYTES)) break;
        p = block_.data();
        const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(block_length_), size_ - offset));
        std::size_t limit = n;  // the block's whole lines
        if (offset + static_cast<int64_t>(n) < size_) {
            const void* lf = memrchr(p, '\n', n);
            if (lf == nullptr) {
                // A line longer than a block is decoded whole, the slow way.
                int64_t end = offset;
                if (line_shows(*this, offset, text, end)) return {true, offset, line};
                if (line == next_mark) {
                    line_start(line, offset);
                    next_mark += every;
                }
                ++line;
                offset = end;
                read(offset);
                continue;
            }
            limit = static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - p) + 1;
        }
        std::size_t at = 0;  // a line start
        while (at < limit) {
            const std::size_t look = filter.usable() ? filter.next(p, at, limit) : at;
            if (look >= limit) break;
            const void* lf_before = look > at ? memrchr(p + at, '\n', look - at) : nullptr;
            const std::size_t start = lf_before != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(lf_before) - p) + 1 : at;
            const void* lf = std::memchr(p + look, '\n', limit - look);
            const std::size_t end = lf != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - p) + 1 : limit;
            pass(at, start);
            const bool shows = (!filter.usable() || filter.may_show(p + start, end - start)) &&
                               text_line_shows(p + start, end - start, text);
            if (shows) return {true, offset + static_cast<int64_t>(start), line};
            pass(start, end);
            at = end;
        }
        pass(at, limit);
        offset += static_cast<int64_t>(limit);
        read(offset);
    }
    return {};
}

LineWalk walk_line(TextFile& file, int64_t offset, const WalkOptions& options,
                   const std::function<bool(const WalkedRow&)>& row) {
    LineWalk walk;
    RowLayout layout(options.width, options.window, options.keep_cells);
    TextDecoder decoder;
    MatchMarker marker(options.marked);
    std::vector<TextCell> decoded, cells;
    int64_t at = offset;
    int64_t rows = 0;
    WalkPoints* points = options.keep_cells ? options.points : nullptr;
    // The points are of the last long line walked: short lines walked
    // between two keys leave them alone. The marking is part of what they
    // keep, so a walk marking another text (or none) starts afresh.
    const SearchText no_text;
    const SearchText& marked = options.marked != nullptr ? *options.marked : no_text;
    const auto mine = [&] {
        return points->line_ == offset && points->width_ == options.width && points->window_ == options.window &&
               points->marked_ == marked;
    };
    const bool same_line = points != nullptr && mine();
    if (same_line) {
        // The last point before the first row handed out.
        const auto& kept = points->points_;
        auto after = std::upper_bound(kept.begin(), kept.end(), options.first_row,
                                      [](int64_t row, const WalkPoints::Point& p) { return row < p.rows; });
        if (after != kept.begin()) {
            const WalkPoints::Point& from = *std::prev(after);
            at = from.at;
            rows = from.rows;
            decoder = from.decoder;
            layout = from.layout;
            marker = from.marker;
        }
    }
    int64_t reached = at;
    const auto row_done = [&](const std::vector<TextCell>& done) {
        if (walk.stopped) return;
        const int64_t r = rows++;
        if (r < options.first_row) return;
        if (!row(WalkedRow{done, reached})) walk.stopped = true;
    };
    while (at < file.size() && !decoder.ended() && !walk.stopped && !layout.past_window()) {
        std::size_t n = 0;
        const uint8_t* p = file.bytes_at(at, n);
        if (p == nullptr) break;
        // Every row takes at least one byte: a piece no longer than the rows
        // left before the exact ones cannot run into them.
        const int64_t rows_before_exact = options.exact_from_row - rows;
        const bool exact = rows_before_exact <= 0;
        n = std::min<std::size_t>(n, exact ? 1 : static_cast<std::size_t>(std::min<int64_t>(PIECE, rows_before_exact)));
        decoded.clear();
        const std::size_t used = decoder.feed(p, n, decoded);
        cells.clear();
        marker.pass(decoded, cells);
        if (exact) {
            // A character is handed on as the byte after it comes in, so a
            // row reaches to the byte that handed on its last cell.
            for (const TextCell& cell : cells) {
                layout.place(&cell, 1, row_done);
                reached = at;
            }
        } else {
            reached = at + static_cast<int64_t>(used);
            layout.place(cells.data(), cells.size(), row_done);
        }
        at += static_cast<int64_t>(used);
        if (points == nullptr || walk.stopped) continue;
        const bool kept_here = mine();
        const int64_t last = kept_here && !points->points_.empty() ? points->points_.back().at : offset;
        if (at - last < WalkPoints::POINT_BYTES) continue;
        if (!kept_here) {
            points->points_.clear();
            points->line_ = offset;
            points->width_ = options.width;
            points->window_ = options.window;
            points->marked_ = marked;
        }
        points->points_.push_back({at, rows, decoder, layout, marker});
    }
    if (walk.stopped) {
        walk.rows = rows;
        walk.end = at;
        return walk;
    }
    // Moved sideways past the window: the rest of the line is not decoded.
    walk.end = decoder.ended() ? at : file.next_line_start(at);
    decoded.clear();
    decoder.finish(decoded);
    cells.clear();
    marker.pass(decoded, cells);
    marker.flush(cells);
    layout.place(cells.data(), cells.size(), row_done);
    if (!walk.stopped) {
        reached = walk.end;
        const int64_t r = rows++;
        auto last_row = [&](const std::vector<TextCell>& done) {
            if (r >= options.first_row && !row(WalkedRow{done, reached})) walk.stopped = true;
        };
        layout.finish(last_row);
    }
    walk.rows = rows;
    return walk;
}

bool line_shows(TextFile& file, int64_t offset, const SearchText& text, int64_t& end) {
    TextMatcher matcher(text);
    TextDecoder decoder;
    std::vector<TextCell> cells;
    int64_t at = offset;
    bool found = false;
    while (at < file.size() && !decoder.ended() && !found) {
        std::size_t n = 0;
        const uint8_t* p = file.bytes_at(at, n);
        if (p == nullptr) break;
        cells.clear();
        at += static_cast<int64_t>(decoder.feed(p, std::min(n, PIECE), cells));
        for (const TextCell& cell : cells)
            if (matcher.next(cell)) found = true;
    }
    if (!found && !decoder.ended()) {
        cells.clear();
        decoder.finish(cells);
        for (const TextCell& cell : cells)
            if (matcher.next(cell)) found = true;
    }
    end = decoder.ended() ? at : file.next_line_start(at);
    return found;
}
