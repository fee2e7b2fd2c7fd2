// The readers of the formats other than ANSI, a table per format: small
// files made here byte by byte, and the cells each must leave written out
// from the format's rules as glyph and attribute. Every case is also fed one
// byte at a time, which must leave the same canvas. Then the choice of
// format, and each format's file-level rules through load_canvas.
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "art/art_file.h"
#include "art/art_format.h"
#include "art/art_reader.h"
#include "unit/expected_cells.h"
#include "support/test_support.h"

namespace {

using namespace std::string_literals;

// Low byte first, keeping 16 bits: le16(4096) is 00 10 and le16(65535) is FF FF. The braces build
// the string from a list of characters, so a zero byte counts like any other and le16(0) is two
// NULs, not an empty string.
std::string le16(int n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)}; }
// High byte first, the opposite order to le16; the TundraDraw helpers at() and rgb4() are built on
// it. be32(0x00FF5501) gives 00 FF 55 01.
std::string be32(uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 8 & 0xFF),
            static_cast<char>(n & 0xFF)};
}
// `text`'s glyphs, each followed by `attr`.
std::string pairs(const std::string& text, uint8_t attr) {
    // The loop goes by the string's length, so a NUL inside `text` is a glyph too. The result is
    // twice as long as `text`: pairs("ab", 0x1E) is the four bytes 61 1E 62 1E.
    std::string out;
    for (char c : text) {
        out += c;
        out += static_cast<char>(attr);
    }
    return out;
}

// A 6-bit palette of 16 colours: the ones given, the rest black.
std::string palette48(const std::vector<std::string>& first) {
    // Each entry must be exactly three bytes, or the colours after it shift. Entries with zero
    // bytes need the s suffix, as a plain literal would end at its first NUL.
    std::string out;
    for (const std::string& rgb : first) out += rgb;
    // Six colours fill 18 bytes and the other 30 become NUL, so colours 6 to 15 are black. More
    // than 16 entries would be truncated here.
    out.resize(48, '\0');
    return out;
}
// Each entry tests a step of the widening to 8 bits. 0x2A is 42, giving 42 x 4 + 2 = 170 or 0xAA;
// 0x3E is 62, giving 248 + 3 = 251 or 0xFB. The last entry has components above 63 and is expected
// as full white, so such values count as 63 and are not masked to six bits.
const std::string TEST_PALETTE =
    palette48({"\0\0\0"s, "\x3F\0\0"s, "\0\x2A\0"s, "\x15\x15\x15"s, "\x01\x10\x3E"s, "\x40\xC8\xFF"s});
// The same colours in 8 bits (v x 4 + v / 16), written out by hand.
const Palette TEST_PALETTE_RGB = {0x000000, 0xFF0000, 0x00AA00, 0x555555, 0x0441FB, 0xFFFFFF};

// Eleven bytes of header, with whatever the flags announce left to the caller to append in order:
// palette, font, cells. In the cases below bit 0 announces a palette, bit 1 a font, bit 2 runs
// instead of plain cells, and bit 4 a font of 512 glyphs.
std::string xbin(int width, int height, int font_height, int flags) {
    // The height and flags are added as single characters, so a 0 still takes up its byte. Added
    // as C strings they would vanish and shift all that follows.
    return "XBIN\x1A" + le16(width) + le16(height) + static_cast<char>(font_height) + static_cast<char>(flags);
}

// `x2` is the last column, not the width: ice_draw(3, ...) is 4 columns wide. The cells have no
// length of their own; they end where the last 4096 + 48 bytes, font and palette, begin.
std::string ice_draw(int x2, const std::string& cells, const std::string& palette = TEST_PALETTE) {
    // The literal is split because a hex escape takes every hex digit after it: written in one
    // piece, the "1" would become part of the escape. The header is 12 bytes, four here and four
    // 16-bit fields.
    return "\x04"
           "1.4" +
           le16(0) + le16(0) + le16(x2) + le16(0) + cells + std::string(4096, '\x55') + palette;
}

// Artworx: a version byte, 64 colours of which the file's 16 are picked,
// a font, the cells.
std::string artworx(const std::string& cells) {
    // 64 entries of three bytes. Those not set below stay black, which is why most of ARTWORX_RGB
    // is 0.
    std::string palette(192, '\0');
    // Replaces three bytes by three, so the palette keeps its 192 bytes. `rgb` must be three bytes
    // long, hence the s suffix on the values passed in. Entry 6 is a decoy: a reader that took the
    // first 16 entries in order would show colour 6 as magenta instead of the brown in entry 20.
    const auto set = [&palette](int entry, const std::string& rgb) { palette.replace(3 * entry, 3, rgb); };
    set(6, "\x3F\0\x3F"s);     // not among the 16
    set(7, "\x2A\x2A\x2A"s);   // colour 7
    set(20, "\x2A\x15\0"s);    // colour 6
    set(56, "\x15\x15\x15"s);  // colour 8
    set(63, "\x3F\x3F\x3F"s);  // colour 15
    // The cells start at 1 + 192 + 4096 = 4289 and run to the end of the file. The cases that cut
    // the result short rely on this layout: 100 bytes end inside the palette, 1000 bytes inside
    // the font.
    return "\x01" + palette + std::string(4096, '\x55') + cells;
}
// Entry 20 holds 42, 21, 0, which widens to AA5500, and it must come out at index 6. The same
// widening turns 42 into AA, 21 into 55 and 63 into FF for the other three colours set.
const Palette ARTWORX_RGB = {0, 0, 0, 0, 0, 0, 0xAA5500, 0xAAAAAA, 0x555555, 0, 0, 0, 0, 0, 0, 0xFFFFFF};

// Nine bytes, with the first glyph or command directly after them. The literal needs no split,
// since "T" is not a hex digit.
const std::string TUNDRA = "\x18TUNDRA24";
// Command 1 and two 32-bit numbers, nine bytes in all. The numbers are unsigned so that a case can
// ask for row 0x80000000, which does not fit a signed 32-bit row.
std::string at(uint32_t row, uint32_t column) { return '\x01' + be32(row) + be32(column); }
// A colour takes four bytes in the stream: a zero, then red, green and blue. The top byte of be32
// is dropped and the zero put in its place, so the first byte is 0 whatever `rgb` holds above its
// 24 bits.
std::string rgb4(Rgb rgb) { return "\0"s + be32(rgb).substr(1); }

// One row of a format's table, filled by position, so a new field belongs at the end or every case
// shifts. The defaults describe an undamaged, uncut file with no record set, no choice of iCE
// colours by hand and no palette or font of its own.
struct FormatCase {
    const char* name;
    ArtFormat format;
    // Art with zero bytes in it needs an s literal or the helpers above; a plain literal would
    // stop at the first NUL and test a shorter file.
    std::string art;
    int width;
    // Never 0 in these tables: an empty binary screen or a header cut short still gives one row.
    // For a long run the count is worked out: three runs of 65535 at 80 columns are 196605 cells,
    // 2457 full rows and 45 cells more, so 2458 rows.
    int32_t rows;
    // A sample, not the whole canvas: a cell not listed here goes unchecked by the table. Blanks
    // listed as attribute 0x07 pin down where drawing stopped.
    std::vector<Cell> cells;
    // Set where the art breaks its format's rules or ends too early. It is separate from `cut`,
    // which is for art that goes beyond what the canvas keeps. An XBin header of 4096 by 65535
    // with two cells behind it is both: cells are missing, and 1953 rows are kept.
    bool damaged = false;
    bool cut = false;
    Sauce sauce = {};
    // Three states: empty leaves the choice to the record, true and false override it. With the
    // byte 0x9E, true gives attribute 0x9E even when the record says no, and false gives 0x1E even
    // when it says yes.
    std::optional<bool> ice = {};
    // True as soon as the file gets as far as its font, even if the font is then cut short or has
    // a height of 200. A header cut short leaves it false.
    bool own_font = false;
    // Null means the canvas must have no palette at all, not that the check is skipped. The
    // pointer must refer to something that lives as long as the tests, such as the constants
    // above.
    const Palette* palette = nullptr;
};

