// Reading UTF-8, one step at a time: the scalar at the front of some bytes,
// or how many of them are invalid, or that they end inside a sequence. Every
// reader of UTF-8 steps with this one function, so the view choice, the
// names printed at start-up and the text view agree on what is valid.
#pragma once

#include <cstddef>
#include <cstdint>

struct Utf8Step {
    enum class Kind : uint8_t {
        scalar,   // `scalar`, taking `length` bytes (1 to 4)
        invalid,  // `length` bytes (1 to 3) that are no character: each shows as one bad byte
        cut,      // all `length` bytes there are begin a sequence the end cuts short
    };
    Kind kind;
    uint8_t length;
    char32_t scalar;  // U+0000 to U+10FFFF, never a surrogate; 0 unless a scalar
};

// Decodes the front of `bytes`; `available` must be at least 1. A byte that
// cannot follow the ones before it ends the invalid part there, without
// being taken (the longest start of a valid sequence is one invalid part,
// as Unicode recommends), so a reader goes on at that byte. The second
// byte's range rules out overlong forms, surrogates and values past
// U+10FFFF.
inline Utf8Step utf8_step(const uint8_t* bytes, std::size_t available) {
    const uint8_t lead = bytes[0];
    if (lead < 0x80) return {Utf8Step::Kind::scalar, 1, lead};
    int need;
    uint8_t low = 0x80, high = 0xBF;
    if (lead < 0xC2) {
        return {Utf8Step::Kind::invalid, 1, 0};  // a continuation byte, or the overlong leads C0 and C1
    } else if (lead < 0xE0) {
        need = 1;
    } else if (lead < 0xF0) {
        need = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead < 0xF5) {
        need = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Utf8Step::Kind::invalid, 1, 0};
    }
    char32_t scalar = lead & (0x3F >> need);
    for (int k = 1; k <= need; ++k) {
        if (static_cast<std::size_t>(k) >= available) return {Utf8Step::Kind::cut, static_cast<uint8_t>(k), 0};
        const uint8_t next = bytes[k];
        if (next < low || next > high) return {Utf8Step::Kind::invalid, static_cast<uint8_t>(k), 0};
        low = 0x80;
        high = 0xBF;
        scalar = scalar << 6 | (next & 0x3F);
    }
    return {Utf8Step::Kind::scalar, static_cast<uint8_t>(need + 1), scalar};
}
