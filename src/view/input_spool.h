// Standard input that is a pipe, kept in an unnamed temporary file as it
// arrives, so the viewer can seek in it like in any file. The file has no
// name from the start (or loses it at once), so nothing is left behind
// however the program ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TextConsole;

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

    // Still arriving: opened, neither ended nor stopped.
    bool receiving() const { return input_ >= 0 && !ended_; }

    // The waits sleep on the console's key wait. Until `count` lines (as the
    // line reader counts them) or the end have arrived; a key stops the wait
    // and stays queued for the view.
    void wait_for_lines(TextConsole& console, int32_t count);
    // Until the end of the input: true once it has ended, false when a key
    // stopped the wait (the key stays queued; what it means is the caller's).
    bool wait_for_end(TextConsole& console);

    // Standard input is no longer viewed (another file was loaded): it is
    // read no more, and End no longer waits for it.
    void stop();

    // While spooling, the console's key wait keeps the input; a failure to
    // keep it calls `on_failure` with the reason, which must end the program.
    void keep_while_waiting(TextConsole& console, std::function<void(const char* reason)> on_failure);

private:
    void count_lines(const char* bytes, std::size_t length);
    void finish(const std::string& error);
    // Sleeps until input or a key arrives (through the terminal's key wait
    // when there is one), keeping what arrives.
    void wait_once(TextConsole& console);
    // The console's key wait no longer serves this input.
    void leave_key_wait();

    int input_ = -1;
    int file_ = -1;
    std::string directory_;
    std::string error_;
    bool ended_ = false;
    int64_t size_ = 0;
    int64_t lines_ = 0;
    int64_t line_bytes_ = 0;  // bytes of the line still open
    std::vector<char> chunk_;
    TextConsole* waiting_console_ = nullptr;  // whose key wait keeps the input
    std::function<void(const char*)> on_failure_;
};

// What standard input is to the viewer: a regular file is viewed in place,
// a pipe (or socket) is spooled; a terminal, a device or nothing is unusable.
enum class StandardInput { unusable, regular_file, pipe };
StandardInput standard_input_kind(int fd);
