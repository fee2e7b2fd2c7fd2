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
#include "support/test_support.h"

namespace {

using namespace std::string_literals;

struct Cell {
    int row;
    int column;
    uint8_t glyph;
    uint8_t attr;
};

std::vector<Cell> run(int row, int column, const std::string& text, uint8_t attr) {
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < text.size(); ++i)
        cells.push_back({row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr});
    return cells;
}

std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `text`'s glyphs, each followed by `attr`.
std::string pairs(const std::string& text, uint8_t attr) {
    std::string out;
    for (char c : text) {
        out += c;
        out += static_cast<char>(attr);
    }
    return out;
}

// Artworx: a version byte, 64 colours of which the file's 16 are picked,
// a font, the cells.
std::string artworx(const std::string& cells) {
    std::string palette(192, '\0');
    const auto set = [&palette](int entry, const std::string& rgb) { palette.replace(3 * entry, 3, rgb); };
    set(6, "\x3F\0\x3F"s);   // not among the 16
    set(7, "\x2A\x2A\x2A"s);  // colour 7
    set(20, "\x2A\x15\0"s);   // colour 6
    set(56, "\x15\x15\x15"s); // colour 8
    set(63, "\x3F\x3F\x3F"s); // colour 15
    return "\x01" + palette + std::string(4096, '\x55') + cells;
}
const Palette ARTWORX_RGB = {0, 0, 0, 0, 0, 0, 0xAA5500, 0xAAAAAA, 0x555555, 0, 0, 0, 0, 0, 0, 0xFFFFFF};
struct FormatCase {
    const char* name;
    ArtFormat format;
    std::string art;
    int width;
    int32_t rows;
    std::vector<Cell> cells;
    bool damaged = false;
    bool cut = false;
    Sauce sauce = {};
    std::optional<bool> ice = {};
    bool own_font = false;
    const Palette* palette = nullptr;
};

Sauce record(uint8_t data_type, uint8_t file_type, uint16_t width, uint8_t flags) {
    Sauce s;
    s.present = true;
    s.data_type = data_type;
    s.file_type = file_type;
    s.width_field = width;
    s.flags = flags;
    return s;
}

Canvas read(const FormatCase& c) {
    ArtSettings settings;
    settings.format = c.format;
    settings.sauce = c.sauce;
    settings.ice = c.ice;
    return read_art(reinterpret_cast<const uint8_t*>(c.art.data()), c.art.size(), settings);
}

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
    if (c.palette == nullptr) {
        EXPECT_EQ(canvas.palette(), nullptr);
    } else {
        ASSERT_NE(canvas.palette(), nullptr);
        for (int i = 0; i < 16; ++i) EXPECT_EQ((*canvas.palette())[i], (*c.palette)[i]) << "colour " << i;
    }
    for (const Cell& want : c.cells) {
        const ScreenCell got = canvas.cell(want.row, want.column);
        EXPECT_EQ(got, static_cast<ScreenCell>(want.attr << 8 | want.glyph))
            << "at row " << want.row << " column " << want.column << ": got glyph 0x" << std::hex
            << int{cell_char(got)} << " attribute 0x" << int{cell_attr(got)};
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
    settings.length = static_cast<int64_t>(c.art.size());
    const std::unique_ptr<ArtReader> reader = make_art_reader(settings);
    for (char b : c.art) {
        const auto byte = static_cast<uint8_t>(b);
        if (!reader->feed(&byte, 1)) break;
    }
    const Canvas pieces = reader->finish(false);
    ASSERT_EQ(pieces.width(), whole.width());
    ASSERT_EQ(pieces.rows(), whole.rows());
    EXPECT_EQ(pieces.damaged(), whole.damaged());
    EXPECT_EQ(pieces.cut(), whole.cut());
    EXPECT_EQ(pieces.palette() != nullptr, whole.palette() != nullptr);
    for (int32_t row = 0; row < std::min(whole.rows(), 64); ++row)
        for (int column = 0; column < whole.width(); ++column)
            ASSERT_EQ(pieces.cell(row, column), whole.cell(row, column)) << row << "," << column;
}

