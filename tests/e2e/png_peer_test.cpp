// The real binary's --png beside ansilove's PNG of the same file, for files
// of every format made here: pixel for pixel with the file's own font, and
// outside the cells of the 33 glyphs where ansilove's built-in font is not
// the ROM's with the VGA font. Skipped where ansilove is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <png.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/png_read.h"

namespace {

using png_read::Picture;
const auto read_png = png_read::read;

int run(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool ansilove_installed() { return run({"sh", "-c", "command -v ansilove"}) == 0; }

// The same bytes every run.
std::string noise(std::size_t length, uint32_t seed, int low = 0) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245 + 12345;
        out += static_cast<char>(low + static_cast<int>((seed >> 16) % static_cast<uint32_t>(256 - low)));
    }
    return out;
}
std::string le16(int n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)}; }
std::string sauce_bin(int columns, int flags) {
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    r[94] = 5;
    r[95] = static_cast<char>(columns / 2);
    r[105] = static_cast<char>(flags);
    return r;
}
// 6-bit colours: every byte below 64.
std::string palette(std::size_t length, uint32_t seed) {
    std::string out = noise(length, seed);
    for (char& c : out) c = static_cast<char>(c & 0x3F);
    return out;
}

// The glyphs where ansilove's built-in 8x16 table is not the VGA ROM's,
// found by drawing all 256 with both: outside these cells the two agree.
const std::set<uint8_t> PEER_DIFFERS = {0x60, 0x66, 0x76, 0x7C, 0x7E, 0x80, 0x87, 0x8F, 0x90, 0x91, 0x9B,
                                        0x9F, 0xA6, 0xA7, 0xAB, 0xAC, 0xE0, 0xE2, 0xE4, 0xE5, 0xE6, 0xE7,
                                        0xE8, 0xEA, 0xED, 0xEE, 0xF1, 0xF5, 0xF6, 0xFA, 0xFC, 0xFD, 0xFE};

struct PeerCase {
    const char* name;
    const char* file;  // its extension tells ansilove the format
    std::string bytes;
    std::vector<std::string> peer_options;
    int cell_width, cell_height;
    // For art in the VGA font: where the cells (glyph, attribute) begin and
    // how many columns a row holds; -1 with a font of the file's own.
    int cells_at, columns;
};

std::vector<PeerCase> peer_cases() {
    const std::string font16 = noise(512 * 16, 7), font8 = noise(256 * 8, 8);
    const std::string cells40 = noise(40 * 10 * 2, 9), cells80 = noise(80 * 10 * 2, 10, 2);
    const std::string pal = palette(48, 11);
    std::vector<PeerCase> cases;
    cases.push_back({"XBinOwnFont512", "own512.xb",
                     "XBIN\x1A" + le16(40) + le16(10) + '\x10' + '\x13' + pal + font16 + cells40, {}, 8, 16, -1, 0});
    cases.push_back({"XBinOwnFontOf8Rows", "own8.xb",
                     "XBIN\x1A" + le16(40) + le16(10) + '\x08' + '\x03' + pal + font8 + cells40, {}, 8, 8, -1, 0});
    cases.push_back({"XBinOwnFontNoPalette", "own256.xb",
                     "XBIN\x1A" + le16(40) + le16(10) + '\x10' + '\x02' + font16.substr(0, 4096) + cells40, {}, 8, 16,
                     -1, 0});
    cases.push_back({"Artworx", "art.adf", '\x01' + palette(192, 12) + font16.substr(0, 4096) + cells80, {}, 8, 16, -1,
                     0});
    // Cells from byte 2 up: 1 is iCE Draw's run.
    cases.push_back({"IceDraw", "ice.idf",
                     "\x04" "1.4" + le16(0) + le16(0) + le16(79) + le16(9) + cells80 + font16.substr(0, 4096) + pal,
                     {}, 8, 16, -1, 0});
    cases.push_back({"XBinWithoutFont", "nofont.xb",
                     "XBIN\x1A" + le16(40) + le16(10) + '\x10' + '\x01' + pal + cells40, {}, 8, 16, 11 + 48, 40});
    cases.push_back({"BinaryIce", "ice.bin", cells80 + '\x1A' + sauce_bin(80, 1), {"-c", "80", "-i"}, 8, 16, 0, 80});
    cases.push_back({"BinaryIceNinePixels", "nine.bin", cells80 + '\x1A' + sauce_bin(80, 5),
                     {"-c", "80", "-i", "-b", "9"}, 9, 16, 0, 80});
    return cases;
}

class PngPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PngPeer, EqualsAnsilovesPictureOutsideItsOwnGlyphs) {
    if (!ansilove_installed()) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
    const PeerCase& c = GetParam();
    char folder[] = "/tmp/huepager-png-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string art = std::string(folder) + "/" + c.file;
    const std::string ours = art + ".ours.png", theirs = art + ".peer.png";
    std::FILE* file = std::fopen(art.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
    std::fclose(file);
    EXPECT_EQ(run({HUEPAGER_BINARY, "--png", ours, art}), 0);
    std::vector<std::string> peer{"ansilove"};
    peer.insert(peer.end(), c.peer_options.begin(), c.peer_options.end());
    peer.insert(peer.end(), {"-o", theirs, art});
    ASSERT_EQ(run(peer), 0);
    const Picture a = read_png(ours), b = read_png(theirs);
    for (const std::string& made : {art, ours, theirs}) ::unlink(made.c_str());
    ::rmdir(folder);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_GT(a.width, 0);
    int differing = 0, passed_over = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (c.cells_at >= 0) {
                const std::size_t cell = static_cast<std::size_t>(y / c.cell_height) * c.columns + x / c.cell_width;
                if (PEER_DIFFERS.count(static_cast<uint8_t>(c.bytes[c.cells_at + 2 * cell])) != 0) {
                    ++passed_over;
                    continue;
                }
            }
            if (a.at(x, y) != b.at(x, y) && ++differing <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": " << a.at(x, y) << " against " << b.at(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    // The art in the VGA font does hold such cells: the rule is tried.
    if (c.cells_at >= 0) {
        EXPECT_GT(passed_over, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Export, PngPeer, ::testing::ValuesIn(peer_cases()),
                         [](const ::testing::TestParamInfo<PeerCase>& info) { return info.param.name; });

}  // namespace
