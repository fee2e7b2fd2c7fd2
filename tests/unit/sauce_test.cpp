// The SAUCE record and the file-level rules of the canvas: the record read
// from the end of the whole file, where the art stops, and the byte bound.
// Records are made here field by field; big files are sparse where their
// content does not matter, so the tests stay quick.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "art/art_file.h"
#include "art/sauce.h"
#include "support/test_support.h"

namespace {

constexpr int64_t MIB = int64_t{1} << 20;

// A record of 128 bytes: "SAUCE00", a blank title, and the fields the
// canvas reads at 94 (data type), 95 (file type), 96-97 (width, low byte
// first) and 105 (flags).
std::string record(int data_type, int file_type, int width, int flags) {
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    for (int i = 7; i < 42; ++i) r[i] = ' ';
    r[94] = static_cast<char>(data_type);
    r[95] = static_cast<char>(file_type);
    r[96] = static_cast<char>(width & 0xFF);
    r[97] = static_cast<char>(width >> 8 & 0xFF);
    r[105] = static_cast<char>(flags);
    return r;
}

Sauce read(const std::string& tail) { return read_sauce(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()); }

struct SauceCase {
    const char* name;
    std::string tail;
    bool present;
    int width;
    bool ice;
};

class SauceTable : public ::testing::TestWithParam<SauceCase> {};

TEST_P(SauceTable, Fields) {
    const SauceCase& c = GetParam();
    const Sauce s = read(c.tail);
    EXPECT_EQ(s.present, c.present);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.ice, c.ice);
}

INSTANTIATE_TEST_SUITE_P(
    Records, SauceTable,
    ::testing::Values(
        // Width: 1 to 1023 is the canvas width, anything else leaves 80.
        SauceCase{"width_0", record(1, 1, 0, 0), true, 80, false},
        SauceCase{"width_1", record(1, 1, 1, 0), true, 1, false},
        SauceCase{"width_80", record(1, 1, 80, 0), true, 80, false},
        SauceCase{"width_160", record(1, 1, 160, 0), true, 160, false},
        SauceCase{"width_1023", record(1, 1, 1023, 0), true, 1023, false},
        SauceCase{"width_1024", record(1, 1, 1024, 0), true, 80, false},
        SauceCase{"width_65535", record(1, 1, 65535, 0), true, 80, false},
        SauceCase{"width_low_byte_first", record(1, 1, 0x0102, 0), true, 258, false},
        SauceCase{"width_0_still_reads_ice", record(1, 1, 0, 1), true, 80, true},
        // Only character art says anything; other records still end the art.
        SauceCase{"data_type_0", record(0, 1, 160, 1), true, 80, false},
        SauceCase{"data_type_2", record(2, 1, 160, 1), true, 80, false},
        SauceCase{"data_type_255", record(255, 1, 160, 1), true, 80, false},
        SauceCase{"file_type_0_ascii", record(1, 0, 160, 1), true, 160, true},
        SauceCase{"file_type_1_ansi", record(1, 1, 160, 1), true, 160, true},
        SauceCase{"file_type_2_ansimation", record(1, 2, 160, 1), true, 160, true},
        SauceCase{"file_type_3", record(1, 3, 160, 1), true, 80, false},
        SauceCase{"file_type_8", record(1, 8, 160, 1), true, 80, false},
        // iCE colours: bit 0 of the flags, whatever the others hold.
        SauceCase{"flags_0", record(1, 1, 80, 0x00), true, 80, false},
        SauceCase{"flags_1", record(1, 1, 80, 0x01), true, 80, true},
        SauceCase{"flags_fe", record(1, 1, 80, 0xFE), true, 80, false},
        SauceCase{"flags_ff", record(1, 1, 80, 0xFF), true, 80, true},
        // The record is the last 128 bytes, beginning "SAUCE00".
        SauceCase{"after_art", "art bytes\x1A" + record(1, 1, 160, 1), true, 160, true},
        SauceCase{"truncated_127_bytes", record(1, 1, 160, 1).substr(0, 127), false, 80, false},
        SauceCase{"one_byte_after_the_record", record(1, 1, 160, 1) + "x", false, 80, false},
        SauceCase{"other_version", "SAUCE01" + record(1, 1, 160, 1).substr(7), false, 80, false},
        SauceCase{"lower_case", "sauce00" + record(1, 1, 160, 1).substr(7), false, 80, false},
        SauceCase{"empty", "", false, 80, false}),
    [](const ::testing::TestParamInfo<SauceCase>& info) { return info.param.name; });

