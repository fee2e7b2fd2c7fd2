// A file's canvas: the SAUCE record and its comments as read from the end
// of the whole file when it was opened, the format chosen, then the art
// streamed through that
// format's reader in pieces, so neither a large file nor the byte bound
// costs memory beyond the canvas itself.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "art/canvas.h"
#include "art/file_kind.h"

struct ArtLoad {
    // Asked before each piece of the art is read (256 KiB); false stops the
    // build, so a caller can read keys while it waits.
    std::function<bool()> keep_going{};
    // The file's name, whose extension can say its format.
    std::string_view name{};
    // iCE colours by hand, whatever the record says.
    std::optional<bool> ice{};
    // Keep the file's own palette and cell colours; without, they are taken
    // to the nearest VGA colours.
    bool own_colours = false;
    // What the file said of itself when opened; read here without it.
    const FileKind* kind = nullptr;
};

// Builds the canvas of the open file `fd` (read with pread, so the file's
// own offset does not move). A read error counts as the end of the file.
// Nothing when `keep_going` stopped it.
std::optional<Canvas> load_canvas(int fd, const ArtLoad& load);
Canvas load_canvas(int fd);
