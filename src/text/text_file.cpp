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
#ifdef __x86_64__
#include <immintrin.h>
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
// The block grows to what is asked of it, so a file only shown never holds
// a search's megabyte. End counts through blocks of this size: as fast as
// larger ones, and a smaller part of the memory resident after it.
constexpr std::size_t COUNT_BYTES = 128 * 1024;
constexpr std::size_t NEAR_BYTES = 64 * 1024;
// Bytes decoded at a time while laying out rows.
constexpr std::size_t PIECE = 4096;

// LFs in a run of bytes: thirty-two or sixteen at a time (AVX2 where the
// processor has it, SSE2 on every x86-64), counted in byte lanes that cannot
// overflow in 255 steps and then summed, so no bit count is needed; else
// eight at a time in a word. End is this loop over the whole file.
#if defined(__x86_64__) && !defined(__AVX2__)
#define HUEPAGER_LF_AVX2 1
[[gnu::target("avx2")]] int64_t lf_count_avx2(const uint8_t* p, std::size_t n, std::size_t& k) {
    int64_t count = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    while (k + 32 <= n) {
        __m256i lanes = zero;
        const std::size_t steps = std::min<std::size_t>((n - k) / 32, 255);
        for (std::size_t s = 0; s < steps; ++s, k += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(bytes, lf));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        count += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) + _mm256_extract_epi64(sums, 2) +
                 _mm256_extract_epi64(sums, 3);
    }
    return count;
}
const bool HAS_AVX2 = __builtin_cpu_supports("avx2");
#endif

