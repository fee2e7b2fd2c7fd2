// The controlling terminal as a device: opened once, its modes, the bytes
// that enter and leave the view, and the signal handlers with the only data
// they touch. Entering and leaving are one mirrored pair, used alike by the
// start, the end, a fatal signal and Ctrl-Z, so the terminal is given back
// the same way whatever ends the view.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

namespace tty {

// Opens the terminal the view uses (the controlling one, or one handed on a
// standard descriptor); false when there is none.
bool open();
// Closes it again without having touched it.
void close();
int descriptor();

// The terminal's size now; false when it cannot say.
bool size(int& rows, int& columns);
// The size of one cell in pixels, from the same answer; false when the
// terminal leaves its pixel fields 0.
bool cell_pixels(int& width, int& height);

// Takes the terminal over: signal handlers, program modes, `enter` bytes.
// `leave` is written back by give_back(), by a fatal signal and by Ctrl-Z.
void take_over(const std::string& enter, const std::string& leave);
// Leave bytes, the modes as found, default signal handling, and the device closed.
void give_back();

// New leave bytes (the terminal's size changed).
void set_leave(const std::string& leave);
// The bytes that draw the screen shown ahead of long work, written on
// return from Ctrl-Z; empty while the view waits for keys and repaints itself.
void set_resume_screen(const std::string& bytes);

// Bytes that have arrived (at most `room`; 0 when none are ready). Ends the
// program as a hang-up does when the terminal has gone.
std::size_t read_bytes(char* to, std::size_t room);
// Gives the terminal back and ends with status 129.
[[noreturn]] void hang_up();

// All of these bytes, unless the terminal has gone.
void write_all(const char* bytes, std::size_t length);

// Sleeps until input arrives, `other_fd` (when not -1) is readable or at its
// end, a signal asks for a repaint, or `timeout_ms` (when not -1) has passed.
// Ends the program as a hang-up does when the terminal has gone.
struct Woken {
    bool input;      // the terminal has bytes
    bool other;      // other_fd is ready
    bool signalled;  // a resize, a return from Ctrl-Z, or another signal
};
Woken wait_for_input(int other_fd, int timeout_ms = -1);
// True once after a resize or a return from Ctrl-Z: the screen's content is unknown.
bool take_repaint_request();
// The reader asked for the whole screen again (Ctrl-L): the next present
// repaints it as after a resize.
void request_repaint();

// The handled signals held back for the life of the object, so a handler
// never cuts an escape sequence in half.
class SignalsBlocked {
public:
    SignalsBlocked();
    ~SignalsBlocked();
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t old_;
};

}  // namespace tty
