// Which view a file opens in: the switches' choice, else the text view for
// what looks like Unix text (valid UTF-8 at its start, no SAUCE record) and
// the line view for the rest. Kept in one place so each new rule is one more
// case here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/view.h"

// play: the art view, playing (/p); pixels: the art view in pixels (/v).
enum class ViewSwitch : uint8_t { none, line, art, text, play, pixels };

// The bytes the choice looks at.
constexpr std::size_t HEAD_BYTES = 64 * 1024;

struct FileHead {
    std::vector<uint8_t> bytes;  // the first HEAD_BYTES, or all there is
    // The bytes are the file's (or the input's) last ones too: a sequence
    // cut at their end is invalid, not cut by the boundary.
    bool whole = false;
    bool has_sauce = false;
    bool standard_input = false;
};

struct Utf8Check {
    bool valid = true;       // no invalid sequence
    bool multibyte = false;  // at least one character of two bytes or more
};
// A sequence cut by the end of `bytes` is neither invalid nor counted,
// unless `whole`.
Utf8Check check_utf8(const uint8_t* bytes, std::size_t length, bool whole);

// A control sequence that moves the cursor or clears the screen (ESC "["
// with the final byte A, B, C, D, H, f, J, s or u); colours and erases to
// the end of the line do not.
bool moves_cursor(const uint8_t* bytes, std::size_t length);

ViewKind choose_view(ViewSwitch requested, const FileHead& head);

// The head of the file open on `fd` (read with pread, the offset kept);
// `complete` says whether what is there now is all there will be (false for
// a pipe still arriving); `has_sauce` whether it ends in a SAUCE record, as
// read when it was opened.
FileHead read_head(int fd, bool standard_input, bool complete, bool has_sauce);
