// A read-only file stream built for the viewer's two patterns: a redraw
// (one seek, a few dozen lines) and the End scan (every line of a large
// file, nothing interpreted). One read() fills a large buffer, lines are
// found with memchr and copied once, and the offset is kept here.
#include "view/line_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

LineStream::~LineStream() { close(); }

bool LineStream::adopt(int fd) {
    // Page-aligned, and filled from page-aligned file offsets: the kernel's
    // copy is several times slower when source and destination disagree
    // within a page. Without it the stream keeps the file it had.
    char* data = static_cast<char*>(std::aligned_alloc(PAGE_BYTES, BUFFER_BYTES));
    if (data == nullptr) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    close();
    fd_ = fd;
    data_ = data;
    next_ = filled_ = 0;
    buffer_offset_ = 0;
    read_size_ = FIRST_READ_BYTES;
    eof_ = false;
    return true;
}

void LineStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    std::free(data_);
    data_ = nullptr;
    next_ = filled_ = 0;
}

void LineStream::seek(int64_t offset) {
    // The buffer is dropped: the next drawing shows what the file holds now,
    // even when it was changed while it was viewed.
    buffer_offset_ = offset < 0 ? 0 : offset;
    next_ = filled_ = 0;
    read_size_ = FIRST_READ_BYTES;
    eof_ = false;
}

void LineStream::seek_end() {
    off_t end = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_END) : 0;
    seek(end < 0 ? 0 : end);
}

bool LineStream::refill() {
    const int64_t position = tell();
    buffer_offset_ = position & ~static_cast<int64_t>(PAGE_BYTES - 1);
    next_ = filled_ = static_cast<std::size_t>(position - buffer_offset_);
    if (fd_ < 0 || data_ == nullptr) return false;
    for (;;) {
        ssize_t got = ::pread(fd_, data_, read_size_, buffer_offset_);
        if (got > static_cast<ssize_t>(next_)) {
            filled_ = static_cast<std::size_t>(got);
            read_size_ = std::min(read_size_ * 2, BUFFER_BYTES);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        return false;  // the end of the file, or a read error, which counts as the end
    }
}

std::size_t LineStream::take_line(char* out, std::size_t limit) {
    std::size_t taken = 0;
    while (taken < limit) {
        if (next_ == filled_ && !refill()) {
            eof_ = true;
            break;
        }
        const char* from = data_ + next_;
        std::size_t want = std::min(limit - taken, filled_ - next_);
        const void* lf = std::memchr(from, '\n', want);
        std::size_t take = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1 : want;
        if (out != nullptr) std::memcpy(out + taken, from, take);
        taken += take;
        next_ += take;
        if (lf != nullptr) break;
    }
    return taken;
}

void skip_line(LineStream& stream) { stream.take_line(nullptr, LINE_CAPACITY - 1); }

void read_line(char* buffer, int capacity, LineStream& stream) { read_line_length(buffer, capacity, stream); }

const char* look_at_line(LineStream& stream, std::size_t& length) {
    LineStream& s = stream;
    if (s.data_ == nullptr || s.next_ == s.filled_) return nullptr;
    const std::size_t limit = LINE_CAPACITY - 1;
    const std::size_t available = s.filled_ - s.next_;
    const char* from = s.data_ + s.next_;
    const void* lf = std::memchr(from, '\n', std::min(limit, available));
    std::size_t take;
    if (lf != nullptr) {
        take = static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1;
    } else if (available >= limit) {
        take = limit;  // a piece of a longer line
    } else {
        return nullptr;  // it may go on past the buffer
    }
    s.next_ += take;
    // As read_line sees it: up to its first NUL; a CR before the last byte
    // and what follows it are its line end.
    length = strnlen(from, take);
    if (length >= 2 && from[length - 2] == '\r') length -= 2;
    return from;
}

const char* look_ahead(LineStream& stream, std::size_t& available) {
    available = stream.data_ != nullptr ? stream.filled_ - stream.next_ : 0;
    return available > 0 ? stream.data_ + stream.next_ : nullptr;
}

std::size_t read_line_length(char* buffer, int capacity, LineStream& stream) {
    const std::size_t limit = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    const std::size_t stored = stream.take_line(buffer, limit);
    if (stored == 0) return 0;  // nothing left: the buffer keeps what it held
    buffer[stored] = '\0';
    // CR before the last byte becomes the line's end; the line is seen up
    // to its first NUL, as the renderer sees it.
    std::size_t n = strnlen(buffer, stored);
    if (n >= 2 && buffer[n - 2] == '\r') {
        buffer[n - 2] = '\n';
        buffer[n - 1] = '\0';
        --n;
    }
    return n;
}
