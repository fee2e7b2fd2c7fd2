// The line reader and the page index: which bytes one read_line delivers,
// where the stream stands after it and when the end-of-file indicator is
// set, and the offsets index_to_end records up to the end of the file or
// the end of the index.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/settings.h"
#include "support/test_support.h"
#include "view/line_stream.h"
#include "view/page_index.h"

using namespace std::string_literals;

namespace {

// Printable bytes that are never LF, CR or NUL, so a long line has no
// accidental line end and a misplaced piece shows in the comparison.
std::string pattern(std::size_t n, char first = '!') {
    std::string s(n, ' ');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + (i % 90));
    return s;
}

// A fixture file opened as the viewer opens it.
struct OpenFile {
    explicit OpenFile(const std::string& bytes) : file(bytes) {
        int fd = ::open(file.path().c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        stream.adopt(fd);
    }
    const std::string& path() const { return file.path(); }

    FixtureFile file;  // first: it outlives the stream
    LineStream stream;
};

constexpr char UNTOUCHED = '\x5a';

// What one read should leave: the bytes stored (the line-end rule keeps
// the length, so it is also how far the stream moves), or nothing at all.
using Stored = std::optional<std::string>;

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<Stored> reads;  // the indicator is set by the last one only
};

// Reads as many lines as the case lists and checks the buffer, the
// terminator, the untouched last byte, tell and the indicator after each.
void check_reads(const ReadCase& c) {
    SCOPED_TRACE(c.name);
    OpenFile f(c.bytes);
    EXPECT_EQ(f.stream.tell(), 0);
    int64_t offset = 0;
    for (std::size_t k = 0; k < c.reads.size(); ++k) {
        SCOPED_TRACE("read " + std::to_string(k));
        char buffer[LINE_BUFFER_SIZE];
        std::memset(buffer, UNTOUCHED, sizeof buffer);
        read_line(buffer, LINE_CAPACITY, f.stream);
        const Stored& want = c.reads[k];
        if (want) {
            ASSERT_LE(want->size(), 1022u);
            EXPECT_EQ(std::string(buffer, want->size()), *want);
            EXPECT_EQ(buffer[want->size()], '\0') << "terminator";
            offset += static_cast<int64_t>(want->size());
        } else {
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, UNTOUCHED))
                << "a read at the end must store nothing, not even a terminator";
        }
        EXPECT_EQ(buffer[LINE_BUFFER_SIZE - 1], UNTOUCHED) << "the buffer's last byte is never written";
        EXPECT_EQ(f.stream.tell(), offset);
        EXPECT_EQ(f.stream.eof(), k + 1 == c.reads.size());
    }
}

TEST(ReadLine, LinesPiecesAndTheEndOfFile) {
    const std::string p1500 = pattern(1500);
    const std::string p1022 = pattern(1022);
    const std::string p1021 = pattern(1021);
    const std::vector<ReadCase> cases = {
        {"final LF gives one more, empty, line", "A\nB\n", {"A\n", "B\n", std::nullopt}},
        {"last line without LF sets the indicator itself", "A\nB", {"A\n", "B"}},
        {"empty file", "", {std::nullopt}},
        {"1500-byte line is two pieces", p1500 + "\n", {p1500.substr(0, 1022), p1500.substr(1022) + "\n", std::nullopt}},
        {"1022 bytes and LF: the LF is a line of its own", p1022 + "\n", {p1022, "\n", std::nullopt}},
        {"1021 bytes and LF fit one line", p1021 + "\n", {p1021 + "\n", std::nullopt}},
        {"1022 bytes at the end stop at the limit, not at the end", p1022, {p1022, std::nullopt}},
        {"every byte value is stored", "\xff\x01\x7f\x80\t\n"s, {"\xff\x01\x7f\x80\t\n"s, std::nullopt}},
        {"byte 26 is an ordinary byte", "A\x1a\nB\n\x1a", {"A\x1a\n", "B\n", "\x1a"}},
    };
    for (const ReadCase& c : cases) check_reads(c);
}

