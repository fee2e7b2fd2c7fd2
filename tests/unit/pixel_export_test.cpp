// The export's pixels, read back from the PNG it writes: glyphs of the VGA
// ROM font written out by hand from the ROM's bitmaps, a file's own font
// (XBin, 512 glyphs, 8 rows), the ninth column, the cells' exact colours.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <png.h>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "art/art_file.h"
#include "pixel/png_export.h"
#include "support/png_read.h"
#include "support/test_support.h"

namespace {

using namespace std::string_literals;

using png_read::Picture;

Picture read_png(const std::string& path) {
    Picture picture = png_read::read(path);
    EXPECT_EQ(picture.colour_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(picture.bit_depth, 8);
    return picture;
}

// The export of a file holding `bytes`, by name `name`.
Picture exported(const std::string& bytes, int* status = nullptr) {
    FixtureFile file(bytes);
    const std::string out = file.path() + ".png";
    std::fflush(stdout);
    const int got = export_png(out, file.path());
    if (status != nullptr) *status = got;
    Picture picture = read_png(out);
    ::unlink(out.c_str());
    return picture;
}

std::string sauce(int data_type, int file_type, int width, int flags) {
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    r[94] = static_cast<char>(data_type);
    r[95] = static_cast<char>(file_type);
    r[96] = static_cast<char>(width & 0xFF);
    r[97] = static_cast<char>(width >> 8);
    r[105] = static_cast<char>(flags);
    return r;
}

// A binary screen of the given cells (glyph, attribute pairs), `width` wide.
std::string binary(const std::string& cell_pairs, int width, int flags = 0) {
    return cell_pairs + "\x1A" + sauce(5, width / 2, 0, flags);
}

constexpr uint32_t BLACK = 0x000000, BLUE = 0x0000AA, LIGHT_RED = 0xFF5555, YELLOW = 0xFFFF55, GREY = 0xAAAAAA;

// The 16 rows of a glyph of the IBM VGA ROM font, 8x16, as the ROM holds them.
struct RomGlyph {
    uint8_t byte;
    uint8_t rows[16];
};
const RomGlyph ROM_GLYPHS[] = {
    {'A', {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
    {'g', {0x00, 0x00, 0x00, 0x00, 0x00, 0x76, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x7C, 0x0C, 0xCC, 0x78, 0x00}},
    {'|', {0x00, 0x00, 0x18, 0x18, 0x18, 0x18, 0x00, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00, 0x00, 0x00, 0x00}},
    {0xB0, {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}},
    {0xC0, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0xFE, {0x00, 0x00, 0x00, 0x00, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

class RomFont : public ::testing::TestWithParam<RomGlyph> {};

// Yellow on blue, in a binary screen one cell wide... two (the narrowest).
TEST_P(RomFont, GlyphIsTheRomsBitmapInTheCellsColours) {
    const RomGlyph& glyph = GetParam();
    const Picture picture = exported(binary(std::string{static_cast<char>(glyph.byte), '\x1E', ' ', '\x07'}, 2));
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(picture.at(x, y), (glyph.rows[y] & (0x80 >> x)) != 0 ? YELLOW : BLUE)
                << "glyph " << int{glyph.byte} << " pixel " << x << "," << y;
}
INSTANTIATE_TEST_SUITE_P(Export, RomFont, ::testing::ValuesIn(ROM_GLYPHS),
                         [](const ::testing::TestParamInfo<RomGlyph>& info) {
                             return "glyph_" + std::to_string(info.param.byte);
                         });

// ANSI art: a light red full block is one 8x16 rectangle of its colour; the
// canvas's 80 columns follow in black.
TEST(Export, FullBlockIsOneRectangleOfItsColour) {
    const Picture picture = exported("\x1b[1;31m\xDB");
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(picture.at(x, y), LIGHT_RED) << x << "," << y;
        for (int x = 8; x < 640; ++x) ASSERT_EQ(picture.at(x, y), BLACK) << x << "," << y;
    }
}

// Letter spacing of 9 (flags bits 1 and 2 = 2): the ninth column repeats
// the eighth from 0xC0 to 0xDF and is background elsewhere, 0xB0's eighth
// column being lit in every other row.
struct NinthCase {
    uint8_t byte;
    uint32_t ninth[16];
};
constexpr uint32_t F = GREY, B = BLUE;
const NinthCase NINTH_CASES[] = {
    {0xC0, {B, B, B, B, B, B, B, F, B, B, B, B, B, B, B, B}},
    {0xDB, {F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F}},
    {0xDF, {F, F, F, F, F, F, F, B, B, B, B, B, B, B, B, B}},
    {0xB0, {B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B}},
    {0xE0, {B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B}},
    {'A', {B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B}},
};
class NinthColumn : public ::testing::TestWithParam<NinthCase> {};
TEST_P(NinthColumn, RepeatsTheEighthOnlyForLineGlyphs) {
    const NinthCase& c = GetParam();
    // The cell is glyph `byte` grey on blue; then a full block in black, so
    // the next cell's first column shows where the ninth ends.
    const std::string cells = std::string{static_cast<char>(c.byte), '\x17', '\xDB', '\x00'};
    const Picture picture = exported(binary(cells, 2, 4));
    ASSERT_EQ(picture.width, 18);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(picture.at(8, y), c.ninth[y]) << "row " << y;
        EXPECT_EQ(picture.at(9, y), BLACK) << "row " << y;
    }
}
INSTANTIATE_TEST_SUITE_P(Export, NinthColumn, ::testing::ValuesIn(NINTH_CASES),
                         [](const ::testing::TestParamInfo<NinthCase>& info) {
                             return "glyph_" + std::to_string(info.param.byte);
                         });

// Without the record's bits (or with 8-pixel spacing, value 1) cells stay 8 wide.
TEST(Export, EightPixelSpacingKeepsCellsEightWide) {
    EXPECT_EQ(exported(binary("A\x07" "B\x07", 2, 0)).width, 16);
    EXPECT_EQ(exported(binary("A\x07" "B\x07", 2, 2)).width, 16);
    EXPECT_EQ(exported(binary("A\x07" "B\x07", 2, 6)).width, 16);  // value 3 is reserved
}

std::string le16(int n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)}; }

// An XBin with a palette and a 512-glyph font of 8 rows: glyph 'A' of the
// first half is rows of 0xAA, glyph 'A' of the second half rows of 0x0F
// with a top row of 0xFF. Attribute bit 3 picks the half; the foreground is
// still attribute bits 0 to 3.
TEST(Export, OwnFontOf512GlyphsChoosesByAttributeBitThree) {
    std::string palette(48, '\0');
    palette.replace(3 * 1, 3, "\x3F\0\0"s);    // colour 1: red
    palette.replace(3 * 2, 3, "\0\x3F\0"s);    // colour 2: green
    palette.replace(3 * 9, 3, "\0\0\x3F"s);    // colour 9: blue
    std::string font(512 * 8, '\0');
    for (int y = 0; y < 8; ++y) {
        font[static_cast<std::size_t>('A') * 8 + y] = '\xAA';
        font[static_cast<std::size_t>(256 + 'A') * 8 + y] = y == 0 ? '\xFF' : '\x0F';
    }
    const std::string header = "XBIN\x1A" + le16(2) + le16(1) + '\x08' + '\x13';  // palette, font, 512
    const Picture picture = exported(header + palette + font + "A\x21" "A\x29");
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 8);
    const uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE_OWN = 0x0000FF;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(picture.at(x, y), x % 2 == 0 ? RED : GREEN) << x << "," << y;
            const bool lit = y == 0 || x >= 4;
            EXPECT_EQ(picture.at(8 + x, y), lit ? BLUE_OWN : GREEN) << 8 + x << "," << y;
        }
    }
}

