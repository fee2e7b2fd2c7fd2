// However the view ends (a key, a signal, a fault, a terminal that went
// away) and whatever the terminal claims about itself (a size from the
// environment, no size, an enormous one), the real binary ends with the
// right status and leaves the terminal as it found it: main screen, cursor
// shown, scroll region whole, the same tty modes. Cases run in tmux panes,
// where tmux reports the terminal's state, and on raw pseudo-terminals,
// where sizes tmux cannot have are possible.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tmux_harness.h"

extern char** environ;

namespace {

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// utime + stime of a process in clock ticks; -1 once it is gone.
long cpu_ticks(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    // The fields after the command name (which may hold blanks): state is
    // field 3, utime 14 and stime 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 3 && field == "Z") return -1;
        if (n == 14) utime = std::stol(field);
        if (n == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

// Resident memory in KiB; -1 when the process is gone.
long resident_kib(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Far above what the view needs (a few MB, more under the sanitizers); far
// below a screen kept for a 4000 x 4000 terminal (hundreds of MB).
constexpr long RESIDENT_LIMIT_KIB = 150 * 1024;

// `stty -a` as one line without speed and size (a case may resize the
// pane; stty breaks its lines to the width it sees).
std::string modes_only(const std::string& stty) {
    std::string flat = std::regex_replace(stty, std::regex("\\s+"), " ");
    flat = std::regex_replace(flat, std::regex("speed \\d+ baud; "), "");
    return std::regex_replace(flat, std::regex("rows \\d+; columns \\d+; "), "");
}

std::string stty_of(const TmuxPane& pane) {
    const CommandResult r = run_command({"stty", "-a", "-F", pane.query("#{pane_tty}")});
    return modes_only(r.out);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return modes_only(all.str());
}

// The terminal after the program ended, as a person would find it.
void expect_terminal_restored(const TmuxPane& pane, const TempDir& dir, int height) {
    EXPECT_EQ(pane.query("#{alternate_on}"), "0");
    EXPECT_EQ(pane.query("#{cursor_flag}"), "1");
    EXPECT_EQ(pane.query("#{scroll_region_upper} #{scroll_region_lower}"), "0 " + std::to_string(height - 1));
    EXPECT_EQ(stty_of(pane), read_file(dir.path() + "/stty-before")) << "the tty modes changed";
}

// What happens to a running view, in a pane of 80 x 25.
struct PaneCase {
    const char* label;
    std::string before;  // on the pane's command line ahead of the binary
    std::vector<std::string> environment;
    // Acts on the running view; the program's pid is given.
    std::function<void(TmuxPane&, int pid)> act;
    int status;
    bool parting_message;
};

void send_signal(int pid, int sig) { ASSERT_EQ(::kill(pid, sig), 0); }

std::vector<PaneCase> pane_cases() {
    std::vector<PaneCase> cases = {
        // The size is the tty's, never LINES and COLUMNS.
        {"SizeFromTheTtyNotTheEnvironment", "", {"LINES=10", "COLUMNS=20"},
         [](TmuxPane& pane, int) {
             ASSERT_TRUE(pane.wait_for_row(23, "line 24"));
             pane.keys({"NPage"});
             ASSERT_TRUE(pane.wait_for_row(0, "line 24"));
             pane.keys({"Escape"});
         },
         0, true},
        // stty on the pane while viewing: the view goes on in little memory.
        {"EnormousTerminalSize", "", {},
         [](TmuxPane& pane, int pid) {
             for (const char* size : {"4000", "65535"}) {
                 SCOPED_TRACE(size);
                 ASSERT_EQ(run_command({"stty", "-F", pane.query("#{pane_tty}"), "rows", size, "cols", size}).status, 0);
                 pane.keys({"Down"});
                 ASSERT_TRUE(pane.wait_for_row(0, "line 2"));
                 pane.keys({"Up"});
                 ASSERT_TRUE(pane.wait_for_row(0, "line 1"));
                 const long kib = resident_kib(pid);
                 EXPECT_GT(kib, 0);
                 EXPECT_LT(kib, RESIDENT_LIMIT_KIB);
             }
             ASSERT_EQ(run_command({"stty", "-F", pane.query("#{pane_tty}"), "rows", "25", "cols", "80"}).status, 0);
             pane.keys({"Escape"});
         },
         0, true},
    };
    // Every signal that ends a program by default ends this one with the
    // terminal given back and 128 + the signal.
    const struct {
        const char* label;
        int sig;
    } SIGNALS[] = {
        {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM}, {"SIGVTALRM", SIGVTALRM},
        {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU}, {"SIGXFSZ", SIGXFSZ}, {"SIGPIPE", SIGPIPE},
        {"SIGABRT", SIGABRT}, {"SIGQUIT", SIGQUIT}, {"SIGPOLL", SIGPOLL}, {"SIGPWR", SIGPWR},
        {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX},
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizers answer faults with their own report.
        {"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE}, {"SIGILL", SIGILL},
#endif
    };
    for (const auto& s : SIGNALS) {
        const int sig = s.sig;
        cases.push_back({s.label, "", {}, [sig](TmuxPane&, int pid) { send_signal(pid, sig); }, 128 + sig, false});
    }
#ifdef HUEPAGER_FAILING_ALLOCATION
    // An exception nobody catches (memory for the screen kept at a new size,
    // 77 x 43 cells of 4 bytes, refused): the terminal first, then the abort.
    cases.push_back({"UncaughtException", "",
                     {std::string("LD_PRELOAD=") + HUEPAGER_FAILING_ALLOCATION, "HUEPAGER_FAIL_ALLOCATION=13244"},
                     [](TmuxPane& pane, int) { pane.resize(77, 43); }, 128 + SIGABRT, false});
#endif
    return cases;
}

void run_pane_case(const PaneCase& c) {
    {
        TempDir dir;
        const std::string file = dir.write("lines.txt", numbered_lines(100));
        // No core file from the fault cases; the modes as the shell had them.
        const std::string before = "ulimit -c 0; stty -a > '" + dir.path() + "/stty-before'; " + c.before;
        auto pane = TmuxPane::program_after(dir, 80, 25, before, {file}, "tmux-256color", c.environment);
        ASSERT_TRUE(pane->wait_for("the view", [](const PaneScreen& s) {
            return s.trimmed(0) == "line 1" && s.text(24).find("LINES.TXT") != std::string::npos;
        }));
        const int pid = pane->program_pid();
        ASSERT_GT(pid, 0);
        const bool failed_before = testing::Test::HasFatalFailure();
        c.act(*pane, pid);
        if (!failed_before && testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(c.status));
        // The pane was resized by a case: the screen is the pane's own.
        const int height = std::stoi(pane->query("#{pane_height}"));
        expect_terminal_restored(*pane, dir, height);
        EXPECT_EQ(pane->capture().contains("Thank you for using HUEPAGER."), c.parting_message);
    }
}

TEST(TerminalState, EveryEndGivesTheTerminalBack) {
    for (const PaneCase& c : pane_cases()) {
        SCOPED_TRACE(c.label);
        run_pane_case(c);
    }
}

// The pane goes away under a program whose shell ignores hang-ups: the
// terminal reports the hang-up only through poll and read, and the program
// must end as a hang-up does instead of spinning.
TEST(TerminalState, TerminalThatHasGoneEndsTheProgramAtNoCpu) {
    TempDir dir;
    const std::string file = dir.write("lines.txt", numbered_lines(100));
    auto pane = TmuxPane::program_after(dir, 80, 25, "trap '' HUP; ", {file}, "tmux-256color", {});
    ASSERT_TRUE(pane->wait_for_row(0, "line 1"));
    const int pid = pane->program_pid();
    const int shell = std::stoi(pane->query("#{pane_pid}"));
    ASSERT_GT(pid, 0);
    const long ticks_before = cpu_ticks(pid);
    pane->kill_server();

    // Over a second: gone, or at least not using the CPU.
    long ticks_after = ticks_before;
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const long now = cpu_ticks(pid);
        if (now < 0) break;
        ticks_after = now;
    }
    EXPECT_LE(ticks_after - ticks_before, 10) << "the program used the CPU after the hang-up";
    EXPECT_EQ(pane->wait_exit(std::chrono::seconds(5)), std::optional<int>(129));
    ::kill(pid, SIGKILL);
    // The pane's shell ignores hang-ups too and would sleep on.
    ::kill(shell, SIGKILL);
}

#ifdef HUEPAGER_SLOW_READ
// Ctrl-Z during a long End scan and then fg: the view with "Please wait..."
// and the hidden cursor are back at once, not when the scan is done.
TEST(TerminalState, ViewBackAtOnceAfterSuspendDuringLongWork) {
    TempDir dir;
    // 100000 lines in 40 reads of 256 KiB, each after the first 2 s long:
    // the scan lasts over a minute.
    std::string text;
    for (int i = 1; i <= 100000; ++i) text += "line " + std::to_string(i) + std::string(90, '.') + "\n";
    const std::string file = dir.write("long.txt", text);
    auto pane = TmuxPane::shell(dir, 80, 25);
    ASSERT_TRUE(pane->wait_for_row(0, "$"));
    pane->type(std::string("LD_PRELOAD='") + HUEPAGER_SLOW_READ + "' HUEPAGER_SLOW_READ_MS=2000 '" HUEPAGER_BINARY "' " +
               file);
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for("the view", [](const PaneScreen& s) {
        return s.text(0).rfind("line 1.", 0) == 0 && s.text(24).find("LONG.TXT") != std::string::npos;
    }));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for("Please wait...", [](const PaneScreen& s) {
        return s.text(24).find("Please wait...") != std::string::npos;
    }));
    pane->keys({"C-z"});
    ASSERT_TRUE(pane->wait_for_stopped_job());
    EXPECT_EQ(pane->query("#{alternate_on} #{cursor_flag}"), "0 1");
    pane->type("fg");
    pane->keys({"Enter"});
    EXPECT_TRUE(pane->wait_for("the view during the scan", [](const PaneScreen& s) {
        return s.text(0).rfind("line 1.", 0) == 0 && s.text(24).find("Please wait...") != std::string::npos;
    }, std::chrono::milliseconds(1500)));
    EXPECT_EQ(pane->query("#{alternate_on} #{cursor_flag}"), "1 0");
    // Ended here: the scan would go on for a minute.
    pane->keys({"C-c"});
}
#endif

// The binary on a pseudo-terminal of any size, keys written as the screen
// asks for them; everything the program wrote is kept.
struct PtyRun {
    std::string written;
    int status = -1;
    bool timed_out = false;
};

struct PtyStep {
    std::string wait_for;  // in what was written so far (after the previous step's)
    std::string send;
    std::function<void(int pid)> check = nullptr;  // run when `wait_for` has come
};

PtyRun run_on_pty(unsigned short rows, unsigned short columns, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment, const std::vector<PtyStep>& steps) {
    PtyRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return run;
    }
    const std::string slave_name = ::ptsname(master);
    const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    if (slave < 0 || ::ioctl(slave, TIOCSWINSZ, &size) != 0) {
        ADD_FAILURE() << "cannot set up the pseudo-terminal";
        return run;
    }
    std::vector<std::string> argv_text{HUEPAGER_BINARY};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text{"TERM=xterm", "LANG=C.UTF-8"};
    env_text.insert(env_text.end(), environment.begin(), environment.end());
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "LINES=", 6) != 0 &&
            std::strncmp(*e, "COLUMNS=", 8) != 0 && std::strncmp(*e, "HUEPAGER=", 9) != 0)
            env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
        if (::dup2(slave, 0) < 0 || ::dup2(slave, 1) < 0 || ::dup2(slave, 2) < 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(slave);
    const auto give_up = std::chrono::steady_clock::now() + WAIT_LIMIT;
    std::size_t step = 0;
    std::size_t searched_from = 0;
    std::string to_send;
    for (;;) {
        while (step < steps.size() && run.written.find(steps[step].wait_for, searched_from) != std::string::npos) {
            searched_from = run.written.find(steps[step].wait_for, searched_from) + steps[step].wait_for.size();
            if (steps[step].check) steps[step].check(pid);
            to_send += steps[step].send;
            ++step;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{master, static_cast<short>(POLLIN | (to_send.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if ((p.revents & POLLOUT) != 0 && !to_send.empty()) {
            const ssize_t n = ::write(master, to_send.data(), std::min<std::size_t>(to_send.size(), 4096));
            if (n > 0) to_send.erase(0, static_cast<std::size_t>(n));
        }
        if ((p.revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[65536];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) run.written.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) break;  // EIO: no one holds the terminal any more
        }
    }
    ::close(master);
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status)) run.status = 128 + WTERMSIG(wait_status);
    return run;
}

// The tty's own modes are back by then: its line ends may be CR LF.
const std::string PARTING = "Thank you for using HUEPAGER.";

// xterm's strings, written out: the alternate screen and a scroll region.
const std::string ALTERNATE_OFF = "\033[?1049l";
const std::string WHOLE_REGION = "\033[r";

// The last scroll region set before leaving the alternate screen.
std::string last_region_before_leaving(const std::string& written) {
    const std::size_t leave = written.rfind(ALTERNATE_OFF);
    std::string last;
    for (std::size_t at = written.find("\033["); at != std::string::npos && at < leave;
         at = written.find("\033[", at + 2)) {
        std::size_t end = at + 2;
        while (end < written.size() && (std::isdigit(static_cast<unsigned char>(written[end])) || written[end] == ';')) ++end;
        if (end < written.size() && written[end] == 'r') last = written.substr(at, end + 1 - at);
    }
    return last;
}

// A tty that cannot say its size: 80 x 24, whatever LINES and COLUMNS say,
// and the scroll region given back whole.
TEST(TerminalState, TtyWithoutASizeIsTakenFor80x24) {
    TempDir dir;
    const std::string file = dir.write("lines.txt", numbered_lines(300));
    const PtyRun run = run_on_pty(0, 0, {file}, {"LINES=10", "COLUMNS=20"},
                                  {{"LINES.TXT", "\033[6~\033[B\033[B\033"}});
    ASSERT_FALSE(run.timed_out) << "the program hung; it wrote: " << testing::PrintToString(run.written);
    EXPECT_EQ(run.status, 0);
    // The status row on row 24 (xterm's cursor move), the text rows above it.
    EXPECT_NE(run.written.find("\033[24;1H"), std::string::npos);
    EXPECT_NE(run.written.find("line 23"), std::string::npos);
    EXPECT_EQ(last_region_before_leaving(run.written), WHOLE_REGION);
    EXPECT_NE(run.written.find(PARTING), std::string::npos);
}

// Enormous terminals: only the cells the view can use are kept.
TEST(TerminalState, EnormousTerminalInLittleMemory) {
    for (unsigned short size : {4000, 65535}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const std::string file = dir.write("lines.txt", numbered_lines(300));
        long kib = -1;
        const PtyRun run = run_on_pty(size, size, {file}, {},
                                      {{"LINES.TXT", "\033[B"}, {"line 50", "\033", [&](int pid) { kib = resident_kib(pid); }}});
        ASSERT_FALSE(run.timed_out) << "the program hung";
        EXPECT_EQ(run.status, 0);
        EXPECT_GT(kib, 0);
        EXPECT_LT(kib, RESIDENT_LIMIT_KIB);
        EXPECT_NE(run.written.find(PARTING), std::string::npos);
    }
}

// A paste far longer than any screen, then ESC: the ESC is never lost
// behind the backlog.
TEST(TerminalState, HugePasteThenEscape) {
    TempDir dir;
    const std::string file = dir.write("lines.txt", numbered_lines(300));
    std::string paste;
    while (paste.size() < (1 << 20)) paste += "\033[B\033[A";
    const PtyRun run = run_on_pty(25, 80, {file}, {}, {{"LINES.TXT", paste + "\033"}});
    ASSERT_FALSE(run.timed_out) << "the program hung";
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.written.find(PARTING), std::string::npos);
}

}  // namespace