Sauce record(uint8_t data_type, uint8_t file_type, uint16_t width, uint8_t flags) {
    Sauce s;
    // Without this the other fields count for nothing, as the detection case with `present` set
    // back to false shows.
    s.present = true;
    s.data_type = data_type;
    s.file_type = file_type;
    // For binary screens the width comes from the file type, not from this field: file type 40
    // means 80 columns. TundraDraw takes its width from here, and PCBoard stays at 80 whatever it
    // says.
    s.width_field = width;
    s.flags = flags;
    return s;
}

// The whole file in one call, the reference for FedByteByByte. No length is set in the settings,
// since read_art is given the size; a reader fed in pieces has to be told it.
Canvas read(const FormatCase& c) {
    ArtSettings settings;
    settings.format = c.format;
    settings.sauce = c.sauce;
    settings.ice = c.ice;
    return read_art(reinterpret_cast<const uint8_t*>(c.art.data()), c.art.size(), settings);
}

// Has no state of its own. It ties the tables to both tests below, so each case added to a table
// runs through Cells and through FedByteByByte.
class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, Cells) {
    const FormatCase& c = GetParam();
    const Canvas canvas = read(c);
    EXPECT_EQ(canvas.format(), c.format);
    EXPECT_EQ(canvas.width(), c.width);
    EXPECT_EQ(canvas.rows(), c.rows);
    EXPECT_EQ(canvas.damaged(), c.damaged);
    EXPECT_EQ(canvas.cut(), c.cut);
    EXPECT_EQ(canvas.own_font(), c.own_font);
    // A missing palette is checked as strictly as a present one, so a file cut before its palette
    // is complete must not leave half of one on the canvas.
    if (c.palette == nullptr) {
        EXPECT_EQ(canvas.palette(), nullptr);
    } else {
        // ASSERT, not EXPECT: the loop after it dereferences the pointer.
        ASSERT_NE(canvas.palette(), nullptr);
        for (int i = 0; i < 16; ++i) EXPECT_EQ((*canvas.palette())[i], (*c.palette)[i]) << "colour " << i;
    }
    for (const Cell& want : c.cells) {
        // A cell packs the attribute in the high byte and the glyph in the low one: 'x' is 0x78,
        // so with attribute 0x1E it is 0x1E78. Within the attribute the high four bits are the
        // background and the low four the foreground.
        const ScreenCell got = canvas.cell(want.row, want.column);
        EXPECT_EQ(got, static_cast<ScreenCell>(want.attr << 8 | want.glyph))
            << "at row " << want.row << " column " << want.column << ": got glyph 0x" << std::hex << int{cell_char(got)}
            << " attribute 0x" << int{cell_attr(got)};
    }
}

// One byte at a time: the same canvas, cell for cell.
TEST_P(FormatTable, FedByteByByte) {
    const FormatCase& c = GetParam();
    const Canvas whole = read(c);
    ArtSettings settings;
    settings.format = c.format;
    settings.sauce = c.sauce;
    settings.ice = c.ice;
    // Fed one byte at a time, the reader cannot see where the art ends, so it is told beforehand.
    // iCE Draw depends on it: its cells stop 4144 bytes before the end, and nothing in the stream
    // marks the place.
    settings.length = static_cast<int64_t>(c.art.size());
    const std::unique_ptr<ArtReader> reader = make_art_reader(settings);
    for (char b : c.art) {
        const auto byte = static_cast<uint8_t>(b);
        // False means the reader wants no more, which is not in itself an error: an XBin canvas
        // may be full with bytes left over. The canvas must still match the one read whole, damage
        // included.
        if (!reader->feed(&byte, 1)) break;
    }
    const Canvas pieces = reader->finish(false);
    // The sizes are asserted before any cell is compared, because the loops index both canvases by
    // the size of `whole`.
    ASSERT_EQ(pieces.width(), whole.width());
    ASSERT_EQ(pieces.rows(), whole.rows());
    EXPECT_EQ(pieces.damaged(), whole.damaged());
    EXPECT_EQ(pieces.cut(), whole.cut());
    EXPECT_EQ(pieces.palette() != nullptr, whole.palette() != nullptr);
    // The bound of 64 rows keeps the largest case quick: 1953 rows of 4096 columns are about 8
    // million cells, and 64 rows about 262 thousand. A difference further down would go unseen
    // here.
    for (int32_t row = 0; row < std::min(whole.rows(), 64); ++row)
        for (int column = 0; column < whole.width(); ++column)
            ASSERT_EQ(pieces.cell(row, column), whole.cell(row, column)) << row << "," << column;
}

// Each format's font kept whole on the canvas, read at once and a byte at a
// time: its height, 256 or 512 glyphs, and every byte as the file has it.
TEST(ArtFormats, FontsKept) {
    // The pattern starts 3, 10, 17 and repeats only after 251 bytes, which does not divide into
    // glyphs of 8, 14 or 16 bytes. A font read from the wrong offset, or with its glyphs out of
    // order, therefore does not compare equal.
    const auto font_bytes = [](int height, int glyphs) {
        std::string font(static_cast<std::size_t>(height) * glyphs, '\0');
        for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<char>((i * 7 + 3) % 251);
        return font;
    };
    const std::string ice_font = font_bytes(16, 256);
    std::string ice_art = ice_draw(1, pairs("AB", 0x07));
    // The header's 12 bytes and two cells of two bytes come before the font. As many bytes go in
    // as come out, so the palette stays at the end, where the reader looks for it.
    ice_art.replace(12 + 4, 4096, ice_font);
    std::string artworx_art = artworx(pairs("AB", 0x07));
    // Past the version byte and the 192 bytes of palette. Again the length is unchanged, so the
    // cells behind the font do not move.
    artworx_art.replace(1 + 192, 4096, ice_font);
    const struct {
        const char* name;
        ArtFormat format;
        std::string art;
        int height, glyphs;
        // What the canvas must hold, not always what the file has: for the font cut after 100
        // bytes, the other 3996 bytes are expected as zeros, keeping the full 16 x 256.
        std::string font;
    } cases[] = {
        {"XBin 8 high", ArtFormat::xbin, xbin(2, 1, 8, 2) + font_bytes(8, 256) + pairs("AB", 7), 8, 256,
         font_bytes(8, 256)},
        {"XBin 512 glyphs after its palette", ArtFormat::xbin,
         xbin(2, 1, 14, 1 | 2 | 16) + TEST_PALETTE + font_bytes(14, 512) + pairs("AB", 7), 14, 512,
         font_bytes(14, 512)},
        {"XBin font cut short", ArtFormat::xbin, xbin(2, 1, 16, 2) + font_bytes(16, 256).substr(0, 100), 16, 256,
         font_bytes(16, 256).substr(0, 100) + std::string(4096 - 100, '\0')},
        {"Artworx", ArtFormat::artworx, artworx_art, 16, 256, ice_font},
        {"iCE Draw", ArtFormat::ice_draw, ice_art, 16, 256, ice_font},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArtSettings settings;
        settings.format = c.format;
        // Needed for the reader made below, which gets its art in pieces; read_art further down
        // uses the same settings.
        settings.length = static_cast<int64_t>(c.art.size());
        const std::unique_ptr<ArtReader> reader = make_art_reader(settings);
        for (char b : c.art) {
            const auto byte = static_cast<uint8_t>(b);
            if (!reader->feed(&byte, 1)) break;
        }
        const Canvas pieces = reader->finish(false);
        const Canvas whole = read_art(reinterpret_cast<const uint8_t*>(c.art.data()), c.art.size(), settings);
        // The same checks run on both canvases, so a font that arrives split at every byte
        // boundary must be put together exactly as one that arrives at once.
        for (const Canvas* canvas : {&whole, &pieces}) {
            // The checks below go through this pointer, so the test must stop here if it is null.
            ASSERT_NE(canvas->font(), nullptr);
            EXPECT_TRUE(canvas->own_font());
            EXPECT_EQ(canvas->font()->height, c.height);
            EXPECT_EQ(canvas->font()->glyphs, c.glyphs);
            // Comparing strings built from the whole range checks the length as well as the bytes.
            EXPECT_EQ(std::string(canvas->font()->bitmaps.begin(), canvas->font()->bitmaps.end()), c.font);
            // A file with its own font draws its own glyphs, and the canvas then reports code page
            // 437; the record's part in this is tested in CodePageFromTheFontName.
            EXPECT_EQ(canvas->code_page(), CODE_PAGE_437);
        }
    }
    // The header names a height of 16 but its font flag is not set, so the height alone must not
    // produce a font.
    const std::string plain = xbin(2, 1, 16, 0) + pairs("AB", 7);
    ArtSettings xbin_settings;
    xbin_settings.format = ArtFormat::xbin;
    EXPECT_EQ(read_art(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), xbin_settings).font(), nullptr);
}

