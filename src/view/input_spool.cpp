// The spool reads the pipe only when the program would otherwise sleep: in
// the key wait, and in the two waits of its own (the first screenful, End).
// It writes at explicit offsets, so the line stream's seeks on its own
// descriptor of the same file never disturb it.
#include "view/input_spool.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/text_console.h"
#include "view/line_stream.h"
#include "view/unnamed_file.h"

namespace {

constexpr std::size_t CHUNK_BYTES = 64 * 1024;  // what a full pipe holds

}  // namespace

InputSpool::~InputSpool() {
    leave_key_wait();
    if (file_ >= 0) ::close(file_);
}

void InputSpool::leave_key_wait() {
    if (waiting_console_ != nullptr && waiting_console_->key_wait_hook().fd == input_)
        waiting_console_->set_key_wait_hook({});
    waiting_console_ = nullptr;
}

bool InputSpool::open(int input_fd) {
    input_ = input_fd;
    directory_ = temporary_directory();
    file_ = open_unnamed_file(directory_);
    if (file_ < 0) {
        error_ = directory_ + ": " + std::strerror(errno);
        ended_ = true;
        return false;
    }
    chunk_.resize(CHUNK_BYTES);
    return true;
}

int InputSpool::reader() const { return file_ >= 0 ? ::fcntl(file_, F_DUPFD_CLOEXEC, 0) : -1; }

bool InputSpool::take_available() {
    if (ended_) return false;
    const ssize_t got = ::read(input_, chunk_.data(), chunk_.size());
    if (got < 0 && errno == EINTR) return true;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Someone made the pipe non-blocking: wait for it here.
        pollfd p{input_, POLLIN, 0};
        ::poll(&p, 1, -1);
        return true;
    }
    if (got <= 0) {
        finish("");  // the end, or a read error, which counts as the end
        return false;
    }
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(got)) {
        const ssize_t put = ::pwrite(file_, chunk_.data() + done, static_cast<std::size_t>(got) - done,
                                     size_ + static_cast<int64_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            finish(directory_ + ": " + std::strerror(put < 0 ? errno : ENOSPC));
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    size_ += got;
    count_lines(chunk_.data(), static_cast<std::size_t>(got));
    return true;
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

void InputSpool::finish(const std::string& error) {
    ended_ = true;
    error_ = error;
    leave_key_wait();
    if (!error_.empty() && on_failure_) on_failure_(error_.c_str());
}

void InputSpool::stop() { finish(""); }

void InputSpool::keep_while_waiting(TextConsole& console, std::function<void(const char* reason)> on_failure) {
    on_failure_ = std::move(on_failure);
    if (ended_) return;
    waiting_console_ = &console;
    console.set_key_wait_hook({input_, [this] { take_available(); }});
}

void InputSpool::wait_once(TextConsole& console) {
    if (console.key_wait_hook().fd != input_ || !console.wait_for_input()) take_available();
}

void InputSpool::wait_for_lines(TextConsole& console, int32_t count) {
    while (!ended_ && lines_ < count) {
        if (console.key_ready()) return;
        wait_once(console);
    }
}

bool InputSpool::wait_for_end(TextConsole& console) {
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
