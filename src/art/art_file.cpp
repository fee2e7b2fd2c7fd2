#include "art/art_file.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "art/sauce.h"

namespace {

constexpr std::size_t CHUNK_BYTES = 256 * 1024;

// Reads up to `length` bytes at `offset`; fewer only at the end of the file
// or on an error.
std::size_t read_at(int fd, uint8_t* buffer, std::size_t length, int64_t offset) {
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, buffer + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace

std::optional<Canvas> load_canvas(int fd, const ArtLoad& load) {
    struct stat st;
    const int64_t size = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;

    uint8_t tail[SAUCE_RECORD_BYTES];
    const std::size_t tail_length = static_cast<std::size_t>(std::min<int64_t>(size, SAUCE_RECORD_BYTES));
    const std::size_t tail_got = read_at(fd, tail, tail_length, size - static_cast<int64_t>(tail_length));
    const Sauce sauce = tail_got == tail_length ? read_sauce(tail, tail_got) : Sauce{};
    const int64_t art_end = sauce.present ? size - SAUCE_RECORD_BYTES : size;

    CanvasBuilder builder(sauce.width, sauce.ice);
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[CHUNK_BYTES]);
    const int64_t interpreted = std::min(art_end, ART_MAX_BYTES);
    int64_t offset = 0;
    bool going = true;
    while (going && offset < interpreted) {
        if (load.keep_going && !load.keep_going()) return std::nullopt;
        const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(CHUNK_BYTES, interpreted - offset));
        const std::size_t got = read_at(fd, chunk.get(), want, offset);
        going = builder.feed(chunk.get(), got);
        offset += static_cast<int64_t>(got);
        if (got < want) return builder.finish(false);  // the file ended early
    }
    // Art that goes on past the bound is cut, unless it ends right there.
    bool more_art = false;
    if (going && art_end > ART_MAX_BYTES) {
        uint8_t next = 0;
        more_art = read_at(fd, &next, 1, ART_MAX_BYTES) == 1 && next != 26;
    }
    return builder.finish(more_art);
}

Canvas load_canvas(int fd) { return *load_canvas(fd, ArtLoad{}); }
