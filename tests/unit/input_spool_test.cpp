// The spool of piped standard input: what arrives is kept byte for byte in
// a file without a name, lines are counted as the line reader cuts them,
// the waits stop where they should, the copy stops short of the disk's
// reserve and the file-size limit, and stopping gives its space back. No
// terminal: the waits read the input themselves and see keys in the memory
// console's queue.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/text_console.h"
#include "support/archive_fixtures.h"
#include "support/test_support.h"
#include "input/input_spool.h"

namespace {

class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) std::abort();
    }
    ~Pipe() {
        close_writer();
        ::close(fds_[0]);
    }
    int reader() const { return fds_[0]; }
    void write(const std::string& bytes) {
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_writer() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

std::string scratch_dir() {
    char name[] = "/tmp/huepager-spool-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    return name;
}

// A private TMPDIR for one test, removed with what is left in it.
struct ScratchTmpdir {
    const std::string path = scratch_dir();
    const TmpdirFor tmpdir{path};
    ~ScratchTmpdir() { std::filesystem::remove_all(path); }
};

// Descriptors of this process on files in `dir`.
int held_in(const std::string& dir) {
    int held = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(fd.path(), ignored).string().rfind(dir + "/", 0) == 0) ++held;
    }
    return held;
}

// A made-up disk whose free space shrinks as the measured file grows; after
// the first measure another writer may take `others` bytes of it.
struct FakeDisk {
    bool known = true;
    int64_t total = 0;
    int64_t free_at_start = 0;
    int64_t others = 0;
    int measures = 0;
};
FakeDisk fake_disk;

bool measure_fake_disk(int fd, DiskRoom& room) {
    struct stat st;
    if (!fake_disk.known || ::fstat(fd, &st) != 0) return false;
    room.total_bytes = fake_disk.total;
    room.free_bytes = fake_disk.free_at_start - st.st_size - (fake_disk.measures++ > 0 ? fake_disk.others : 0);
    return true;
}

constexpr int64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

std::string lines_of_bytes(int64_t size) {
    std::string bytes;
    for (int k = 0; static_cast<int64_t>(bytes.size()) < size; ++k) bytes += "line " + std::to_string(k) + "\n";
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

}  // namespace

TEST(InputSpool, KeepsEveryByteInAFileWithoutAName) {
    TextConsole console;
    const ScratchTmpdir scratch;
    const std::string& dir = scratch.path;
    // Lines as the reader cuts them: "a", "bb", a 1500-byte line as 1022 +
    // 479 bytes, and "tail" still open (no LF yet): 4 lines.
    const std::string input = "a\nbb\n" + std::string(1500, 'x') + "\ntail";
    Pipe pipe;
    pipe.write(input);
    pipe.close_writer();

    InputSpool spool;
    ASSERT_TRUE(spool.open(pipe.reader()));
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "the temporary file has a name";
    EXPECT_TRUE(spool.wait_for_end(console));
    EXPECT_TRUE(spool.ended());
    EXPECT_FALSE(spool.cut());
    EXPECT_EQ(spool.size(), static_cast<int64_t>(input.size()));
    EXPECT_EQ(spool.lines(), 4);

    const int reader = spool.reader();
    ASSERT_GE(reader, 0);
    EXPECT_EQ(read_descriptor(reader), input);
    const std::string target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(reader)).string();
    EXPECT_EQ(target.rfind(dir + "/", 0), 0u) << target;
    EXPECT_NE(target.find("(deleted)"), std::string::npos) << target;
    ::close(reader);
}

