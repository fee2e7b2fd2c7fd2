// The fonts the pixel view and the export draw with: the file's own, else
// glyphs made at run time from packaged fonts (the IBM VGA ROM font that
// fonts-pc ships as an outline font, every point on the pixel grid, and the
// console's VGA-style fonts for other code pages). The program keeps no glyph
// table of its own, so what it draws is the package's font and nothing else.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "art/canvas.h"

struct FontFiles {
    // The IBM VGA 8x16 ROM font as an outline font.
    std::string vga = "/usr/share/fonts/pc/Px_IBM_VGA8.ttf";
    // Where the console's *-VGA16 fonts (PSF, gzip'd) are looked for; a
    // character the VGA font lacks is taken from the first that has it.
    std::string console_fonts = "/usr/share/consolefonts";
};

struct FontResult {
    std::shared_ptr<const ArtFont> font;  // nullptr with `error`
    std::string error;
};

// A font of 256 glyphs, 8x16, glyph b drawn as character `characters[b]`:
// from the VGA font, else the console fonts; blank where none has it.
FontResult make_vga_font(const std::array<char32_t, 256>& characters, const FontFiles& files = FontFiles{});

// The font `canvas` is drawn with: its own, else the VGA font in the
// canvas's code page. The VGA fonts are made once per code page and kept;
// the canvas's own font is valid while the canvas is.
FontResult font_for(const Canvas& canvas, const FontFiles& files = FontFiles{});

// The record asks for 9-pixel letter spacing: flags bits 1 and 2 hold 2.
constexpr bool nine_pixel_spacing(uint8_t sauce_flags) { return ((sauce_flags >> 1) & 3) == 2; }
