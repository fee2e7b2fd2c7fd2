// The file as the viewer reads it: bytes exactly as stored, through one
// large buffer, with the offset kept here so that tell() costs no system
// call. The end-of-file indicator is set only by a read that needs one more
// byte and finds none, and a seek clears it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int LINE_BUFFER_SIZE = 1024;
constexpr int LINE_CAPACITY = 1023;  // a line holds at most 1022 bytes

class LineStream {
public:
    LineStream() = default;
    ~LineStream();
    LineStream(const LineStream&) = delete;
    LineStream& operator=(const LineStream&) = delete;

    // Takes over an open file descriptor. False when the buffer cannot be
    // had: the descriptor is closed then, and the stream keeps what it had.
    bool adopt(int fd);
    void close();
    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

    int64_t tell() const { return buffer_offset_ + static_cast<int64_t>(next_); }
    void seek(int64_t offset);
    void seek_end();
    bool eof() const { return eof_; }

private:
    friend void read_line(char* buffer, int capacity, LineStream& stream);
    friend void skip_line(LineStream& stream);
    friend std::size_t read_line_length(char* buffer, int capacity, LineStream& stream);
    friend const char* look_at_line(LineStream& stream, std::size_t& length);
    friend const char* look_ahead(LineStream& stream, std::size_t& available);
    bool refill();  // false at the end of the file or on a read error
    // Passes over one line of at most `limit` bytes, copying it to `out`
    // unless that is null; returns its length.
    std::size_t take_line(char* out, std::size_t limit);

    // A redraw after a seek needs a few kilobytes, the End scan everything:
    // reads start small after a seek and double up to the whole buffer.
    static constexpr std::size_t BUFFER_BYTES = 64 * 1024;
    static constexpr std::size_t PAGE_BYTES = 4096;
    static constexpr std::size_t FIRST_READ_BYTES = 16 * 1024;
    int fd_ = -1;
    std::size_t read_size_ = FIRST_READ_BYTES;
    char* data_ = nullptr;
    std::size_t next_ = 0;    // next byte to deliver
    std::size_t filled_ = 0;  // bytes held
    int64_t buffer_offset_ = 0;  // file offset of data_[0]
    bool eof_ = false;
};

// Reads one line into `buffer`: up to and including an LF, or capacity - 1
// bytes, or the rest of the file, followed by a NUL. At the end of the file
// nothing is stored and the end-of-file indicator is set. A CR before the
// last byte becomes the line's LF.
void read_line(char* buffer, int capacity, LineStream& stream);

// read_line, also giving the line's length up to its first NUL (0 when
// nothing was stored), which read_line has found anyway: the search needs it.
std::size_t read_line_length(char* buffer, int capacity, LineStream& stream);

// The next line where it lies in the stream's buffer, without a copy, when
// the buffer holds it whole: the same line read_line would deliver, and
// `length` its bytes as read_line_length counts them, except that a CR
// line end is left out. The pointer is good until the next read. nullptr
// (and nothing passed over) when the line is not all there: read it then.
const char* look_at_line(LineStream& stream, std::size_t& length);

// The bytes the stream holds from its position on, without reading: the
// search looks through many lines at once before it passes them. nullptr
// (and `available` 0) when it holds none; good until the next read.
const char* look_ahead(LineStream& stream, std::size_t& available);

// Passes over one line exactly as read_line would, storing nothing: the End
// scan counts lines and never looks at them.
void skip_line(LineStream& stream);
