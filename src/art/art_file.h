// A file's canvas: the SAUCE record read from the end of the whole file,
// then the art streamed through the builder in pieces, so neither a large
// file nor the byte bound costs memory beyond the canvas itself.
#pragma once

#include <functional>
#include <optional>

#include "art/canvas.h"

struct ArtLoad {
    // Asked before each piece of the art is read (256 KiB); false stops the
    // build, so a caller can read keys while it waits.
    std::function<bool()> keep_going;
};

// Builds the canvas of the open file `fd` (read with pread, so the file's
// own offset does not move). A read error counts as the end of the file.
// Nothing when `keep_going` stopped it.
std::optional<Canvas> load_canvas(int fd, const ArtLoad& load);
Canvas load_canvas(int fd);
