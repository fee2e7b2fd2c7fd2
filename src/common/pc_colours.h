// The 16 PC colours: the order of their numbers against the ANSI colour
// numbers, and their VGA values. The line view, the art canvas and the
// terminal edge all translate colours by these two tables.
#pragma once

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
