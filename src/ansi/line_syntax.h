// The syntax of a line in the line view: which bytes are commands (an
// attribute code, a control sequence with one of the renderer's ten final
// bytes) and which bytes show. The line renderer draws by it and the search
// matches by it, so a search finds what the screen shows.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t ATTRIBUTE_CODE = 1;  // the byte after it is an attribute
constexpr uint8_t SEQUENCE_ESC = 27;   // ESC "[" opens a control sequence

// A line with neither byte shows every byte it has.
constexpr bool may_hide(uint8_t c) { return c == SEQUENCE_ESC || c == ATTRIBUTE_CODE; }

// For a line that is read up to its LF or NUL, however far that is.
constexpr std::size_t TO_LINE_END = SIZE_MAX;

struct LinePiece {
    enum class Kind : uint8_t {
        shown,             // one byte, drawn as its glyph
        dropped,           // an ESC "[" of no sequence of ours: the ESC alone goes, the rest shows
        attribute_code,    // byte 1 and its attribute byte
        control_sequence,  // ESC "[", digits and ";", the final byte at `final_at`
        line_end,          // LF, NUL, the end of the bytes, or an attribute code without its byte
    };
    Kind kind;
    std::size_t next;      // where the next piece starts
    std::size_t final_at;  // of a control sequence
};

// The ten final bytes the renderer acts on; any other ends no sequence.
constexpr bool is_final_byte(uint8_t c) {
    switch (c) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'f': case 'J': case 'm': case 's': case 'u': return true;
    default: return false;
    }
}

constexpr bool is_parameter_byte(uint8_t c) { return (c >= '0' && c <= '9') || c == ';'; }

// The piece at `i` when its byte may be special: see piece_at.
inline LinePiece special_piece_at(const uint8_t* line, std::size_t i, std::size_t end, bool ansi) {
    const auto ends_at = [&](std::size_t k) { return k >= end || line[k] == '\n' || line[k] == '\0'; };
    using Kind = LinePiece::Kind;
    if (ends_at(i)) return {Kind::line_end, i, 0};
    const uint8_t c = line[i];
    if (ansi && c == ATTRIBUTE_CODE) {
        if (ends_at(i + 1)) return {Kind::line_end, i, 0};
        return {Kind::attribute_code, i + 2, 0};
    }
    if (ansi && c == SEQUENCE_ESC && !ends_at(i + 1) && line[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < end && is_parameter_byte(line[j])) ++j;
        if (j < end && is_final_byte(line[j])) return {Kind::control_sequence, j + 1, j};
        return {Kind::dropped, i + 1, 0};
    }
    return {Kind::shown, i + 1, 0};
}

// The piece that starts at `i` of a line that ends at its first LF or NUL,
// or at `end`, whichever is first; nothing at or past `end` is read. With
// `ansi` off every byte shows.
inline LinePiece piece_at(const char* text, std::size_t i, std::size_t end, bool ansi) {
    const uint8_t* line = reinterpret_cast<const uint8_t*>(text);
    // Most bytes are above ESC, and no byte above it is special.
    if (i < end && line[i] > SEQUENCE_ESC) return {LinePiece::Kind::shown, i + 1, 0};
    return special_piece_at(line, i, end, ansi);
}
