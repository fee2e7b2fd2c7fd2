// Bytes are read from the file as they fall due, a piece at a time, so a
// file of any size costs one buffer; the window is followed by the canvas
// writer, which sees every row drawn on in order however the bytes arrive.
#include "app/playback.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BUFFER_BYTES = 64 * 1024;
constexpr uint8_t SUB = 26;

// Where the art ends: its first SUB, else `end`.
int64_t art_length(int fd, int64_t end, uint8_t* buffer) {
    for (int64_t offset = 0; offset < end;) {
        const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(BUFFER_BYTES, end - offset));
        const std::size_t got = read_file_at(fd, buffer, want, offset);
        const void* sub = std::memchr(buffer, SUB, got);
        if (sub != nullptr) return offset + (static_cast<const uint8_t*>(sub) - buffer);
        offset += static_cast<int64_t>(got);
        if (got < want) return offset;  // the file is shorter than it was
    }
    return end;
}

}  // namespace

bool is_play_speed(int baud) {
    return std::find(std::begin(PLAY_SPEEDS), std::end(PLAY_SPEEDS), baud) != std::end(PLAY_SPEEDS);
}

bool is_animation(const FileKind& kind) {
    return kind.sauce.present && kind.sauce.data_type == 1 && kind.sauce.file_type == 2 && plays(kind.format);
}

bool plays(ArtFormat format) { return format == ArtFormat::ansi || format == ArtFormat::pcboard; }

Playback::Playback(int fd, const FileKind& kind, std::optional<bool> ice, int baud, int window_rows)
    : fd_(fd), settings_(art_settings(fd, kind, ice)), loader_(std::make_unique<ArtLoader>(settings_)),
      buffer_(new uint8_t[BUFFER_BYTES]), baud_(baud) {
    length_ = art_length(fd_, loader_->art_bytes(), buffer_.get());
    loader_->follow(window_rows);
}

void Playback::start(int64_t now_ms) {
    since_ms_ = start_ms_ = last_frame_ms_ = now_ms;
    credit_ = 0;
}

void Playback::rebase(int64_t now_ms) {
    credit_ = baud_ == PLAY_MAX ? played_ * UNITS_PER_BYTE : credit_at(now_ms);
    since_ms_ = now_ms;
}

void Playback::toggle_pause(int64_t now_ms) {
    if (!paused_) rebase(now_ms);
    since_ms_ = now_ms;  // the pause does not count
    paused_ = !paused_;
}

void Playback::step_speed(bool faster, int64_t now_ms) {
    const auto at = std::find(std::begin(PLAY_SPEEDS), std::end(PLAY_SPEEDS), baud_);
    if (faster ? at + 1 == std::end(PLAY_SPEEDS) : at == std::begin(PLAY_SPEEDS)) return;
    if (!paused_) rebase(now_ms);
    baud_ = faster ? *(at + 1) : *(at - 1);
    if (baud_ == PLAY_MAX) return;
    // Off Max the clock goes on from the bytes drawn.
    credit_ = std::max(credit_, played_ * UNITS_PER_BYTE);
}

bool Playback::advance(int64_t now_ms) {
    if (paused_ || done()) return false;
    const int64_t due = baud_ == PLAY_MAX ? played_ + PLAY_MAX_FRAME_BYTES : credit_at(now_ms) / UNITS_PER_BYTE;
    if (due <= played_) return false;
    feed_to(std::min(due, length_));
    last_frame_ms_ = now_ms;
    return true;
}

void Playback::feed_to(int64_t end) {
    while (played_ < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(BUFFER_BYTES, end - played_));
        const std::size_t got = read_file_at(fd_, buffer_.get(), want, played_);
        loader_->feed(buffer_.get(), got);
        played_ += static_cast<int64_t>(got);
        if (got < want) {  // the file is shorter than it was: the art ends here
            length_ = played_;
            return;
        }
    }
}

int64_t Playback::deadline() const {
    if (paused_ || done()) return NO_DEADLINE;
    // The first 1/60 s slot after the last frame: never more than 60 a second.
    int64_t slot = (last_frame_ms_ - start_ms_) * PLAY_FRAMES_PER_SECOND / 1000 + 1;
    const auto slot_ms = [this](int64_t n) { return start_ms_ + n * 1000 / PLAY_FRAMES_PER_SECOND; };
    while (slot_ms(slot) <= last_frame_ms_) ++slot;
    const int64_t next_slot = slot_ms(slot);
    if (baud_ == PLAY_MAX) return next_slot;
    // The millisecond the next byte falls due.
    const int64_t wanted = (played_ + 1) * UNITS_PER_BYTE - credit_;
    const int64_t byte_due = since_ms_ + (wanted + baud_ - 1) / baud_;
    return std::max(next_slot, byte_due);
}

// Text that goes on past the byte bound is cut, as the art view cuts it.
Canvas Playback::finish() {
    feed_to(length_);
    bool more_art = false;
    if (length_ == ART_MAX_BYTES && settings_.length > ART_MAX_BYTES) {
        uint8_t next = 0;
        more_art = read_file_at(fd_, &next, 1, ART_MAX_BYTES) == 1 && next != SUB;
    }
    return loader_->finish(more_art);
}
