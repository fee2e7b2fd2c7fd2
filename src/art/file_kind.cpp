// The record is read first, as the format's rules need its type; the head
// is read only up to where the record (or its comments) begins, as the
// canvas reads it.
#include "art/file_kind.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t XBIN_WIDTH = 5, XBIN_HEIGHT = 7, XBIN_FLAGS = 10;  // width and height low byte first
constexpr uint8_t XBIN_HAS_FONT = 2;  // bit 1 of the header's flags
constexpr uint8_t SUB = 26;

}  // namespace

std::size_t read_file_at(int fd, uint8_t* buffer, std::size_t length, int64_t offset) {
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, buffer + got, length - got, static_cast<off_t>(offset + got));
        // A signal that arrives before any byte is read is not a failure, so the same range is
        // asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

FileKind read_file_kind(int fd, std::string_view name) {
    FileKind kind;
    struct stat st;
    const int64_t size = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    kind.size = size;
    const std::size_t tail_length = static_cast<std::size_t>(std::min<int64_t>(size, SAUCE_TAIL_BYTES));
    std::unique_ptr<uint8_t[]> tail(new uint8_t[SAUCE_TAIL_BYTES]);
    if (read_file_at(fd, tail.get(), tail_length, size - static_cast<int64_t>(tail_length)) == tail_length)
        kind.sauce = read_sauce(tail.get(), tail_length);

    uint8_t head[XBIN_FLAGS + 1];
    const int64_t art_end = size - kind.sauce.trailer_bytes();
    const auto head_length = static_cast<std::size_t>(std::clamp<int64_t>(art_end, 0, sizeof head));
    const std::size_t got = read_file_at(fd, head, head_length, 0);
    kind.format = detect_format(head, got, kind.sauce, name);
    switch (kind.format) {
    case ArtFormat::artworx: case ArtFormat::ice_draw: kind.own_font = true; break;
    case ArtFormat::xbin:
        if (got <= XBIN_FLAGS) break;  // a header cut short gives no size
        kind.own_font = (head[XBIN_FLAGS] & XBIN_HAS_FONT) != 0;
        kind.art_width = head[XBIN_WIDTH] | head[XBIN_WIDTH + 1] << 8;
        kind.art_height = head[XBIN_HEIGHT] | head[XBIN_HEIGHT + 1] << 8;
        break;
    case ArtFormat::binary: {
        // Pairs of bytes up to the record, less the SUB before it, as the
        // canvas reads them; a last row not full counts.
        int64_t bytes = std::max<int64_t>(art_end, 0);
        uint8_t last = 0;
        if (kind.sauce.present && bytes > 0 && read_file_at(fd, &last, 1, bytes - 1) == 1 && last == SUB) --bytes;
        kind.art_width = binary_screen_width(kind.sauce);
        kind.art_height = (bytes / 2 + kind.art_width - 1) / kind.art_width;
        break;
    }
    default: break;
    }
    return kind;
}

const FileKind& FileKinds::of(int fd, std::string_view name) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        known_ = false;
        kind_ = read_file_kind(fd, name);
        return kind_;
    }
    const int64_t modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (known_ && st.st_dev == device_ && st.st_ino == inode_ && static_cast<int64_t>(st.st_size) == kind_.size &&
        modified == modified_ && name == name_)
        return kind_;
    kind_ = read_file_kind(fd, name);
    known_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    modified_ = modified;
    name_ = name;
    return kind_;
}

bool opens_as_art(const FileKind& kind) {
    if (kind.format != ArtFormat::ansi) return true;
    const Sauce& sauce = kind.sauce;
    return sauce.present && (sauce.data_type == SAUCE_CHARACTER || sauce.data_type == SAUCE_BINARY_TEXT ||
                             sauce.data_type == SAUCE_XBIN);
}

bool opens_as_art(int fd, std::string_view name) { return opens_as_art(read_file_kind(fd, name)); }
