// What an open file says of itself before any canvas is built: its SAUCE
// record with the comments, its format, whether it carries a font of its
// own, and whether it opens in the art view. Each reads only the file's
// first bytes and its last ones, so any size costs the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "art/art_format.h"
#include "art/sauce.h"

struct FileKind {
    Sauce sauce;
    ArtFormat format = ArtFormat::ansi;
    // The file's own font, which a terminal cannot draw: its glyphs show as
    // code page 437's.
    bool own_font = false;
    // The art's own size where its format settles it, as the canvas has it
    // (records of these formats mostly leave their width and height 0):
    // XBin's header, and a binary screen's width with the rows its bytes
    // fill. A width of 0 leaves the size to the record's fields.
    int art_width = 0;
    int64_t art_height = 0;
    // The file's size when it was read: the art ends this far before it.
    int64_t size = 0;
};

// Up to `length` bytes at `offset`, read with pread; fewer only at the end
// of the file or on an error.
std::size_t read_file_at(int fd, uint8_t* buffer, std::size_t length, int64_t offset);

// `fd` is read with pread, so its offset does not move; a read error counts
// as the end of the file. `name` is the file's name, whose extension can
// say its format ("" for standard input).
FileKind read_file_kind(int fd, std::string_view name);

// The kind of the open file, read once for each file opened: every view,
// the S box and the canvas ask here. A file that has changed since (standard
// input still arriving grows) or another one is read afresh.
class FileKinds {
public:
    const FileKind& of(int fd, std::string_view name);

private:
    bool known_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int64_t modified_ = 0;  // ns
    std::string name_;
    FileKind kind_;
};

// A file that is not ANSI, or whose record says it is art (character,
// binary text or XBin), is shown as its canvas from the start: the line
// view would draw the record as text and cut the picture at 80 columns.
bool opens_as_art(const FileKind& kind);
bool opens_as_art(int fd, std::string_view name);
