// The matcher works on the raw bytes as long as it can. The text holds no
// byte that may hide, so a line without such a byte shows the text exactly
// where its bytes spell it. One vector pass finds the first place where the
// bytes spell the text or a byte may hide, trying sixteen start positions
// at once by two characters of the text (the rarest, and the last); only a
// line with a byte that may hide is stripped by the line syntax the
// renderer draws by, and looked at again. The same pass runs over many
// lines at once, so the search passes the lines before that place without
// looking at each.
#include "view/line_match.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "ansi/line_syntax.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c | 0x20) : c; }
constexpr bool is_letter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// How common a character is in text, to pick the one to look for first:
// a blank is everywhere, letters go by their frequency in English prose,
// digits and punctuation are rarer.
int commonness(uint8_t c) {
    static const char by_frequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ') return 100;
    if (is_letter(c)) return 60 - static_cast<int>(std::strchr(by_frequency, fold(c)) - by_frequency);
    if (c >= '0' && c <= '9') return 20;
    return 10;
}

// Sixteen bytes at a time with the compiler's vector types, which every
// target of g++ and clang has.
using Lanes = uint8_t __attribute__((vector_size(16)));
constexpr std::size_t LANES = sizeof(Lanes);

Lanes load(const uint8_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The lanes set in a comparison result (each 0x00 or 0xFF), one bit each,
// lane 0 the lowest.
template <typename Hits>
unsigned lane_mask(Hits hits) {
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

// The first place in the bytes where they spell the text, or (when
// `watch_hiding`) where a byte may hide, whichever comes first. A spelt
// mark has no such byte before it. Nothing past the bytes is read: the
// last sixteen starts overlap the ones before.
template <bool watch_hiding>
Mark first_mark(const uint8_t* bytes, std::size_t length, const SearchText& text) {
    using Kind = Mark::Kind;
    const std::size_t n = static_cast<std::size_t>(text.length());
    const std::size_t starts = length >= n ? length - n + 1 : 0;
    const std::size_t k1 = static_cast<std::size_t>(text.anchor());
    const std::size_t k2 = static_cast<std::size_t>(text.second_anchor());
    std::size_t s = 0;
    if (starts >= LANES) {
        const Lanes none{};  // the constants spread over the lanes once, not in the loop
        const Lanes c1 = none + text.folded(text.anchor()), bit1 = none + fold_bit(text.folded(text.anchor()));
        const Lanes c2 = none + text.folded(text.second_anchor()), bit2 = none + fold_bit(text.folded(text.second_anchor()));
        const Lanes esc = none + SEQUENCE_ESC, code = none + ATTRIBUTE_CODE;
        const auto hits_at = [&](std::size_t at) {
            return ((load(bytes + at + k1) | bit1) == c1) & ((load(bytes + at + k2) | bit2) == c2);
        };
        // The anchor's bytes, k1 after each start: with the first k1 bytes
        // and the last n - 1 - k1, looked at one by one, every byte. A
        // hiding byte found there is taken for a mark at its lane's start,
        // before it: a mark too early costs a line looked at, never a match.
        const auto hiding_at = [&](std::size_t at) {
            const Lanes v = load(bytes + at + k1);
            return (v == esc) | (v == code);
        };
        if constexpr (watch_hiding)
            for (std::size_t i = 0; i < k1; ++i)
                if (may_hide(bytes[i])) return {Kind::hiding, i};  // no match can start before it and hold it
        // The mark among the sixteen starts from `at`.
        const auto settle = [&](std::size_t at, unsigned hits, unsigned hiding) -> Mark {
            const unsigned first_hiding = hiding != 0 ? static_cast<unsigned>(std::countr_zero(hiding)) : LANES;
            for (; hits != 0; hits &= hits - 1) {
                const unsigned lane = static_cast<unsigned>(std::countr_zero(hits));
                if (lane >= first_hiding) break;
                if (same_at(bytes + at + lane, text)) return {Kind::spelt, at + lane};
            }
            if (hiding != 0) return {Kind::hiding, at + first_hiding};
            return {Kind::none, 0};
        };
        const auto settle_lanes = [&](std::size_t at, unsigned skip) -> Mark {
            const unsigned kept = ~((1u << skip) - 1);
            return settle(at, lane_mask(hits_at(at)) & kept, watch_hiding ? lane_mask(hiding_at(at)) & kept : 0);
        };
        for (; s + 2 * LANES <= starts; s += 2 * LANES) {
            auto any = hits_at(s) | hits_at(s + LANES);
            if constexpr (watch_hiding) any |= hiding_at(s) | hiding_at(s + LANES);
            if (lane_mask(any) == 0) continue;
            for (const std::size_t at : {s, s + LANES})
                if (const Mark m = settle_lanes(at, 0); m.kind != Kind::none) return m;
        }
        for (; s + LANES <= starts; s += LANES)
            if (const Mark m = settle_lanes(s, 0); m.kind != Kind::none) return m;
        if (s < starts) {
            const std::size_t last = starts - LANES;
            if (const Mark m = settle_lanes(last, static_cast<unsigned>(s - last)); m.kind != Kind::none) return m;
        }
        if constexpr (watch_hiding)
            for (std::size_t i = starts + k1; i < length; ++i)
                if (may_hide(bytes[i])) return {Kind::hiding, i};
        return {Kind::none, 0};
    }
    // Too few starts for the lanes.
    for (; s < starts; ++s) {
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

SearchText::SearchText(const char* text, int length) {
    for (int k = 0; k < length && length_ < LIMIT; ++k) {
        const uint8_t c = static_cast<uint8_t>(text[k]);
        if (c < 32 || c > 126) continue;
        text_[length_] = static_cast<char>(c);
        folded_[length_] = fold(c);
        ++length_;
    }
    text_[length_] = '\0';
    for (int k = 1; k < length_; ++k)
        if (commonness(folded_[k]) < commonness(folded_[anchor_])) anchor_ = k;
    // The last character, unless it is the anchor: a line that nearly
    // holds the text, as a log's lines do, most often differs at its end.
    second_anchor_ = length_ > 0 ? length_ - 1 : 0;
    if (second_anchor_ == anchor_) {
        for (int k = 0; k < length_; ++k) {
            if (k == anchor_) continue;
            if (second_anchor_ == anchor_ || commonness(folded_[k]) < commonness(folded_[second_anchor_])) second_anchor_ = k;
        }
    }
}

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
