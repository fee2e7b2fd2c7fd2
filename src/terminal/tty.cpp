// The tty edge. Everything a signal handler reads is plain data in this
// file, prepared before the handlers are installed: the two byte lists and
// the two sets of modes.
#include "terminal/tty.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/terminal_device.h"

namespace tty {
namespace {

constexpr std::size_t BYTES_MAX = 512;  // a few dozen in every entry met
// Every signal whose default action ends the program (the real-time ones
// too, see for_each_ending); with the two the view answers, they are held
// back while bytes go out.
constexpr int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGABRT, SIGPOLL, SIGPWR,  SIGSTKFLT};
constexpr int ANSWERED_SIGNALS[] = {SIGTSTP, SIGWINCH};
// Faults end the program at the instruction that made them: the terminal is
// given back, and the fault then ends the program as it would have (a core
// where one is wanted). A fault that already has a handler when the view
// starts keeps it: that is a sanitizer's runtime, which reports the fault
// itself (memory faults under AddressSanitizer); the rest are ours in every
// build.
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
// The screen as last shown ahead of long work, drawn whole: shown again at
// once on return from Ctrl-Z, before the work is done and the loop repaints.
constexpr std::size_t RESUME_MAX = 1 << 18;

template <typename Action>
void for_each_ending(Action action) {
    for (int s : ENDING_SIGNALS) action(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) action(s);
}

template <typename Action>
void for_each_handled(Action action) {
    for_each_ending(action);
    for (int s : ANSWERED_SIGNALS) action(s);
}

int tty_fd = -1;
termios shell_modes;
termios program_modes;
char enter_bytes[BYTES_MAX];
std::size_t enter_length = 0;
char leave_bytes[BYTES_MAX];
std::size_t leave_length = 0;
char resume_bytes[RESUME_MAX];
std::size_t resume_length = 0;
int wake_pipe[2] = {-1, -1};
bool ignored_on_entry[NSIG] = {};
bool fault_handled_on_entry[NSIG] = {};
std::terminate_handler previous_terminate = nullptr;
volatile sig_atomic_t repaint = 0;

void store(char* to, std::size_t& length, const std::string& bytes) {
    length = bytes.size() < BYTES_MAX ? bytes.size() : 0;
    std::memcpy(to, bytes.data(), length);
}

void wake() {
    if (wake_pipe[1] >= 0) {
        ssize_t ignored = ::write(wake_pipe[1], "!", 1);
        (void)ignored;
    }
}

// The mirrored pair, safe in a signal handler.
void enter_now() {
    ::tcsetattr(tty_fd, TCSADRAIN, &program_modes);
    write_all(enter_bytes, enter_length);
}

void leave_now() {
    write_all(leave_bytes, leave_length);
    ::tcsetattr(tty_fd, TCSADRAIN, &shell_modes);
}

// Every handled signal, held back while any handler runs.
sigset_t handled_set() {
    sigset_t set;
    sigemptyset(&set);
    for_each_handled([&](int s) { sigaddset(&set, s); });
    return set;
}

// The handler in place; `previous`, where given, receives the one it replaced.
void install(int sig, void (*handler)(int), struct sigaction* previous = nullptr) {
    static const sigset_t HANDLED = handled_set();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_mask = HANDLED;
    ::sigaction(sig, &action, previous);
}

[[noreturn]] void on_fatal_signal(int sig) {
    leave_now();
    _exit(128 + sig);
}

void on_fault(int sig) {
    leave_now();
    std::signal(sig, SIG_DFL);
    ::raise(sig);  // pending until the handler returns, where the fault recurs
}

// An exception nobody caught: the terminal first, then the usual abort.
void on_terminate() {
    leave_now();
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// Ctrl-Z: give the terminal back, stop, and on return take it again; the
// main loop repaints once it wakes.
void on_suspend(int sig) {
    const int saved_errno = errno;
    leave_now();
    std::signal(sig, SIG_DFL);
    sigset_t unblock, old;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, &old);
    ::raise(sig);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    install(sig, on_suspend);
    ::tcgetattr(tty_fd, &shell_modes);  // the shell may have changed them meanwhile
    enter_now();
    write_all(resume_bytes, resume_length);
    repaint = 1;
    wake();
    errno = saved_errno;
}

void on_resize(int) {
    repaint = 1;
    wake();
}

// Keys at once and unechoed, Enter as CR; Ctrl-C and Ctrl-Z stay signals.
termios modes_for_the_view(termios modes) {
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
    modes.c_lflag |= ISIG;
    modes.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    modes.c_oflag &= static_cast<tcflag_t>(~ONLCR);  // a line feed only moves down
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

}  // namespace

bool open() {
    tty_fd = open_terminal_device();
    if (tty_fd < 0) return false;
    if (::tcgetattr(tty_fd, &shell_modes) != 0) {
        close();
        return false;
    }
    return true;
}

void close() {
    if (tty_fd >= 0) ::close(tty_fd);
    tty_fd = -1;
}

int descriptor() { return tty_fd; }

bool size(int& rows, int& columns) {
    winsize ws;
    if (tty_fd < 0 || ::ioctl(tty_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    columns = ws.ws_col;
    return true;
}

bool cell_pixels(int& width, int& height) {
    winsize ws;
    if (tty_fd < 0 || ::ioctl(tty_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0 || ws.ws_xpixel == 0 ||
        ws.ws_ypixel == 0)
        return false;
    width = ws.ws_xpixel / ws.ws_col;
    height = ws.ws_ypixel / ws.ws_row;
    return true;
}

void take_over(const std::string& enter, const std::string& leave) {
    store(enter_bytes, enter_length, enter);
    store(leave_bytes, leave_length, leave);
    program_modes = modes_for_the_view(shell_modes);
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    repaint = 0;
    SignalsBlocked blocked;
    resume_length = 0;
    // A signal ignored when the program started (nohup, trap '' XFSZ) stays
    // ignored: the one who started it asked for that.
    // One call a signal, as there are dozens: the ignored ones are put back
    // before any can be delivered.
    for_each_ending([](int s) {
        struct sigaction found;
        found.sa_handler = SIG_DFL;
        install(s, on_fatal_signal, &found);
        ignored_on_entry[s] = found.sa_handler == SIG_IGN;
        if (ignored_on_entry[s]) ::sigaction(s, &found, nullptr);
    });
    for (int s : FAULT_SIGNALS) {
        struct sigaction found;
        fault_handled_on_entry[s] = ::sigaction(s, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) != 0
                                        ? found.sa_sigaction != nullptr
                                        : found.sa_handler != SIG_DFL && found.sa_handler != SIG_IGN;
        if (!fault_handled_on_entry[s]) install(s, on_fault);
    }
    install(SIGTSTP, on_suspend);
    install(SIGWINCH, on_resize);
    previous_terminate = std::set_terminate(on_terminate);
    enter_now();
}

void give_back() {
    {
        SignalsBlocked blocked;
        leave_now();
        for_each_handled([](int s) {
            if (!ignored_on_entry[s]) std::signal(s, SIG_DFL);
        });
        for (int s : FAULT_SIGNALS)
            if (!fault_handled_on_entry[s]) std::signal(s, SIG_DFL);
        std::set_terminate(previous_terminate);
        resume_length = 0;
    }
    for (int& fd : wake_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    close();
}

void write_all(const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(tty_fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

void set_leave(const std::string& leave) {
    SignalsBlocked blocked;
    store(leave_bytes, leave_length, leave);
}

void set_resume_screen(const std::string& bytes) {
    SignalsBlocked blocked;
    resume_length = bytes.size() <= RESUME_MAX ? bytes.size() : 0;
    std::memcpy(resume_bytes, bytes.data(), resume_length);
}

std::size_t read_bytes(char* to, std::size_t room) {
    for (;;) {
        const ssize_t n = ::read(tty_fd, to, room);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return 0;
        // End of input or EIO: the terminal has gone.
        hang_up();
    }
}

void hang_up() {
    SignalsBlocked blocked;
    on_fatal_signal(SIGHUP);
}

Woken wait_for_input(int other_fd, int timeout_ms) {
    // poll() passes over the entries whose descriptor is -1.
    pollfd fds[3] = {{tty_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}, {other_fd, POLLIN, 0}};
    const int ready = ::poll(fds, 3, timeout_ms);
    const bool woken_by_signal = wake_pipe[0] >= 0 && (fds[1].revents & POLLIN) != 0;
    if (woken_by_signal) {
        char drain[64];
        while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
        }
    }
    const Woken none = {false, false, ready < 0};
    if (ready <= 0) return none;
    // The terminal is gone: nothing will ever arrive, so end as a hang-up
    // does. Input that came with the hang-up is of no use any more.
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hang_up();
    const Woken woken = {(fds[0].revents & POLLIN) != 0, other_fd >= 0 && fds[2].revents != 0, woken_by_signal};
    return woken;
}

bool take_repaint_request() {
    if (repaint == 0) return false;
    repaint = 0;
    return true;
}

void request_repaint() { repaint = 1; }

SignalsBlocked::SignalsBlocked() {
    const sigset_t set = handled_set();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalsBlocked::~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace tty
