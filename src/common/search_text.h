// A text to search for, as typed in the Find prompt: at most LIMIT
// printable ASCII characters, kept as typed and with letters folded, and
// the characters a matcher looks for first. Every view searches with it.
#pragma once

#include <cstdint>

// ASCII letters, and the same to lower case (every other byte as it is).
constexpr bool is_ascii_letter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr uint8_t fold_ascii(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c | 0x20) : c; }

class SearchText {
public:
    static constexpr int LIMIT = 32;

    SearchText() = default;
    // The typed text, at most LIMIT printable ASCII characters (more are cut).
    SearchText(const char* text, int length);

    int length() const { return length_; }
    bool empty() const { return length_ == 0; }
    const char* text() const { return text_; }  // as typed
    // Letters folded to lower case.
    uint8_t folded(int k) const { return folded_[k]; }
    // Where the rarest character stands in the text; a line without it
    // cannot match.
    int anchor() const { return anchor_; }
    // A second character to try at once: the last, or the next rarest
    // where the last is the anchor; the anchor itself in a text of one
    // character.
    int second_anchor() const { return second_anchor_; }

private:
    char text_[LIMIT + 1] = {};
    uint8_t folded_[LIMIT] = {};
    int length_ = 0;
    int anchor_ = 0;
    int second_anchor_ = 0;
};
