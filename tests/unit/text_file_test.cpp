// The text file's LF count, which End stands on: hand-counted inputs at
// every alignment of the vector lanes, runs longer than a lane's 255 steps,
// LFs on either side of a block's edge, and the line starts kept on the way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"
#include "text/text_file.h"

namespace {

struct Counted {
    int64_t lfs;
    std::vector<int64_t> starts;
};

Counted count(const std::string& bytes, int64_t from = 0, int64_t lines_before = 0, int64_t every = 1 << 30) {
    FixtureFile file(bytes);
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    TextFile text;
    text.open(fd, static_cast<int64_t>(bytes.size()));
    Counted c;
    c.lfs = text.count_lines(from, lines_before, every, [&](int64_t start) { c.starts.push_back(start); },
                             [] { return true; });
    ::close(fd);
    return c;
}

// "ab\ncd\n\n\nefg\nh\n" holds six LFs; after `pad` bytes of 'x', at every
// place in a sixteen- and thirty-two-byte lane, and with more after it.
TEST(TextFileCount, EveryAlignment) {
    const std::string six = "ab\ncd\n\n\nefg\nh\n";
    for (int pad = 0; pad < 70; ++pad) {
        EXPECT_EQ(count(std::string(static_cast<std::size_t>(pad), 'x') + six).lfs, 6) << pad;
        EXPECT_EQ(count(std::string(static_cast<std::size_t>(pad), 'x') + six + std::string(40, 'y')).lfs, 6) << pad;
        EXPECT_EQ(count(std::string(static_cast<std::size_t>(pad), '\n')).lfs, pad) << pad;
    }
}

TEST(TextFileCount, Table) {
    struct Case {
        std::string bytes;
        int64_t from;
        int64_t lfs;
    };
    const std::vector<Case> cases = {
        {"", 0, 0},
        {"no line feed", 0, 0},
        {"\n", 0, 1},
        {"a\r\nb\r\n", 0, 2},                       // a CR is no line end of its own
        {std::string(5000, '\n'), 0, 5000},         // past 255 steps of sixteen lanes
        {std::string(70000, 'a') + "\n", 0, 1},
        {"\x8a\x0a\xff\x0a\x0b\x0c\x0d", 0, 2},     // bytes next to LF's value are not LFs
        {"one\ntwo\nthree\n", 4, 2},                // from inside the file
        {"one\ntwo\nthree\n", 13, 1},
        {"one\ntwo\nthree\n", 14, 0},
        // LFs on each side of the 128 KiB block edge and of the 4 KiB stretch.
        {std::string(131071, 'a') + "\n\n" + std::string(10, 'b') + "\n", 0, 3},
        {std::string(4095, 'a') + "\n\n", 0, 2},
        {std::string(262144, '\n'), 0, 262144},
    };
    for (const Case& c : cases) EXPECT_EQ(count(c.bytes, c.from).lfs, c.lfs) << c.bytes.size() << " from " << c.from;
}

// A line start kept after every third line, counted from line 1 at byte 0.
TEST(TextFileCount, LineStartsKeptOnTheWay) {
    const Counted c = count("a\nb\nc\nd\ne\nf\ng\nh\n", 0, 1, 3);
    EXPECT_EQ(c.lfs, 8);
    EXPECT_EQ(c.starts, (std::vector<int64_t>{4, 10, 16}));  // lines 3, 6 and 9
    // Across a block edge: the third line begins right past it.
    const std::string edge = std::string(131070, 'a') + "\n\n" + "b\n";
    const Counted e = count(edge, 0, 0, 2);
    EXPECT_EQ(e.lfs, 3);
    EXPECT_EQ(e.starts, (std::vector<int64_t>{131072}));
}

}  // namespace