// A file of its own, made by writes at offsets, with the gaps left sparse
// (they read as NUL bytes).
class BigFixture {
public:
    BigFixture() {
        char name[] = "/tmp/huepager-bigfixture-XXXXXX";
        fd_ = ::mkstemp(name);
        if (fd_ < 0) std::abort();
        path_ = name;
    }
    ~BigFixture() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    BigFixture(const BigFixture&) = delete;
    BigFixture& operator=(const BigFixture&) = delete;

    void write_at(int64_t offset, const std::string& bytes) {
        ASSERT_EQ(::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    }
    // `length` copies of `byte` from `offset`, written a MiB at a time.
    void fill(int64_t offset, int64_t length, char byte) {
        const std::string chunk(static_cast<std::size_t>(MIB), byte);
        while (length > 0) {
            const int64_t n = std::min<int64_t>(length, MIB);
            write_at(offset, chunk.substr(0, static_cast<std::size_t>(n)));
            offset += n;
            length -= n;
        }
    }
    void size(int64_t bytes) { ASSERT_EQ(::ftruncate(fd_, static_cast<off_t>(bytes)), 0); }
    const std::string& path() const { return path_; }

    // A fresh descriptor, as the viewer would open the file.
    Canvas load() const {
        const int fd = ::open(path_.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        Canvas canvas = load_canvas(fd);
        ::close(fd);
        return canvas;
    }

private:
    int fd_ = -1;
    std::string path_;
};

Canvas load_file(const std::string& bytes) {
    FixtureFile file(bytes);
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    Canvas canvas = load_canvas(fd);
    ::close(fd);
    return canvas;
}

constexpr ScreenCell grey(char glyph) { return static_cast<ScreenCell>(0x0700 | static_cast<uint8_t>(glyph)); }
constexpr ScreenCell UNDRAWN = 0x0720;

TEST(LoadCanvas, RecordGivesWidthAndIceAndIsNotDrawn) {
    // Blink on blue, 161 glyphs: a full row of 160 and one on the next.
    const Canvas canvas = load_file("\x1b[5;44m" + std::string(161, 'x') + record(1, 1, 160, 1));
    EXPECT_EQ(canvas.width(), 160);
    EXPECT_TRUE(canvas.ice());
    EXPECT_FALSE(canvas.cut());
    EXPECT_EQ(canvas.rows(), 2);
    EXPECT_EQ(canvas.cell(0, 159), ScreenCell{0x9778});  // 'x' on light blue
    EXPECT_EQ(canvas.cell(1, 0), ScreenCell{0x9778});
    EXPECT_EQ(canvas.cell(1, 1), UNDRAWN);  // the record's "S" is not art
}

TEST(LoadCanvas, WithoutRecordEightyColumnsNoIce) {
    const Canvas canvas = load_file("\x1b[5;44m" + std::string(81, 'x'));
    EXPECT_EQ(canvas.width(), 80);
    EXPECT_FALSE(canvas.ice());
    EXPECT_EQ(canvas.rows(), 2);
    EXPECT_EQ(canvas.cell(1, 0), ScreenCell{0x1778});  // blink shows nothing
}

TEST(LoadCanvas, SubInsideTheRecordDoesNotCount) {
    // Width 26 is a SUB as the width's low byte; a SUB in the title too.
    std::string r = record(1, 1, 26, 0);
    r[10] = '\x1A';
    const Canvas canvas = load_file("abc\r\n" + std::string(27, 'y') + r);
    EXPECT_EQ(canvas.width(), 26);
    EXPECT_EQ(canvas.rows(), 3);
    EXPECT_EQ(canvas.cell(0, 2), grey('c'));
    EXPECT_EQ(canvas.cell(1, 25), grey('y'));
    EXPECT_EQ(canvas.cell(2, 0), grey('y'));
    EXPECT_EQ(canvas.cell(2, 1), UNDRAWN);
}

TEST(LoadCanvas, SubBeforeTheRecordEndsTheArt) {
    const Canvas canvas = load_file("ab\x1A" "cd\r\nCOMNT and more\r\n" + record(1, 1, 160, 0));
    EXPECT_EQ(canvas.width(), 160);
    EXPECT_EQ(canvas.rows(), 1);
    EXPECT_EQ(canvas.cell(0, 1), grey('b'));
    EXPECT_EQ(canvas.cell(0, 2), UNDRAWN);
}

TEST(LoadCanvas, SubWithoutRecordEndsTheArt) {
    const Canvas canvas = load_file("ab\x1A" "cd\nef");
    EXPECT_EQ(canvas.rows(), 1);
    EXPECT_EQ(canvas.cell(0, 2), UNDRAWN);
}

TEST(LoadCanvas, RecordInTheMiddleIsArt) {
    const Canvas canvas = load_file("ab" + record(1, 1, 160, 1) + "cd");
    EXPECT_EQ(canvas.width(), 80);
    EXPECT_FALSE(canvas.ice());
    EXPECT_EQ(canvas.rows(), 2);  // 132 glyphs
    for (int i = 0; i < 7; ++i) EXPECT_EQ(canvas.cell(0, 2 + i), grey("SAUCE00"[i])) << i;
    EXPECT_EQ(canvas.cell(1, 50), grey('c'));
    EXPECT_EQ(canvas.cell(1, 51), grey('d'));
}

TEST(LoadCanvas, TruncatedRecordIsArt) {
    const Canvas canvas = load_file(record(1, 1, 160, 1).substr(0, 100));
    EXPECT_EQ(canvas.width(), 80);
    EXPECT_EQ(canvas.rows(), 2);
    EXPECT_EQ(canvas.cell(0, 0), grey('S'));
    EXPECT_EQ(canvas.cell(1, 19), ScreenCell{0x0700});  // the record's NUL bytes are glyphs here
}

TEST(LoadCanvas, OtherDataTypeStillEndsTheArt) {
    const Canvas canvas = load_file("ab" + record(5, 0, 160, 1));
    EXPECT_EQ(canvas.width(), 80);
    EXPECT_FALSE(canvas.ice());
    EXPECT_EQ(canvas.rows(), 1);
    EXPECT_EQ(canvas.cell(0, 2), UNDRAWN);
}

TEST(LoadCanvas, OnlyARecordAndEmptyFile) {
    const Canvas only_record = load_file(record(1, 1, 1023, 1));
    EXPECT_EQ(only_record.width(), 1023);
    EXPECT_EQ(only_record.rows(), 1);
    EXPECT_EQ(only_record.cell(0, 0), UNDRAWN);
    const Canvas empty = load_file("");
    EXPECT_EQ(empty.width(), 80);
    EXPECT_EQ(empty.rows(), 1);
    EXPECT_FALSE(empty.cut());
}

TEST(LoadCanvas, FileOffsetDoesNotMove) {
    FixtureFile file("abc\ndef");
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 2, SEEK_SET), 2);
    const Canvas canvas = load_canvas(fd);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 2);
    ::close(fd);
    EXPECT_EQ(canvas.cell(0, 0), grey('a'));
    EXPECT_EQ(canvas.cell(1, 2), grey('f'));
}

