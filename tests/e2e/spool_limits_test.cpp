// The copy of piped standard input at its limits, in the real binary: a
// disk that keeps its reserve, a file-size limit, and the copy given back
// when another file is loaded. The view goes on with what was kept, and
// says so once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tmux_harness.h"

namespace {

constexpr const char CUT_FLASH[] = "Input cut: no room to keep more.";

// The status row's text between the name and the line number.
std::string status_middle(const PaneScreen& screen) { return screen.text(24).substr(15, 46); }

// Waits until the viewer's copy in `folder` has `size` bytes.
bool wait_for_held_size(int pid, const std::string& folder, long long size) {
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (held_file_size(pid, folder) != size) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class SpoolFolder {
public:
    explicit SpoolFolder(const TempDir& dir) : path_(dir.path() + "/spool") { std::filesystem::create_directory(path_); }
    const std::string& path() const { return path_; }
    std::string tmpdir() const { return "TMPDIR=" + path_; }
    bool empty() const { return std::filesystem::is_empty(path_); }

private:
    std::string path_;
};

}  // namespace

#ifdef HUEPAGER_SMALL_DISK
// `yes | huepager` on a disk of 2 GiB with 1 GiB + 8 MiB free: End reads
// on, and the copy stops at 8 MiB, where 1 GiB would be left; End's wait
// ends there and the view goes on. In the text view, which has no page
// limit to flash first.
TEST(SpoolLimits, EndlessPipeStopsAtTheDisksReserve) {
    TempDir dir;
    const SpoolFolder spool(dir);
    auto pane = TmuxPane::program_reading(dir, 80, 25, "yes", {"/u"},
                                          {spool.tmpdir(), std::string("LD_PRELOAD=") + HUEPAGER_SMALL_DISK,
                                           "HUEPAGER_SMALL_DISK=2147483648 1082130432"});
    ASSERT_TRUE(pane->wait_for_row(0, "y"));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_text(CUT_FLASH));
    const int pid = viewer_pid(*pane);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(held_file_size(pid, spool.path()), 8 << 20);
    EXPECT_TRUE(pane->capture().contains(" (STDIN) "));

    // The flash takes one key; then the fields, and the view moves.
    pane->keys({"x"});
    ASSERT_TRUE(pane->wait_for("the fields back at the end", [](const PaneScreen& s) {
        return status_middle(s).rfind("Text ", 0) == 0 && s.text(24).find("Line 4194281 ") == 61;
    }));
    pane->keys({"Home"});
    pane->keys({"Down"});
    ASSERT_TRUE(pane->wait_for_text("Line 2 "));
    EXPECT_EQ(pane->capture().trimmed(0), "y");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(held_file_size(pid, spool.path()), 8 << 20) << "the copy grew after the cut";
    EXPECT_FALSE(pane->capture().contains(CUT_FLASH)) << "told more than once";

    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    EXPECT_TRUE(spool.empty());
}
#endif

// A file-size limit of 1 MiB: the copy keeps exactly 1 MiB, the program is
// not killed by SIGXFSZ, and End reaches what was kept, the cut line last
// ("165669" cut after 5 bytes: 1048576 bytes are lines 1 to 165668 and
// "16566").
TEST(SpoolLimits, FileSizeLimitCutsThePipeAndTheViewGoesOn) {
    TempDir dir;
    const SpoolFolder spool(dir);
    auto pane = TmuxPane::program_after(dir, 80, 25, "seq 1 5000000 | prlimit --fsize=1048576 ", {"/l"}, "tmux-256color",
                                        {spool.tmpdir()});
    ASSERT_TRUE(pane->wait_for_text(CUT_FLASH));
    const int pid = viewer_pid(*pane);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(held_file_size(pid, spool.path()), 1048576);
    EXPECT_EQ(pane->capture().trimmed(0), "1");

    pane->keys({"x"});
    ASSERT_TRUE(pane->wait_for_text("Ansi On"));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_row(22, "16566"));
    const PaneScreen last = pane->capture();
    EXPECT_EQ(last.trimmed(21), "165668");
    EXPECT_EQ(last.trimmed(23), "");
    EXPECT_EQ(status_middle(last).rfind("Ansi On    Clrscr Off", 0), 0u) << last.dump();

    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    ASSERT_TRUE(pane->wait_for_text("Thank you for using HUEPAGER."));
    EXPECT_TRUE(spool.empty());
}

// L away from piped input: the copy's space is given back at once, not
// when the program ends.
TEST(SpoolLimits, LoadingAnotherFileGivesTheCopyBack) {
    TempDir dir;
    const SpoolFolder spool(dir);
    const std::string other = dir.write("other.txt", "the other file\n");
    auto pane = TmuxPane::program_reading(dir, 80, 25, "head -c 33554432 /dev/zero", {}, {spool.tmpdir()});
    ASSERT_TRUE(pane->wait_for_text("(STDIN)"));
    const int pid = viewer_pid(*pane);
    ASSERT_GT(pid, 0);
    pane->keys({"End"});  // the pipe is read to its end only when the view needs it
    ASSERT_TRUE(wait_for_held_size(pid, spool.path(), 33554432));

    pane->keys({"L"});
    pane->type(other);
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_row(0, "the other file"));
    EXPECT_EQ(held_file_size(pid, spool.path()), -1) << "the copy is still held open";
    EXPECT_FALSE(pane->capture().contains(CUT_FLASH));

    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}
