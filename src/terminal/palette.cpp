// VGA colours on whatever the terminal offers. The terminal's own default
// colours are never used: PC black is black on a light-themed terminal too.
#include "terminal/palette.h"

#include <array>

namespace {

constexpr uint32_t VGA[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// PC order (blue first) to ANSI order (red first) within each half.
constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

constexpr uint32_t xterm256_rgb(int index) {
    if (index >= 232) {
        uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    constexpr int LEVELS[6] = {0, 95, 135, 175, 215, 255};
    int i = index - 16;
    return static_cast<uint32_t>(LEVELS[i / 36] << 16 | LEVELS[i / 6 % 6] << 8 | LEVELS[i % 6]);
}

// Nearest entry of the fixed cube and grey ramp; the first 16 entries are
// left out because every terminal theme redefines them.
constexpr int nearest_256(uint32_t rgb) {
    int best = 16;
    long best_distance = -1;
    for (int index = 16; index < 256; ++index) {
        uint32_t c = xterm256_rgb(index);
        long distance = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            long d = channel(rgb, shift) - channel(c, shift);
            distance += d * d;
        }
        if (best_distance < 0 || distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    return best;
}

// Worked out by the compiler: at start-up the search cost a tenth of the
// time to the first screen.
constexpr auto NEAREST_256 = [] {
    std::array<int, 16> nearest{};
    for (int c = 0; c < 16; ++c) nearest[c] = nearest_256(VGA[c]);
    return nearest;
}();

}  // namespace

uint32_t vga_rgb(int pc_colour) { return VGA[pc_colour & 15]; }

int terminal_colour(int pc_colour, ColourDepth depth) {
    pc_colour &= 15;
    switch (depth) {
    case ColourDepth::direct: return static_cast<int>(VGA[pc_colour]);
    case ColourDepth::colours256: return NEAREST_256[pc_colour];
    case ColourDepth::colours16: return PC_TO_ANSI[pc_colour & 7] + (pc_colour & 8);
    case ColourDepth::colours8: return PC_TO_ANSI[pc_colour & 7];
    }
    return 0;
}

bool needs_bold(int pc_colour, ColourDepth depth) {
    return depth == ColourDepth::colours8 && (pc_colour & 8) != 0;
}

ColourDepth depth_for(int colours) {
    if (colours >= 0x1000000) return ColourDepth::direct;
    if (colours >= 256) return ColourDepth::colours256;
    if (colours >= 16) return ColourDepth::colours16;
    return ColourDepth::colours8;
}