// GoogleTest puts this into the test's full name and accepts only letters, digits and underscores,
// each name once within a suite. That is why the cases are named with underscores and not as plain
// sentences.
std::string name_of(const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; }

// A space in light grey on black, 0x20 under attribute 0x07: what a cell holds when nothing was
// drawn in it.
constexpr ScreenCell UNDRAWN = 0x0720;

// Binary screens: pairs of glyph and attribute, 160 wide or twice the
// record's file type; bit 7 blink, or a bright background with iCE colours.
INSTANTIATE_TEST_SUITE_P(
    Binary, FormatTable,
    ::testing::Values(FormatCase{"pairs_row_by_row_160_wide",
                                 ArtFormat::binary,
                                 std::string(320, 'x').replace(1, 1, "\x1E") + pairs("yz", 0x07),
                                 160,
                                 2,
                                 {{0, 0, 'x', 0x1E},
                                  {0, 1, 'x', 'x'},
                                  {0, 159, 'x', 'x'},
                                  {1, 0, 'y', 0x07},
                                  {1, 1, 'z', 0x07},
                                  {1, 2, ' ', 0x07}}},
                      FormatCase{"width_twice_the_file_type", ArtFormat::binary,
                                 pairs(std::string(80, 'a') + "b", 0x1E), 80, 2,
                                 run(0, 79, "a", 0x1E) + run(1, 0, "b", 0x1E) + run(1, 1, " ", 0x07), false, false,
                                 record(5, 40, 0, 0)},
                      FormatCase{"file_type_0_is_160_wide", ArtFormat::binary, pairs("ab", 0x1E), 160, 1,
                                 run(0, 0, "ab", 0x1E), false, false, record(5, 0, 0, 0)},
                      FormatCase{"character_record_does_not_give_the_width", ArtFormat::binary, pairs("ab", 0x1E), 160,
                                 1, run(0, 0, "ab", 0x1E), false, false, record(1, 1, 80, 0)},
                      FormatCase{"odd_last_byte_ignored", ArtFormat::binary, pairs("ab", 0x1E) + "c", 160, 1,
                                 run(0, 0, "ab", 0x1E) + run(0, 2, " ", 0x07)},
                      FormatCase{"last_row_as_far_as_it_goes", ArtFormat::binary, pairs("abc", 0x2F), 2, 2,
                                 run(0, 0, "ab", 0x2F) + run(1, 0, "c", 0x2F) + run(1, 1, " ", 0x07), false, false,
                                 record(5, 1, 0, 0)},
                      FormatCase{"bit_7_is_blink_without_ice", ArtFormat::binary, pairs("x", 0x9E) + pairs("y", 0xF0),
                                 160, 1, run(0, 0, "x", 0x1E) + run(0, 1, "y", 0x70)},
                      FormatCase{"bit_7_bright_background_with_the_record_ice", ArtFormat::binary, pairs("x", 0x9E),
                                 160, 1, run(0, 0, "x", 0x9E), false, false, record(5, 80, 0, 1)},
                      FormatCase{"ice_by_hand_whatever_the_record", ArtFormat::binary, pairs("x", 0x9E), 160, 1,
                                 run(0, 0, "x", 0x9E), false, false, record(5, 80, 0, 0), true},
                      FormatCase{"ice_off_by_hand", ArtFormat::binary, pairs("x", 0x9E), 160, 1, run(0, 0, "x", 0x1E),
                                 false, false, record(5, 80, 0, 1), false},
                      FormatCase{"every_byte_a_glyph",
                                 ArtFormat::binary,
                                 "\x1A\x07\x1B\x07\x0A\x07\x00\x07"s,
                                 160,
                                 1,
                                 {{0, 0, 0x1A, 0x07}, {0, 1, 0x1B, 0x07}, {0, 2, 0x0A, 0x07}, {0, 3, 0x00, 0x07}}},
                      FormatCase{"empty", ArtFormat::binary, "", 160, 1, {{0, 0, ' ', 0x07}}}),
    name_of);

