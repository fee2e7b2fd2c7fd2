// What start-up prints on standard output when that is not a plain pipe: a
// terminal gets file names without their control bytes, and a write that
// fails (a full device, a closed descriptor) is reported with status 1.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/output.h"
#include "tmux_harness.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string out;  // standard output, when it went to the pipe or the terminal
    std::string err;
};

enum class Stdout { pipe, terminal, full_device, closed };

std::string drain(int fd) {
    std::string bytes;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// The binary with these arguments, stdin /dev/null, standard error to a
// pipe, and standard output as asked.
Outcome run_with_stdout(const std::vector<std::string>& args, Stdout where) {
    Outcome run;
    int err_pipe[2], out_pipe[2] = {-1, -1};
    int master = -1;
    std::string slave_name;
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    switch (where) {
    case Stdout::pipe:
        if (::pipe2(out_pipe, O_CLOEXEC) != 0) return run;
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
        break;
    case Stdout::terminal:
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
        slave_name = ::ptsname(master);
        posix_spawn_file_actions_addopen(&actions, 1, slave_name.c_str(), O_RDWR | O_NOCTTY, 0);
        break;
    case Stdout::full_device: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
    case Stdout::closed: posix_spawn_file_actions_addclose(&actions, 1); break;
    }
    std::vector<std::string> argv_text{HUEPAGER_BINARY};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err_pipe[1]);
    if (out_pipe[1] >= 0) ::close(out_pipe[1]);
    if (spawned != 0) return run;
    run.err = drain(err_pipe[0]);
    if (out_pipe[0] >= 0) run.out = drain(out_pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The terminal's output once the program has let go of it.
    if (master >= 0) {
        int flags = ::fcntl(master, F_GETFL);
        ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
        ::close(master);
    }
    ::close(err_pipe[0]);
    if (out_pipe[0] >= 0) ::close(out_pipe[0]);
    return run;
}

// A name that would set the window title and clear the screen.
const std::string HOSTILE = "x\033]2;OWNED\007\033[2J";

TEST(Output, NamesReachATerminalWithoutControls) {
    const Outcome piped = run_with_stdout({HOSTILE}, Stdout::pipe);
    EXPECT_EQ(piped.out, ">>" + HOSTILE + " file not found.");
    EXPECT_EQ(piped.status, 1);

    const Outcome shown = run_with_stdout({HOSTILE}, Stdout::terminal);
    EXPECT_EQ(shown.out, ">>x?]2;OWNED??[2J file not found.");
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.err, "");
}

// Invalid UTF-8 in a name reaches a terminal as one "?" per byte: an
// overlong form, a surrogate and a value past U+10FFFF could otherwise be
// read as a character (or a control) by the terminal's own decoder.
TEST(Output, InvalidUtf8OfANameReachesATerminalAsQuestionMarks) {
    struct Case {
        std::string name, out;
    } cases[] = {
        {"nofile\xE0\x82\x9B", ">>nofile??? file not found."},          // overlong CSI
        {"sur\xED\xA0\x80", ">>sur??? file not found."},                 // U+D800
        {"past\xF4\x90\x80\x80", ">>past???? file not found."},         // U+110000
        {"cut\xF0\x9F\x99", ">>cut??? file not found."},                 // the end cuts it
        {"c1\xC2\x9B", ">>c1? file not found."},                          // CSI as UTF-8
        {"caf\xC3\xA9\xF0\x9F\x99\x82", ">>caf\xC3\xA9\xF0\x9F\x99\x82 file not found."},
    };
    for (const Case& c : cases) {
        const Outcome run = run_with_stdout({c.name}, Stdout::terminal);
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST(Output, ControlBytesOfANameTable) {
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"plain.ans", "plain.ans"},
        {"tab\there", "tab?here"},
        {"del\x7f", "del?"},
        {"caf\xC3\xA9 \xE2\x82\xAC.ans", "caf\xC3\xA9 \xE2\x82\xAC.ans"},  // UTF-8 letters and signs stay
        {"c1\xC2\x9B" "2J", "c1?2J"},                                      // CSI as UTF-8
        {"raw\x9B" "2J", "raw?2J"},                                        // CSI as a lone byte
        {"cut\xE2\x82", "cut??"},                                          // a sequence cut short
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},
    };
    for (const Case& c : cases) EXPECT_EQ(without_controls(c.name), c.shown) << c.name;
}

// The usage text and the not-found line on a full device or a closed
// descriptor: the failure is said on standard error, and the status is 1.
TEST(Output, AFailedWriteIsReported) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Stdout where;
        std::string reason;
    } cases[] = {
        {"usage on a full device", {}, Stdout::full_device, "No space left on device"},
        {"not found on a full device", {"missing.txt"}, Stdout::full_device, "No space left on device"},
        {"usage with standard output closed", {}, Stdout::closed, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = run_with_stdout(c.args, c.where);
        EXPECT_EQ(run.err, "HUEPAGER: cannot write to standard output: " + c.reason + "\n");
        EXPECT_EQ(run.status, 1);
    }
}

// The parting message after a whole view, with standard output on a full
// device: the view itself works, the lost message is reported.
TEST(Output, LostPartingMessageIsReported) {
    TempDir dir;
    const std::string file = dir.write("text.txt", "hello\n");
    auto pane = TmuxPane::shell(dir, 80, 25);
    ASSERT_TRUE(pane->wait_for_row(0, "$"));
    pane->type("'" HUEPAGER_BINARY "' '" + file + "' >/dev/full; echo exit=$?");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_text("Line 1"));
    pane->keys({"Escape"});
    ASSERT_TRUE(pane->wait_for_text("exit=1"));
    EXPECT_TRUE(pane->capture().contains("HUEPAGER: cannot write to standard output: No space left on device"));
}

}  // namespace