// The caller is asked before each piece of the art; a no stops the build at
// once, a yes every time leaves the canvas a plain load gives.
TEST(LoadCanvas, KeepGoingAskedBeforeEachPieceAndStops) {
    BigFixture file;
    file.fill(0, 2 * MIB, '\r');
    file.write_at(2 * MIB, "end");
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int asked = 0;
    const std::optional<Canvas> whole = load_canvas(fd, ArtLoad{[&asked] { return ++asked > 0; }});
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(asked, 9);  // 2 MiB + 3 bytes in pieces of 256 KiB
    EXPECT_EQ(whole->cell(0, 2), grey('d'));
    asked = 0;
    EXPECT_FALSE(load_canvas(fd, ArtLoad{[&asked] { return ++asked < 3; }}).has_value());
    EXPECT_EQ(asked, 3);
    ::close(fd);
}

// The first 64 MiB of the art are interpreted. Carriage returns keep the
// cursor on row 0, so only the byte bound can cut these.
TEST(LoadCanvas, ArtPastTheByteBoundIsCut) {
    BigFixture file;
    file.fill(0, 64 * MIB - 1, '\r');
    file.write_at(64 * MIB - 1, "yz");  // 'y' is the last byte interpreted
    const Canvas canvas = file.load();
    EXPECT_TRUE(canvas.cut());
    EXPECT_EQ(canvas.rows(), 1);
    EXPECT_EQ(canvas.cell(0, 0), grey('y'));
    EXPECT_EQ(canvas.cell(0, 1), UNDRAWN);
}

