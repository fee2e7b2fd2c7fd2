// One sixel image of RGB pixels, through libsixel: each colour used gets a
// register of its own (at most 256; further ones take the nearest of
// those), set once in the image, so block art is drawn in its exact
// colours as far as sixel's percentages allow.
#pragma once

#include <cstdint>
#include <string>

// The DCS ... ST bytes of the image; empty when libsixel fails.
std::string sixel_image(const uint8_t* rgb, int width, int height);
