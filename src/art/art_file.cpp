/*
 * Works out where the art ends and how it is read, then streams the file through an ArtLoader,
 * with one buffer reused for each piece. The loop stops at the loader's bound, at an end the
 * reader finds itself or at a short read, and which of these it was decides whether the canvas
 * counts as cut. Colours are reduced last, on the finished canvas.
 */
#include "art/art_file.h"

#include <algorithm>
#include <memory>

#include "art/art_format.h"
#include "art/art_loader.h"
#include "art/sauce.h"

namespace {

constexpr std::size_t CHUNK_BYTES = 256 * 1024;
constexpr uint8_t SUB = 26;

}  // namespace

std::optional<Canvas> load_canvas(int fd, const ArtLoad& load) {
    const FileKind kind_read = load.kind == nullptr ? read_file_kind(fd, load.name) : FileKind{};
    const FileKind& kind = load.kind == nullptr ? kind_read : *load.kind;
    const ArtSettings settings = art_settings(fd, kind, load.ice);
    const int64_t art_end = settings.length;
    const bool text = settings.format == ArtFormat::ansi || settings.format == ArtFormat::pcboard;
    ArtLoader loader(settings);

    std::unique_ptr<uint8_t[]> chunk(new uint8_t[CHUNK_BYTES]);
    const int64_t interpreted = loader.art_bytes();
    int64_t offset = 0;
    bool going = true;
    bool ended_early = false;
    while (going && offset < interpreted) {
        if (load.keep_going && !load.keep_going()) return std::nullopt;
        const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(CHUNK_BYTES, interpreted - offset));
        const std::size_t got = read_file_at(fd, chunk.get(), want, offset);
        loader.feed(chunk.get(), got);
        // The result of feed() is also false at the byte bound, so it is not used: going must stay
        // true there for the cut test below.
        going = !loader.ended();
        offset += static_cast<int64_t>(got);
        if (got < want) {  // the file ended early
            ended_early = true;
            break;
        }
    }
    // Art that goes on past the bound is cut, unless text ends right there.
    bool more_art = false;
    if (going && !ended_early && art_end > ART_MAX_BYTES) {
        uint8_t next = 0;
        more_art = !text || (read_file_at(fd, &next, 1, ART_MAX_BYTES) == 1 && next != SUB);
    }
    Canvas canvas = loader.finish(more_art);
    if (!load.own_colours) reduce_to_vga(canvas);
    return canvas;
}

// Only a keep_going can make the build return nothing, and ArtLoad{} has none.
Canvas load_canvas(int fd) { return *load_canvas(fd, ArtLoad{}); }
