// The terminal backend, the one place that includes curses. Set-up and
// restore are kept as a mirrored pair, and the restore is also prepared as
// plain bytes so that a signal handler can give the terminal back at any
// moment: output runs with the signals blocked, so a handler never cuts an
// escape sequence in half.
#include "console/terminal.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "console/cp437.h"
#include "console/frame_writer.h"
#include "console/key_wait_hook.h"
#include "console/keys.h"
#include "console/palette.h"
#include "console/terminal_device.h"
#include "console/text_console.h"

namespace {

// State the signal handlers need; plain data only.
int tty_fd = -1;
termios shell_modes;
termios program_modes;
char leave_bytes[256];
std::size_t leave_length = 0;
char enter_bytes[256];
std::size_t enter_length = 0;
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;

FILE* tty_file = nullptr;
SCREEN* curses_screen = nullptr;
std::unique_ptr<FrameWriter> writer;
// What leaving adds after ncurses' own restore: a clear where the terminal
// has no alternate screen to hide the view behind.
std::string leave_clear;

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH};

void write_all(const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(tty_fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

void wake() {
    if (wake_pipe[1] >= 0) {
        ssize_t ignored = ::write(wake_pipe[1], "!", 1);
        (void)ignored;
    }
}

void leave_now() {
    ::tcsetattr(tty_fd, TCSADRAIN, &shell_modes);
    write_all(leave_bytes, leave_length);
}

void on_fatal_signal(int sig) {
    leave_now();
    _exit(128 + sig);
}

void on_suspend(int sig);

void install(int sig, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : HANDLED_SIGNALS) sigaddset(&action.sa_mask, s);
    ::sigaction(sig, &action, nullptr);
}

// Ctrl-Z: restore, stop, and on return take the terminal again; the main
// loop repaints once it wakes.
void on_suspend(int sig) {
    int saved_errno = errno;
    leave_now();
    std::signal(sig, SIG_DFL);
    sigset_t unblock, old;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, &old);
    ::raise(sig);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    install(sig, on_suspend);
    ::tcgetattr(tty_fd, &shell_modes);
    ::tcsetattr(tty_fd, TCSADRAIN, &program_modes);
    write_all(enter_bytes, enter_length);
    resumed = 1;
    wake();
    errno = saved_errno;
}

void on_resize(int) {
    resized = 1;
    wake();
}

class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : HANDLED_SIGNALS) sigaddset(&set, s);
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

// Terminfo strings carry delay marks, "$<5>", that only tputs() acts on;
// the viewer writes the bytes itself, and no terminal it meets needs the delays.
std::string without_delays(const char* value) {
    std::string out;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return without_delays(value);
}

std::string with_parameters(const std::string& format, long a, long b = 0) {
    if (format.empty()) return {};
    const char* s = tiparm(format.c_str(), a, b);
    return s != nullptr ? without_delays(s) : "";
}

