// The spool reads the pipe only when the program would otherwise sleep: in
// the console's wait, as far as the view needs and a read ahead, and in
// the waits of its own (the first screen, End, a search's), as far as they
// ask. It writes at explicit offsets, so the line stream's seeks on its
// own descriptor of the same file never disturb it. Running out of room is
// no reason to end the view: the copy just stops growing.
#include "input/input_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "console/event_wait.h"
#include "console/text_console.h"
#include "view/line_stream.h"
#include "input/unnamed_file.h"

namespace {

constexpr std::size_t CHUNK_BYTES = 64 * 1024;  // what a full pipe holds
// The disk keeps a tenth of itself free, and never less than this, for
// everyone else on it.
constexpr int64_t RESERVE_MIN_BYTES = int64_t{1} << 30;
// Other writers fill the disk too: it is measured again after this much.
constexpr int64_t MEASURE_EVERY_BYTES = int64_t{1} << 20;

}  // namespace

bool disk_room(int fd, DiskRoom& room) {
    struct statvfs st;
    if (::fstatvfs(fd, &st) != 0) return false;
    room.free_bytes = static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
    room.total_bytes = static_cast<int64_t>(st.f_blocks) * static_cast<int64_t>(st.f_frsize);
    return true;
}

InputSpool::~InputSpool() {
    leave_key_wait();
    if (file_ >= 0) ::close(file_);
    if (file_size_signal_ignored_) ::sigaction(SIGXFSZ, &file_size_signal_before_, nullptr);
}

void InputSpool::leave_key_wait() {
    if (waiting_console_ != nullptr && waiting_console_->key_wait_hook().fd == input_)
        waiting_console_->set_key_wait_hook({});
    waiting_console_ = nullptr;
    hooked_ = false;
}

// Raised for the life of a wait, then back to what it was: the view's need
// alone bounds the reading again.
class InputSpool::Wish {
public:
    Wish(InputSpool& spool, int64_t size) : spool_(spool), before_(spool.wish_) {
        spool_.wish_ = std::max(before_, size);
        spool_.sync_hook();
    }
    ~Wish() {
        spool_.wish_ = before_;
        spool_.sync_hook();
    }
    Wish(const Wish&) = delete;
    Wish& operator=(const Wish&) = delete;

private:
    InputSpool& spool_;
    int64_t before_;
};

int64_t InputSpool::target() const { return std::max(view_need_ + READ_AHEAD_BYTES, wish_); }

void InputSpool::sync_hook() {
    const bool wanted = waiting_console_ != nullptr && receiving() && size_ < target();
    if (wanted == hooked_) return;
    hooked_ = wanted;
    if (wanted) {
        waiting_console_->set_key_wait_hook({input_, [this] {
                                                 const int64_t short_by = target() - size_;
                                                 return take(static_cast<std::size_t>(
                                                     std::clamp<int64_t>(short_by, 1, CHUNK_BYTES)));
                                             }});
    } else if (waiting_console_->key_wait_hook().fd == input_) {
        waiting_console_->set_key_wait_hook({});
    }
}

void InputSpool::need_until(int64_t offset) {
    view_need_ = std::max<int64_t>(offset, 0);
    view_at_end_ = offset >= size_;
    size_seen_ = size_;
    sync_hook();
}

bool InputSpool::open(int input_fd) {
    input_ = input_fd;
    const std::string directory = temporary_directory();
    file_ = open_unnamed_file(directory);
    if (file_ < 0) {
        error_ = directory + ": " + std::strerror(errno);
        ended_ = true;
        return false;
    }
    // The file-size limit is then met as a write that stops short of it and
    // one that fails with EFBIG, a cut, instead of a signal that ends the
    // program. Set before the terminal takes the ending signals, which
    // leaves an ignored one alone, and so put back only with the spool gone.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    file_size_signal_ignored_ = ::sigaction(SIGXFSZ, &ignore, &file_size_signal_before_) == 0;
    chunk_.resize(CHUNK_BYTES);
    return true;
}

int InputSpool::reader() const { return file_ >= 0 ? ::fcntl(file_, F_DUPFD_CLOEXEC, 0) : -1; }

bool InputSpool::take_available() { return take(chunk_.size()); }

bool InputSpool::take(std::size_t limit) {
    if (ended_) return false;
    const ssize_t got = ::read(input_, chunk_.data(), std::min(limit, chunk_.size()));
    if (got < 0 && errno == EINTR) return true;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Someone made the pipe non-blocking: wait for it here.
        pollfd p{input_, POLLIN, 0};
        ::poll(&p, 1, -1);
        return true;
    }
    if (got <= 0) {
        finish();  // the end, or a read error, which counts as the end
        return false;
    }
    const auto keep = static_cast<std::size_t>(room(got));
    std::size_t done = 0;
    while (done < keep) {
        const ssize_t put = ::pwrite(file_, chunk_.data() + done, keep - done, size_ + static_cast<int64_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;  // a full disk, the size limit (EFBIG) or a failing one: all a cut
        done += static_cast<std::size_t>(put);
    }
    size_ += static_cast<int64_t>(done);
    count_lines(chunk_.data(), done);
    if (done == static_cast<std::size_t>(got)) {
        sync_hook();
        return true;
    }
    cut_ = true;
    finish();
    return false;
}

