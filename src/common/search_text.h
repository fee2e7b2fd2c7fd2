// A text to search for, as typed in the Find prompt: at most LIMIT
// characters, kept as typed and with ASCII letters folded, and the
// characters a matcher looks for first. Every view searches with it; only
// the text view's prompt takes characters beyond printable ASCII, and the
// other views find such a text nowhere.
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
    // UTF-8 as the text view's prompt takes it: at most LIMIT characters,
    // each printable ASCII or a scalar from U+00A0 up; invalid bytes and
    // controls are left out.
    static SearchText from_utf8(const char* text, int length);

    int length() const { return length_; }  // characters
    bool empty() const { return length_ == 0; }
    bool ascii() const { return ascii_; }
    const char* text() const { return text_; }  // as typed, UTF-8
    int bytes() const { return bytes_; }        // of text()
    // Letters folded to lower case; a byte form only while ascii().
    uint8_t folded(int k) const { return folded_[k]; }
    // The character, ASCII letters folded to lower case.
    char32_t folded_char(int k) const { return chars_[k]; }
    bool operator==(const SearchText& other) const;
    // Where the rarest character stands in the text; a line without it
    // cannot match.
    int anchor() const { return anchor_; }
    // A second character to try at once: the last, or the next rarest
    // where the last is the anchor; the anchor itself in a text of one
    // character.
    int second_anchor() const { return second_anchor_; }

private:
    void append(char32_t ch, const char* utf8, int bytes);
    void choose_anchors();

    char text_[4 * LIMIT + 1] = {};
    uint8_t folded_[LIMIT] = {};
    char32_t chars_[LIMIT] = {};
    int length_ = 0;
    int bytes_ = 0;
    bool ascii_ = true;
    int anchor_ = 0;
    int second_anchor_ = 0;
};
