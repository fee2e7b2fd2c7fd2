// The character set an artist drew with, named by the SAUCE record's font:
// code page 437 unless the name says another IBM code page or an Amiga
// font. The glyphs of the other sets come from the system's iconv tables.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr int CODE_PAGE_437 = 437;
constexpr int CODE_PAGE_AMIGA = 1;  // the Amiga's ISO 8859-1

// "IBM VGA 850" is 850, "IBM EGA" or "IBM VGA50 437" 437, "Amiga Topaz 1"
// the Amiga's; anything else 437.
int code_page_for_font(std::string_view font);

// The glyph of each byte in `code_page` as a Unicode character, or 0 where
// the byte keeps its code page 437 glyph (bytes 0 to 127 of the IBM code
// pages). A byte the code page leaves undefined is a blank.
std::array<char32_t, 256> code_page_glyphs(int code_page);
