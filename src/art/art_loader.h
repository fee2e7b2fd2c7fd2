// A file's art taken a piece at a time, from the file's first byte on, with
// the canvas so far there to be shown between pieces: the one loader behind
// the art view's build and a playback's frames. Bytes past the art (its
// SAUCE record) or past the byte bound are not read as art.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "art/art_reader.h"
#include "art/file_kind.h"

// How the art of the open file `fd` is read: its record and format as read
// when it was opened, iCE colours by hand if given, and where the art ends
// (before the record and its comments, and for the formats that are not
// text one SUB right before them, which is read here).
ArtSettings art_settings(int fd, const FileKind& kind, std::optional<bool> ice);

class ArtLoader {
public:
    // `settings.length`: the bytes of the file that are art.
    explicit ArtLoader(const ArtSettings& settings);

    // The file's next bytes. False once no more are wanted: the art has
    // ended, or the bound is reached.
    bool feed(const uint8_t* bytes, std::size_t length);
    // The art ended before the bytes fed (at a SUB, or past what the
    // format holds).
    bool ended() const { return !going_; }
    // The file's bytes taken as art so far.
    int64_t fed() const { return fed_; }
    // The most the loader takes: the art, up to the byte bound.
    int64_t art_bytes() const { return limit_; }
    // The canvas of the bytes taken so far, the loader going on.
    Canvas so_far() { return reader_->so_far(); }
    // `more_art`: the art goes on past the bytes taken (the byte bound).
    Canvas finish(bool more_art) { return reader_->finish(more_art); }
    // A window of `rows` rows following the drawing, and its top row now.
    void follow(int rows) { reader_->follow(rows); }
    int64_t followed_top() const { return reader_->followed_top(); }

private:
    std::unique_ptr<ArtReader> reader_;
    int64_t limit_;
    int64_t fed_ = 0;
    bool going_ = true;
};