std::string name_of(const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; }

constexpr ScreenCell UNDRAWN = 0x0720;
// Binary screens: pairs of glyph and attribute, 160 wide or twice the
// record's file type; bit 7 blink, or a bright background with iCE colours.
INSTANTIATE_TEST_SUITE_P(
    Binary, FormatTable,
    ::testing::Values(
        FormatCase{"pairs_row_by_row_160_wide", ArtFormat::binary, std::string(320, 'x').replace(1, 1, "\x1E") + pairs("yz", 0x07), 160, 2,
                   {{0, 0, 'x', 0x1E}, {0, 1, 'x', 'x'}, {0, 159, 'x', 'x'}, {1, 0, 'y', 0x07}, {1, 1, 'z', 0x07}, {1, 2, ' ', 0x07}}},
        FormatCase{"width_twice_the_file_type", ArtFormat::binary, pairs(std::string(80, 'a') + "b", 0x1E), 80, 2,
                   run(0, 79, "a", 0x1E) + run(1, 0, "b", 0x1E) + run(1, 1, " ", 0x07), false, false, record(5, 40, 0, 0)},
        FormatCase{"file_type_0_is_160_wide", ArtFormat::binary, pairs("ab", 0x1E), 160, 1, run(0, 0, "ab", 0x1E), false,
                   false, record(5, 0, 0, 0)},
        FormatCase{"character_record_does_not_give_the_width", ArtFormat::binary, pairs("ab", 0x1E), 160, 1,
                   run(0, 0, "ab", 0x1E), false, false, record(1, 1, 80, 0)},
        FormatCase{"odd_last_byte_ignored", ArtFormat::binary, pairs("ab", 0x1E) + "c", 160, 1,
                   run(0, 0, "ab", 0x1E) + run(0, 2, " ", 0x07)},
        FormatCase{"last_row_as_far_as_it_goes", ArtFormat::binary, pairs("abc", 0x2F), 2, 2,
                   run(0, 0, "ab", 0x2F) + run(1, 0, "c", 0x2F) + run(1, 1, " ", 0x07), false, false, record(5, 1, 0, 0)},
        FormatCase{"bit_7_is_blink_without_ice", ArtFormat::binary, pairs("x", 0x9E) + pairs("y", 0xF0), 160, 1,
                   run(0, 0, "x", 0x1E) + run(0, 1, "y", 0x70)},
        FormatCase{"bit_7_bright_background_with_the_record_ice", ArtFormat::binary, pairs("x", 0x9E), 160, 1,
                   run(0, 0, "x", 0x9E), false, false, record(5, 80, 0, 1)},
        FormatCase{"ice_by_hand_whatever_the_record", ArtFormat::binary, pairs("x", 0x9E), 160, 1, run(0, 0, "x", 0x9E),
                   false, false, record(5, 80, 0, 0), true},
        FormatCase{"ice_off_by_hand", ArtFormat::binary, pairs("x", 0x9E), 160, 1, run(0, 0, "x", 0x1E), false, false,
                   record(5, 80, 0, 1), false},
        FormatCase{"every_byte_a_glyph", ArtFormat::binary, "\x1A\x07\x1B\x07\x0A\x07\x00\x07"s, 160, 1,
                   {{0, 0, 0x1A, 0x07}, {0, 1, 0x1B, 0x07}, {0, 2, 0x0A, 0x07}, {0, 3, 0x00, 0x07}}},
        FormatCase{"empty", ArtFormat::binary, "", 160, 1, {{0, 0, ' ', 0x07}}}),
    name_of);

