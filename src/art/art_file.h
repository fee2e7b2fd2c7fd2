// A file's canvas: the SAUCE record read from the end of the whole file,
// then the art streamed through the builder in pieces, so neither a large
// file nor the byte bound costs memory beyond the canvas itself.
#pragma once

#include "art/canvas.h"

// Builds the canvas of the open file `fd` (read with pread, so the file's
// own offset does not move). A read error counts as the end of the file.
Canvas load_canvas(int fd);