// A 32-row font gives 32-pixel cells.
TEST(Export, OwnFontOf32Rows) {
    std::string font(256 * 32, '\0');
    font[static_cast<std::size_t>('x') * 32 + 31] = '\x80';
    const std::string header = "XBIN\x1A" + le16(1) + le16(1) + '\x20' + '\x02';  // font, no palette
    const Picture picture = exported(header + font + "x\x07");
    ASSERT_EQ(picture.width, 8);
    ASSERT_EQ(picture.height, 32);
    EXPECT_EQ(picture.at(0, 31), GREY);
    EXPECT_EQ(picture.at(1, 31), BLACK);
    EXPECT_EQ(picture.at(0, 30), BLACK);
}

// The widest canvas: an XBin of 4096 columns is 32,768 pixels wide; its
// last cell is where it belongs.
TEST(Export, XBinOf4096Columns) {
    std::string cells;
    for (int column = 0; column < 4096; ++column) cells += column == 4095 ? "\xDB\x0C"s : " \x07"s;
    const std::string header = "XBIN\x1A" + le16(4096) + le16(1) + '\x10' + '\x00';
    const Picture picture = exported(header + cells);
    ASSERT_EQ(picture.width, 32768);
    ASSERT_EQ(picture.height, 16);
    EXPECT_EQ(picture.at(32767, 15), LIGHT_RED);
    EXPECT_EQ(picture.at(32760, 0), LIGHT_RED);
    EXPECT_EQ(picture.at(32759, 0), BLACK);
}

TEST(Export, MissingFileIsOneWithTheMessage) {
    int status = 0;
    ::testing::internal::CaptureStdout();
    status = export_png("/nonexistent-dir/out.png", "/nonexistent-dir/in.ans");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ">>/nonexistent-dir/in.ans file not found.");
    EXPECT_EQ(status, 1);
    ::testing::internal::CaptureStdout();
    FixtureFile file("A");
    status = export_png("/nonexistent-dir/out.png", file.path());
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said.rfind("HUEPAGER cannot write /nonexistent-dir/out.png: ", 0), 0u) << said;
}

