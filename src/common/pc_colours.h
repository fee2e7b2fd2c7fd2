// The colours every screen writer, the console and the readers share: the
// 16 PC colours in their VGA values, PC order against ANSI order, the
// 256-colour table, and the nearest of them to any RGB value. One table of
// each, so the 80-column screen, the text screen and the art agree.
#pragma once

#include <array>
#include <cstdint>

// ANSI colour number (red first: the last digit of 30-37 and 40-47) to PC
// colour number (blue first). It swaps red with blue and brown with cyan,
// so it turns a PC number back into the ANSI one too.
inline constexpr uint8_t colour_map[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The same over all 16, the bright half (8 to 15) kept bright; either way round.
constexpr int ansi_from_pc(int pc_colour) { return colour_map[pc_colour & 7] | (pc_colour & 8); }
constexpr int pc_from_ansi(int ansi_colour) { return ansi_from_pc(ansi_colour); }

// 0xRRGGBB of PC colour 0 to 15.
inline constexpr uint32_t VGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr uint32_t vga_rgb(int pc_colour) { return VGA_RGB[pc_colour & 15]; }

// The same 16 values in ANSI order: the terminal's sixteen colours as a
// VGA would show them.
inline constexpr std::array<uint32_t, 16> ANSI_RGB = [] {
    std::array<uint32_t, 16> table{};
    for (int n = 0; n < 16; ++n) table[n] = VGA_RGB[pc_from_ansi(n)];
    return table;
}();

inline constexpr int XTERM_CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

// 0xRRGGBB of entry 0 to 255 of the 256-colour table: the sixteen in their
// VGA values (themes redefine them), the 6x6x6 cube, then the grey ramp.
constexpr uint32_t xterm_256_rgb(int index) {
    if (index < 16) return ANSI_RGB[index];
    if (index >= 232) {
        const uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    const int i = index - 16;
    return static_cast<uint32_t>(XTERM_CUBE_LEVELS[i / 36] << 16 | XTERM_CUBE_LEVELS[i / 6 % 6] << 8 |
                                 XTERM_CUBE_LEVELS[i % 6]);
}

constexpr int rgb_distance(uint32_t a, uint32_t b) {
    const int dr = static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(b >> 16 & 0xFF);
    const int dg = static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// The nearest colour search: the entry of the first `count` of `table`
// nearest to `rgb` by squared distance; a tie goes to the lower entry.
constexpr int nearest_of(uint32_t rgb, const uint32_t* table, int count) {
    int best = 0;
    int best_distance = rgb_distance(rgb, table[0]);
    for (int k = 1; k < count; ++k) {
        const int distance = rgb_distance(rgb, table[k]);
        if (distance < best_distance) {
            best = k;
            best_distance = distance;
        }
    }
    return best;
}

// The PC colour nearest to an RGB value.
constexpr int nearest_vga(int red, int green, int blue) {
    return nearest_of(static_cast<uint32_t>(red << 16 | green << 8 | blue), VGA_RGB, 16);
}

// The ANSI colour of 0 to 15 nearest to it; of 0 to 7 on a terminal of eight.
constexpr int nearest_16(uint32_t rgb) { return nearest_of(rgb, ANSI_RGB.data(), 16); }
constexpr int nearest_8(uint32_t rgb) { return nearest_of(rgb, ANSI_RGB.data(), 8); }

// The entry of 16 to 255 nearest to it: the cube and the grey ramp, the
// first sixteen left out because every theme redefines them. The cube's
// distance adds up channel by channel, so its nearest entry is the nearest
// level of each (ties to the lower, as the search over the entries would
// give); the grey ramp is searched whole and wins only when nearer.
constexpr int nearest_256(uint32_t rgb) {
    const auto level = [](int v) {
        int best = 0;
        for (int k = 1; k < 6; ++k)
            if ((v - XTERM_CUBE_LEVELS[k]) * (v - XTERM_CUBE_LEVELS[k]) <
                (v - XTERM_CUBE_LEVELS[best]) * (v - XTERM_CUBE_LEVELS[best]))
                best = k;
        return best;
    };
    const int cube = 16 + 36 * level(static_cast<int>(rgb >> 16 & 0xFF)) + 6 * level(static_cast<int>(rgb >> 8 & 0xFF)) +
                     level(static_cast<int>(rgb & 0xFF));
    int best = cube;
    int best_distance = rgb_distance(rgb, xterm_256_rgb(cube));
    for (int index = 232; index < 256; ++index) {
        const int distance = rgb_distance(rgb, xterm_256_rgb(index));
        if (distance < best_distance) {
            best = index;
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
    for (int n = 0; n < 16; ++n) table[n] = static_cast<uint8_t>(pc_from_ansi(n));
    for (int n = 16; n < 256; ++n) {
        const uint32_t rgb = xterm_256_rgb(n);
        table[n] = static_cast<uint8_t>(nearest_vga(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
    }
    return table;
}();
