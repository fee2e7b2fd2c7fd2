// Terminal keys to PC key codes: a plain key gives its character code, an
// extended key 0 and then its scan code.
#pragma once

#include <cstdint>
#include <vector>

// Translates one key as ncurses reports it (a character or a KEY_ value).
// Writes 0, 1 or 2 codes to `out` and returns how many; keys the viewer
// has no code for give 0.
int translate_key(int curses_key, uint8_t out[2]);

// One key as ncurses reports it: a character, or with `function_key` a
// KEY_ value.
struct RawKey {
    int key;
    bool function_key;
};

// Translates keys that arrived together. An ESC with more input right
// behind it is the start of a sequence ncurses did not know (Alt-x, a key
// the terminfo entry lacks): the whole sequence is dropped, so it can never
// pass for the ESC that ends the view.
std::vector<uint8_t> translate_keys(const std::vector<RawKey>& keys);