// XBin: the header's size, its palette and font when the flags say, cells
// plain or in runs of each kind.
INSTANTIATE_TEST_SUITE_P(
    Xbin, FormatTable,
    ::testing::Values(
        FormatCase{"plain_cells", ArtFormat::xbin, xbin(3, 2, 16, 0) + pairs("abc", 0x1E) + pairs("def", 0x9F), 3, 2,
                   run(0, 0, "abc", 0x1E) + run(1, 0, "def", 0x9F)},
        FormatCase{"the_height_gives_the_rows", ArtFormat::xbin,
                   xbin(2, 5, 16, 0) + pairs("ab", 0x1E) + pairs("cd", 0x1E) + pairs("ef", 0x1E) + pairs("gh", 0x1E) +
                       pairs("ij", 0x1E),
                   2, 5, run(4, 0, "ij", 0x1E)},
        FormatCase{"cells_past_the_canvas_not_read", ArtFormat::xbin, xbin(2, 1, 16, 0) + pairs("abcd", 0x1E), 2, 1,
                   run(0, 0, "ab", 0x1E)},
        FormatCase{"palette",
                   ArtFormat::xbin,
                   xbin(1, 1, 16, 1) + TEST_PALETTE + pairs("p", 0x21),
                   1,
                   1,
                   run(0, 0, "p", 0x21),
                   false,
                   false,
                   {},
                   {},
                   false,
                   &TEST_PALETTE_RGB},
        FormatCase{"font_skipped",
                   ArtFormat::xbin,
                   xbin(2, 1, 8, 2) + std::string(8 * 256, '\x1E') + pairs("fo", 0x1E),
                   2,
                   1,
                   run(0, 0, "fo", 0x1E),
                   false,
                   false,
                   {},
                   {},
                   true},
        FormatCase{"font_height_0_is_16",
                   ArtFormat::xbin,
                   xbin(1, 1, 0, 2) + std::string(16 * 256, 'z') + pairs("y", 0x1E),
                   1,
                   1,
                   run(0, 0, "y", 0x1E),
                   false,
                   false,
                   {},
                   {},
                   true},
        FormatCase{"font_of_512_glyphs_twice_as_long_bit_3_still_bright",
                   ArtFormat::xbin,
                   xbin(2, 1, 1, 2 | 16) + std::string(512, 'z') + pairs("y", 0x1F) + pairs("w", 0x98),
                   2,
                   1,
                   run(0, 0, "y", 0x1F) + run(0, 1, "w", 0x98),
                   false,
                   false,
                   {},
                   {},
                   true},
        FormatCase{"palette_then_font",
                   ArtFormat::xbin,
                   xbin(1, 1, 2, 3) + TEST_PALETTE + std::string(512, 'z') + pairs("q", 0x12),
                   1,
                   1,
                   run(0, 0, "q", 0x12),
                   false,
                   false,
                   {},
                   {},
                   true,
                   &TEST_PALETTE_RGB},
        FormatCase{"flag_bit_3_changes_nothing", ArtFormat::xbin, xbin(1, 1, 16, 8) + pairs("x", 0x9E), 1, 1,
                   run(0, 0, "x", 0x9E)},
        FormatCase{"run_kind_0_pairs", ArtFormat::xbin,
                   xbin(4, 1, 16, 4) + "\x01" + pairs("a", 0x1E) + pairs("b", 0x2F) + "\x01" + pairs("c", 0x07) +
                       pairs("d", 0x70),
                   4, 1, run(0, 0, "a", 0x1E) + run(0, 1, "b", 0x2F) + run(0, 2, "c", 0x07) + run(0, 3, "d", 0x70)},
        FormatCase{"run_kind_1_one_glyph_many_attributes", ArtFormat::xbin,
                   xbin(4, 1, 16, 4) + "\x42x\x01\x02\x03" + "\x00y\x04"s, 4, 1,
                   run(0, 0, "x", 0x01) + run(0, 1, "x", 0x02) + run(0, 2, "x", 0x03) + run(0, 3, "y", 0x04)},
        FormatCase{"run_kind_2_one_attribute_many_glyphs", ArtFormat::xbin, xbin(4, 1, 16, 4) + "\x83\x1Ewxyz", 4, 1,
                   run(0, 0, "wxyz", 0x1E)},
        FormatCase{"run_kind_3_one_cell_repeated", ArtFormat::xbin, xbin(4, 1, 16, 4) + "\xC3Q\x4F", 4, 1,
                   run(0, 0, "QQQQ", 0x4F)},
        FormatCase{"run_of_64", ArtFormat::xbin, xbin(64, 1, 16, 4) + "\xFF#\x1E", 64, 1,
                   run(0, 0, std::string(64, '#'), 0x1E)},
        FormatCase{"runs_go_on_across_rows", ArtFormat::xbin, xbin(2, 2, 16, 4) + "\xC2Z\x07" + "\x80\x1Ez", 2, 2,
                   run(0, 0, "ZZ", 0x07) + run(1, 0, "Z", 0x07) + run(1, 1, "z", 0x1E)},
        FormatCase{"run_past_the_canvas_is_damage", ArtFormat::xbin, xbin(2, 1, 16, 4) + "\xC3Q\x4F", 2, 1,
                   run(0, 0, "QQ", 0x4F), true},
        FormatCase{"run_after_a_full_canvas_is_damage", ArtFormat::xbin,
                   xbin(2, 1, 16, 4) + "\xC1Q\x4F"
                                       "\xC0R\x4F",
                   2, 1, run(0, 0, "QQ", 0x4F), true},
        FormatCase{"sub_and_nuls_after_the_last_cell_are_a_pad", ArtFormat::xbin,
                   xbin(2, 1, 16, 4) + "\x01\x41\x1F\x42\x1F\x1A\x00\x00\x00"s, 2, 1, run(0, 0, "AB", 0x1F)},
        FormatCase{"run_cut_short_is_damage", ArtFormat::xbin, xbin(4, 1, 16, 4) + "\x03" + pairs("a", 0x1E) + "b", 4,
                   1, run(0, 0, "a", 0x1E) + run(0, 1, " ", 0x07), true},
        FormatCase{"cells_missing_are_damage", ArtFormat::xbin, xbin(3, 2, 16, 0) + pairs("abcd", 0x1E), 3, 2,
                   run(1, 0, "d", 0x1E) + run(1, 1, " ", 0x07), true},
        FormatCase{"header_cut_short", ArtFormat::xbin, "XBIN\x1A\x50", 80, 1, {}, true},
        FormatCase{"width_0", ArtFormat::xbin, xbin(0, 1, 16, 0) + pairs("ab", 0x1E), 80, 1, {{0, 0, ' ', 0x07}}, true},
        FormatCase{"width_65535",
                   ArtFormat::xbin,
                   xbin(65535, 1, 16, 0) + pairs("ab", 0x1E),
                   80,
                   1,
                   {{0, 0, ' ', 0x07}},
                   true},
        FormatCase{"width_4096",
                   ArtFormat::xbin,
                   xbin(4096, 1, 16, 4) + std::string(64, '\xFF').replace(1, 2, "#\x1E"),
                   4096,
                   1,
                   {},
                   true},
        FormatCase{
            "palette_cut_in_half", ArtFormat::xbin, xbin(1, 1, 16, 1) + TEST_PALETTE.substr(0, 24), 1, 1, {}, true},
        FormatCase{"font_height_200_skipped",
                   ArtFormat::xbin,
                   xbin(1, 1, 200, 2) + std::string(200 * 256, 'f') + pairs("k", 0x1E),
                   1,
                   1,
                   run(0, 0, "k", 0x1E),
                   false,
                   false,
                   {},
                   {},
                   true},
        FormatCase{"font_height_200_cut_short",
                   ArtFormat::xbin,
                   xbin(1, 1, 200, 2) + std::string(4096, 'f'),
                   1,
                   1,
                   {{0, 0, ' ', 0x07}},
                   true,
                   false,
                   {},
                   {},
                   true},
        FormatCase{"a_header_of_4096_by_65535_keeps_its_kept_rows", ArtFormat::xbin,
                   xbin(4096, 65535, 16, 0) + pairs("ab", 0x1E), 4096, 1953,
                   run(0, 0, "ab", 0x1E) + run(0, 2, " ", 0x07) + run(1952, 4095, " ", 0x07), true, true}),
    name_of);

// Artworx: 80 to a row after the header; the file's 16 colours picked
// from the 64 of its palette.
INSTANTIATE_TEST_SUITE_P(
    Artworx, FormatTable,
    ::testing::Values(FormatCase{"pairs_80_a_row",
                                 ArtFormat::artworx,
                                 artworx(pairs(std::string(80, 'a') + "b", 0x9E)),
                                 80,
                                 2,
                                 run(0, 79, "a", 0x9E) + run(1, 0, "b", 0x9E),
                                 false,
                                 false,
                                 {},
                                 {},
                                 true,
                                 &ARTWORX_RGB},
                      FormatCase{"header_cut_short", ArtFormat::artworx, artworx("").substr(0, 100), 80, 1, {}, true},
                      FormatCase{"font_cut_short",
                                 ArtFormat::artworx,
                                 artworx("").substr(0, 1000),
                                 80,
                                 1,
                                 {},
                                 true,
                                 false,
                                 {},
                                 {},
                                 true,
                                 &ARTWORX_RGB},
                      FormatCase{"odd_last_byte_ignored",
                                 ArtFormat::artworx,
                                 artworx(pairs("a", 0x1E) + "b"),
                                 80,
                                 1,
                                 run(0, 0, "a", 0x1E) + run(0, 1, " ", 0x07),
                                 false,
                                 false,
                                 {},
                                 {},
                                 true,
                                 &ARTWORX_RGB}),
    name_of);

// iCE Draw: the width from x2, cells up to the font and palette, runs
// started by the pair 1, 0.
INSTANTIATE_TEST_SUITE_P(
    IceDraw, FormatTable,
    ::testing::Values(
        FormatCase{"width_is_x2_plus_1",
                   ArtFormat::ice_draw,
                   ice_draw(3, pairs("abcdef", 0x1E)),
                   4,
                   2,
                   run(0, 0, "abcd", 0x1E) + run(1, 0, "ef", 0x1E) + run(1, 2, " ", 0x07),
                   false,
                   false,
                   {},
                   {},
                   true,
                   &TEST_PALETTE_RGB},
        FormatCase{"run",
                   ArtFormat::ice_draw,
                   ice_draw(3, pairs("a", 0x07) + "\x01\x00"s + le16(5) + "R\x1E" + pairs("z", 0x70)),
                   4,
                   2,
                   run(0, 0, "a", 0x07) + run(0, 1, "RRR", 0x1E) + run(1, 0, "RR", 0x1E) + run(1, 2, "z", 0x70),
                   false,
                   false,
                   {},
                   {},
                   true,
                   &TEST_PALETTE_RGB},
        FormatCase{"glyph_1_with_another_attribute_is_a_cell",
                   ArtFormat::ice_draw,
                   ice_draw(1, "\x01\x07\x00\x01"s),
                   2,
                   1,
                   {{0, 0, 0x01, 0x07}, {0, 1, 0x00, 0x01}},
                   false,
                   false,
                   {},
                   {},
                   true,
                   &TEST_PALETTE_RGB},
        FormatCase{"runs_of_65535_repeated",
                   ArtFormat::ice_draw,
                   ice_draw(79, "\x01\x00\xFF\xFFR\x1E\x01\x00\xFF\xFFS\x1E\x01\x00\xFF\xFFT\x1E"s),
                   80,
                   2458,
                   run(0, 0, "R", 0x1E) + run(819, 14, "R", 0x1E) + run(819, 15, "S", 0x1E) + run(2457, 44, "T", 0x1E) +
                       run(2457, 45, " ", 0x07),
                   false,
                   false,
                   {},
                   {},
                   true,
                   &TEST_PALETTE_RGB},
        FormatCase{"run_of_0",
                   ArtFormat::ice_draw,
                   ice_draw(1,
                            "\x01\x00\x00\x00R\x1E"
                            "ab"s),
                   2,
                   1,
                   run(0, 0, "a", 'b'),
                   false,
                   false,
                   {},
                   {},
                   true,
                   &TEST_PALETTE_RGB},
        FormatCase{"width_above_4096", ArtFormat::ice_draw, ice_draw(4096, pairs("a", 0x1E)), 80, 1, {}, true},
        FormatCase{"width_4096",
                   ArtFormat::ice_draw,
                   ice_draw(4095, pairs("a", 0x1E)),
                   4096,
                   1,
                   run(0, 0, "a", 0x1E),
                   false,
                   false,
                   {},
                   {},
                   true,
                   &TEST_PALETTE_RGB},
        FormatCase{"too_short_for_the_font_and_palette",
                   ArtFormat::ice_draw,
                   ice_draw(3, "").substr(0, 2000),
                   80,
                   1,
                   {},
                   true},
        FormatCase{"run_cut_short_by_the_font",
                   ArtFormat::ice_draw,
                   ice_draw(3, pairs("a", 0x1E) + "\x01\x00\x05"s),
                   4,
                   1,
                   run(0, 0, "a", 0x1E) + run(0, 1, " ", 0x07),
                   true,
                   false,
                   {},
                   {},
                   true,
                   &TEST_PALETTE_RGB},
        FormatCase{"header_cut_short",
                   ArtFormat::ice_draw,
                   "\x04"
                   "1.4\x00"s,
                   80,
                   1,
                   {},
                   true}),
    name_of);

