// VGA colours on whatever the terminal offers. The terminal's own default
// colours are never used: PC black is black on a light-themed terminal too.
#include "terminal/palette.h"

#include <array>

#include "common/pc_colours.h"

namespace {

// Worked out by the compiler: at start-up the search cost a tenth of the
// time to the first screen.
constexpr auto NEAREST_256 = [] {
    std::array<int, 16> nearest{};
    for (int c = 0; c < 16; ++c) nearest[c] = nearest_256(VGA_RGB[c]);
    return nearest;
}();

}  // namespace

int terminal_colour(int pc_colour, ColourDepth depth) {
    pc_colour &= 15;
    switch (depth) {
    case ColourDepth::direct: return static_cast<int>(VGA_RGB[pc_colour]);
    case ColourDepth::colours256: return NEAREST_256[pc_colour];
    case ColourDepth::colours16: return ansi_from_pc(pc_colour);
    case ColourDepth::colours8: return ansi_from_pc(pc_colour & 7);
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
