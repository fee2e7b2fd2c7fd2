// The 16 PC colours: the order of their numbers against the ANSI colour
// numbers, their VGA values, and the nearest of them to any colour of the
// 256-colour table or of RGB. The line view, the art canvas and the
// terminal edge all translate colours by these tables.
#pragma once

#include <array>
#include <cstdint>

// ANSI colour number (red first: the last digit of 30-37 and 40-47) to PC
// colour number (blue first). It swaps red with blue and brown with cyan,
// so it turns a PC number back into the ANSI one too.
inline constexpr uint8_t colour_map[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// 0xRRGGBB of PC colour 0 to 15.
inline constexpr uint32_t VGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// 0xRRGGBB of entry 16 to 255 of the 256-colour table: the 6x6x6 cube,
// then the grey ramp.
constexpr uint32_t xterm_256_rgb(int index) {
    if (index >= 232) {
        const uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    constexpr int LEVELS[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return static_cast<uint32_t>(LEVELS[i / 36] << 16 | LEVELS[i / 6 % 6] << 8 | LEVELS[i % 6]);
}

// The PC colour whose VGA value is nearest to the RGB one; a tie goes to
// the lower number.
constexpr int nearest_vga(int red, int green, int blue) {
    int best = 0;
    long best_distance = -1;
    for (int colour = 0; colour < 16; ++colour) {
        const long dr = red - static_cast<int>(VGA_RGB[colour] >> 16 & 0xFF);
        const long dg = green - static_cast<int>(VGA_RGB[colour] >> 8 & 0xFF);
        const long db = blue - static_cast<int>(VGA_RGB[colour] & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = colour;
            best_distance = distance;
        }
    }
    return best;
}

// Entry N of the 256-colour table as a PC colour: the first 16 are the ANSI
// colours and their bright halves, the cube and the grey ramp go to the
// nearest VGA colour.
inline constexpr std::array<uint8_t, 256> COLOUR_256_TO_PC = [] {
    std::array<uint8_t, 256> table{};
    for (int n = 0; n < 16; ++n) table[n] = static_cast<uint8_t>(colour_map[n & 7] | (n & 8));
    for (int n = 16; n < 256; ++n) {
        const uint32_t rgb = xterm_256_rgb(n);
        table[n] = static_cast<uint8_t>(nearest_vga(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
    }
    return table;
}();