int64_t lf_count(const uint8_t* p, std::size_t n) {
    int64_t count = 0;
    std::size_t k = 0;
#ifdef HUEPAGER_LF_AVX2
    if (HAS_AVX2) count += lf_count_avx2(p, n, k);
#endif
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (k + 16 <= n) {
        __m128i lanes = zero;
        const std::size_t steps = std::min<std::size_t>((n - k) / 16, 255);
        for (std::size_t s = 0; s < steps; ++s, k += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lf));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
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

TextFile::TextFile() = default;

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
    want = std::min(want, BLOCK_BYTES);
    if (block_.size() < want) {
        block_length_ = 0;
        block_.resize(want);
    }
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

bool TextFile::follows_lf(int64_t offset) {
    std::size_t n = 0;
    const uint8_t* before = bytes_at(offset - 1, n);
    return before != nullptr && *before == '\n';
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
        if (!fill(offset, COUNT_BYTES)) break;
        const uint8_t* p = block_.data();
        const std::size_t n = std::min<int64_t>(block_length_, size_ - offset);
        for (std::size_t at = 0; at < n;) {
            const std::size_t len = std::min(STRETCH, n - at);
            const int64_t here = lf_count(p + at, len);
            if (lines_before + counted + here < next_mark) {
                counted += here;
            } else {
                // A line to keep starts in this stretch: found LF by LF.
                const uint8_t* lf = p + at;
                const uint8_t* const stretch_end = p + at + len;
                while ((lf = static_cast<const uint8_t*>(std::memchr(lf, '\n', static_cast<std::size_t>(stretch_end - lf)))) != nullptr) {
                    ++lf;
                    ++counted;
                    if (lines_before + counted == next_mark) {
                        line_start(offset + (lf - p));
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

namespace {

// A line's bytes without its control sequences (ESC "[" up to its final
// byte), which draw nothing; false, and `out` of no use, at anything else
// that begins with ESC or a sequence cut short, which only the decoder reads.
bool without_sequences(const uint8_t* line, std::size_t length, std::vector<uint8_t>& out) {
    out.clear();
    std::size_t at = 0;
    while (at < length) {
        const void* esc = std::memchr(line + at, 0x1B, length - at);
        const std::size_t to = esc != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(esc) - line) : length;
        out.insert(out.end(), line + at, line + to);
        if (to == length) break;
        std::size_t k = to + 1;
        if (k >= length || line[k] != '[') return false;
        ++k;
        while (k < length && line[k] >= 0x30 && line[k] <= 0x3F) ++k;
        while (k < length && line[k] >= 0x20 && line[k] <= 0x2F) ++k;
        if (k >= length || line[k] < 0x40 || line[k] > 0x7E) return false;
        at = k + 1;
    }
    return true;
}

// The same for a block of lines: the sequences go, and an ESC that begins
// anything else stays, for the filter to point at its line. Sixteen bytes
// are moved at a time up to the next ESC, with no call per sequence.
void block_without_sequences(const uint8_t* bytes, std::size_t length, std::vector<uint8_t>& out) {
    out.resize(length + 16);  // the last step stores sixteen bytes whatever it keeps
    uint8_t* to = out.data();
    std::size_t at = 0;
    while (at < length) {
#ifdef __SSE2__
        if (at + 16 <= length) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            const unsigned esc = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x1B))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
            if (esc == 0) {
                to += 16;
                at += 16;
                continue;
            }
            const unsigned run = static_cast<unsigned>(__builtin_ctz(esc));
            to += run;
            at += run;
        } else
#endif
            if (bytes[at] != 0x1B) {
            *to++ = bytes[at++];
            continue;
        }
        std::size_t k = at + 1;
        if (k < length && bytes[k] == '[') {
            ++k;
            while (k < length && bytes[k] >= 0x30 && bytes[k] <= 0x3F) ++k;
            while (k < length && bytes[k] >= 0x20 && bytes[k] <= 0x2F) ++k;
            if (k < length && bytes[k] >= 0x40 && bytes[k] <= 0x7E) {
                at = k + 1;
                continue;
            }
        }
        *to++ = bytes[at++];
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

// The place after the `lines`-th LF from `at`.
std::size_t after_lines(const uint8_t* bytes, std::size_t at, std::size_t length, int64_t lines) {
    constexpr std::size_t STRETCH = 4096;
    while (lines > 0) {
        const std::size_t stretch = std::min(STRETCH, length - at);
        const int64_t here = lf_count(bytes + at, stretch);
        if (here < lines) {
            lines -= here;
            at += stretch;
            continue;
        }
        for (;; ++at)
            if (bytes[at] == '\n' && --lines == 0) return at + 1;
    }
    return at;
}

// Whether a line the filter pointed at may show the text, before it is
// decoded: coloured lines are looked at again without their sequences.
bool may_show(const ShownFilter& filter, const uint8_t* line, std::size_t length, std::vector<uint8_t>& stripped) {
    if (!filter.usable()) return true;
    if (std::memchr(line, 0x1B, length) != nullptr && without_sequences(line, length, stripped)) {
        const std::size_t shown = stripped.size();
        stripped.resize(shown + ShownFilter::PAD, 0);
        if (filter.next_padded(stripped.data(), shown) == shown) return false;
    }
    return filter.may_show(line, length);
}

}  // namespace

TextFile::Found TextFile::find_showing(int64_t offset, int64_t line, const SearchText& text, int64_t every,
                                       const std::function<void(int64_t, int64_t)>& line_start,
                                       const std::function<void(int64_t)>& read) {
    const ShownFilter filter(text);
    std::vector<uint8_t> stripped, scanned;
    int64_t next_mark = (line + every - 1) / every * every;
    const uint8_t* p = nullptr;
    // The lines that start in [from, to), `to` a line start, passed unmatched.
    const auto pass = [&](std::size_t from, std::size_t to) {
        if (from >= to) return;
        if (line == next_mark) {
            line_start(line, offset + static_cast<int64_t>(from));
            next_mark += every;
        }
        // Counted a stretch at a time; only a stretch where a line to hand
        // out starts is gone through LF by LF.
        constexpr std::size_t STRETCH = 4096;
        for (std::size_t at = from; at < to;) {
            const std::size_t length = std::min(STRETCH, to - at);
            const int64_t lfs = lf_count(p + at, length);
            // The last line starting in this stretch, before `to`; at the
            // file's end the last line may have no LF.
            const int64_t last_inside = line + lfs - (at + length == to && p[to - 1] == '\n' ? 1 : 0);
            if (next_mark > last_inside) {
                line += lfs;
            } else {
                const uint8_t* lf = p + at;
                while ((lf = static_cast<const uint8_t*>(std::memchr(lf, '\n', static_cast<std::size_t>(p + at + length - lf)))) != nullptr) {
                    const std::size_t k = static_cast<std::size_t>(lf++ - p);
                    if (++line == next_mark && k + 1 < to) {
                        line_start(line, offset + static_cast<int64_t>(k) + 1);
                        next_mark += every;
                    }
                }
            }
            at += length;
        }
    };
    Found rest{false, offset, line};  // where a search of more takes up
    while (offset < size_) {
        rest = {false, offset, line};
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
                // At the end, one still arriving is looked at again; one
                // with its LF is passed.
                if (offset >= size_ && follows_lf(offset)) rest = {false, offset, line};
                continue;
            }
            limit = static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - p) + 1;
        }
        // A coloured block is looked at without its control sequences; its
        // lines stay as they were, so a place found there is found in the
        // block again by counting LFs.
        const uint8_t* scan = p;
        std::size_t scan_limit = limit;
        const bool without = filter.usable() && std::memchr(p, 0x1B, limit) != nullptr;
        if (without) {
            block_without_sequences(p, limit, scanned);
            scan = scanned.data();
            scan_limit = scanned.size();
        }
        std::size_t at = 0;       // a line start
        std::size_t scan_at = 0;  // the same line's start in `scan`
        while (at < limit) {
            const std::size_t look = filter.usable() ? filter.next(scan, scan_at, scan_limit) : scan_at;
            if (look >= scan_limit) break;
            const void* lf_before = look > scan_at ? memrchr(scan + scan_at, '\n', look - scan_at) : nullptr;
            const std::size_t scan_start =
                lf_before != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(lf_before) - scan) + 1 : scan_at;
            const void* lf = std::memchr(scan + look, '\n', scan_limit - look);
            const std::size_t scan_end =
                lf != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - scan) + 1 : scan_limit;
            std::size_t start = scan_start, end = scan_end;
            if (without) {
                start = after_lines(p, at, limit, lf_count(scan + scan_at, scan_start - scan_at));
                const void* line_lf = std::memchr(p + start, '\n', limit - start);
                end = line_lf != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(line_lf) - p) + 1 : limit;
            }
            pass(at, start);
            const bool shows = may_show(filter, p + start, end - start, stripped) &&
                               text_line_shows(p + start, end - start, text);
            if (shows) return {true, offset + static_cast<int64_t>(start), line};
            // The one line passed.
            if (line == next_mark) {
                line_start(line, offset + static_cast<int64_t>(start));
                next_mark += every;
            }
            ++line;
            at = end;
            scan_at = scan_end;
        }
        pass(at, limit);
        if (offset + static_cast<int64_t>(limit) >= size_) {
            // The last block: a line after its last LF is looked at again
            // once more of it has come.
            const void* lf = memrchr(p, '\n', limit);
            const std::size_t whole = lf != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - p) + 1 : 0;
            rest = {false, offset + static_cast<int64_t>(whole), rest.line + lf_count(p, whole)};
        }
        offset += static_cast<int64_t>(limit);
        read(offset);
    }
    return rest;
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
