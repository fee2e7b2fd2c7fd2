// The SAUCE record, the scene's trailer of 128 bytes at the very end of a
// file, and the comment block that may stand before it: where the art
// stops, the format, width and colour mode it was drawn in, its font, and
// who drew it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int SAUCE_RECORD_BYTES = 128;
constexpr int SAUCE_MAX_COMMENTS = 255;
// The record and the longest comment block ("COMNT" and 255 lines of 64).
constexpr int SAUCE_TAIL_BYTES = SAUCE_RECORD_BYTES + 5 + 64 * SAUCE_MAX_COMMENTS;

// Data types and file types of the record that name a format.
constexpr uint8_t SAUCE_CHARACTER = 1;
constexpr uint8_t SAUCE_BINARY_TEXT = 5;
constexpr uint8_t SAUCE_XBIN = 6;

struct Sauce {
    bool present = false;  // the art ends where the record (or its comments) begins
    int width = 80;        // the canvas width ANSI art asks for
    bool ice = false;      // blink selects bright backgrounds
    uint8_t data_type = 0;
    uint8_t file_type = 0;
    uint16_t width_field = 0;  // offset 96 as written, whatever the type
    uint8_t flags = 0;
    char font[23] = {};  // offset 106, 22 bytes, with a NUL after them
    // Lines of the comment block found before the record; its bytes, from
    // "COMNT" on, are not art either.
    int comments = 0;
    // The text fields as code page 437 bytes, trailing blanks and NULs cut.
    std::string title, author, group;
    std::string date;  // YYYY-MM-DD when the field is 8 digits, else as written
    std::string font_name;
    std::vector<std::string> comment_lines;
    uint32_t file_size = 0;      // offset 90, as the record gives it
    uint16_t height_field = 0;  // offset 98, as written
    int64_t trailer_bytes() const {
        return present ? SAUCE_RECORD_BYTES + (comments > 0 ? 5 + 64 * comments : 0) : 0;
    }
};

// `tail` holds the last `length` bytes of the file (all of it when the file
// is shorter than SAUCE_TAIL_BYTES).
Sauce read_sauce(const uint8_t* tail, std::size_t length);
