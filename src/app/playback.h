// A playback: a text file's art fed to its reader at a baud rate on a clock
// the caller reads, each frame the canvas of the bytes due. It keeps only
// the timing and the reader; the art view draws the frames, so the clock
// can be driven by a test and every frame checked against a cut file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "art/art_loader.h"
#include "art/canvas.h"
#include "art/file_kind.h"
#include "console/event_wait.h"

// The speeds + and - step through, slowest first; 0 is Max.
inline constexpr int PLAY_SPEEDS[] = {300, 1200, 2400, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 0};
constexpr int PLAY_DEFAULT_BAUD = 28800;
constexpr int PLAY_MAX = 0;
// At Max each frame draws this many bytes: a dense screenful of ANSI art,
// so the frames, not the clock, set the pace.
constexpr int64_t PLAY_MAX_FRAME_BYTES = 16 * 1024;
constexpr int PLAY_FRAMES_PER_SECOND = 60;

bool is_play_speed(int baud);
// ANSI art and PCBoard text: the formats drawn byte by byte.
bool plays(ArtFormat format);
// The SAUCE record says ANSiMation (character data, file type 2).
bool is_animation(const FileKind& kind);

class Playback {
public:
    // From the art's first byte of the open file `fd` at `baud`, the window
    // of `window_rows` rows following the drawing.
    Playback(int fd, const FileKind& kind, std::optional<bool> ice, int baud, int window_rows);
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // The clock starts: the blank first frame is out.
    void start(int64_t now_ms);
    // Takes the bytes due by `now_ms`: true when any came (a new frame).
    bool advance(int64_t now_ms);
    // When the next frame is due; NO_DEADLINE while paused or once done.
    int64_t deadline() const;
    // Every byte of the art is drawn.
    bool done() const { return played_ >= length_; }
    bool paused() const { return paused_; }
    int baud() const { return baud_; }
    void toggle_pause(int64_t now_ms);
    // The next or the previous speed of PLAY_SPEEDS; none past either end.
    void step_speed(bool faster, int64_t now_ms);
    // The window has another height (the terminal was resized).
    void follow(int rows) { loader_->follow(rows); }

    // The canvas of the bytes played.
    Canvas frame() { return loader_->so_far(); }
    // The rest of the art drawn at once: the last frame, as the art view
    // builds the whole file.
    Canvas finish();
    // The window's top row where the drawing has left it.
    int64_t top() const { return loader_->followed_top(); }
    int64_t played() const { return played_; }
    // The bytes of the art: up to its first SUB, its record or the byte bound.
    int64_t length() const { return length_; }

private:
    // Credit counts bytes due in ten-thousandths: 10 bits a byte over the
    // milliseconds, so B baud earns B units a millisecond and no rounding
    // ever piles up across speed changes and pauses.
    static constexpr int64_t UNITS_PER_BYTE = 10000;
    int64_t credit_at(int64_t now_ms) const { return credit_ + (now_ms - since_ms_) * baud_; }
    // The credit counted to `now_ms`, the clock going on from there.
    void rebase(int64_t now_ms);
    void feed_to(int64_t end);

    int fd_;
    ArtSettings settings_;
    std::unique_ptr<ArtLoader> loader_;
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t length_ = 0;
    int64_t played_ = 0;
    int baud_;
    bool paused_ = false;
    int64_t credit_ = 0;
    int64_t since_ms_ = 0;
    int64_t start_ms_ = 0;  // the frames' 1/60 s slots count from here
    int64_t last_frame_ms_ = 0;
};