TEST(Export, MissingOrDamagedFontIsAMessage) {
    FixtureFile art("A");
    FixtureFile damaged("not a font at all");
    for (const std::string& vga : {"/nonexistent-dir/Px_IBM_VGA8.ttf"s, damaged.path()}) {
        FontFiles fonts;
        fonts.vga = vga;
        ::testing::internal::CaptureStdout();
        const int status = export_png(art.path() + ".png", art.path(), fonts);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "HUEPAGER cannot read the font " + vga + " (Debian package fonts-pc).\n");
        EXPECT_EQ(status, 1);
        EXPECT_NE(::access((art.path() + ".png").c_str(), F_OK), 0);
    }
}

// A PSF2 console font of 8x16 glyphs, gzip'd, with a Unicode table: glyph
// k has rows `rows[k]` and stands for `characters[k]`.
void write_console_font(const std::string& path, const std::vector<std::array<uint8_t, 16>>& rows,
                        const std::vector<std::string>& characters_utf8) {
    std::string bytes;
    const auto le32 = [&bytes](uint32_t n) {
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>(n >> (8 * k) & 0xFF);
    };
    le32(0x864AB572);
    le32(0);                                    // version
    le32(32);                                   // header size
    le32(1);                                    // a Unicode table
    le32(static_cast<uint32_t>(rows.size()));   // glyphs
    le32(16);                                   // bytes a glyph
    le32(16);                                   // height
    le32(8);                                    // width
    for (const auto& glyph : rows) bytes.append(reinterpret_cast<const char*>(glyph.data()), 16);
    for (const std::string& c : characters_utf8) bytes += c + "\xFF";
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
}

// A character the VGA font lacks (Armenian Ayb) comes from the first
// console font that has it, by name; one that none has is blank. The
// Terminus fonts are passed over: another design.
TEST(VgaFont, CharacterTheRomLacksComesFromAConsoleFont) {
    char folder[] = "/tmp/huepager-console-fonts-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::array<uint8_t, 16> ayb_a = {0, 0, 0xC6, 0x66, 0x36, 0x7C, 0xD8, 0xCC, 0xC6, 0, 0, 0, 0, 0, 0, 0};
    const std::array<uint8_t, 16> ayb_b = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    const std::array<uint8_t, 16> other = {0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
                                           0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81};
    const std::string f = folder;
    write_console_font(f + "/Armenian-TerminusBoldVGA16.psf.gz", {ayb_b}, {"\xD4\xB1"});
    write_console_font(f + "/Armenian-VGA16.psf.gz", {other, ayb_a}, {"x", "\xD4\xB1"});
    write_console_font(f + "/Uni-VGA16.psf.gz", {ayb_b}, {"\xD4\xB1"});
    std::array<char32_t, 256> characters{};
    for (int b = 0; b < 256; ++b) characters[b] = U' ';
    characters['A'] = U'A';
    characters[0x80] = U'\u0531';
    characters[0x81] = U'\u4E00';  // in no font here
    FontFiles files;
    files.console_fonts = f;
    const FontResult made = make_vga_font(characters, files);
    for (const char* name : {"Armenian-TerminusBoldVGA16.psf.gz", "Armenian-VGA16.psf.gz", "Uni-VGA16.psf.gz"})
        ::unlink((f + "/" + name).c_str());
    ::rmdir(folder);
    ASSERT_NE(made.font, nullptr) << made.error;
    EXPECT_EQ(std::vector<uint8_t>(made.font->glyph(0x80), made.font->glyph(0x80) + 16),
              std::vector<uint8_t>(ayb_a.begin(), ayb_a.end()));
    EXPECT_EQ(std::vector<uint8_t>(made.font->glyph(0x81), made.font->glyph(0x81) + 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(std::vector<uint8_t>(made.font->glyph('A'), made.font->glyph('A') + 16),
              std::vector<uint8_t>(ROM_GLYPHS[0].rows, ROM_GLYPHS[0].rows + 16));
}

// Z's doubling: every pixel two by two.
TEST(Picture, DoubledPixelsAreTwoByTwo) {
    FixtureFile file(binary("A\x1E  ", 2));
    const Canvas canvas = [&] {
        const int fd = ::open(file.path().c_str(), O_RDONLY);
        Canvas c = load_canvas(fd);
        ::close(fd);
        return c;
    }();
    const FontResult font = font_for(canvas);
    ASSERT_NE(font.font, nullptr);
    const PixelPicture picture(canvas, *font.font, false);
    std::vector<uint8_t> pixels(16 * 32 * 3);
    picture.draw(0, 1, 0, 1, 2, pixels.data(), 16 * 3);
    const RomGlyph& a = ROM_GLYPHS[0];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * 16 + x) * 3];
            const uint32_t rgb = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            EXPECT_EQ(rgb, (a.rows[y / 2] & (0x80 >> (x / 2))) != 0 ? YELLOW : BLUE) << x << "," << y;
        }
}

}  // namespace
