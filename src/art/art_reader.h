// The interface of every format's reader, what the readers of the formats
// other than ANSI share (records gathered across the pieces the art arrives
// in, cells put one after another row by row, the 6-bit palettes), and the
// one place that makes a reader for a format.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "art/art_format.h"
#include "art/canvas.h"
#include "art/sauce.h"

// Every format's reader takes the art a piece at a time, so a file is
// never held whole.
class ArtReader {
public:
    virtual ~ArtReader() = default;
    // Takes the next bytes of the art. False once what follows is not art
    // (or cannot be kept) and need not be read.
    virtual bool feed(const uint8_t* bytes, std::size_t length) = 0;
    // The canvas of the bytes fed so far, as finish(false) would make it,
    // while the reader goes on: what a playback shows. Costs a copy of the
    // canvas.
    virtual Canvas so_far() = 0;
    // `more_art`: the art goes on past the bytes fed (the byte bound).
    virtual Canvas finish(bool more_art) = 0;
    // A playback's window of `rows` rows over the drawing, and its top row
    // now (CanvasWriter::follow); only the text formats, which play, keep one.
    virtual void follow(int /*rows*/) {}
    virtual int64_t followed_top() const { return 0; }

protected:
    ArtReader() = default;
    ArtReader(const ArtReader&) = default;
    ArtReader& operator=(const ArtReader&) = default;
};

// A record of a few bytes from pieces that may split it.
class Gather {
public:
    static constexpr std::size_t MAX_BYTES = 256;

    // The next `length` bytes from [p, end), p moved past them; nullptr
    // while fewer have come (those are held until the next piece).
    const uint8_t* take(const uint8_t*& p, const uint8_t* end, std::size_t length) {
        if (held_ == 0 && static_cast<std::size_t>(end - p) >= length) {
            const uint8_t* record = p;
            p += length;
            return record;
        }
        const std::size_t n = std::min(length - held_, static_cast<std::size_t>(end - p));
        std::memcpy(bytes_ + held_, p, n);
        held_ += n;
        p += n;
        if (held_ < length) return nullptr;
        held_ = 0;
        return bytes_;
    }
    // Part of a record has come and the rest not yet.
    bool holding() const { return held_ > 0; }

private:
    uint8_t bytes_[MAX_BYTES];
    std::size_t held_ = 0;
};

// Cells put one after another, row by row, as the formats that store whole
// rows give them.
class CellCursor {
public:
    explicit CellCursor(CanvasWriter& writer) : writer_(&writer), width_(writer.width()) {}
    // `other`'s place, on a copy of its writer; `other` has told its writer
    // of its cells (done()).
    CellCursor(const CellCursor& other, CanvasWriter& writer)
        : writer_(&writer), width_(other.width_), row_(other.row_), column_(other.column_) {}
    CellCursor(const CellCursor&) = delete;
    CellCursor& operator=(const CellCursor&) = delete;

    // False when the cell fell below the kept rows (the canvas is cut).
    bool put(ScreenCell cell) {
        if (column_ == width_) next_row();
        if (cells_ == nullptr) {
            cells_ = writer_->row_from(row_, column_);
            if (cells_ == nullptr) return false;
        }
        cells_[column_++] = cell;
        return true;
    }
    // The row below the kept rows has been reached.
    bool full() const { return row_ >= writer_->row_limit(); }
    // Tells the writer of the cells put on the last row.
    void done() {
        if (cells_ != nullptr) writer_->written_to(column_);
    }

private:
    void next_row() {
        done();
        cells_ = nullptr;
        ++row_;
        column_ = 0;
    }

    CanvasWriter* writer_;
    int width_;
    int64_t row_ = 0;
    int column_ = 0;
    ScreenCell* cells_ = nullptr;
};

// A colour of 6 bits a channel (0 to 63; more counts as 63) in 8.
inline Rgb six_bit_rgb(const uint8_t* rgb) {
    Rgb out = 0;
    for (int i = 0; i < 3; ++i) {
        const int v = std::min<int>(rgb[i], 63);
        out = out << 8 | static_cast<Rgb>(v * 4 + v / 16);
    }
    return out;
}

// 16 colours of 3 bytes each.
inline Palette six_bit_palette(const uint8_t* bytes) {
    Palette palette{};
    for (int i = 0; i < 16; ++i) palette[i] = six_bit_rgb(bytes + 3 * i);
    return palette;
}

struct ArtSettings {
    ArtFormat format = ArtFormat::ansi;
    Sauce sauce;
    // iCE colours by hand, whatever the record says (ANSI and binary
    // screens; the others always take all 16 backgrounds).
    std::optional<bool> ice;
    // Bytes of the art the reader will be given: iCE Draw's font and
    // palette are its last ones.
    int64_t length = 0;
};

std::unique_ptr<ArtReader> make_art_reader(const ArtSettings& settings);

// The readers of art_reader.cpp's formats, each in a file of its own.
std::unique_ptr<ArtReader> make_pc_screen_reader(int width, bool ice, bool artworx);
std::unique_ptr<ArtReader> make_xbin_reader();
std::unique_ptr<ArtReader> make_ice_draw_reader(int64_t length);
std::unique_ptr<ArtReader> make_tundra_reader(int width);

// The whole art in one call: for tests and fuzzing.
Canvas read_art(const uint8_t* art, std::size_t length, const ArtSettings& settings);