TEST(InputSpool, FirstScreenfulWaitEndsAtTheCountOrAtAKey) {
    TextConsole console;
    const ScratchTmpdir scratch;
    Pipe pipe;
    std::string lines;
    for (int k = 0; k < 30; ++k) lines += "line " + std::to_string(k) + "\n";
    pipe.write(lines);

    InputSpool spool;
    ASSERT_TRUE(spool.open(pipe.reader()));
    spool.wait_for_lines(console, 24);  // the pipe stays open: only the count ends the wait
    EXPECT_GE(spool.lines(), 24);
    EXPECT_FALSE(spool.ended());

    // Nothing more arrives, but a key is waiting: the wait ends at once and
    // the key stays for the view.
    console.push_key('x');
    spool.wait_for_lines(console, 1000);
    EXPECT_EQ(console.keys_waiting(), 1u);
    EXPECT_FALSE(spool.ended());
    spool.wait_for_key(console);
    EXPECT_EQ(console.keys_waiting(), 1u);
    EXPECT_EQ(spool.lines(), 30);

    // End's wait stops at the key too, and leaves it to the view.
    EXPECT_FALSE(spool.wait_for_end(console));
    EXPECT_EQ(console.keys_waiting(), 1u);
    EXPECT_FALSE(spool.ended());
    console.read_key();

    pipe.write("last\n");
    pipe.close_writer();
    EXPECT_TRUE(spool.wait_for_end(console));
    EXPECT_TRUE(spool.ended());
    EXPECT_EQ(spool.lines(), 31);
    EXPECT_EQ(spool.size(), static_cast<int64_t>(lines.size() + 5));
}

