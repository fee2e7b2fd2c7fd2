// Terminal keys to PC key codes: a plain key gives its character code, an
// extended key 0 and then its scan code.
#pragma once

#include <cstdint>

// Translates one key as ncurses reports it (a character or a KEY_ value).
// Writes 0, 1 or 2 codes to `out` and returns how many; keys the viewer
// has no code for give 0.
int translate_key(int curses_key, uint8_t out[2]);