// Artworx: 80 to a row after the header; the file's 16 colours picked
// from the 64 of its palette.
INSTANTIATE_TEST_SUITE_P(
    Artworx, FormatTable,
    ::testing::Values(
        FormatCase{"pairs_80_a_row", ArtFormat::artworx, artworx(pairs(std::string(80, 'a') + "b", 0x9E)), 80, 2,
                   run(0, 79, "a", 0x9E) + run(1, 0, "b", 0x9E), false, false, {}, {}, true, &ARTWORX_RGB},
        FormatCase{"header_cut_short", ArtFormat::artworx, artworx("").substr(0, 100), 80, 1, {}, true},
        FormatCase{"font_cut_short", ArtFormat::artworx, artworx("").substr(0, 1000), 80, 1, {}, true, false, {}, {},
                   true, &ARTWORX_RGB},
        FormatCase{"odd_last_byte_ignored", ArtFormat::artworx, artworx(pairs("a", 0x1E) + "b"), 80, 1,
                   run(0, 0, "a", 0x1E) + run(0, 1, " ", 0x07), false, false, {}, {}, true, &ARTWORX_RGB}),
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
        FormatCase{"cls_in_capitals_only_and_whole", ArtFormat::pcboard, "@cls@@CLSx", 80, 1, run(0, 0, "@cls@@CLSx", 0x07)},
        FormatCase{"at_before_a_code", ArtFormat::pcboard, "@@X1Ea", 80, 1, run(0, 0, "@", 0x07) + run(0, 1, "a", 0x1E)},
        FormatCase{"other_at_is_a_glyph", ArtFormat::pcboard, "a@b @", 80, 1, run(0, 0, "a@b @", 0x07)},
        FormatCase{"ansi_sequences_too", ArtFormat::pcboard, "@X1E" "\x1b[31mx\x1b[2Cy\x1b[0mz", 80, 1,
                   run(0, 0, "x", 0x14) + run(0, 3, "y", 0x14) + run(0, 4, "z", 0x07)},
        FormatCase{"code_broken_by_a_line_end", ArtFormat::pcboard, "@X1\nb", 80, 2, run(0, 0, "@X1", 0x07) + run(1, 0, "b", 0x07)},
        FormatCase{"code_at_the_end_of_the_art", ArtFormat::pcboard, "ab@X1", 80, 1, run(0, 0, "ab@X1", 0x07)},
        FormatCase{"code_takes_no_column", ArtFormat::pcboard, std::string(79, '.') + "@X1Eab", 80, 2,
                   run(0, 78, ".", 0x07) + run(0, 79, "a", 0x1E) + run(1, 0, "b", 0x1E)},
        FormatCase{"at_in_the_last_column_then_text", ArtFormat::pcboard, std::string(79, '.') + "@Xz", 80, 2,
                   run(0, 79, "@", 0x07) + run(1, 0, "Xz", 0x07)},
        FormatCase{"sub_ends_the_art", ArtFormat::pcboard, "a\x1A@X1Eb", 80, 1, run(0, 0, "a ", 0x07)},
        FormatCase{"eighty_wide_whatever_the_record", ArtFormat::pcboard, std::string(81, 'w'), 80, 2, run(1, 0, "w", 0x07),
                   false, false, record(1, 4, 160, 0)}),
    name_of);

// The format, first rule that applies.
struct DetectCase {
    const char* name;
    std::string head;
    Sauce sauce;
    const char* file_name;
    ArtFormat format;
};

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
        DetectCase{"ice_draw_signature", "\x04" "1.4\x00", {}, "a.bin", ArtFormat::ice_draw},
        DetectCase{"xbin_without_byte_26", "XBIN\x1B", {}, "a", ArtFormat::ansi},
        DetectCase{"signature_cut_short", "\x18TUNDRA2", {}, "a", ArtFormat::ansi},
        DetectCase{"ice_draw_other_version", "\x04" "1.3", {}, "a", ArtFormat::ansi},
        DetectCase{"record_type_5_binary_beats_the_name", "abc", record(5, 80, 0, 0), "a.xb", ArtFormat::binary},
        DetectCase{"record_type_6_xbin", "abc", record(6, 0, 0, 0), "a.ans", ArtFormat::xbin},
        DetectCase{"record_not_present_says_nothing", "abc", [] { Sauce s = record(5, 0, 0, 0); s.present = false; return s; }(), "a", ArtFormat::ansi},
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

}  // namespace