TEST(InputSpool, TemporaryFileThatCannotBeMadeSaysWhy) {
    struct Case {
        std::string tmpdir;
        std::string error;
    };
    const std::string dir = scratch_dir();
    const Case cases[] = {
        {"/dev/null", "/dev/null: Not a directory"},
        {dir + "/missing", dir + "/missing: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir);
        TmpdirFor tmpdir(c.tmpdir);
        Pipe pipe;
        InputSpool spool;
        EXPECT_FALSE(spool.open(pipe.reader()));
        EXPECT_EQ(spool.error(), c.error);
    }
    std::filesystem::remove_all(dir);
}

TEST(InputSpool, WhatStandardInputIs) {
    Pipe pipe;
    EXPECT_EQ(standard_input_kind(pipe.reader()), StandardInput::pipe);
    FixtureFile file("text\n");
    const int regular = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(standard_input_kind(regular), StandardInput::regular_file);
    ::close(regular);
    const int device = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(standard_input_kind(device), StandardInput::unusable);
    ::close(device);
    const int directory = ::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(standard_input_kind(directory), StandardInput::unusable);
    ::close(directory);
    EXPECT_EQ(standard_input_kind(-1), StandardInput::unusable);
}

// The copy keeps the disk's reserve free: a tenth of it, and never less than
// 1 GiB. Input is cut there (what was kept stays, byte for byte), once.
TEST(InputSpool, CopyStopsShortOfTheDisksReserve) {
    struct Case {
        const char* what;
        FakeDisk disk;
        int64_t input;
        int64_t kept;
    };
    const Case cases[] = {
        {"room for all", {true, 2 * GiB, 2 * GiB}, 3 * MiB, 3 * MiB},
        {"a tenth of a large disk", {true, 100 * GiB, 10 * GiB + 100000}, 3 * MiB, 100000},
        {"1 GiB of a small disk", {true, 4 * GiB, GiB + 70000}, 3 * MiB, 70000},
        {"below the reserve from the start", {true, 2 * GiB, GiB / 2}, 3 * MiB, 0},
        {"another writer fills the disk", {true, 2 * GiB, 2 * GiB, GiB - 5 * MiB / 2}, 3 * MiB, 5 * MiB / 2},
        {"a disk that cannot be measured", {false}, 3 * MiB, 3 * MiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextConsole console;
        fake_disk = c.disk;
        const ScratchTmpdir scratch;
        const std::string input = lines_of_bytes(c.input);
        FixtureFile source(input);
        const int input_fd = ::open(source.path().c_str(), O_RDONLY | O_CLOEXEC);

        InputSpool spool(measure_fake_disk);
        ASSERT_TRUE(spool.open(input_fd));
        spool.wait_for_key(console);  // no key: until the end or the cut
        EXPECT_TRUE(spool.ended());
        const bool cut = c.kept < c.input;
        EXPECT_EQ(spool.cut(), cut);
        EXPECT_EQ(spool.size(), c.kept);
        const int reader = spool.reader();
        // Compared whole, not printed: megabytes of lines would drown the report.
        EXPECT_TRUE(read_descriptor(reader) == input.substr(0, static_cast<std::size_t>(c.kept))) << "not what arrived";
        ::close(reader);
        EXPECT_EQ(spool.take_cut_notice(), cut);
        EXPECT_FALSE(spool.take_cut_notice());
        ::close(input_fd);
    }
}

// The file-size limit bounds the copy as a full disk does: known at the
// start, the copy stops there; lowered on the way, the write past it fails
// (EFBIG) and is a cut too. The signal the limit raises must not end the
// program, and is as it was once the spool is gone. In a child, whose limit
// it is.
void spool_under_a_size_limit(const std::string& dir, const std::string& source, bool limit_first) {
    TextConsole console;
    TmpdirFor tmpdir(dir);
    rlimit limit;
    limit.rlim_cur = 100000;
    limit.rlim_max = RLIM_INFINITY;
    {
        InputSpool spool;
        if (limit_first) ::setrlimit(RLIMIT_FSIZE, &limit);
        spool.open(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        if (!limit_first) ::setrlimit(RLIMIT_FSIZE, &limit);
        spool.wait_for_end(console);
        std::fprintf(stderr, "kept %lld, cut %d, told %d\n", static_cast<long long>(spool.size()), spool.cut() ? 1 : 0,
                     spool.take_cut_notice() ? 1 : 0);
    }
    struct sigaction now;
    ::sigaction(SIGXFSZ, nullptr, &now);
    std::fprintf(stderr, "signal %s\n", now.sa_handler == SIG_DFL ? "as it was" : "changed");
    std::_Exit(0);
}

TEST(InputSpool, FileSizeLimitCutsTheCopy) {
    const std::string dir = scratch_dir();
    FixtureFile source(lines_of_bytes(300000));
    for (const bool limit_first : {true, false}) {
        SCOPED_TRACE(limit_first ? "limit known at the start" : "limit lowered on the way");
        EXPECT_EXIT(spool_under_a_size_limit(dir, source.path(), limit_first), testing::ExitedWithCode(0),
                    "kept 100000, cut 1, told 1\nsignal as it was");
    }
    std::filesystem::remove_all(dir);
}

// Another file loaded: the copy is closed and its space given back at once
// (the line stream closes its own descriptor), and the input read no more.
TEST(InputSpool, StopGivesTheCopyBack) {
    TextConsole console;
    const ScratchTmpdir scratch;
    const std::string& dir = scratch.path;
    Pipe pipe;
    pipe.write("some input\n");
    InputSpool spool;
    ASSERT_TRUE(spool.open(pipe.reader()));
    spool.keep_while_waiting(console);
    spool.take_available();
    const int reader = spool.reader();
    EXPECT_EQ(held_in(dir), 2);
    ::close(reader);

    spool.stop();
    EXPECT_EQ(held_in(dir), 0);
    EXPECT_EQ(console.key_wait_hook().fd, -1);
    EXPECT_TRUE(spool.ended());
    EXPECT_FALSE(spool.cut());
    pipe.write("more\n");
    EXPECT_FALSE(spool.take_available());
    EXPECT_EQ(spool.size(), 11);
}

// A search or a move that needs more than has been read waits for it:
// until at least that much has come (one read may bring more), or the end
// short of it; a key stops the wait and stays queued.
TEST(InputSpool, WaitForASizeEndsAtTheSizeTheEndOrAKey) {
    struct Case {
        const char* what;
        int64_t wanted;
        bool close_writer;
        bool key;
        bool result;
        int64_t size;
        bool ended;
    };
    const Case cases[] = {
        {"the size has come", 50, false, false, true, 100, false},
        {"the input ended short of it", 1000, true, false, true, 100, true},
        {"a key while it waits", 1000, false, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextConsole console;
        const ScratchTmpdir scratch;
        Pipe pipe;
        if (!c.key) pipe.write(std::string(100, 'x'));
        if (c.close_writer) pipe.close_writer();
        if (c.key) console.push_key('k');
        InputSpool spool;
        ASSERT_TRUE(spool.open(pipe.reader()));
        EXPECT_EQ(spool.wait_for_size(console, c.wanted), c.result);
        EXPECT_EQ(spool.size(), c.size);
        EXPECT_EQ(spool.ended(), c.ended);
        EXPECT_EQ(console.keys_waiting(), c.key ? 1u : 0u);
    }
}