// TundraDraw: glyphs in the current colours, commands 1, 2, 4 and 6; the
// cells' attributes the nearest VGA colours of their RGB.
INSTANTIATE_TEST_SUITE_P(
    Tundra, FormatTable,
    ::testing::Values(
        FormatCase{"glyphs_start_black_on_black", ArtFormat::tundra, TUNDRA + "ab", 80, 1,
                   run(0, 0, "ab", 0x00) + run(0, 2, " ", 0x07)},
        FormatCase{"command_2_new_foreground", ArtFormat::tundra, TUNDRA + "\x02x" + rgb4(0xFF0000) + "y", 80, 1,
                   run(0, 0, "xy", 0x04)},
        FormatCase{"command_4_new_background", ArtFormat::tundra, TUNDRA + "\x04x" + rgb4(0x0000AA) + "y", 80, 1,
                   run(0, 0, "xy", 0x10)},
        FormatCase{"command_6_both", ArtFormat::tundra,
                   TUNDRA + "\x06z" + rgb4(0x55FF55) + rgb4(0xFFFFFF) + "\x02w" + rgb4(0xAA5500), 80, 1,
                   run(0, 0, "z", 0xFA) + run(0, 1, "w", 0xF6)},
        FormatCase{"command_1_position", ArtFormat::tundra, TUNDRA + "a" + at(2, 5) + "pq", 80, 3,
                   run(0, 0, "a", 0x00) + run(2, 5, "pq", 0x00) + run(2, 4, " ", 0x07)},
        FormatCase{"position_up_again", ArtFormat::tundra, TUNDRA + at(3, 0) + "a" + at(0, 1) + "b", 80, 4,
                   run(3, 0, "a", 0x00) + run(0, 1, "b", 0x00)},
        FormatCase{"wrap_at_the_width", ArtFormat::tundra, TUNDRA + std::string(81, 'w'), 80, 2, run(1, 0, "w", 0x00)},
        FormatCase{"column_past_the_width_goes_to_the_next_row", ArtFormat::tundra, TUNDRA + at(0, 200) + "q", 80, 2,
                   run(1, 0, "q", 0x00)},
        FormatCase{"record_width", ArtFormat::tundra, TUNDRA + std::string(41, 'w'), 40, 2, run(1, 0, "w", 0x00), false,
                   false, record(1, 8, 40, 0)},
        FormatCase{
            "other_bytes_are_glyphs",
            ArtFormat::tundra,
            TUNDRA + "\x00\x03\x05\x1A\x18"s,
            80,
            1,
            {{0, 0, 0x00, 0x00}, {0, 1, 0x03, 0x00}, {0, 2, 0x05, 0x00}, {0, 3, 0x1A, 0x00}, {0, 4, 0x18, 0x00}}},
        FormatCase{"stream_ends_inside_a_command", ArtFormat::tundra, TUNDRA + "a\x06z\x00\x01"s, 80, 1,
                   run(0, 0, "a", 0x00) + run(0, 1, " ", 0x07), true},
        FormatCase{"row_2_to_the_31", ArtFormat::tundra, TUNDRA + "a" + at(0x80000000u, 0) + "x", 80, 1,
                   run(0, 0, "a", 0x00), false, true},
        FormatCase{"header_cut_short", ArtFormat::tundra, "\x18TUND", 80, 1, {}, true},
        FormatCase{"other_header", ArtFormat::tundra, "\x18TUNDRA25ab", 80, 1, run(0, 0, "ab", 0x00), true}),
    name_of);

// PCBoard: ANSI art with "@X" colours and "@CLS@", backgrounds all 16.
INSTANTIATE_TEST_SUITE_P(
    PcBoard, FormatTable,
    ::testing::Values(
        FormatCase{"at_x_background_then_foreground", ArtFormat::pcboard, "@X1Eab@X0Fc", 80, 1,
                   run(0, 0, "ab", 0x1E) + run(0, 2, "c", 0x0F)},
        FormatCase{"at_x_either_case_digits_bright_background", ArtFormat::pcboard, "@Xf0x@Xc9y", 80, 1,
                   run(0, 0, "x", 0xF0) + run(0, 1, "y", 0xC9)},
        FormatCase{"lower_case_x_is_text", ArtFormat::pcboard, "@x1Ea", 80, 1, run(0, 0, "@x1Ea", 0x07)},
        FormatCase{"non_hex_digits_are_text", ArtFormat::pcboard, "@XG1a@X1Zb", 80, 1, run(0, 0, "@XG1a@X1Zb", 0x07)},
        FormatCase{"at_cls_at_clears_and_homes", ArtFormat::pcboard, "abc\r\n\r\ndef@CLS@x", 80, 1,
                   run(0, 0, "x", 0x07) + run(0, 1, "  ", 0x07)},
        FormatCase{"cls_in_capitals_only_and_whole", ArtFormat::pcboard, "@cls@@CLSx", 80, 1,
                   run(0, 0, "@cls@@CLSx", 0x07)},
        FormatCase{"at_before_a_code", ArtFormat::pcboard, "@@X1Ea", 80, 1,
                   run(0, 0, "@", 0x07) + run(0, 1, "a", 0x1E)},
        FormatCase{"other_at_is_a_glyph", ArtFormat::pcboard, "a@b @", 80, 1, run(0, 0, "a@b @", 0x07)},
        FormatCase{"ansi_sequences_too", ArtFormat::pcboard,
                   "@X1E"
                   "\x1b[31mx\x1b[2Cy\x1b[0mz",
                   80, 1, run(0, 0, "x", 0x14) + run(0, 3, "y", 0x14) + run(0, 4, "z", 0x07)},
        FormatCase{"code_broken_by_a_line_end", ArtFormat::pcboard, "@X1\nb", 80, 2,
                   run(0, 0, "@X1", 0x07) + run(1, 0, "b", 0x07)},
        FormatCase{"code_at_the_end_of_the_art", ArtFormat::pcboard, "ab@X1", 80, 1, run(0, 0, "ab@X1", 0x07)},
        FormatCase{"code_takes_no_column", ArtFormat::pcboard, std::string(79, '.') + "@X1Eab", 80, 2,
                   run(0, 78, ".", 0x07) + run(0, 79, "a", 0x1E) + run(1, 0, "b", 0x1E)},
        FormatCase{"at_in_the_last_column_then_text", ArtFormat::pcboard, std::string(79, '.') + "@Xz", 80, 2,
                   run(0, 79, "@", 0x07) + run(1, 0, "Xz", 0x07)},
        FormatCase{"sub_ends_the_art", ArtFormat::pcboard, "a\x1A@X1Eb", 80, 1, run(0, 0, "a ", 0x07)},
        FormatCase{"eighty_wide_whatever_the_record", ArtFormat::pcboard, std::string(81, 'w'), 80, 2,
                   run(1, 0, "w", 0x07), false, false, record(1, 4, 160, 0)}),
    name_of);

