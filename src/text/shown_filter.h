// The quick part of the text view's search: a block of file bytes looked at
// sixteen or thirty-two at a time for the only places where a line can show
// the text, so that just the lines there are decoded. A line whose bytes
// are what it shows (no control but TAB, no CR but before LF) shows the
// text exactly where its bytes spell it; any other line may show it only
// if it holds a byte the text's rarest character can come from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/search_text.h"

class ShownFilter {
public:
    explicit ShownFilter(const SearchText& text);

    // False for a text the filter cannot serve (blanks only): then every
    // line is to be decoded.
    bool usable() const { return usable_; }
    std::size_t bytes() const { return bytes_; }  // of the text's UTF-8

    // The first place from `from` in bytes[0, length) that needs a look:
    // where the bytes spell the text (ASCII letters without case, a TAB for
    // a blank), or a byte that makes what its line shows differ from its
    // bytes; `length` when there is none. Nothing past `length` is read.
    std::size_t next(const uint8_t* bytes, std::size_t from, std::size_t length) const;
    // The same over bytes followed by PAD zero bytes, which let the lanes
    // take a short line whole: a NUL differs, so none is looked past.
    static constexpr std::size_t PAD = 4 * SearchText::LIMIT + 64;
    std::size_t next_padded(const uint8_t* bytes, std::size_t length) const {
        const std::size_t found = next(bytes, 0, length + PAD);
        return found < length ? found : length;
    }

    // Whether a line holds a byte the text's rarest character can be shown
    // from; a line without one cannot show the text.
    bool may_show(const uint8_t* line, std::size_t length) const;

    // The parts the lane passes use.
    struct Pair {
        std::size_t first, last;      // offsets into the text's bytes
        uint8_t first_byte, last_byte;  // folded
        uint8_t first_bit, last_bit;    // 0x20 for a letter (compared with it set), else 0
    };
    // A byte at this offset of a line makes it differ from what it shows.
    bool differs_at(const uint8_t* bytes, std::size_t at, std::size_t length) const;
    // The text spelt at `at` (bytes enough are there).
    bool spelt_at(const uint8_t* bytes, std::size_t at) const;

private:
    uint8_t folded_[4 * SearchText::LIMIT] = {};
    std::size_t bytes_ = 0;
    Pair pair_{};
    bool usable_ = false;
    bool high_bytes_differ_ = false;  // the text holds a character a lone byte above 127 shows as
    bool tab_then_high_differs_ = false;  // a blank in the text: a mark after a TAB is dropped
    bool from_byte_[256] = {};         // bytes the rarest character can come from
};
