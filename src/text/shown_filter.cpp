// The pair of the text's bytes looked for is its first and last that are
// not blanks (a blank may be a TAB in the file), the first moved off a
// UTF-8 lead byte, which CJK text repeats everywhere. Lines that differ
// from their bytes are rare in plain files and only cost a byte table walk.
#include "text/shown_filter.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "common/cp437.h"

namespace {

constexpr uint8_t fold(uint8_t b) {
    if (b >= 'A' && b <= 'Z') return static_cast<uint8_t>(b | 0x20);
    return b == '\t' ? ' ' : b;
}

// How common a character is, to pick the rarest one: the line view's order
// of letters, digits and punctuation rarer, anything beyond ASCII rarest;
// a blank and "^" (the sign of every control shown) last.
int commonness(char32_t c) {
    static const char by_frequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ' || c == '^') return 100;
    if (c >= 'a' && c <= 'z') return 60 - static_cast<int>(std::strchr(by_frequency, static_cast<int>(c)) - by_frequency);
    if (c >= '0' && c <= '9') return 20;
    if (c < 128) return 10;
    return 5;
}

namespace lanes16 {

using Lanes = uint8_t __attribute__((vector_size(16)));
constexpr std::size_t LANES = sizeof(Lanes);

template <typename Hits>
unsigned lane_mask(const Hits& hits) {
#if defined(__SSE2__)
    __m128i v;
    std::memcpy(&v, &hits, sizeof v);
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    uint8_t lanes[LANES];
    std::memcpy(lanes, &hits, sizeof lanes);
    unsigned mask = 0;
    for (std::size_t k = 0; k < LANES; ++k) mask |= (lanes[k] >> 7 & 1u) << k;
    return mask;
#endif
}

#include "text/shown_filter_lanes.inc"

}  // namespace lanes16

#if defined(__x86_64__)
// Thirty-two bytes a step where the processor has AVX2; only this namespace
// is built for it, and it runs only where the processor says so.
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

#include "text/shown_filter_lanes.inc"

}  // namespace lanes32
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

}  // namespace

ShownFilter::ShownFilter(const SearchText& text) {
    bytes_ = static_cast<std::size_t>(text.bytes());
    for (std::size_t k = 0; k < bytes_; ++k) folded_[k] = fold(static_cast<uint8_t>(text.text()[k]));
    std::size_t first = 0, last = bytes_;
    while (first < bytes_ && folded_[first] == ' ') ++first;
    while (last > first && folded_[last - 1] == ' ') --last;
    usable_ = first < last;
    if (!usable_) return;
    --last;
    if (folded_[first] >= 0xC0 && first < last) ++first;
    const auto bit = [](uint8_t b) { return static_cast<uint8_t>(b >= 'a' && b <= 'z' ? 0x20 : 0); };
    pair_ = {first, last, folded_[first], folded_[last], bit(folded_[first]), bit(folded_[last])};

    // The byte above 127 that shows as this character when it begins no
    // character (0xFF shows as a blank).
    const auto glyph_of_high_byte = [](char32_t ch) {
        for (int b = 0x80; b <= 0xFF; ++b)
            if (cp437_to_unicode(static_cast<uint8_t>(b)) == ch) return b;
        return -1;
    };
    int rarest = 0;
    for (int k = 0; k < text.length(); ++k) {
        const char32_t ch = text.folded_char(k);
        if (ch == U' ') tab_then_high_differs_ = true;
        if (glyph_of_high_byte(ch) >= 0) high_bytes_differ_ = true;
        if (commonness(ch) < commonness(text.folded_char(rarest))) rarest = k;
    }
    const char32_t ch = text.folded_char(rarest);
    const int glyph = glyph_of_high_byte(ch);
    if (glyph >= 0) from_byte_[glyph] = true;
    if (ch >= 128) {
        // The last byte of its UTF-8, or the byte whose glyph it is.
        const char* p = text.text();
        for (int k = 0; k <= rarest; ++k) {
            const auto lead = static_cast<uint8_t>(*p);
            p += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        }
        from_byte_[static_cast<uint8_t>(p[-1])] = true;
        return;
    }
    // Itself, its capital, and the control shown as "^" and it (not TAB,
    // LF, BS or ESC, which never show so); a blank comes from a TAB too.
    const auto c = static_cast<uint8_t>(ch);
    from_byte_[c] = true;
    const uint8_t upper = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c;
    from_byte_[upper] = true;
    if (upper >= 0x40 && upper <= 0x5F) {
        const uint8_t control = static_cast<uint8_t>(upper - 0x40);
        if (control != '\b' && control != '\t' && control != '\n' && control != 0x1B) from_byte_[control] = true;
    }
    if (c == '?') from_byte_[0x7F] = true;
    if (c == ' ') from_byte_[static_cast<uint8_t>('\t')] = true;
    if (c == '^') {
        for (int b = 0; b < 0x20; ++b) from_byte_[b] = true;
        from_byte_[0x7F] = true;
    }
}

bool ShownFilter::differs_at(const uint8_t* bytes, std::size_t at, std::size_t length) const {
    const uint8_t b = bytes[at];
    const bool has_next = at + 1 < length;
    if (b == '\r') return !has_next || bytes[at + 1] != '\n';
    if (b == '\t') return tab_then_high_differs_ && has_next && bytes[at + 1] >= 0x80;
    if (b < 0x20) return b != '\n';
    if (b == 0x7F) return true;
    return b >= 0x80 && high_bytes_differ_;
}

bool ShownFilter::spelt_at(const uint8_t* bytes, std::size_t at) const {
    for (std::size_t k = 0; k < bytes_; ++k)
        if (fold(bytes[at + k]) != folded_[k]) return false;
    return true;
}

std::size_t ShownFilter::next(const uint8_t* bytes, std::size_t from, std::size_t length) const {
    std::size_t s = from;
#if defined(__x86_64__)
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (has_avx2) {
        const std::size_t found = lanes32::lane_next(*this, pair_, high_bytes_differ_, tab_then_high_differs_, bytes,
                                                     s, length, s);
        if (found < length) return found;
    }
#endif
    const std::size_t found =
        lanes16::lane_next(*this, pair_, high_bytes_differ_, tab_then_high_differs_, bytes, s, length, s);
    if (found < length) return found;
    for (; s < length; ++s) {
        if (differs_at(bytes, s, length)) return s;
        if (s + bytes_ <= length && spelt_at(bytes, s)) return s;
    }
    return length;
}

bool ShownFilter::may_show(const uint8_t* line, std::size_t length) const {
    for (std::size_t k = 0; k < length; ++k)
        if (from_byte_[line[k]]) return true;
    return false;
}