// TundraDraw's cells keep their own RGB beside the attribute; a canvas of
// another format has none.
TEST(ArtFormats, TundraCellsKeepTheirRgb) {
    // Three cells and two colour pairs: "y" has no command before it and keeps the pair set for
    // "z", while command 4 before "x" changes only the background.
    const std::string art = TUNDRA + "\x06z" + rgb4(0x123456) + rgb4(0xFEDCBA) + "y" + "\x04x" + rgb4(0x000001);
    ArtSettings settings;
    settings.format = ArtFormat::tundra;
    const Canvas canvas = read_art(reinterpret_cast<const uint8_t*>(art.data()), art.size(), settings);
    // One number per column, an index into cell_colours(), with 0 kept for cells that have no RGB
    // of their own. The pointer belongs to the canvas, so the canvas has to outlive it.
    const uint16_t* colours = canvas.colour_row(0);
    ASSERT_NE(colours, nullptr);
    const std::vector<CellRgb>& table = canvas.cell_colours();
    // "x" brought in the newest pair, so its index is the one most likely to lie past the table.
    // It is asserted before the table is indexed.
    ASSERT_LT(colours[2], table.size());
    EXPECT_EQ(table[colours[0]], (CellRgb{0x123456, 0xFEDCBA}));
    EXPECT_EQ(table[colours[1]], (CellRgb{0x123456, 0xFEDCBA}));
    EXPECT_EQ(table[colours[2]], (CellRgb{0x123456, 0x000001}));
    EXPECT_EQ(colours[3], 0);  // never drawn: shown by its attribute

    // The same bytes read as a binary screen. The format is given in the settings, so the
    // TundraDraw signature is taken as ordinary cells, and no row has colours to point at.
    settings.format = ArtFormat::binary;
    const Canvas binary = read_art(reinterpret_cast<const uint8_t*>(art.data()), art.size(), settings);
    EXPECT_EQ(binary.colour_row(0), nullptr);
}

// Past the cell colours the canvas can tell apart, cells show by their
// attribute, the nearest VGA colours.
TEST(ArtFormats, TundraColoursPastTheTableShowByAttribute) {
    std::string art = TUNDRA;
    // Each cell gets a foreground not used before, on a black background, so each one asks for a
    // new entry in the table. The last ten of them, and the white "y" after them, come when it is
    // already full.
    for (uint32_t i = 0; i < ART_MAX_CELL_COLOURS + 10; ++i) art += "\x02x" + rgb4(i);
    art += "\x02y" + rgb4(0xFFFFFF);
    ArtSettings settings;
    settings.format = ArtFormat::tundra;
    const Canvas canvas = read_art(reinterpret_cast<const uint8_t*>(art.data()), art.size(), settings);
    // ART_MAX_CELL_COLOURS + 10 cells come before the "y", so that sum is also its position
    // counted from 0; at 80 columns the quotient is its row and the remainder its column.
    const int32_t last_row = static_cast<int32_t>((ART_MAX_CELL_COLOURS + 10) / 80);
    const int last_column = static_cast<int>((ART_MAX_CELL_COLOURS + 10) % 80);
    // Entries are handed out in order from 1: the first cell, black on black, has 1 and the
    // second, colour 000001, has 2.
    EXPECT_EQ(canvas.colour_row(0)[1], 2);
    // The table is full, so this cell has no entry, and 0 sends the display back to its attribute.
    EXPECT_EQ(canvas.colour_row(last_row)[last_column], 0);
    EXPECT_EQ(canvas.cell(last_row, last_column), ScreenCell{0x0F79});  // 'y' in white
    // One more than the number of pairs, because entry 0 is taken up by the meaning "no colours of
    // its own".
    EXPECT_EQ(canvas.cell_colours().size(), ART_MAX_CELL_COLOURS + 1);
}

// Each RGB to the nearest VGA colour (least sum of squared differences, a
// tie to the lower number), worked out by hand: as a foreground on black,
// then as both colours; the whole table twice, as colours met again.
TEST(ArtFormats, TundraNearestVgaColours) {
    // The values sit on either side of a boundary. AA2A00 is 42 from red and 43 from brown in its
    // green component, so it is 4; AA2B00 is the other way round, so it is 6. For AAAA50, light
    // grey is 90 squared = 8100 away and brown 85 squared + 80 squared = 13625, so it is 7.
    const struct {
        Rgb rgb;
        uint8_t vga;
    } cases[] = {
        {0x000000, 0},  {0xFFFFFF, 15}, {0xFF55FF, 13}, {0xAA5500, 6},
        {0x2A2A2A, 0},  // 3 x 42^2 from black, 3 x 43^2 from dark grey
        {0x2B2B2B, 8},  {0x808080, 7}, {0x7F7F7F, 8},
        {0x000055, 0},  // as far from black as from blue
        {0x0055AA, 1},  // as far from blue as from cyan
        {0x0000FF, 1},  {0xAA2A00, 4}, {0xAA2B00, 6},
        {0xAAAA00, 6},  // where a dark yellow would be: brown
        {0x5AAA00, 2},  {0xAAAA50, 7}, {0xAA6400, 6},
        {0xAAFFFF, 11},  // as far from light cyan as from white
    };
    std::string art = TUNDRA;
    // Each colour makes three cells: "x" resets both colours to black, "f" has the colour as
    // foreground on that black, "b" has it as both. Without the reset, "f" would stand on the
    // previous colour's background. "f" and "b" are literals of their own because they are hex
    // digits and would be taken into the escape before them.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) art += "\x06x" + rgb4(0) + rgb4(0) + "\x02" "f" + rgb4(c.rgb) + "\x04" "b" + rgb4(c.rgb);
    ArtSettings settings;
    settings.format = ArtFormat::tundra;
    const Canvas canvas = read_art(reinterpret_cast<const uint8_t*>(art.data()), art.size(), settings);
    // Counts cells across both passes. 18 colours of three cells, twice, make 108, so the art
    // wraps into a second row and each position is split by 80: cell 107 is row 1, column 27.
    int column = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.rgb << " pass " << pass);
            EXPECT_EQ(canvas.cell(column / 80, column % 80), make_cell('x', 0x00));
            EXPECT_EQ(canvas.cell((column + 1) / 80, (column + 1) % 80), make_cell('f', c.vga));
            // The same number in both halves: 13 gives 13 x 16 + 13 = 0xDD.
            EXPECT_EQ(canvas.cell((column + 2) / 80, (column + 2) % 80), make_cell('b', c.vga << 4 | c.vga));
            column += 3;
        }
}

// The format, first rule that applies.
struct DetectCase {
    const char* name;
    // The first bytes of the file. A plain literal ends at its first NUL here, so the iCE Draw
    // case hands over just the four bytes of its signature.
    std::string head;
    Sauce sauce;
    // Only the extension counts, in either case and after the last dot: "p.bin.ans" is ANSI, and
    // so is "xbin", which has no dot.
    const char* file_name;
    ArtFormat format;
};