TEST(LoadCanvas, ArtOfExactlyTheByteBoundIsWhole) {
    BigFixture file;
    file.fill(0, 64 * MIB - 1, '\r');
    file.write_at(64 * MIB - 1, "y");
    const Canvas canvas = file.load();
    EXPECT_FALSE(canvas.cut());
    EXPECT_EQ(canvas.cell(0, 0), grey('y'));
}

TEST(LoadCanvas, SubRightAtTheByteBoundEndsTheArtThere) {
    BigFixture file;
    file.fill(0, 64 * MIB, '\r');
    file.write_at(64 * MIB, "\x1A" "more");
    EXPECT_FALSE(file.load().cut());
}

TEST(LoadCanvas, SubBeforeTheByteBoundIsNotCut) {
    BigFixture file;
    file.write_at(0, "a\x1A");
    file.size(100 * MIB);  // NUL bytes after the SUB, which would draw far down
    const Canvas canvas = file.load();
    EXPECT_FALSE(canvas.cut());
    EXPECT_EQ(canvas.rows(), 1);
    EXPECT_EQ(canvas.cell(0, 1), UNDRAWN);
}

// The record comes off the end of the file, whatever its size; the art
// before it counts against the bound without it.
TEST(LoadCanvas, RecordAfterArtOfExactlyTheBound) {
    BigFixture file;
    file.fill(0, 64 * MIB, '\r');
    file.write_at(64 * MIB, record(1, 1, 160, 1));
    const Canvas canvas = file.load();
    EXPECT_EQ(canvas.width(), 160);
    EXPECT_TRUE(canvas.ice());
    EXPECT_FALSE(canvas.cut());
}

TEST(LoadCanvas, RecordAfterArtOneByteOverTheBound) {
    BigFixture file;
    file.fill(0, 64 * MIB + 1, '\r');
    file.write_at(64 * MIB + 1, record(1, 1, 160, 1));
    const Canvas canvas = file.load();
    EXPECT_EQ(canvas.width(), 160);
    EXPECT_TRUE(canvas.cut());
}

// 5 GiB, all holes but the record: NUL glyphs fill every kept row.
TEST(LoadCanvas, SparseFiveGibibytesWithRecord) {
    BigFixture file;
    const int64_t size = int64_t{5} << 30;
    file.size(size - 128);
    file.write_at(size - 128, record(1, 1, 160, 1));
    const Canvas canvas = file.load();
    EXPECT_EQ(canvas.width(), 160);
    EXPECT_TRUE(canvas.ice());
    EXPECT_TRUE(canvas.cut());
    EXPECT_EQ(canvas.rows(), 50000);  // 8,000,000 / 160
    EXPECT_EQ(canvas.cell(49999, 159), ScreenCell{0x0700});
}

}  // namespace