TEST(ReadLine, CarriageReturnBeforeTheLastByteEndsTheLine) {
    const std::string p1020 = pattern(1020);
    const std::vector<ReadCase> cases = {
        {"CR LF becomes LF", "XYZ\r\n", {"XYZ\n\0"s, std::nullopt}},
        {"only the CR before the last byte changes", "XYZ\r\r\n", {"XYZ\r\n\0"s, std::nullopt}},
        {"CR LF alone", "\r\n", {"\n\0"s, std::nullopt}},
        {"LF alone", "\n", {"\n", std::nullopt}},
        {"single CR at the end is one byte, left alone", "\r", {"\r"}},
        {"CR inside a line is left alone", "A\rB\n", {"A\rB\n", std::nullopt}},
        {"last line X Y CR Z loses its Z", "XY\rZ", {"XY\n\0"s}},
        {"1022-byte piece with CR second to last", p1020 + "\rZ" + "tail\n", {p1020 + "\n\0"s, "tail\n", std::nullopt}},
        {"NUL inside: stored, and the rule stops at it", "XY\0Z\r\n"s, {"XY\0Z\r\n"s, std::nullopt}},
        {"NUL inside: the CR before it counts", "X\rY\0Z\n"s, {"X\n\0\0Z\n"s, std::nullopt}},
    };
    for (const ReadCase& c : cases) check_reads(c);
}

TEST(ReadLine, SeekMovesAndClearsTheIndicator) {
    OpenFile f("A\nBC\nD");
    char buffer[LINE_BUFFER_SIZE];
    for (int k = 0; k < 3; ++k) read_line(buffer, LINE_CAPACITY, f.stream);
    ASSERT_TRUE(f.stream.eof());

    f.stream.seek(2);
    EXPECT_FALSE(f.stream.eof());
    EXPECT_EQ(f.stream.tell(), 2);
    read_line(buffer, LINE_CAPACITY, f.stream);
    EXPECT_STREQ(buffer, "BC\n");
    EXPECT_FALSE(f.stream.eof());

    f.stream.seek(0);
    read_line(buffer, LINE_CAPACITY, f.stream);
    EXPECT_STREQ(buffer, "A\n");

    // Beyond the end: nothing to read, as at the end itself.
    f.stream.seek(100);
    EXPECT_FALSE(f.stream.eof());
    std::strcpy(buffer, "old");
    read_line(buffer, LINE_CAPACITY, f.stream);
    EXPECT_TRUE(f.stream.eof());
    EXPECT_STREQ(buffer, "old");
}

// Lines that straddle the boundaries where the stream refills its buffer
// must come out whole, a CR LF split across one included.
TEST(ReadLine, LinesAcrossReadBufferBoundaries) {
    std::string bytes;
    std::vector<std::string> expected;
    const std::size_t boundaries[] = {std::size_t{1} << 12, std::size_t{1} << 16, std::size_t{1} << 18,
                                      std::size_t{1} << 19};
    for (std::size_t boundary : boundaries) {
        while (bytes.size() + 600 < boundary) {
            std::string line = pattern(499) + "\n";
            bytes += line;
            expected.push_back(line);
        }
        // CR the last byte before the boundary, LF the first after it.
        std::string crlf = pattern(boundary - 1 - bytes.size(), 'A') + "\r\n";
        bytes += crlf;
        expected.push_back(crlf.substr(0, crlf.size() - 2) + "\n\0"s);
        std::string after = pattern(300);
        bytes += after + "\n";
        expected.push_back(after + "\n");
    }
    // A piece cut at the 1022-byte limit, then the rest up to the end.
    std::string tail = pattern(1500, '#');
    bytes += tail;
    expected.push_back(tail.substr(0, 1022));
    expected.push_back(tail.substr(1022));

    OpenFile f(bytes);
    int64_t offset = 0;
    char buffer[LINE_BUFFER_SIZE];
    for (std::size_t k = 0; k < expected.size(); ++k) {
        read_line(buffer, LINE_CAPACITY, f.stream);
        ASSERT_EQ(std::string(buffer, expected[k].size()), expected[k]) << "line " << k;
        offset += static_cast<int64_t>(expected[k].size());
        ASSERT_EQ(f.stream.tell(), offset) << "line " << k;
        ASSERT_EQ(f.stream.eof(), k + 1 == expected.size()) << "line " << k;
    }
}

