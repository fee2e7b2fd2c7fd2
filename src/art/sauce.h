// The SAUCE record, the scene's trailer of 128 bytes at the very end of a
// file: where the art stops, and the width and colour mode it was drawn in.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SAUCE_RECORD_BYTES = 128;

struct Sauce {
    bool present = false;  // the art ends where the record begins
    int width = 80;        // the canvas width the art asks for
    bool ice = false;      // blink selects bright backgrounds
};

// `tail` holds the last `length` bytes of the file (all of it when the file
// is shorter than a record).
Sauce read_sauce(const uint8_t* tail, std::size_t length);
