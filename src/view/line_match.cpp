// The matcher works on the raw bytes as long as it can. The text holds no
// byte that may hide, so a line without such a byte shows the text exactly
// where its bytes spell it. One vector pass finds the first place where the
// bytes spell the text or a byte may hide, trying a vector's width of start
// positions at once by two characters of the text (the rarest, and the
// last); only a line with a byte that may hide is stripped by the line
// syntax the renderer draws by, and looked at again. The same pass runs
// over many lines at once, so the search passes the lines before that place
// without looking at each.
#include "view/line_match.h"

#include <bit>
#include <cstring>

#include "ansi/line_syntax.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t fold(uint8_t c) { return fold_ascii(c); }
constexpr bool is_letter(uint8_t c) { return is_ascii_letter(c); }

// A byte folded to `c` where `c` is already folded: a letter and its
// capital differ in bit 5 alone, and no other byte becomes the small letter
// when that bit is set.
uint8_t fold_bit(uint8_t c) { return is_letter(c) ? 0x20 : 0; }

bool same_at(const uint8_t* start, const SearchText& text) {
    int j = 0;
    while (j < text.length() && fold(start[j]) == text.folded(j)) ++j;
    return j == text.length();
}

struct Mark {
    enum class Kind : uint8_t { none, spelt, hiding } kind;
    std::size_t at;
};

// The lane pass in sixteen bytes a step, with the compiler's vector types,
// which every target of g++ and clang has.
namespace lanes16 {

using Lanes = uint8_t __attribute__((vector_size(16)));
constexpr std::size_t LANES = sizeof(Lanes);

// The lanes set in a comparison result (each 0x00 or 0xFF), one bit each,
// lane 0 the lowest.
template <typename Hits>
unsigned lane_mask(const Hits& hits) {
#if defined(__SSE2__)
    __m128i v;
    std::memcpy(&v, &hits, sizeof v);
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    uint64_t half[2];
    std::memcpy(half, &hits, sizeof half);
    unsigned mask = 0;
    for (int h = 0; h < 2; ++h) {
        if constexpr (std::endian::native == std::endian::little) {
            // The top bit of each byte, gathered into the top byte.
            mask |= static_cast<unsigned>((half[h] & 0x8080808080808080u) * 0x0002040810204081u >> 56) << (8 * h);
        } else {
            for (int lane = 0; lane < 8; ++lane)
                if ((half[h] >> (56 - 8 * lane) & 1) != 0) mask |= 1u << (8 * h + lane);
        }
    }
    return mask;
#endif
}

#include "view/line_match_lanes.inc"

}  // namespace lanes16

#if defined(__x86_64__)
// Thirty-two bytes a step on a processor with AVX2, which most have; the
// build's baseline is the sixteen-byte SSE2. Only this namespace is built
// for AVX2, and it runs only where the processor says it has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace lanes32 {

using Lanes = uint8_t __attribute__((vector_size(32)));
constexpr std::size_t LANES = sizeof(Lanes);

template <typename Hits>
unsigned lane_mask(const Hits& hits) {
    __m256i v;
    std::memcpy(&v, &hits, sizeof v);
    return static_cast<unsigned>(_mm256_movemask_epi8(v));
}

#include "view/line_match_lanes.inc"

}  // namespace lanes32
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

// The first place in the bytes where they spell the text, or (when
// `watch_hiding`) where a byte may hide, whichever comes first. A spelt
// mark has no such byte before it. Nothing past the bytes is read.
template <bool watch_hiding>
Mark first_mark(const uint8_t* bytes, std::size_t length, const SearchText& text) {
    using Kind = Mark::Kind;
    const std::size_t n = static_cast<std::size_t>(text.length());
    const std::size_t starts = length >= n ? length - n + 1 : 0;
#if defined(__x86_64__)
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (has_avx2 && starts >= 2 * lanes32::LANES) return lanes32::lane_pass<watch_hiding>(bytes, length, text);
#endif
    if (starts >= lanes16::LANES) return lanes16::lane_pass<watch_hiding>(bytes, length, text);
    // Too few starts for the lanes.
    const std::size_t k1 = static_cast<std::size_t>(text.anchor());
    for (std::size_t s = 0; s < starts; ++s) {
        if (watch_hiding && may_hide(bytes[s])) return {Kind::hiding, s};
        if (fold(bytes[s + k1]) == text.folded(text.anchor()) && same_at(bytes + s, text)) return {Kind::spelt, s};
    }
    if constexpr (watch_hiding)
        for (std::size_t i = starts; i < length; ++i)
            if (may_hide(bytes[i])) return {Kind::hiding, i};
    return {Kind::none, 0};
}

// What the line renderer draws of the line, as a string of bytes.
std::size_t shown_bytes(const uint8_t* line, std::size_t length, uint8_t* out) {
    const char* text = reinterpret_cast<const char*>(line);
    std::size_t n = 0;
    for (std::size_t i = 0;;) {
        const LinePiece piece = piece_at(text, i, length, true);
        if (piece.kind == LinePiece::Kind::line_end) break;
        if (piece.kind == LinePiece::Kind::shown) out[n++] = line[i];
        i = piece.next;
    }
    return n;
}

}  // namespace

bool line_shows(const char* line, std::size_t length, const SearchText& text, bool ansi) {
    using Kind = Mark::Kind;
    if (text.empty()) return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(line);
    if (!ansi) return first_mark<false>(bytes, length, text).kind == Kind::spelt;
    const Mark mark = first_mark<true>(bytes, length, text);
    if (mark.kind != Kind::hiding) return mark.kind == Kind::spelt;
    uint8_t shown[1024];  // a line of the reader holds at most 1023 bytes
    const std::size_t n = shown_bytes(bytes, length < sizeof shown ? length : sizeof shown, shown);
    return first_mark<false>(shown, n, text).kind == Kind::spelt;
}

std::size_t lines_without(const char* bytes, std::size_t length, const SearchText& text, bool ansi) {
    using Kind = Mark::Kind;
    const uint8_t* ahead = reinterpret_cast<const uint8_t*>(bytes);
    const void* last_lf = memrchr(ahead, '\n', length);
    if (last_lf == nullptr) return 0;
    const std::size_t whole = static_cast<std::size_t>(static_cast<const uint8_t*>(last_lf) - ahead) + 1;
    if (text.empty()) return whole;
    const Mark mark = ansi ? first_mark<true>(ahead, whole, text) : first_mark<false>(ahead, whole, text);
    if (mark.kind == Kind::none) return whole;
    const void* lf = memrchr(ahead, '\n', mark.at);
    return lf == nullptr ? 0 : static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - ahead) + 1;
}

int find_in_cells(const ScreenCell* cells, int count, const SearchText& text) {
    const int n = text.length();
    if (n == 0) return -1;
    for (int start = 0; start + n <= count; ++start) {
        int j = 0;
        while (j < n && fold(cell_char(cells[start + j])) == text.folded(j)) ++j;
        if (j == n) return start;
    }
    return -1;
}
