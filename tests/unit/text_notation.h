// A short written form of text-view cells, so expected screens are typed by
// hand and a failure shows what differs: each change of style is written as
// "{...}" ("{}" back to the default), then the characters in UTF-8; a wide
// cell is followed by "²", a mark (width 0) by "⁰", a tab not yet laid out
// is "\t".
//
// Style letters, in this order: b bold, d dim, i italic, u underline,
// k blink, r reverse, h hidden, s strike; then " f=N" or " f=#rrggbb" for
// the foreground and " g=..." for the background.
#pragma once

#include <algorithm>
#include <climits>
#include <cuchar>
#include <locale.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/text_cell.h"
#include "text/text_decoder.h"

namespace text_notation {

// The C library's encoder, under a UTF-8 locale of the test's own.
inline void append_utf8(std::string& s, char32_t ch) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(utf8);
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::c32rtomb(bytes, ch, &state);
    uselocale(previous);
    s.append(bytes, n == static_cast<std::size_t>(-1) ? 0 : n);
}

inline std::string colour(const char* name, TextColour c) {
    char buf[24];
    if (c.is_palette()) {
        std::snprintf(buf, sizeof buf, " %s=%d", name, c.index());
    } else if (c.is_rgb()) {
        std::snprintf(buf, sizeof buf, " %s=#%02x%02x%02x", name, c.red(), c.green(), c.blue());
    } else {
        return "";
    }
    return buf;
}

inline std::string style_text(const TextStyle& style) {
    static const std::pair<uint16_t, char> letters[] = {
        {TEXT_BOLD, 'b'},    {TEXT_DIM, 'd'},     {TEXT_ITALIC, 'i'}, {TEXT_UNDERLINE, 'u'},
        {TEXT_BLINK, 'k'},   {TEXT_REVERSE, 'r'}, {TEXT_HIDDEN, 'h'}, {TEXT_STRIKE, 's'},
    };
    std::string s;
    for (const auto& [bit, letter] : letters) {
        if (style.attrs & bit) s += letter;
    }
    s += colour("f", style.fg) + colour("g", style.bg);
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
    return "{" + s + "}";
}

inline std::string describe(const std::vector<TextCell>& cells) {
    std::string s;
    TextStyle style;
    for (const TextCell& cell : cells) {
        if (!(cell.style == style)) {
            style = cell.style;
            s += style_text(style);
        }
        if (cell.tab) {
            s += '\t';
            continue;
        }
        append_utf8(s, cell.ch);
        if (cell.width == 2) s += "²";
        if (cell.width == 0) s += "⁰";
    }
    return s;
}

// A line's cells, fed in pieces of `piece` bytes (0: all at once).
inline std::vector<TextCell> decode(const std::string& line, std::size_t piece = 0) {
    std::vector<TextCell> cells;
    TextDecoder decoder;
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    std::size_t at = 0;
    while (at < line.size() && !decoder.ended()) {
        const std::size_t n = piece == 0 ? line.size() - at : std::min(piece, line.size() - at);
        at += decoder.feed(bytes + at, n, cells);
    }
    decoder.finish(cells);
    return cells;
}

inline std::string shown(const std::string& line, std::size_t piece = 0) { return describe(decode(line, piece)); }

}  // namespace text_notation
