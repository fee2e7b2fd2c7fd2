// A process without a controlling terminal (as under su -c or setsid) still
// gets its view on a terminal it was handed on standard error or standard
// input: the real binary in a session of its own, the pseudo-terminal on
// one descriptor only, keys typed on it, the parting message on stdout.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string PARTING = "Thank you for using HUEPAGER.\nv 1.12 feb 95\n";

struct FallbackRun {
    std::string out;
    std::string terminal;
    int status = -1;
    bool timed_out = false;
};

// Runs the binary on `file` with the pseudo-terminal's slave as descriptor
// `tty_on` (0 or 2), opened for writing only when `write_only`, and
// /dev/null or a pipe elsewhere; once the status row has been drawn, ESC is
// typed on the terminal.
FallbackRun run_with_terminal_on(int tty_on, const std::string& file, bool write_only = false) {
    FallbackRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    const int slave = ::open(::ptsname(master), (write_only ? O_WRONLY : O_RDWR) | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int out_pipe[2];
    // The size is set on the master side: a write-only slave may not be asked.
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (slave < 0 || ::ioctl(master, TIOCSWINSZ, &size) != 0 || null_fd < 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot set up the child: " << std::strerror(errno);
        return run;
    }
    std::vector<std::string> argv_text{HUEPAGER_BINARY, file};
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text{"TERM=xterm"};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0) env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setsid() < 0) _exit(126);
        if (::dup2(tty_on == 0 ? slave : null_fd, 0) < 0 || ::dup2(out_pipe[1], 1) < 0 ||
            ::dup2(tty_on == 2 ? slave : null_fd, 2) < 0)
            _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(out_pipe[1]);
    ::close(null_fd);

    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool typed = false;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {master, POLLIN, 0}};
    while (fds[0].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        char buffer[4096];
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) run.terminal.append(buffer, static_cast<std::size_t>(n));
        }
        if (!typed && run.terminal.find("Line 1") != std::string::npos) {
            typed = ::write(master, "\033", 1) == 1;
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(fds[0].fd, buffer, sizeof buffer);
            if (n > 0) {
                run.out.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[0].fd);
                fds[0].fd = -1;
            }
        }
    }
    if (fds[0].fd >= 0) ::close(fds[0].fd);
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    ::close(slave);
    ::close(master);
    return run;
}

TEST(TerminalFallback, ViewOnATerminalHandedOnStandardErrorOrInput) {
    char dir_name[] = "/tmp/huepager-fallback-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_name), nullptr);
    const std::string file = std::string(dir_name) + "/view.txt";
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "hello\n", 6), 6);
        ::close(fd);
    }
    struct Case {
        int tty_on;
        bool write_only;  // then the terminal is opened again by its name
    };
    for (const Case& c : {Case{2, false}, Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE("terminal on descriptor " + std::to_string(c.tty_on) + (c.write_only ? ", write-only" : ""));
        const FallbackRun run = run_with_terminal_on(c.tty_on, file, c.write_only);
        ASSERT_FALSE(run.timed_out) << "the program hung; the terminal got:\n" << run.terminal;
        EXPECT_EQ(run.out, PARTING);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.terminal.find("hello"), std::string::npos) << "the view was not drawn on the terminal";
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_name, ignored);
}

}  // namespace
