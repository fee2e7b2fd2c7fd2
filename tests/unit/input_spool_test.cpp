// The spool of piped standard input: what arrives is kept byte for byte in
// a file without a name, lines are counted as the line reader cuts them,
// and the two waits stop where they should. No terminal: the waits read the
// pipe themselves and see keys in the memory console's queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "console/text_console.h"
#include "support/archive_fixtures.h"
#include "support/test_support.h"
#include "view/input_spool.h"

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

}  // namespace

TEST(InputSpool, KeepsEveryByteInAFileWithoutAName) {
    TextConsole console;
    const std::string dir = scratch_dir();
    TmpdirFor tmpdir(dir);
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
    EXPECT_FALSE(spool.failed());
    EXPECT_EQ(spool.size(), static_cast<int64_t>(input.size()));
    EXPECT_EQ(spool.lines(), 4);

    const int reader = spool.reader();
    ASSERT_GE(reader, 0);
    EXPECT_EQ(read_descriptor(reader), input);
    const std::string target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(reader)).string();
    EXPECT_EQ(target.rfind(dir + "/", 0), 0u) << target;
    EXPECT_NE(target.find("(deleted)"), std::string::npos) << target;
    ::close(reader);
    std::filesystem::remove_all(dir);
}

TEST(InputSpool, FirstScreenfulWaitEndsAtTheCountOrAtAKey) {
    TextConsole console;
    const std::string dir = scratch_dir();
    TmpdirFor tmpdir(dir);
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
    std::filesystem::remove_all(dir);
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