// The search looks at lines where the stream holds them: line for line the
// same bytes, lengths and offsets as read_line, across buffer boundaries,
// with CR line ends, NULs and pieces of long lines, a CR line end left out.
TEST(ReadLine, LookAtLineSeesWhatReadLineReads) {
    std::string bytes;
    uint32_t state = 12345;
    const auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 8; };
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\x1b', 'c', 'd'};
    while (bytes.size() < 300000) {
        const uint32_t r = next();
        if (r % 97 == 0) {
            bytes += std::string(1000 + r % 1100, 'x');  // past the 1022-byte limit, or just short of it
        } else {
            bytes += alphabet[r % 8];
            if (r % 5 == 0) bytes += "\r\n";
        }
    }
    OpenFile read(bytes), looked(bytes);
    char buffer[LINE_BUFFER_SIZE];
    char copy[LINE_BUFFER_SIZE];
    for (int k = 0;; ++k) {
        const std::size_t n = read_line_length(buffer, LINE_CAPACITY, read.stream);
        std::size_t length = 0;
        const char* line = look_at_line(looked.stream, length);
        if (line == nullptr) {
            length = read_line_length(copy, LINE_CAPACITY, looked.stream);
            line = copy;
        }
        ASSERT_EQ(looked.stream.tell(), read.stream.tell()) << "line " << k;
        if (n > 0 && line != copy && length + 1 == n) {
            ASSERT_EQ(buffer[n - 1], '\n') << "line " << k;  // the CR line end, left out
        } else {
            ASSERT_EQ(length, n) << "line " << k;
        }
        ASSERT_EQ(std::string(line, length), std::string(buffer, length)) << "line " << k;
        if (read.stream.eof()) {
            ASSERT_TRUE(looked.stream.eof());
            break;
        }
        ASSERT_FALSE(looked.stream.eof()) << "line " << k;
    }
}

// Offsets are 64-bit: a file past 4 GiB is read and measured at its end.
TEST(ReadLine, OffsetsBeyondFourGigabytes) {
    OpenFile f("");
    const int64_t far = (int64_t{5} << 30) + 7;
    {
        int fd = ::open(f.path().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "tail\nend", 8, far), 8);  // sparse: the gap costs no disk
        ::close(fd);
    }
    f.stream.seek_end();
    EXPECT_EQ(f.stream.tell(), far + 8);

    f.stream.seek(far);
    char buffer[LINE_BUFFER_SIZE];
    read_line(buffer, LINE_CAPACITY, f.stream);
    EXPECT_STREQ(buffer, "tail\n");
    EXPECT_EQ(f.stream.tell(), far + 5);
    read_line(buffer, LINE_CAPACITY, f.stream);
    EXPECT_STREQ(buffer, "end");
    EXPECT_TRUE(f.stream.eof());
}

// A stream whose reads fail (a directory) ends like a file at its end.
TEST(ReadLine, ReadErrorCountsAsTheEnd) {
    LineStream stream;
    int fd = ::open("/tmp", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    stream.adopt(fd);
    char buffer[LINE_BUFFER_SIZE] = "old";
    read_line(buffer, LINE_CAPACITY, stream);
    EXPECT_TRUE(stream.eof());
    EXPECT_STREQ(buffer, "old");
}

struct IndexRelease {
    void operator()(PageIndex* index) const { release_page_index(index); }
};
using IndexPtr = std::unique_ptr<PageIndex, IndexRelease>;

IndexPtr new_index() {
    IndexPtr index(allocate_page_index());
    EXPECT_NE(index, nullptr);
    return index;
}

// An entry the scan must not write.
constexpr int64_t UNRECORDED = 0x5a5a5a;

class EndScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        index = new_index();
        for (int64_t& e : index->entry) e = UNRECORDED;
    }
    IndexPtr index;
};

TEST(PageIndexAllocation, StartsZeroFilled) {
    IndexPtr index = new_index();
    for (int p = 0; p < PAGE_SLOTS; ++p) ASSERT_EQ(index->entry[p], 0) << "entry " << p;
}

TEST_F(EndScanTest, FromAnEntryThatIsTheEnd) {
    for (const char* bytes : {"A\nB\n", "A\nB"}) {
        SCOPED_TRACE(bytes);
        OpenFile f(bytes);
        const int64_t size = static_cast<int64_t>(std::strlen(bytes));
        index->entry[3] = size;
        EndScan scan = index_to_end(f.stream, *index, 3, 24);
        EXPECT_FALSE(scan.index_full);
        EXPECT_EQ(scan.last_page, 3);
        EXPECT_EQ(index->entry[3], size);
        EXPECT_EQ(index->entry[4], UNRECORDED);
        EXPECT_EQ(index->entry[2], UNRECORDED);
    }
}

// 23 lines are one page at 24 rows; the empty line after a final LF is
// the first line of the next.
TEST_F(EndScanTest, OnePageWithAndWithoutFinalLineFeed) {
    std::string lines;
    for (int k = 0; k < 23; ++k) lines += "line " + std::to_string(k) + "\n";
    struct Case {
        std::string bytes;
        int16_t last_page;
        int64_t entry1;
    } cases[] = {
        {lines, 1, static_cast<int64_t>(lines.size())},
        {lines.substr(0, lines.size() - 1), 0, UNRECORDED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last_page);
        for (int64_t& e : index->entry) e = UNRECORDED;
        index->entry[0] = 0;
        OpenFile f(c.bytes);
        EndScan scan = index_to_end(f.stream, *index, 0, 24);
        EXPECT_FALSE(scan.index_full);
        EXPECT_EQ(scan.last_page, c.last_page);
        EXPECT_EQ(index->entry[0], 0);
        EXPECT_EQ(index->entry[1], c.entry1);
        EXPECT_EQ(index->entry[2], UNRECORDED);
    }
}

