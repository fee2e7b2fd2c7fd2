// Standard input that is a pipe, kept in an unnamed temporary file as it
// arrives, so the viewer can seek in it like in any file. The file has no
// name from the start (or loses it at once), so nothing is left behind
// however the program ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class InputSpool {
public:
    InputSpool() = default;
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
    // there is none yet). False once the input has ended or failed.
    bool take_available();
    bool ended() const { return ended_; }
    bool failed() const { return !error_.empty(); }
    int64_t size() const { return size_; }
    int64_t lines() const { return lines_; }

    // Until `count` lines (as the line reader counts them) or the end have
    // arrived; a key stops the wait and stays queued for the view.
    void wait_for_lines(int32_t count);
    // Until the end of the input; a key stops the wait and is used up.
    void wait_for_end();

    // Standard input is no longer viewed (another file was loaded): it is
    // read no more, and End no longer waits for it.
    void stop();

    // While spooling, the key wait keeps the input; a failure to keep it
    // calls `on_failure` with the reason, which must end the program.
    void keep_while_waiting(void (*on_failure)(const char* reason));

private:
    void count_lines(const char* bytes, std::size_t length);
    void finish(const std::string& error);
    // Sleeps until input or a key arrives (through the terminal's key wait
    // when there is one), keeping what arrives.
    void wait_once();

    int input_ = -1;
    int file_ = -1;
    std::string directory_;
    std::string error_;
    bool ended_ = false;
    int64_t size_ = 0;
    int64_t lines_ = 0;
    int64_t line_bytes_ = 0;  // bytes of the line still open
    std::vector<char> chunk_;
};

// The spool the pager's End waits for; null when standard input is not spooled.
extern InputSpool* active_spool;

// What standard input is to the viewer: a regular file is viewed in place,
// a pipe (or socket) is spooled; a terminal, a device or nothing is unusable.
enum class StandardInput { unusable, regular_file, pipe };
StandardInput standard_input_kind(int fd);