// The cases fix the order of the rules: a signature at the start, then a record of data type 5 or
// 6, then the extension, then a character record of file type 4 or 8, and ANSI when none applies.
// A case meant to show one rule beating another needs both to match, with different answers.
class Detect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detect, Format) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(detect_format(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size(), c.sauce, c.file_name),
              c.format);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Detect,
    ::testing::Values(
        DetectCase{"xbin_signature_beats_all", "XBIN\x1A\x50\x00", record(5, 1, 0, 0), "a.pcb", ArtFormat::xbin},
        DetectCase{"tundra_signature", "\x18TUNDRA24", record(1, 1, 80, 0), "a.ans", ArtFormat::tundra},
        DetectCase{"ice_draw_signature",
                   "\x04"
                   "1.4\x00",
                   {},
                   "a.bin",
                   ArtFormat::ice_draw},
        DetectCase{"xbin_without_byte_26", "XBIN\x1B", {}, "a", ArtFormat::ansi},
        DetectCase{"signature_cut_short", "\x18TUNDRA2", {}, "a", ArtFormat::ansi},
        DetectCase{"ice_draw_other_version",
                   "\x04"
                   "1.3",
                   {},
                   "a",
                   ArtFormat::ansi},
        DetectCase{"record_type_5_binary_beats_the_name", "abc", record(5, 80, 0, 0), "a.xb", ArtFormat::binary},
        DetectCase{"record_type_6_xbin", "abc", record(6, 0, 0, 0), "a.ans", ArtFormat::xbin},
        DetectCase{"record_not_present_says_nothing", "abc",
                   [] {
                       // Data type 5 would choose binary, so the expected ANSI shows that the
                       // reader looks at `present` first.
                       Sauce s = record(5, 0, 0, 0);
                       s.present = false;
                       return s;
                   }(),
                   "a", ArtFormat::ansi},
        DetectCase{"bin", "abc", {}, "pic.bin", ArtFormat::binary},
        DetectCase{"BIN_capitals", "abc", {}, "PIC.BIN", ArtFormat::binary},
        DetectCase{"xb", "abc", {}, "dir/p.Xb", ArtFormat::xbin},
        DetectCase{"adf", "abc", {}, "p.adf", ArtFormat::artworx},
        DetectCase{"idf", "abc", {}, "p.IDF", ArtFormat::ice_draw},
        DetectCase{"tnd", "abc", {}, "p.tnd", ArtFormat::tundra},
        DetectCase{"pcb", "abc", {}, "p.pcb", ArtFormat::pcboard},
        DetectCase{"name_beats_a_character_record", "abc", record(1, 8, 80, 0), "p.pcb", ArtFormat::pcboard},
        DetectCase{"extension_is_the_end_of_the_name", "abc", {}, "p.bin.ans", ArtFormat::ansi},
        DetectCase{"no_dot", "abc", {}, "xbin", ArtFormat::ansi},
        DetectCase{"xbin_is_not_bin", "abc", {}, "p.xbin", ArtFormat::ansi},
        DetectCase{"character_file_type_4_pcboard", "abc", record(1, 4, 80, 0), "a.ans", ArtFormat::pcboard},
        DetectCase{"character_file_type_8_tundra", "abc", record(1, 8, 80, 0), "a", ArtFormat::tundra},
        DetectCase{"character_file_types_0_1_2_5_ansi", "abc", record(1, 5, 80, 0), "a", ArtFormat::ansi},
        DetectCase{"character_file_type_1_ansi", "abc", record(1, 1, 80, 0), "a.asc", ArtFormat::ansi},
        DetectCase{"anything_else_ansi", "abc", {}, "FILE_ID.DIZ", ArtFormat::ansi},
        DetectCase{"empty_file", "", {}, "", ArtFormat::ansi}),
    [](const ::testing::TestParamInfo<DetectCase>& info) { return info.param.name; });

// A 128-byte record with the fields the formats read.
std::string sauce_record(int data_type, int file_type, int width, int flags, const std::string& font = "",
                         int comments = 0) {
    // All fields not written below stay zero. The record goes at the very end of a file, so its
    // size must be exactly 128 bytes.
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    r[94] = static_cast<char>(data_type);
    r[95] = static_cast<char>(file_type);
    r[96] = static_cast<char>(width & 0xFF);
    // Low byte first, as in le16.
    r[97] = static_cast<char>(width >> 8 & 0xFF);
    // Only the number of comment lines. The block itself is not made here: a caller that passes 1
    // must put it in front of the record.
    r[104] = static_cast<char>(comments);
    r[105] = static_cast<char>(flags);
    // Overwrites in place, and the NULs behind the name end it. From 106 there is room for 22
    // bytes; a longer name would make the record grow past 128.
    r.replace(106, font.size(), font);
    return r;
}

// Writes the bytes to a real file and takes them through load_canvas, so the search for the
// record, the choice of format and the step to VGA colours are all in play, unlike in read().
// `file` must live until the canvas is loaded.
Canvas load_file(const std::string& bytes, const char* name = "", bool own_colours = false) {
    FixtureFile file(bytes);
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    ArtLoad load;
    // The name the extension rule sees is this one, not the fixture's path. Left empty, it leaves
    // the signature and the record to decide.
    load.name = name;
    load.own_colours = own_colours;
    std::optional<Canvas> canvas = load_canvas(fd, load);
    ::close(fd);
    // The descriptor was opened and closed here; the canvas is moved out of the optional and no
    // longer depends on the file.
    return std::move(*canvas);
}

TEST(LoadFormats, NameRecordAndSignaturePickTheReader) {
    // Four bytes that mean something in every format tried here: two cells as a binary screen,
    // four glyphs as ANSI art.
    const std::string cells = pairs("ab", 0x1E);
    EXPECT_EQ(load_file(cells, "pic.bin").format(), ArtFormat::binary);
    EXPECT_EQ(load_file(cells, "pic.bin").cell(0, 1), ScreenCell{0x1E62});
    // The record's data type 5 wins over ".ans", and its file type 1 makes the screen two columns
    // wide.
    EXPECT_EQ(load_file(cells + sauce_record(5, 1, 0, 0), "pic.ans").width(), 2);
    EXPECT_EQ(load_file(xbin(2, 1, 16, 0) + cells, "").format(), ArtFormat::xbin);
    EXPECT_EQ(load_file(cells, "pic.ans").format(), ArtFormat::ansi);
    // As text, the byte 0x1E is a glyph of its own in column 1, in the default attribute; as a
    // binary screen it was the attribute of "a".
    EXPECT_EQ(load_file(cells, "pic.ans").cell(0, 1), ScreenCell{0x071E});
}

// One SUB before the record is no cell, in the formats that are not text.
TEST(LoadFormats, SubBeforeTheRecordIsNotData) {
    // Two columns wide by the record. If the SUB were counted as data, it would be the attribute
    // of "y" and the second cell would be 0x1A79, as it is in the file without a record.
    const Canvas binary = load_file(pairs("x", 0x1E) + "y\x1A" + sauce_record(5, 1, 0, 0));
    EXPECT_EQ(binary.cell(0, 0), ScreenCell{0x1E78});
    EXPECT_EQ(binary.cell(0, 1), UNDRAWN);  // "y" is an odd last byte
    // Without the record, a last byte 26 is data.
    const Canvas bare = load_file(pairs("x", 0x1E) + "y\x1A", "a.bin");
    EXPECT_EQ(bare.cell(0, 1), ScreenCell{0x1A79});
    // The SUB before the comment block.
    const std::string comment = "COMNT" + std::string(64, 'c');
    // The comment block is 5 + 64 = 69 bytes, and the record's count of 1 is what makes it known.
    // The SUB is then 198 bytes from the end of the file, so a look just before the record would
    // miss it.
    const Canvas commented = load_file(pairs("x", 0x1E) + "y\x1A" + comment + sauce_record(5, 1, 0, 0, "", 1));
    EXPECT_EQ(commented.cell(0, 1), UNDRAWN);
    EXPECT_FALSE(commented.damaged());
}

// iCE Draw's palette is found at the end of the art, before the record.
TEST(LoadFormats, IceDrawPaletteBeforeTheRecord) {
    // SUB and record add 129 bytes behind the palette, so counting back from the end of the file
    // instead of the art would land on the wrong 48 bytes. The signature makes this iCE Draw
    // although the record says it is text. Own colours are asked for, since the palette would be
    // dropped otherwise.
    const Canvas canvas = load_file(ice_draw(1, pairs("ab", 0x21)) + "\x1A" + sauce_record(1, 1, 80, 0), "x.idf", true);
    ASSERT_NE(canvas.palette(), nullptr);
    EXPECT_EQ((*canvas.palette())[4], Rgb{0x0441FB});
    EXPECT_FALSE(canvas.damaged());
    EXPECT_EQ(canvas.cell(0, 1), ScreenCell{0x2162});
}