// Pieces of varied length, a long file line among them: entry p is the
// offset of piece p * 23, and a scan from a later page leaves the earlier
// entries alone.
TEST_F(EndScanTest, RecordsEveryPageFromTheStartingPage) {
    std::vector<std::string> pieces;
    for (int k = 0; k < 200; ++k) {
        if (k == 40) {
            std::string long_line = pattern(2100);
            pieces.push_back(long_line.substr(0, 1022));
            pieces.push_back(long_line.substr(1022, 1022));
            pieces.push_back(long_line.substr(2044) + "\r\n");
        } else {
            pieces.push_back(std::string(static_cast<std::size_t>(k % 7), 'a' + k % 26) + "\n");
        }
    }
    std::string bytes;
    std::vector<int64_t> offset;  // offset[k]: where piece k starts
    for (const std::string& p : pieces) {
        offset.push_back(static_cast<int64_t>(bytes.size()));
        bytes += p;
    }
    offset.push_back(static_cast<int64_t>(bytes.size()));  // the empty last line
    const int lines = static_cast<int>(offset.size());
    const int16_t last_page = static_cast<int16_t>((lines - 1) / 23);

    OpenFile f(bytes);
    index->entry[2] = offset[46];
    EndScan scan = index_to_end(f.stream, *index, 2, 24);
    EXPECT_FALSE(scan.index_full);
    EXPECT_EQ(scan.last_page, last_page);
    EXPECT_EQ(index->entry[0], UNRECORDED);
    EXPECT_EQ(index->entry[1], UNRECORDED);
    for (int p = 2; p <= last_page; ++p) EXPECT_EQ(index->entry[p], offset[static_cast<std::size_t>(p * 23)]) << "entry " << p;
    EXPECT_EQ(index->entry[last_page + 1], UNRECORDED);
    EXPECT_EQ(f.stream.tell(), static_cast<int64_t>(bytes.size()));
}

// The scan fails once the last line lies on page 12999: with pages of
// text_rows - 1 lines that is line 12999 * (text_rows - 1). One-byte lines
// keep the files small.
TEST_F(EndScanTest, IndexFullBoundary) {
    struct Case {
        int rows;
        int lines_with_lf;  // the empty line after them is the last line
        bool full;
    } cases[] = {
        {3, 12999 * 2, true},
        {3, 12999 * 2 - 1, false},
        {24, 12999 * 23, true},
        {24, 12999 * 23 - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.lines_with_lf) + " lines");
        for (int64_t& e : index->entry) e = UNRECORDED;
        index->entry[0] = 0;
        std::string bytes;
        for (int k = 0; k < c.lines_with_lf; ++k) bytes += "x\n";
        OpenFile f(bytes);
        const int64_t page_bytes = 2 * (c.rows - 1);

        EndScan scan = index_to_end(f.stream, *index, 0, static_cast<int16_t>(c.rows));
        EXPECT_EQ(scan.index_full, c.full);
        EXPECT_EQ(index->entry[1], page_bytes);
        EXPECT_EQ(index->entry[12998], 12998 * page_bytes);
        if (c.full) {
            // Entry 12999 is recorded, and nothing is read after it.
            EXPECT_EQ(index->entry[12999], 12999 * page_bytes);
            EXPECT_EQ(f.stream.tell(), 12999 * page_bytes);
            EXPECT_FALSE(f.stream.eof());
        } else {
            EXPECT_EQ(scan.last_page, 12998);
            EXPECT_EQ(index->entry[12999], UNRECORDED);
            EXPECT_TRUE(f.stream.eof());
        }
    }
}

TEST_F(EndScanTest, ReadErrorEndsTheScan) {
    LineStream stream;
    int fd = ::open("/tmp", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    stream.adopt(fd);
    index->entry[0] = 0;
    EndScan scan = index_to_end(stream, *index, 0, 24);
    EXPECT_FALSE(scan.index_full);
    EXPECT_EQ(scan.last_page, 0);
    EXPECT_EQ(index->entry[1], UNRECORDED);
}

}  // namespace
