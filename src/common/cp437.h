// Code page 437: the glyph of every byte value, as the PC's character ROM
// draws it, mapped to Unicode.
#pragma once

#include <cstdint>

char32_t cp437_to_unicode(uint8_t byte);
