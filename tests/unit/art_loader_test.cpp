// The loader fed a file piece by piece: pieces of any size build the same
// canvas as the whole file, cell for cell and colour for colour, and the
// canvas so far after k bytes is the canvas of the file cut at k bytes, as
// a playback's frames need. Each fixture is made here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "art/art_file.h"
#include "art/art_loader.h"
#include "art/cell_look.h"
#include "support/test_support.h"

namespace {

using namespace std::string_literals;

std::string le16(int n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)}; }

std::string sauce(int width, int flags) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 1;
    record[95] = 1;
    record.replace(96, 2, le16(width));
    record[105] = static_cast<char>(flags);
    return "\x1a" + record;
}

// ANSI art that wraps, moves, saves and restores, erases, clears, plays a
// tune and colours cells exactly, then ends at a SUB before more bytes.
const std::string ANSI = "\x1b[1;33mHello\r\n\x1b[44m" + std::string(85, '#') + "\x1b[s\x1b[3A\x1b[10C*\x1b[u+" +
                         "\x1b[38;2;18;52;86mrgb\x1b[48;5;202m\x1b[K\x1b[0m\n\x1b[MCDE\x0etune\x1b[2J" +
                         "after\x1b[5;70Hend\x1b[0;10;20;30t\x1b[1Kx\x1b[7;36mz" + "\x1a" + "not art";
// PCBoard's codes, one cut by the end, one not a code.
const std::string PCBOARD = "@X1Fab@X4Ecd@CLS@ef@XZgh\r\n@X0Aij@CL";
std::string pairs(const std::string& text, uint8_t attr) {
    std::string out;
    for (char c : text) out += {c, static_cast<char>(attr)};
    return out;
}
const std::string BINARY = pairs("binary screen of a hundred and sixty columns, more or less", 0x1E) + "x";
// A compressed XBin with a palette and a font of 8 rows: each kind of run.
const std::string XBIN = "XBIN\x1A"s + le16(6) + le16(3) + "\x08\x07"s + std::string(48, '\x11') +
                         std::string(8 * 256, '\x5A') + "\x02" "a\x07" "b\x17" "c\x27"s + "\x43z\x1F\x2F\x3F\x4F"s +
                         "\x82\x4E" "pqr"s + "\xC3Q\x07"s + "\x03" "A\x01" "B\x02" "C\x03" "D\x04"s;
const std::string TUNDRA = "\x18TUNDRA24" "ab\x02" "c\x00\x12\x34\x56" "de\x04" "f\x00\x01\x02\x03"s +
                           "\x01\x00\x00\x00\x02\x00\x00\x00\x05" "gh\x06" "i\x00\x09\x08\x07\x00\x06\x05\x04" "jk"s;
std::string artworx() {
    std::string palette(192, '\0');
    palette.replace(3 * 7, 3, "\x2A\x2A\x2A");
    return "\x01" + palette + std::string(4096, '\x33') + pairs("artworx cells here", 0x07) + "\x41";
}
std::string ice_draw() {
    return "\x04" "1.4"s + le16(0) + le16(0) + le16(9) + le16(0) + pairs("ice", 0x1F) + "\x01\x00"s + le16(7) +
           "=\x2C"s + pairs("draw", 0x4E) + std::string(4096, '\x44') + std::string(48, '\x2A');
}

struct Fixture {
    const char* name;
    std::string bytes;
    const char* file_name;  // whose extension names the format
    bool cut_file_reads_alike = true;  // the file cut at k is read as the loader reads k bytes
};

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"ANSI", ANSI, "x.ans"},
        {"ANSI with a record: 100 wide, iCE colours", ANSI.substr(0, ANSI.find('\x1a')) + sauce(100, 1), "x.ans",
         false},
        {"PCBoard", PCBOARD, "x.pcb"},
        {"binary screen", BINARY, "x.bin"},
        {"XBin", XBIN, "x.xb"},
        {"XBin of 40 columns, plain cells", "XBIN\x1A"s + le16(40) + le16(2) + "\x10\x00"s +
                                                pairs(std::string(70, 'x') + "0123456789", 0x1E),
         "x.xb"},
        {"TundraDraw", TUNDRA, "x.tnd"},
        {"Artworx", artworx(), "x.adf"},
        // iCE Draw's cells end where its font begins, counted from the
        // art's end: a cut file is read otherwise.
        {"iCE Draw", ice_draw(), "x.idf", false},
    };
    return all;
}