void append_capability(char* out, std::size_t& length, const char* name) {
    const std::string value = capability(name);
    if (length + value.size() >= 256) return;
    std::memcpy(out + length, value.data(), value.size());
    length += value.size();
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Every string the frame writer sends, taken from terminfo once: the colour
// selections are formatted here, not once per colour change.
TerminalStrings terminal_strings() {
    TerminalStrings t;
    const std::string setaf = capability("setaf");
    const std::string setab = capability("setab");
    const int colours = tigetnum("colors");
    if (!setaf.empty() && !setab.empty() && colours >= 8) {
        const ColourDepth depth = depth_for(colours);
        for (int c = 0; c < 16; ++c) {
            t.foreground[c] = with_parameters(setaf, terminal_colour(c, depth));
            t.adds_bold[c] = needs_bold(c, depth);
        }
        for (int c = 0; c < 16; ++c) t.background[c] = with_parameters(setab, terminal_colour(c, depth));
    }
    t.bold = capability("bold");
    t.attributes_off = capability("sgr0");
    t.clear = capability("clear");
    t.erase_to_end = capability("el");
    t.scroll_up = capability("ind");
    t.scroll_down = capability("ri");
    t.cursor_hidden = capability("civis");
    t.cursor_shown = capability("cnorm");
    const std::string cup = capability("cup");
    t.move = [cup](int row, int column) { return with_parameters(cup, row, column); };
    const std::string csr = capability("csr");
    if (!csr.empty()) t.scroll_region = [csr](int top, int bottom) { return with_parameters(csr, top, bottom); };
    t.erase_uses_background = tigetflag("bce") > 0;
    t.last_cell_scrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    for (int c = 0; c < 256; ++c) append_utf8(t.glyph[c], cp437_to_unicode(static_cast<uint8_t>(c)));
    return t;
}

// Terminals do not all send what their terminfo entry says: some ignore
// the keypad mode, some send keypad Enter in application mode where the
// entry has none. Both forms of each key are known, so no key's sequence
// can arrive as an ESC that ends the view.
void define_alternate_keys() {
    static const struct {
        const char* sequence;
        int key;
    } ALTERNATES[] = {
        {"\033[A", KEY_UP},    {"\033OA", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033OB", KEY_DOWN},
        {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT}, {"\033[D", KEY_LEFT},  {"\033OD", KEY_LEFT},
        {"\033[H", KEY_HOME},  {"\033OH", KEY_HOME},  {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME},
        {"\033[F", KEY_END},   {"\033OF", KEY_END},   {"\033[4~", KEY_END},  {"\033[8~", KEY_END},
        {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE}, {"\033[2~", KEY_IC}, {"\033[3~", KEY_DC},
        {"\033OM", KEY_ENTER},
    };
    for (const auto& alternate : ALTERNATES)
        if (key_defined(alternate.sequence) == 0) define_key(alternate.sequence, alternate.key);
}

// The terminal's size now; ncurses keeps its own idea of it, but draws nothing.
bool terminal_size(int& rows, int& columns) {
    winsize ws;
    if (::ioctl(tty_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    columns = ws.ws_col;
    return true;
}

// The glyphs are Unicode; a locale without UTF-8 could not show them.
void use_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

AttachResult Terminal::attach() {
    tty_fd = open_terminal_device();
    if (tty_fd < 0) return AttachResult::no_terminal;
    if (::tcgetattr(tty_fd, &shell_modes) != 0) {
        ::close(tty_fd);
        tty_fd = -1;
        return AttachResult::no_terminal;
    }
    winsize ws;
    if (::ioctl(tty_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_row < 3) {
        ::close(tty_fd);
        tty_fd = -1;
        return AttachResult::too_small;
    }

    use_utf8_locale();
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    SignalsBlocked blocked;
    // Ours before ncurses starts, so it installs none of its own.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) install(s, on_fatal_signal);
    install(SIGTSTP, on_suspend);
    install(SIGWINCH, on_resize);

    tty_file = ::fdopen(tty_fd, "r+");
    curses_screen = tty_file != nullptr ? newterm(nullptr, tty_file, tty_file) : nullptr;
    if (curses_screen == nullptr) {
        for (int s : HANDLED_SIGNALS) std::signal(s, SIG_DFL);
        if (tty_file != nullptr) std::fclose(tty_file);
        else ::close(tty_fd);
        tty_file = nullptr;
        tty_fd = -1;
        return AttachResult::no_terminal;
    }
    // Without cursor addressing there is no way to draw a screen.
    if (LINES < 3 || capability("cup").empty()) {
        const bool too_small = LINES < 3;
        endwin();
        delscreen(curses_screen);
        curses_screen = nullptr;
        for (int s : HANDLED_SIGNALS) std::signal(s, SIG_DFL);
        std::fclose(tty_file);
        tty_file = nullptr;
        tty_fd = -1;
        return too_small ? AttachResult::too_small : AttachResult::no_terminal;
    }

    cbreak();                 // keys at once; Ctrl-C and Ctrl-Z stay signals
    noecho();                 // keys are read, never shown
    nonl();                   // Enter arrives as CR
    keypad(stdscr, TRUE);     // arrows and function keys decoded
    nodelay(stdscr, TRUE);    // reads never block; poll() does the waiting
    set_escdelay(25);         // a lone ESC is known within 25 ms
    intrflush(stdscr, FALSE);
    define_alternate_keys();
    // ncurses clears the screen once and then only reads keys: with its
    // window never touched again, reading a key never redraws it.
    refresh();
    writer = std::make_unique<FrameWriter>(terminal_strings());
    ::tcgetattr(tty_fd, &program_modes);

    leave_length = enter_length = 0;
    append_capability(leave_bytes, leave_length, "sgr0");
    append_capability(leave_bytes, leave_length, "cnorm");
    append_capability(leave_bytes, leave_length, "rmkx");
    append_capability(leave_bytes, leave_length, "rmcup");
    // Without an alternate screen the view would stay behind the shell's prompt.
    const bool alternate_screen = !capability("rmcup").empty();
    leave_clear = alternate_screen ? std::string() : capability("clear");
    if (!alternate_screen) append_capability(leave_bytes, leave_length, "clear");
    append_capability(enter_bytes, enter_length, "smcup");
    append_capability(enter_bytes, enter_length, "smkx");

    rows_ = LINES;
    columns_ = COLS;
    terminal_size(rows_, columns_);
    writer->reset(rows_, columns_);
    resized = 0;
    resumed = 0;
    attached_ = true;
    return AttachResult::attached;
}

void Terminal::detach() {
    if (!attached_) return;
    {
        SignalsBlocked blocked;
        writer.reset();
        // ncurses never drew, so it does not know the cursor was hidden.
        const std::string shown = capability("cnorm");
        write_all(shown.data(), shown.size());
        endwin();  // original screen back, cursor shown, keypad and tty modes as found
        write_all(leave_clear.data(), leave_clear.size());
        delscreen(curses_screen);
        curses_screen = nullptr;
        std::fclose(tty_file);
        tty_file = nullptr;
        tty_fd = -1;
        for (int s : HANDLED_SIGNALS) std::signal(s, SIG_DFL);
    }
    for (int& fd : wake_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    attached_ = false;
}

void Terminal::present(const TextConsole& memory) {
    if (!attached_) return;
    SignalsBlocked blocked;
    if (resized || resumed) {
        resized = 0;
        resumed = 0;
        terminal_size(rows_, columns_);
        writer->reset(rows_, columns_);
    }
    const std::string bytes = writer->update(memory.cells(), memory.rows(), memory.cursor_visible());
    write_all(bytes.data(), bytes.size());
}

void Terminal::collect_keys(TextConsole& memory, bool wait) {
    if (!attached_) return;
    for (;;) {
        bool served = false;
        if (wait) {
            // poll() passes over the entries whose descriptor is -1.
            pollfd fds[3] = {{tty_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}, {key_wait_hook.fd, POLLIN, 0}};
            int ready = ::poll(fds, 3, -1);
            if (ready < 0 && errno != EINTR) return;
            if (wake_pipe[0] >= 0 && (fds[1].revents & POLLIN) != 0) {
                char drain[64];
                while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
                }
            }
            if (resized || resumed) present(memory);
            // The other input is served, and its waiter gets control back.
            served = fds[2].fd >= 0 && fds[2].revents != 0;
            if (served) key_wait_hook.on_ready();
            if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                if (served) return;
                continue;
            }
            if ((fds[0].revents & POLLIN) == 0) {
                // The terminal is gone: nothing will ever arrive, so end as a hang-up does.
                on_fatal_signal(SIGHUP);
            }
        }
        std::size_t got = 0;
        {
            SignalsBlocked blocked;
            std::vector<RawKey> batch;
            wint_t key;
            int kind;
            while ((kind = wget_wch(stdscr, &key)) != ERR)
                batch.push_back({static_cast<int>(key), kind == KEY_CODE_YES});
            std::vector<uint8_t> codes = translate_keys(batch);
            for (uint8_t code : codes) memory.push_key(code);
            got = codes.size();
        }
        if (!wait || got > 0 || served) return;
    }
}
