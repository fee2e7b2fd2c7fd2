// A cell of the text view: one character as the terminal will draw it, its
// width in columns and its colours in the terminal's own palette. Colours
// stay symbolic (default, an index, or RGB) so the terminal edge can send
// them as the user's theme has them. The decoder makes them, the memory
// console's text screen holds them.
#pragma once

#include <cstdint>

class TextColour {
public:
    // The terminal's default foreground or background.
    constexpr TextColour() = default;
    // 0-15 the terminal's sixteen colours, 16-255 its cube and grey ramp.
    static constexpr TextColour palette(uint8_t index) { return TextColour(PALETTE | index); }
    static constexpr TextColour rgb(uint8_t r, uint8_t g, uint8_t b) {
        return TextColour(RGB | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
    }

    constexpr bool is_default() const { return (bits_ & KIND) == 0; }
    constexpr bool is_palette() const { return (bits_ & KIND) == PALETTE; }
    constexpr bool is_rgb() const { return (bits_ & KIND) == RGB; }
    constexpr uint8_t index() const { return static_cast<uint8_t>(bits_); }
    constexpr uint8_t red() const { return static_cast<uint8_t>(bits_ >> 16); }
    constexpr uint8_t green() const { return static_cast<uint8_t>(bits_ >> 8); }
    constexpr uint8_t blue() const { return static_cast<uint8_t>(bits_); }

    constexpr bool operator==(const TextColour&) const = default;

private:
    static constexpr uint32_t PALETTE = 1u << 24;
    static constexpr uint32_t RGB = 2u << 24;
    static constexpr uint32_t KIND = 3u << 24;
    constexpr explicit TextColour(uint32_t bits) : bits_(bits) {}
    uint32_t bits_ = 0;
};

// Attributes a cell can carry. Blink and hidden are kept as the file set
// them but the view shows text still and visible.
constexpr uint16_t TEXT_BOLD = 1 << 0;
constexpr uint16_t TEXT_DIM = 1 << 1;
constexpr uint16_t TEXT_ITALIC = 1 << 2;
constexpr uint16_t TEXT_UNDERLINE = 1 << 3;
constexpr uint16_t TEXT_BLINK = 1 << 4;
constexpr uint16_t TEXT_REVERSE = 1 << 5;
constexpr uint16_t TEXT_HIDDEN = 1 << 6;
constexpr uint16_t TEXT_STRIKE = 1 << 7;

struct TextStyle {
    TextColour fg;
    TextColour bg;
    uint16_t attrs = 0;

    constexpr bool operator==(const TextStyle&) const = default;
};

struct TextCell {
    // A Unicode scalar, or the code page 437 glyph of a byte shown as such.
    char32_t ch = U' ';
    TextStyle style;
    // Columns taken: 2 wide, 1, or 0 for a mark drawn on the cell before.
    uint8_t width = 1;
    // A tab, not yet laid out: its columns depend on where it falls in the
    // row. Only the decoder's output has these; laid-out rows hold blanks.
    bool tab = false;

    constexpr bool operator==(const TextCell&) const = default;
};

// One column of the text screen. A wide character stands in its first
// column; the column after it holds its right half (width 0), drawn by it.
struct TextScreenCell {
    static constexpr int MARKS = 2;  // combining marks kept on a cell; more are dropped

    char32_t ch = U' ';
    char32_t marks[MARKS] = {};
    TextStyle style;
    uint8_t width = 1;

    constexpr bool operator==(const TextScreenCell&) const = default;
};