testing::AssertionResult same_canvas(const Canvas& got, const Canvas& want) {
    if (got.width() != want.width() || got.rows() != want.rows())
        return testing::AssertionFailure() << "size " << got.width() << " x " << got.rows() << ", want " << want.width()
                                           << " x " << want.rows();
    if (got.damaged() != want.damaged() || got.cut() != want.cut() || got.ice() != want.ice() ||
        got.format() != want.format() || got.code_page() != want.code_page())
        return testing::AssertionFailure() << "flags differ";
    if ((got.palette() == nullptr) != (want.palette() == nullptr) ||
        (got.palette() != nullptr && *got.palette() != *want.palette()))
        return testing::AssertionFailure() << "palettes differ";
    if ((got.font() == nullptr) != (want.font() == nullptr) ||
        (got.font() != nullptr && got.font()->bitmaps != want.font()->bitmaps))
        return testing::AssertionFailure() << "fonts differ";
    const CellLook got_look(got), want_look(want);
    for (int32_t row = 0; row < want.rows(); ++row)
        for (int column = 0; column < want.width(); ++column)
            if (got.cell(row, column) != want.cell(row, column) ||
                !(got_look.at(row, column) == want_look.at(row, column)))
                return testing::AssertionFailure() << "cell " << row << "," << column << ": 0x" << std::hex
                                                   << got.cell(row, column) << ", want 0x" << want.cell(row, column);
    return testing::AssertionSuccess();
}

// The loader for the file of these bytes, as the art view makes it.
struct Opened {
    explicit Opened(const Fixture& f) : file(f.bytes), fd(::open(file.path().c_str(), O_RDONLY)) {
        kind = read_file_kind(fd, f.file_name);
        settings = art_settings(fd, kind, std::nullopt);
    }
    ~Opened() { ::close(fd); }
    Canvas loaded() const {
        ArtLoad load;
        load.own_colours = true;
        load.kind = &kind;
        return *load_canvas(fd, load);
    }
    FixtureFile file;
    int fd;
    FileKind kind;
    ArtSettings settings;
};

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(ArtLoader, PiecesOfAnySizeBuildTheWholeCanvas) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const Opened opened(f);
        const Canvas whole = opened.loaded();
        EXPECT_FALSE(whole.damaged());
        // Sizes 1 to 7, a large one, and a run of sizes that changes.
        std::vector<std::vector<std::size_t>> plans = {{1}, {2}, {3}, {5}, {7}, {4096}};
        std::vector<std::size_t> mixed;
        uint32_t seed = 12345;
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1103515245 + 12345;
            mixed.push_back(1 + (seed >> 16 & 31));
        }
        plans.push_back(mixed);
        for (const auto& plan : plans) {
            ArtLoader loader(opened.settings);
            std::size_t at = 0;
            for (std::size_t step = 0; at < f.bytes.size(); ++step) {
                const std::size_t n = std::min(plan[step % plan.size()], f.bytes.size() - at);
                loader.feed(bytes_of(f.bytes) + at, n);
                at += n;
            }
            EXPECT_EQ(loader.fed(), opened.settings.length) << "the record is not art";
            EXPECT_TRUE(same_canvas(loader.finish(false), whole)) << "pieces of " << plan[0];
        }
    }
}

// After each byte, the canvas so far: for the file cut at that byte where
// the cut file reads alike, else the art's first bytes read with the whole
// file's record (a playback's frame).
TEST(ArtLoader, CanvasSoFarIsTheFileCutThere) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const Opened opened(f);
        ArtLoader loader(opened.settings);
        const std::size_t art = static_cast<std::size_t>(opened.settings.length);
        // A frame taken halfway stays as it was while the loader goes on.
        std::optional<Canvas> halfway;
        for (std::size_t k = 0; k <= art; ++k) {
            if (k > 0) loader.feed(bytes_of(f.bytes) + k - 1, 1);
            const Canvas so_far = loader.so_far();
            if (k == art / 2) halfway = loader.so_far();
            if (f.cut_file_reads_alike) {
                const Fixture cut{f.name, f.bytes.substr(0, k), f.file_name};
                ASSERT_TRUE(same_canvas(so_far, Opened(cut).loaded())) << "after " << k << " bytes";
            } else if (std::string(f.name) != "iCE Draw") {
                ArtSettings first = opened.settings;
                first.length = static_cast<int64_t>(k);
                ASSERT_TRUE(same_canvas(so_far, read_art(bytes_of(f.bytes), k, first))) << "after " << k << " bytes";
            }
        }
        // And the loader goes on as if nothing had been asked.
        EXPECT_TRUE(same_canvas(loader.finish(false), opened.loaded()));
        ArtSettings first = opened.settings;
        first.length = static_cast<int64_t>(art / 2);
        if (std::string(f.name) != "iCE Draw") {
            EXPECT_TRUE(same_canvas(*halfway, read_art(bytes_of(f.bytes), art / 2, first))) << "the frame halfway";
        }
    }
}

}  // namespace
