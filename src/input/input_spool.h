// Standard input that is a pipe, kept in an unnamed temporary file as it
// arrives, so the viewer can seek in it like in any file. The file has no
// name from the start (or loses it at once), so nothing is left behind
// however the program ends; it never takes the disk's last tenth, nor more
// than the file-size limit allows, and is given back as soon as it is not
// viewed. It is read only as far as the view needs and READ_AHEAD_BYTES
// beyond, so a writer that never ends waits instead of filling the disk.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

class TextConsole;

// What the status row says once when the input was cut for want of room.
constexpr const char INPUT_CUT_TEXT[] = "Input cut: no room to keep more.";

// The room on the file system that holds a file: the bytes an ordinary
// user may still write, and its whole size.
struct DiskRoom {
    int64_t free_bytes = 0;
    int64_t total_bytes = 0;
};
// Measures the room where `fd` lies; false when it cannot be known.
using RoomProbe = bool (*)(int fd, DiskRoom& room);
bool disk_room(int fd, DiskRoom& room);

class InputSpool {
public:
    // How far the copy runs ahead of what the view needs, so a move or a
    // page seldom has to wait for the pipe.
    static constexpr int64_t READ_AHEAD_BYTES = int64_t{1} << 20;

    // `probe` measures the disk as the copy grows; tests stand in a small one.
    explicit InputSpool(RoomProbe probe = disk_room) : probe_(probe) {}
    ~InputSpool();
    InputSpool(const InputSpool&) = delete;
    InputSpool& operator=(const InputSpool&) = delete;

    // Makes the temporary file in $TMPDIR (or /tmp) for input arriving on
    // `input_fd`; false, with `error()` saying why, when it cannot.
    bool open(int input_fd);
    // A descriptor of its own on the temporary file, for the line stream.
    int reader() const;
    const std::string& error() const { return error_; }

    // Keeps what the pipe holds now (one read; it waits for data when
    // there is none yet), however far ahead of the view that is: the
    // caller asks for it. False once the input has ended or been cut.
    bool take_available();
    bool ended() const { return ended_; }
    // Reading stopped before the end: the disk would have kept less than
    // its reserve, or the file-size limit was reached, or a write failed.
    // What was kept stays as it is.
    bool cut() const { return cut_; }
    // True once, the first time it is asked after a cut: the caller tells
    // the user then.
    bool take_cut_notice();
    int64_t size() const { return size_; }
    int64_t lines() const { return lines_; }

    // Still arriving: opened, neither ended nor stopped.
    bool receiving() const { return input_ >= 0 && !ended_; }

    // The view has drawn the input up to `offset`: the console's wait reads
    // on to READ_AHEAD_BYTES beyond it and then leaves the pipe alone (it
    // does not even watch it) until a view or a wait needs more.
    void need_until(int64_t offset);
    // The console's wait reads the pipe now.
    bool reading() const { return hooked_; }
    // The view drew all that had arrived, and more has come since: it is
    // drawn again, so the screen fills as the input arrives.
    bool view_behind() const { return view_at_end_ && size_ > size_seen_; }

    // The waits sleep on the console's one wait. Until `count` lines (as the
    // line reader counts them) or the end have arrived; a key stops the wait
    // and stays queued for the view.
    void wait_for_lines(TextConsole& console, int32_t count);
    // The first screen's wait: until `count` lines or the end have arrived,
    // a key, or `settle_ms` after the first bytes came (by the console's
    // clock), so a slow pipe's first line shows at once.
    void wait_for_first_screen(TextConsole& console, int32_t count, int64_t settle_ms);
    // Until at least `size` bytes or the end have arrived: false when a key
    // stopped the wait (the key stays queued). A search or a move that
    // needs more than has been read reads on through it.
    bool wait_for_size(TextConsole& console, int64_t size);
    // Until the end of the input: true once it has ended, false when a key
    // stopped the wait (the key stays queued; what it means is the caller's).
    bool wait_for_end(TextConsole& console);
    // Until a key is ready or the input has ended or been cut, keeping
    // what arrives: the view then tells of a cut at once.
    void wait_for_key(TextConsole& console);

    // Standard input is read no more (another file was loaded, or the art
    // view has shown what arrived), and End no longer waits for it. The
    // copy's own descriptor is closed: once the line stream has closed its
    // one (another file loaded), the space is given back.
    void stop();

    // While spooling, the console's wait keeps the input.
    void keep_while_waiting(TextConsole& console);

private:
    // One read of at most `limit` bytes into the copy.
    bool take(std::size_t limit);
    // The size the copy is read to now: the view's need and the read
    // ahead, or a wait's own wish while it runs.
    int64_t target() const;
    // The console's wait watches the pipe exactly while the copy is short
    // of its target.
    void sync_hook();
    // A wait's wish, for as long as the wait runs.
    class Wish;
    void count_lines(const char* bytes, std::size_t length);
    // Bytes that may be added now, at most `wanted`.
    int64_t room(int64_t wanted);
    void finish();
    // Sleeps until input or a key arrives (through the console's wait when
    // it serves this input), keeping what arrives.
    void wait_once(TextConsole& console);
    // The console's wait no longer serves this input.
    void leave_key_wait();

    RoomProbe probe_;
    int input_ = -1;
    int file_ = -1;
    std::string error_;
    bool ended_ = false;
    bool cut_ = false;
    bool cut_told_ = false;
    int64_t size_ = 0;
    int64_t lines_ = 0;
    int64_t line_bytes_ = 0;  // bytes of the line still open
    int64_t measured_until_ = 0;  // size up to which the last measure allows writing
    bool file_size_signal_ignored_ = false;
    struct sigaction file_size_signal_before_ {};
    std::vector<char> chunk_;
    TextConsole* waiting_console_ = nullptr;  // whose wait keeps the input
    bool hooked_ = false;        // that wait watches the pipe now
    int64_t view_need_ = 0;      // what the view has drawn
    bool view_at_end_ = false;   // it drew all that had arrived then
    int64_t size_seen_ = 0;      // the size then
    int64_t wish_ = 0;           // a running wait's target, 0 when none
};

// What standard input is to the viewer: a regular file is viewed in place,
// a pipe (or socket) is spooled; a terminal, a device or nothing is unusable.
enum class StandardInput { unusable, regular_file, pipe };
StandardInput standard_input_kind(int fd);