// Leaving the disk its reserve as last measured. A disk that cannot be
// measured bounds nothing here: a full one still fails the write, as the
// file-size limit does.
int64_t InputSpool::room(int64_t wanted) {
    if (size_ + wanted > measured_until_) {
        int64_t allowed = INT64_MAX;
        DiskRoom disk;
        if (probe_ != nullptr && probe_(file_, disk)) {
            const int64_t reserve = std::max(disk.total_bytes / 10, RESERVE_MIN_BYTES);
            allowed = size_ + std::max<int64_t>(0, disk.free_bytes - reserve);
        }
        measured_until_ = std::min(allowed, size_ + MEASURE_EVERY_BYTES);
    }
    return std::clamp<int64_t>(measured_until_ - size_, 0, wanted);
}

// Lines as read_line cuts them: at each LF, and every 1022 bytes of a
// longer line.
void InputSpool::count_lines(const char* bytes, std::size_t length) {
    constexpr int64_t PIECE = LINE_CAPACITY - 1;
    while (length > 0) {
        const void* lf = std::memchr(bytes, '\n', length);
        const std::size_t run = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) + 1 : length;
        const int64_t open_bytes = line_bytes_ + static_cast<int64_t>(run);
        lines_ += open_bytes / PIECE;
        line_bytes_ = open_bytes % PIECE;
        if (lf != nullptr && line_bytes_ > 0) {
            ++lines_;
            line_bytes_ = 0;
        }
        bytes += run;
        length -= run;
    }
}

void InputSpool::finish() {
    ended_ = true;
    leave_key_wait();
}

bool InputSpool::take_cut_notice() {
    if (!cut_ || cut_told_) return false;
    cut_told_ = true;
    return true;
}

void InputSpool::stop() {
    finish();
    if (file_ >= 0) ::close(file_);
    file_ = -1;
}

void InputSpool::keep_while_waiting(TextConsole& console) {
    if (ended_) return;
    leave_key_wait();
    waiting_console_ = &console;
    sync_hook();
}

// A resize that comes meanwhile is kept for the key loop. Every wait
// raises the target first, so the console's wait watches the pipe.
void InputSpool::wait_once(TextConsole& console) {
    if (console.key_wait_hook().fd != input_) {
        take_available();  // not the wait's input: it is read here, alone
        return;
    }
    console.events().next(NO_DEADLINE, KEYS_AND_INPUT);
}

void InputSpool::wait_for_lines(TextConsole& console, int32_t count) {
    const Wish wish(*this, INT64_MAX);
    while (!ended_ && lines_ < count) {
        if (console.key_ready()) return;
        wait_once(console);
    }
}

// The deadline is set when the first bytes are seen: before that there is
// nothing to show, and no view to choose.
void InputSpool::wait_for_first_screen(TextConsole& console, int32_t count, int64_t settle_ms) {
    const Wish wish(*this, INT64_MAX);
    EventWait& events = console.events();
    int64_t deadline = NO_DEADLINE;
    while (!ended_ && lines_ < count) {
        if (console.key_ready()) return;
        if (size_ > 0 && deadline == NO_DEADLINE && events.has_source()) deadline = events.now_ms() + settle_ms;
        if (console.key_wait_hook().fd != input_) {
            take_available();
            continue;
        }
        if (events.next(deadline, KEYS_AND_INPUT | kind_bit(EventKind::tick)).kind == EventKind::tick) return;
    }
}

bool InputSpool::wait_for_size(TextConsole& console, int64_t size) {
    const Wish wish(*this, size);
    while (!ended_ && size_ < size) {
        if (console.key_ready()) return false;
        wait_once(console);
    }
    return true;
}

void InputSpool::wait_for_key(TextConsole& console) {
    const Wish wish(*this, INT64_MAX);
    while (receiving() && !console.key_ready()) wait_once(console);
}

bool InputSpool::wait_for_end(TextConsole& console) {
    const Wish wish(*this, INT64_MAX);
    while (!ended_) {
        if (console.key_ready()) return false;
        wait_once(console);
    }
    return true;
}

StandardInput standard_input_kind(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return StandardInput::unusable;
    if (S_ISREG(st.st_mode)) return StandardInput::regular_file;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return StandardInput::pipe;
    return StandardInput::unusable;
}
