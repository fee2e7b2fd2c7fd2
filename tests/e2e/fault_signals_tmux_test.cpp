// The faults no sanitizer answers (an illegal instruction, a bad system
// call, a trap) end the real binary by that signal with the terminal given
// back, in every build: the sanitizers' runtimes install handlers of their
// own for the memory faults only, and these must not be left to the
// default action with the terminal raw on the alternate screen.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "tmux_harness.h"

namespace {

std::string first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

TEST(FaultSignals, EndByTheSignalWithTheTerminalGivenBack) {
    const struct {
        const char* name;
        int sig;
    } faults[] = {{"SIGILL", SIGILL}, {"SIGSYS", SIGSYS}, {"SIGTRAP", SIGTRAP}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempDir dir;
        std::string lines;
        for (int i = 1; i <= 60; ++i) lines += "line " + std::to_string(i) + "\n";
        const std::string file = dir.write("lines.txt", lines);
        const std::string modes = dir.path() + "/modes-before";
        // No core file; the tty modes as the shell had them, in stty's own form.
        auto pane = TmuxPane::program_after(dir, 80, 25, "ulimit -c 0; stty -g > '" + modes + "'; ", {file},
                                            "tmux-256color", {});
        ASSERT_TRUE(pane->wait_for_row(0, "line 1"));
        ASSERT_TRUE(pane->wait_for_query("#{alternate_on}", "1"));
        const int pid = pane->program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, fault.sig), 0);
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(128 + fault.sig));
        EXPECT_EQ(pane->query("#{alternate_on}"), "0");
        EXPECT_EQ(pane->query("#{cursor_flag}"), "1");
        EXPECT_EQ(pane->query("#{scroll_region_upper} #{scroll_region_lower}"), "0 24");
        const CommandResult now = run_command({"stty", "-g", "-F", pane->query("#{pane_tty}")});
        EXPECT_EQ(now.out, first_line(modes) + "\n") << "the tty modes changed";
    }
}
