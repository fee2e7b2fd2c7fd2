// The 16 PC colours in VGA values, and how each reaches a terminal of a
// given colour depth. Pure functions, so the mapping can be tested without
// a terminal.
#pragma once

#include <cstdint>

#include "common/pc_colours.h"

enum class ColourDepth { direct, colours256, colours16, colours8 };

// The terminal colour number for a PC colour. For direct colour it is the
// RGB value itself; for 8 colours the bright half maps onto the dark half
// and needs_bold() tells the caller to add bold.
int terminal_colour(int pc_colour, ColourDepth depth);
bool needs_bold(int pc_colour, ColourDepth depth);

// The depth a terminal offers, from its colour count.
ColourDepth depth_for(int colours);