// Until the terminal shows a file's own colours, load_canvas gives every
// format in the VGA colours: attributes through the file's palette to the
// nearest VGA colour, TundraDraw's RGB dropped (its attributes are the
// nearest already). With own colours asked for, both stay.
TEST(LoadFormats, OwnColoursTakenToTheNearestVga) {
    // Colour 1 of the test palette is 255,0,0: red (4); colour 2 is
    // 0,170,0: green (2); colour 3 is 85,85,85: dark grey (8); colour 4 is
    // 4,65,251: light blue (9).
    const std::string file =
        xbin(4, 1, 16, 1) + TEST_PALETTE + pairs("a", 0x21) + pairs("b", 0x34) + pairs("c", 0x00) + pairs("d", 0x13);
    const Canvas vga = load_file(file);
    EXPECT_EQ(vga.palette(), nullptr);
    // Attribute 0x21 is background 2 and foreground 1. Through the palette they are green and red,
    // VGA 2 and 4, so the cell becomes 0x24 with its glyph unchanged.
    EXPECT_EQ(vga.cell(0, 0), ScreenCell{0x2461});
    // Background 3 becomes 8 and foreground 4 becomes 9. Light blue is the nearest for 4,65,251:
    // 81 squared + 20 squared + 4 squared = 6977, against 10802 for blue.
    EXPECT_EQ(vga.cell(0, 1), ScreenCell{0x8962});
    EXPECT_EQ(vga.cell(0, 2), ScreenCell{0x0063});
    EXPECT_EQ(vga.cell(0, 3), ScreenCell{0x4864});
    const Canvas own = load_file(file, "", true);
    ASSERT_NE(own.palette(), nullptr);
    // The attribute is as in the file, because here its numbers still refer to the file's own
    // palette.
    EXPECT_EQ(own.cell(0, 0), ScreenCell{0x2161});

    const std::string tundra = TUNDRA + "\x06z" + rgb4(0x123456) + rgb4(0xFEDCBA);
    // A null row is how a canvas says that it holds no RGB, the same as for a format that never
    // had any.
    EXPECT_EQ(load_file(tundra).colour_row(0), nullptr);
    EXPECT_NE(load_file(tundra, "", true).colour_row(0), nullptr);
    // 18,52,86 is nearest dark grey; 254,220,186 white.
    EXPECT_EQ(load_file(tundra).cell(0, 0), ScreenCell{0xF87A});
}

// The code page from the record's font name; a file with its own font
// shows code page 437 whatever the name says.
TEST(LoadFormats, CodePageFromTheFontName) {
    // The number in the font's name is the code page.
    EXPECT_EQ(load_file("ab" + sauce_record(1, 1, 80, 0, "IBM VGA 866")).code_page(), 866);
    EXPECT_EQ(load_file("ab" + sauce_record(1, 1, 80, 0, "Amiga Topaz 1+")).code_page(), CODE_PAGE_AMIGA);
    EXPECT_EQ(load_file("ab").code_page(), CODE_PAGE_437);
    // A height of 1 keeps the font at 256 bytes. The "ab" behind it is a single cell, "a" with the
    // attribute 0x62.
    EXPECT_EQ(load_file(xbin(1, 1, 1, 2) + std::string(256, 'f') + "ab" + sauce_record(6, 0, 1, 0, "IBM VGA 866"))
                  .code_page(),
              CODE_PAGE_437);
    // The same file without the font and its flag: now nothing overrides the record, and its name
    // decides again.
    EXPECT_EQ(load_file(xbin(1, 1, 1, 0) + "ab" + sauce_record(6, 0, 1, 0, "IBM VGA 866")).code_page(), 866);
}

// The bound of 64 MiB holds for every format: a binary screen past it is
// cut at the kept rows long before; an iCE Draw file of runs past it is cut.
TEST(LoadFormats, ByteBoundForEveryFormat) {
    // An iCE Draw header for 80 columns, with no cells yet.
    std::string runs =
        "\x04"
        "1.4" +
        le16(0) + le16(0) + le16(79) + le16(0);
    // A run's mark, a count of 0 and the cell to repeat, six bytes that draw nothing. The canvas
    // stays empty however many there are, so the limit on rows cannot end the reading first and it
    // is the limit on bytes that is tested.
    const std::string one_run = "\x01\x00\x00\x00R\x1E"s;  // runs of no cells
    while (runs.size() < (std::size_t{65} << 20)) runs += one_run;
    // Zeros stand in for the font and palette, to make the file complete in form. It is larger
    // than 65 MiB in all, so it lies past the bound with room to spare.
    const Canvas canvas = load_file(runs + std::string(4096 + 48, '\0'), "big.idf");
    EXPECT_TRUE(canvas.cut());
    // Reaching the bound is a limit of the reader, not a fault of the file, so it is reported as
    // cut alone.
    EXPECT_FALSE(canvas.damaged());
}

// The checked-in samples read as made: the binary screen by its record,
// 160 wide with iCE colours; the XBin by its signature, with its palette.
TEST(LoadFormats, Samples) {
    // Takes no name for the load, so only the record or the signature can choose the format.
    // HUEPAGER_SAMPLES has to be a string literal, as it is joined to the "/" beside it when
    // compiled.
    const auto load_sample = [](const char* name) {
        const std::string path = std::string(HUEPAGER_SAMPLES "/") + name;
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0) << path;
        ArtLoad load;
        // Keeps the XBin's palette on the canvas for the checks below; by default it would be
        // dropped and the attributes converted.
        load.own_colours = true;
        std::optional<Canvas> canvas = load_canvas(fd, load);
        ::close(fd);
        return std::move(*canvas);
    };
    const Canvas screen = load_sample("huepager-screen.bin");
    EXPECT_EQ(screen.format(), ArtFormat::binary);
    EXPECT_EQ(screen.width(), 160);
    EXPECT_EQ(screen.rows(), 25);
    // Comes from the record's flags, and the cells with bit 7 set below depend on it.
    EXPECT_TRUE(screen.ice());
    EXPECT_FALSE(screen.damaged());
    EXPECT_EQ(screen.cell(0, 0), ScreenCell{0x1FC9});    // the frame's corners, white on blue
    EXPECT_EQ(screen.cell(0, 159), ScreenCell{0x1FBB});
    EXPECT_EQ(screen.cell(24, 159), ScreenCell{0x1FBC});
    EXPECT_EQ(screen.cell(2, 10), ScreenCell{0x0E31});   // the ruler's "1" in yellow
    EXPECT_EQ(screen.cell(4, 1), ScreenCell{0x0FB0});    // white on black
    // With iCE colours the high four bits are a plain background number, 15 here. Without them bit
    // 7 would mean blink and the attribute would be read as 0x70.
    EXPECT_EQ(screen.cell(4, 158), ScreenCell{0xF0B0});  // black on bright white
    EXPECT_EQ(screen.cell(21, 54), ScreenCell{0x9F48});  // "H" on light blue

    const Canvas xbin = load_sample("huepager-palette.xb");
    EXPECT_EQ(xbin.format(), ArtFormat::xbin);
    EXPECT_EQ(xbin.width(), 80);
    EXPECT_EQ(xbin.rows(), 20);
    EXPECT_FALSE(xbin.damaged());
    ASSERT_NE(xbin.palette(), nullptr);
    // 4 x 4 + 0 = 16, 6 x 4 + 0 = 24 and 48 x 4 + 3 = 195, so 10, 18 and C3.
    EXPECT_EQ((*xbin.palette())[0], Rgb{0x1018C3});   // 4, 6, 48 of 63
    // The maximum, 63, reaches the full 255: 63 x 4 + 3. The others are 6 x 4 = 24 and 8 x 4 = 32.
    EXPECT_EQ((*xbin.palette())[15], Rgb{0xFF1820});  // 63, 6, 8
    // Glyph 0xDB is code page 437's full block, which fills the cell with its foreground, so what
    // shows is the file's colour 0.
    EXPECT_EQ(xbin.cell(0, 0), ScreenCell{0x10DB});
    EXPECT_EQ(xbin.cell(17, 22), ScreenCell{0x0F48});
}

}  // namespace
