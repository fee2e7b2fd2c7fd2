// The matcher works on the raw bytes as long as it can. What a line shows
// is a subsequence of its bytes, so a line without the text's rarest
// character cannot match: one memchr-class pass turns most lines away. A
// line that has it is tried sixteen start positions at a time; only a line
// that holds an ESC or an attribute code is stripped by the line syntax the
// renderer draws by, and compared again.
#include "view/line_match.h"

#include <bit>
#include <cstring>

#include "ansi/line_syntax.h"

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

Lanes load(const uint8_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The lanes set in a comparison result (each 0x00 or 0xFF), one bit each,
// lane 0 the lowest.
template <typename Hits>
unsigned lane_mask(Hits hits) {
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
}

// The mask without its lanes below `skip`.
unsigned from_lane(unsigned mask, std::size_t skip) { return mask & ~((1u << skip) - 1); }

// The first position from `from` where the byte folds to `c` (a folded
// character), or `length`.
std::size_t find_folded(const uint8_t* bytes, std::size_t from, std::size_t length, uint8_t c) {
    if (!is_letter(c)) {
        const void* hit = from < length ? std::memchr(bytes + from, c, length - from) : nullptr;
        return hit != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - bytes) : length;
    }
    // A letter and its capital differ in bit 5 alone, and no other byte
    // becomes the small letter when that bit is set.
    const Lanes none{};
    const Lanes wanted = none + c;
    std::size_t i = from;
    for (; i + 16 <= length; i += 16) {
        const unsigned mask = lane_mask((load(bytes + i) | 0x20) == wanted);
        if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
    if (i >= length) return length;
    if (length >= 16) {
        // The last sixteen bytes, the lanes already seen left out.
        const std::size_t last = length - 16;
        const unsigned mask = from_lane(lane_mask((load(bytes + last) | 0x20) == wanted), i - last);
        return mask != 0 ? last + static_cast<std::size_t>(std::countr_zero(mask)) : length;
    }
    for (; i < length; ++i)
        if ((bytes[i] | 0x20) == c) return i;
    return length;
}

// A byte folded to `c` where `c` is already folded: see find_folded.
uint8_t fold_bit(uint8_t c) { return is_letter(c) ? 0x20 : 0; }

bool same_at(const uint8_t* start, const SearchText& text) {
    int j = 0;
    while (j < text.length() && fold(start[j]) == text.folded(j)) ++j;
    return j == text.length();
}

// The text somewhere in these bytes, taken as all shown. Start positions
// are tried sixteen at a time by two characters of the text at once, the
// rarest and the second rarest, so few are compared in full; the last
// sixteen starts overlap the ones before, so nothing past the bytes is read.
// With `hiding`, and when the text is not there, the same pass also tells
// whether any byte is an ESC or an attribute code, which would make the
// bytes shown differ from these.
bool bytes_hold(const uint8_t* bytes, std::size_t length, const SearchText& text, bool* hiding) {
    const std::size_t n = static_cast<std::size_t>(text.length());
    if (n > length) {
        if (hiding != nullptr)
            for (std::size_t i = 0; i < length; ++i) *hiding = *hiding || may_hide(bytes[i]);
        return false;
    }
    const std::size_t starts = length - n + 1;
    if (starts < 16) {
        // Too few starts for the lanes: the bytes padded with zeros, which
        // no character of a text folds to and which hide nothing.
        uint8_t padded[64] = {};
        std::memcpy(padded, bytes, length);
        return bytes_hold(padded, 16 + n - 1, text, hiding);
    }
    const std::size_t k1 = static_cast<std::size_t>(text.anchor());
    const std::size_t k2 = static_cast<std::size_t>(text.second_anchor());
    const Lanes none{};  // the constants spread over the lanes once, not in the loop
    const Lanes c1 = none + text.folded(text.anchor()), bit1 = none + fold_bit(text.folded(text.anchor()));
    const Lanes c2 = none + text.folded(text.second_anchor()), bit2 = none + fold_bit(text.folded(text.second_anchor()));
    const Lanes esc = none + SEQUENCE_ESC, code = none + ATTRIBUTE_CODE;
    Lanes hidden = none;
    // The anchor's loads cover bytes k1 to length - n + k1; those before
    // and after are looked at one by one.
    auto hits_at = [&](std::size_t s) {
        const Lanes v = load(bytes + s + k1);
        hidden |= (v == esc) | (v == code);
        return ((v | bit1) == c1) & ((load(bytes + s + k2) | bit2) == c2);
    };
    auto any_at = [&](std::size_t s, unsigned mask) {
        for (; mask != 0; mask &= mask - 1)
            if (same_at(bytes + s + static_cast<std::size_t>(std::countr_zero(mask)), text)) return true;
        return false;
    };
    std::size_t s = 0;
    for (; s + 32 <= starts; s += 32) {
        const auto low = hits_at(s);
        const auto high = hits_at(s + 16);
        if (lane_mask(low | high) == 0) continue;
        if (any_at(s, lane_mask(low)) || any_at(s + 16, lane_mask(high))) return true;
    }
    for (; s + 16 <= starts; s += 16)
        if (any_at(s, lane_mask(hits_at(s)))) return true;
    if (s < starts) {
        const std::size_t last = starts - 16;
        if (any_at(last, from_lane(lane_mask(hits_at(last)), s - last))) return true;
    }
    if (hiding != nullptr) {
        bool found = lane_mask(hidden) != 0;
        for (std::size_t i = 0; i < k1; ++i) found = found || may_hide(bytes[i]);
        for (std::size_t i = length - n + k1 + 1; i < length; ++i) found = found || may_hide(bytes[i]);
        *hiding = found;
    }
    return false;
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
    second_anchor_ = anchor_;
    for (int k = 0; k < length_; ++k) {
        if (k == anchor_) continue;
        if (second_anchor_ == anchor_ || commonness(folded_[k]) < commonness(folded_[second_anchor_])) second_anchor_ = k;
    }
}

bool line_shows(const char* line, std::size_t length, const SearchText& text, bool ansi) {
    if (text.empty()) return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(line);
    // The rarest character alone turns most lines away fastest, except a
    // letter (either case) in a short line, which the pass below settles
    // as soon.
    const uint8_t anchor = text.folded(text.anchor());
    if ((length >= 128 || !is_letter(anchor)) && find_folded(bytes, 0, length, anchor) == length) return false;
    if (!ansi) return bytes_hold(bytes, length, text, nullptr);
    bool hiding = false;
    if (bytes_hold(bytes, length, text, &hiding)) {
        // A match as the bytes stand: it is one as shown unless something
        // in the line is hidden (rare enough to look again).
        hiding = std::memchr(bytes, SEQUENCE_ESC, length) != nullptr || std::memchr(bytes, ATTRIBUTE_CODE, length) != nullptr;
        if (!hiding) return true;
    } else if (!hiding) {
        return false;
    }
    uint8_t shown[1024];
    const std::size_t n = shown_bytes(bytes, length < sizeof shown ? length : sizeof shown, shown);
    return bytes_hold(shown, n, text, nullptr);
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
