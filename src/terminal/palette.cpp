// VGA colours on whatever the terminal offers. The terminal's own default
// colours are never used: PC black is black on a light-themed terminal too.
#include "terminal/palette.h"

#include <array>

#include "common/pc_colours.h"

namespace {

constexpr int channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

// Nearest entry of the fixed cube and grey ramp; the first 16 entries are
// left out because every terminal theme redefines them.
constexpr int nearest_256(uint32_t rgb) {
    int best = 16;
    long best_distance = -1;
    for (int index = 16; index < 256; ++index) {
        uint32_t c = xterm_256_rgb(index);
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
    for (int c = 0; c < 16; ++c) nearest[c] = nearest_256(VGA_RGB[c]);
    return nearest;
}();

}  // namespace

uint32_t vga_rgb(int pc_colour) { return VGA_RGB[pc_colour & 15]; }

int terminal_colour(int pc_colour, ColourDepth depth) {
    pc_colour &= 15;
    switch (depth) {
    case ColourDepth::direct: return static_cast<int>(VGA_RGB[pc_colour]);
    case ColourDepth::colours256: return NEAREST_256[pc_colour];
    // colour_map turns PC order back into ANSI order within each half.
    case ColourDepth::colours16: return colour_map[pc_colour & 7] + (pc_colour & 8);
    case ColourDepth::colours8: return colour_map[pc_colour & 7];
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
