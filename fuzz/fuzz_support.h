// What the fuzz targets share: the check that fails a run, and how an
// input byte picks the screen height.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// An invariant that fails the fuzz run: the message names the check, and
// abort() makes libFuzzer keep the input.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

// Mostly the two heights of a PC screen, sometimes a short terminal's.
inline int16_t pick_text_rows(uint8_t b) {
    switch (b % 4) {
    case 0: return 24;
    case 1: return 49;
    case 2: return 23;
    default: return static_cast<int16_t>(2 + b / 4 % 23);
    }
}
