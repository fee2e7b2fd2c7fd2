// The real binary's one wait while standard input is still arriving: a
// resize lays the text view out again at once, a key moves the view, and
// what arrives after both is kept and reached. The input comes through a
// FIFO the test writes to, so each part arrives when the test says.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tmux_harness.h"

namespace {

// The FIFO's writing end, once the pane's `cat` has opened it for reading.
int open_writer(const std::string& fifo) {
    const auto until = std::chrono::steady_clock::now() + WAIT_LIMIT;
    for (;;) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > until) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a poll, as the harness's
    }
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A line of 60 digits wraps to a row of 40 and one of 20 on a 40-column
// terminal, and is one row on an 80-column one.
TEST(EventWaitTmux, ResizeAndKeysWhilePipedInputArrives) {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);  // a program that has gone fails the write, not the test binary
    TempDir dir;
    const std::string fifo = dir.path() + "/input";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto pane = TmuxPane::program_reading(dir, 80, 10, "cat '" + fifo + "'", {});
    const int writer = open_writer(fifo);
    ASSERT_GE(writer, 0) << "the pane's reader never opened the FIFO";
    std::string digits;
    for (int k = 0; k < 6; ++k) digits += "0123456789";
    std::string head = digits + "\n";
    for (int k = 1; k <= 11; ++k) head += "line " + std::to_string(k) + "\n";
    ASSERT_TRUE(write_all(writer, head));
    ASSERT_TRUE(pane->wait_for_row(0, digits));
    ASSERT_TRUE(pane->wait_for_row(1, "line 1"));

    pane->resize(40, 8);
    EXPECT_TRUE(pane->wait_for("the long line wrapped at 40 columns, the status row at the bottom",
                               [&digits](const PaneScreen& s) {
                                   return s.height() == 8 && s.trimmed(0) == digits.substr(0, 40) &&
                                          s.trimmed(1) == digits.substr(40) && s.trimmed(2) == "line 1" &&
                                          s.text(7).find("Text") != std::string::npos;
                               }));
    // More arrives, and a key comes while the pipe is still open.
    ASSERT_TRUE(write_all(writer, "line 12\n"));
    pane->keys({"Down"});
    EXPECT_TRUE(pane->wait_for("Down: the second row of the long line at the top", [&digits](const PaneScreen& s) {
        return s.trimmed(0) == digits.substr(40) && s.trimmed(1) == "line 1";
    }));
    std::string tail;
    for (int k = 1; k <= 30; ++k) tail += "tail " + std::to_string(k) + "\n";
    ASSERT_TRUE(write_all(writer, tail));
    ::close(writer);
    pane->keys({"End"});
    EXPECT_TRUE(pane->wait_for("End: the input's last line on the last text row", [](const PaneScreen& s) {
        return s.height() == 8 && s.trimmed(6) == "tail 30";
    }));
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    ::sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
