// The canvas builder, one row of the table per rule of the art's byte
// syntax: the art, its width and colour mode, and the cells it must leave,
// each written out as glyph and attribute (0x1E is yellow on blue). Cells
// not listed are not checked; the row count and the cut flag always are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "art/ansi_reader.h"
#include "unit/expected_cells.h"

namespace {

using namespace std::string_literals;

// The escape byte is kept as a string literal so the compiler can join it to its neighbours, as in
// ESC "[31m". The hex escape ends with its own literal, so a following hex digit cannot be taken
// into it. The split in "\x0E" "b" is there for the same reason: unsplit, the b would be read as a
// third hex digit.
#define ESC "\x1b"

// One row of a table: the input first, then what the finished canvas must report. The members are
// filled by position, so a new one belongs at the end and needs a default, or the existing rows
// stop matching.
struct CanvasCase {
    // In cases() the name also becomes the name of a generated test, so there it must be unique
    // and hold only letters, digits and underscores, as GoogleTest requires. In erase_cases() it
    // appears only in failure messages.
    const char* name;
    // A std::string rather than a C string, because the art may hold NUL bytes. A literal with a
    // NUL in it needs the s suffix, or the string would stop at that byte.
    std::string art;
    int width;
    bool ice;
    // The expected count is the lowest row drawn or erased plus one, and 1 when nothing was.
    // Cursor moves alone do not raise it: an x on row 0 followed by moves down to row 39 still
    // gives 1.
    int32_t rows;
    // Each cell is row, column, glyph and attribute, with rows and columns counted from 0. The
    // list may be empty, and then only the canvas-wide values are compared.
    std::vector<Cell> cells;
    // No row of the two tables sets this, so they all expect an uncut canvas. The row limit has
    // its own table, BoundCase.
    bool cut = false;
};

// The glyph 'x' after each SGR sequence of `sequences`, one per column,
// expected in the attributes `attrs`.
std::string swatch(const std::vector<std::string>& sequences) {
    // The result is one row of x glyphs, so the list must be no longer than the canvas is wide.
    // The longest list here has 16 entries, on 80 columns.
    std::string art;
    // The reset in front of each entry keeps colours, bold, blink and invert from leaking into the
    // next column. An entry brings its own final byte, so "31m" becomes a reset, ESC[31m and x,
    // while "1;255;0;0t" works just as well. It may also carry further whole sequences after the
    // first.
    for (const std::string& s : sequences) art += ESC "[0m" ESC "[" + s + "x";
    return art;
}
// The counterpart of swatch(): entry i of one list must describe entry i of the other. An
// attribute holds the background in its high four bits and the foreground in its low four, so 0x17
// is light grey on blue.
std::vector<Cell> swatch_cells(const std::vector<uint8_t>& attrs) {
    std::vector<Cell> cells;
    // The index serves as the column because swatch() draws exactly one glyph per entry, starting
    // at the top left. The cast is needed because braces do not allow a size_t to narrow to int.
    for (std::size_t i = 0; i < attrs.size(); ++i) cells.push_back({0, static_cast<int>(i), 'x', attrs[i]});
    return cells;
}

// Used by the parameterised suite and again by the byte-by-byte test, so a row added here is
// checked both with the art in one piece and with it split at each byte.
const std::vector<CanvasCase>& cases() {
    // Built on the first call, so it is ready whatever the order of static initialisation. As an
    // example of the wrap rows, "abcd" at width 4 leaves the cursor past the last column. The CR
    // that follows first settles the wrap to row 1, then goes to column 0, and the LF goes on to
    // row 2. The X therefore lands on row 2, with an empty row 1 above it and a count of 3.
    static const std::vector<CanvasCase> table = {
        // The wrap, settled before each byte.
        {"glyph_in_last_column_sends_next_to_next_row", "abcdX", 4, false, 2, run(0, 0, "abcd", 0x07) + run(1, 0, "X", 0x07)},
        {"full_row_then_crlf_leaves_one_empty_row", "abcd\r\nX", 4, false, 3,
         run(0, 0, "abcd", 0x07) + run(1, 0, "    ", 0x07) + run(2, 0, "X", 0x07)},
        {"full_row_then_lf_alone_skips_a_row_too", "abcd\nX", 4, false, 3, run(2, 0, "X", 0x07)},
        {"wrap_before_a_sequence_so_cursor_up_lands_on_the_full_row", "abcd" ESC "[AX", 4, false, 1,
         run(0, 0, "Xbcd", 0x07)},
        {"eighty_column_default_width_wraps_at_80", std::string(80, '#') + "Y", 80, false, 2,
         run(0, 79, "#", 0x07) + run(1, 0, "Y", 0x07)},

        // Line ends and tabs.
        {"lf_goes_down_to_column_0", "ab\ncd", 80, false, 2, run(0, 0, "ab", 0x07) + run(1, 0, "cd", 0x07)},
        {"cr_goes_to_column_0", "abc\rX", 80, false, 1, run(0, 0, "Xbc", 0x07)},
        {"tab_to_next_multiple_of_8", "a\tb\tc", 80, false, 1,
         run(0, 0, "a", 0x07) + run(0, 1, "       ", 0x07) + run(0, 8, "b", 0x07) + run(0, 16, "c", 0x07)},
        {"tab_on_a_multiple_of_8_goes_to_the_next", "abcdefgh\tX", 80, false, 1, run(0, 16, "X", 0x07)},
        {"tab_at_most_w_then_wraps", "abcdefghi\tX", 10, false, 2, run(0, 8, "i", 0x07) + run(1, 0, "X", 0x07)},
        {"two_tabs_stop_at_w", "ab\t\tX", 10, false, 2, run(1, 0, "X", 0x07)},

        // SUB ends the art, inside a sequence too.
        {"sub_ends_the_art", "ab\x1A" "cd\nef", 80, false, 1, run(0, 0, "ab  ", 0x07)},
        {"sub_inside_a_sequence_ends_the_art", "a" ESC "[1\x1A" "b", 80, false, 1, run(0, 0, "a ", 0x07)},

        // ESC not followed by "[".
        {"lone_esc_dropped_next_byte_drawn", "a" ESC "Xb", 80, false, 1, run(0, 0, "aXb", 0x07)},
        {"esc_esc_bracket_is_one_sequence", ESC ESC "[2Cx", 80, false, 1, run(0, 0, "  x", 0x07)},
        {"esc_then_lf_the_lf_moves", "a" ESC "\nb", 80, false, 2, run(1, 0, "b", 0x07)},

        // Every other byte is a glyph, NUL and 255 included.
        {"control_and_high_bytes_are_glyphs", "a\0\x01\x7F\xFF\x08"s, 80, false, 1,
         {{0, 0, 'a', 0x07}, {0, 1, 0x00, 0x07}, {0, 2, 0x01, 0x07}, {0, 3, 0x7F, 0x07}, {0, 4, 0xFF, 0x07},
          {0, 5, 0x08, 0x07}}},

        // Cursor moves: A B C D with default, 0 and bounds.
        {"A_up_one", "\n\n" ESC "[Ax", 80, false, 2, run(1, 0, "x", 0x07)},
        {"A_zero_counts_as_one", "\n\n" ESC "[0Ax", 80, false, 2, run(1, 0, "x", 0x07)},
        {"A_not_below_row_0", "\nb" ESC "[5Ax", 80, false, 2, run(0, 1, "x", 0x07) + run(1, 0, "b", 0x07)},
        {"B_down", "a" ESC "[Bb" ESC "[3Bc", 80, false, 5, run(0, 0, "a", 0x07) + run(1, 1, "b", 0x07) + run(4, 2, "c", 0x07)},
        {"B_zero_counts_as_one", ESC "[0Bx", 80, false, 2, run(1, 0, "x", 0x07)},
        {"C_forward", ESC "[Ca" ESC "[5Cb" ESC "[0Cc", 80, false, 1,
         run(0, 0, " a     b c", 0x07)},
        {"C_at_most_w_then_wraps", "ab" ESC "[99Cx", 10, false, 2, run(0, 0, "ab        ", 0x07) + run(1, 0, "x", 0x07)},
        {"D_back", "abc" ESC "[Dx\nabc" ESC "[0Dx\nabcd" ESC "[2Dx", 80, false, 3,
         run(0, 0, "abx", 0x07) + run(1, 0, "abx", 0x07) + run(2, 0, "abxd", 0x07)},
        {"D_not_below_column_0", "abc" ESC "[9Dx", 80, false, 1, run(0, 0, "xbc", 0x07)},

        // H and f: rows count from the top of the canvas.
        {"H_row_and_column", "abc" ESC "[3;5Hx", 80, false, 3, run(2, 4, "x", 0x07)},
        {"H_defaults_to_home", "\n\nabc" ESC "[Hx", 80, false, 3, run(0, 0, "x", 0x07) + run(2, 0, "abc", 0x07)},
        {"H_empty_row_parameter", "\n\n" ESC "[;5Hx", 80, false, 1, run(0, 4, "x", 0x07)},
        {"H_row_only", ESC "[5Hx", 80, false, 5, run(4, 0, "x", 0x07)},
        {"H_zeros_count_as_one", "\n\n" ESC "[0;0Hx", 80, false, 1, run(0, 0, "x", 0x07)},
        {"H_column_at_most_w_minus_1", ESC "[1;99Hxy", 10, false, 2, run(0, 9, "x", 0x07) + run(1, 0, "y", 0x07)},
        {"f_like_H", ESC "[2;3fx", 80, false, 2, run(1, 2, "x", 0x07)},

        // Save and restore.
        {"s_and_u", "ab" ESC "[s" ESC "[3;10Hc" ESC "[ud", 80, false, 3, run(0, 0, "abd", 0x07) + run(2, 9, "c", 0x07)},
        {"u_without_s_goes_home", "\n\nab" ESC "[ux", 80, false, 3, run(0, 0, "x", 0x07)},

        // J: only 2 clears.
        {"J2_clears_canvas_and_homes", "\n\nabc" ESC "[2Jx", 80, false, 1, run(0, 0, "x  ", 0x07)},
        {"J2_keeps_the_colour", ESC "[44mab" ESC "[2Jx", 80, false, 1, run(0, 0, "x", 0x17) + run(0, 1, " ", 0x07)},
        {"J0_J1_J3_no_effect", "abc" ESC "[J" ESC "[1J" ESC "[0J" ESC "[3Jx", 80, false, 1, run(0, 0, "abcx", 0x07)},

        // K: erased cells are blanks in the current attribute.
        {"K_from_cursor_to_end", "abcdef" ESC "[3D" ESC "[44m" ESC "[K", 80, false, 1,
         run(0, 0, "abc", 0x07) + run(0, 3, "   ", 0x17) + run(0, 79, " ", 0x17)},
        {"K0_like_K", "abcdef" ESC "[3D" ESC "[44m" ESC "[0K", 80, false, 1, run(0, 2, "c", 0x07) + run(0, 3, " ", 0x17)},
        {"K1_from_start_to_cursor", "abcdef" ESC "[3D" ESC "[44m" ESC "[1K", 80, false, 1,
         run(0, 0, "    ", 0x17) + run(0, 4, "ef", 0x07) + run(0, 6, " ", 0x07)},
        {"K2_whole_row", "abcdef" ESC "[3D" ESC "[44m" ESC "[2K", 80, false, 1,
         run(0, 0, "      ", 0x17) + run(0, 79, " ", 0x17)},
        {"K3_no_effect", "abcdef" ESC "[3D" ESC "[44m" ESC "[3K", 80, false, 1, run(0, 0, "abcdef ", 0x07)},
        {"K_then_draw_over", ESC "[41m" ESC "[K" ESC "[0mx", 80, false, 1, run(0, 0, "x", 0x07) + run(0, 1, " ", 0x47)},

        // Other and unknown final bytes.
        {"unknown_final_no_effect", ESC "[5Z" ESC "[3@" ESC "[2~" ESC "[4hx", 80, false, 1, run(0, 0, "x", 0x07)},
        {"final_byte_is_not_drawn", ESC "[31mm", 80, false, 1, run(0, 0, "m", 0x04) + run(0, 1, " ", 0x07)},

        // Parameters: the 9999 cap.
        {"numbers_above_9999_count_as_9999_B", ESC "[123456Bx", 80, false, 10000, run(9999, 0, "x", 0x07)},
        {"numbers_above_9999_count_as_9999_H", ESC "[99999;3Hx", 80, false, 9999, run(9998, 2, "x", 0x07)},
        {"numbers_above_9999_C_stops_at_w", ESC "[00000000000000000000000000000000000000009999999Cx", 80, false, 2,
         run(1, 0, "x", 0x07)},

        // Private sequences have no effect.
        {"private_question_mark_h", ESC "[?7hx", 80, false, 1, run(0, 0, "x", 0x07)},
        {"private_move", ESC "[?5Cx" ESC "[<2Bx" ESC "[3>Cx" ESC "[=1Dx", 80, false, 1, run(0, 0, "xxxx", 0x07)},
        {"private_in_second_parameter_of_m", ESC "[1;?5mx", 80, false, 1, run(0, 0, "x", 0x07)},
        {"private_m_after_colour", ESC "[31mx" ESC "[=44;1mx", 80, false, 1, run(0, 0, "xx", 0x04)},

        // A byte outside the ranges ends the sequence; it is then handled.
        {"space_ends_a_sequence_and_is_drawn", ESC "[1;31 x", 80, false, 1, run(0, 0, " x", 0x07)},
        {"colon_is_not_a_parameter_byte", ESC "[38:5:1mx", 80, false, 1, run(0, 0, ":5:1mx", 0x07)},
        {"lf_ends_a_sequence_and_moves", ESC "[3\nx", 80, false, 2, run(1, 0, "x", 0x07)},
        {"cr_ends_a_sequence", "ab" ESC "[1\rx", 80, false, 1, run(0, 0, "xb", 0x07)},
        {"esc_ends_a_sequence_and_starts_one", ESC "[31" ESC "[32mx", 80, false, 1, run(0, 0, "x", 0x02)},
        {"high_byte_ends_a_sequence", ESC "[5\xDB" "x", 80, false, 1, run(0, 0, "\xDBx", 0x07)},

        // The art ends inside a sequence.
        {"ends_inside_a_sequence", "ab" ESC "[2", 80, false, 1, run(0, 0, "ab", 0x07)},
        {"ends_right_after_esc_bracket", "ab" ESC "[", 80, false, 1, run(0, 0, "ab", 0x07)},
        {"ends_right_after_esc", "ab" ESC, 80, false, 1, run(0, 0, "ab", 0x07)},
        {"sub_inside_m_keeps_the_colour", ESC "[44mx" ESC "[31\x1A", 80, false, 1, run(0, 0, "x", 0x17)},

        // m: each colour parameter.
        {"m_foregrounds_30_to_37", swatch({"30m", "31m", "32m", "33m", "34m", "35m", "36m", "37m"}), 80, false, 1,
         swatch_cells({0x00, 0x04, 0x02, 0x06, 0x01, 0x05, 0x03, 0x07})},
        {"m_backgrounds_40_to_47", swatch({"40m", "41m", "42m", "43m", "44m", "45m", "46m", "47m"}), 80, false, 1,
         swatch_cells({0x07, 0x47, 0x27, 0x67, 0x17, 0x57, 0x37, 0x77})},
        {"m_bright_foregrounds_90_to_97", swatch({"90m", "91m", "92m", "93m", "94m", "95m", "96m", "97m"}), 80, false, 1,
         swatch_cells({0x08, 0x0C, 0x0A, 0x0E, 0x09, 0x0D, 0x0B, 0x0F})},
        {"m_bright_backgrounds_100_to_107_without_ice",
         swatch({"100m", "101m", "102m", "103m", "104m", "105m", "106m", "107m"}), 80, false, 1,
         swatch_cells({0x87, 0xC7, 0xA7, 0xE7, 0x97, 0xD7, 0xB7, 0xF7})},
        {"m_39_and_49_defaults", swatch({"31;44;39m", "31;44;49m"}), 80, false, 1, swatch_cells({0x17, 0x04})},
        {"m_0_and_empty_and_none_reset",
         swatch({"1;5;7;31;44;0m", "1;31;44;m", "1;31;44m" ESC "[m", "31;;44m"}), 80, true, 1,
         swatch_cells({0x07, 0x07, 0x07, 0x17})},
        {"m_yellow_on_blue", ESC "[0;1;33;44mx" ESC "[22mx", 80, false, 1, run(0, 0, "x", 0x1E) + run(0, 1, "x", 0x16)},
        {"m_unknown_parameters_no_effect", ESC "[31;2;3;4;8;9;53;99;108;200mx", 80, false, 1, run(0, 0, "x", 0x04)},

        // Bold is a flag on the foreground's bright bit.
        {"bold_is_a_flag", swatch({"1;1;31m", "1m" ESC "[1m" ESC "[22;31m", "1;91m", "91;22m"}), 80, false, 1,
         swatch_cells({0x0C, 0x04, 0x0C, 0x0C})},
        {"bold_applies_to_later_colours", ESC "[1m" ESC "[34mx" ESC "[30mx", 80, false, 1,
         run(0, 0, "x", 0x09) + run(0, 1, "x", 0x08)},

        // Blink: the background's bright bit only with iCE colours.
        {"blink_without_ice_shows_nothing", swatch({"5;44m", "6;44m", "5;37;40m"}), 80, false, 1,
         swatch_cells({0x17, 0x17, 0x07})},
        {"blink_with_ice_brightens_background", swatch({"5;44m", "6;44m", "5;37;40m", "5;44m" ESC "[25m"}), 80, true,
         1, swatch_cells({0x97, 0x97, 0x87, 0x17})},
        {"ice_without_blink_is_plain", ESC "[44mx", 80, true, 1, run(0, 0, "x", 0x17)},

        // Invert: fg <- bg bits 0-2 + fg bright bit; bg <- fg bits 0-2.
        {"invert_default_colours", swatch({"7m", "7;27m"}), 80, false, 1, swatch_cells({0x70, 0x07})},
        {"invert_keeps_bold_on_the_foreground", ESC "[1;7;33;44mx", 80, false, 1, run(0, 0, "x", 0x69)},
        {"invert_drops_bright_of_background", ESC "[7;93;104mx", 80, false, 1, run(0, 0, "x", 0x69)},
        {"invert_with_ice_blink", ESC "[5;7;33;44mx", 80, true, 1, run(0, 0, "x", 0x61)},
        {"invert_with_bright_background_and_plain_foreground", ESC "[7;31;105mx", 80, false, 1, run(0, 0, "x", 0x45)},
        {"invert_erase_uses_drawn_attribute", "ab" ESC "[7;32m" ESC "[2D" ESC "[K", 80, false, 1,
         run(0, 0, "  ", 0x20)},

        // 38;5;N and 48;5;N: 0 to 15 as the ANSI colours, the cube and the
        // grey ramp to the nearest VGA colour.
        {"m_256_first_sixteen",
         swatch({"38;5;0m", "38;5;1m", "38;5;2m", "38;5;3m", "38;5;4m", "38;5;5m", "38;5;6m", "38;5;7m", "38;5;8m",
                 "38;5;9m", "38;5;10m", "38;5;11m", "38;5;12m", "38;5;13m", "38;5;14m", "38;5;15m"}),
         80, false, 1,
         swatch_cells({0x00, 0x04, 0x02, 0x06, 0x01, 0x05, 0x03, 0x07, 0x08, 0x0C, 0x0A, 0x0E, 0x09, 0x0D, 0x0B,
                       0x0F})},
        // Cube 16 (0,0,0), 21 (0,0,255), 46 (0,255,0), 196 (255,0,0),
        // 226 (255,255,0), 231 (255,255,255), 208 (255,135,0): as far from
        // brown as from light red, so brown.
        {"m_256_cube", swatch({"38;5;16m", "38;5;21m", "38;5;46m", "38;5;196m", "38;5;226m", "38;5;231m", "38;5;208m"}),
         80, false, 1, swatch_cells({0x00, 0x01, 0x02, 0x04, 0x0E, 0x0F, 0x06})},
        // Grey 232 (8), 243 (118), 244 (128), 255 (238).
        {"m_256_grey", swatch({"38;5;232m", "38;5;243m", "38;5;244m", "38;5;255m"}), 80, false, 1,
         swatch_cells({0x00, 0x08, 0x07, 0x0F})},
        {"m_256_backgrounds_take_all_16", swatch({"48;5;1m", "48;5;9m", "48;5;196m", "48;5;231m"}), 80, false, 1,
         swatch_cells({0x47, 0xC7, 0x47, 0xF7})},

        // 38;2;R;G;B and 48;2;R;G;B.
        {"m_rgb", swatch({"38;2;255;95;0m", "38;2;0;0;0m", "38;2;100;100;100m", "38;2;0;0;170m", "48;2;255;255;255m",
                          "48;2;170;0;170m", "38;2;255;85;84m"}),
         80, false, 1, swatch_cells({0x06, 0x00, 0x08, 0x01, 0xF7, 0x57, 0x0C})},

        // What 38 and 48 take is stepped over, bad or not.
        {"m_256_number_not_read_as_sgr", swatch({"38;5;1;44m", "38;5;5;44m", "48;5;7;1m"}), 80, false, 1,
         swatch_cells({0x14, 0x15, 0x7F})},
        {"m_rgb_numbers_not_read_as_sgr", swatch({"38;2;1;5;7;44m"}), 80, true, 1, swatch_cells({0x10})},
        {"m_256_above_255_changes_no_colour", swatch({"31;38;5;256m", "31;38;5;256;1m", "31;48;5;9999m"}), 80, false,
         1, swatch_cells({0x04, 0x0C, 0x04})},
        {"m_256_empty_number_changes_no_colour", swatch({"31;38;5;;1m", "31;48;5;m"}), 80, false, 1,
         swatch_cells({0x0C, 0x04})},
        {"m_256_missing_number_changes_no_colour", swatch({"31;38;5m", "31;38m", "31;48;2;255;0m"}), 80, false, 1,
         swatch_cells({0x04, 0x04, 0x04})},
        {"m_rgb_above_255_changes_no_colour", swatch({"31;38;2;300;0;0;1m", "31;48;2;0;256;0m"}), 80, false, 1,
         swatch_cells({0x0C, 0x04})},
        {"m_rgb_empty_number_changes_no_colour", swatch({"31;38;2;255;;0;44m"}), 80, false, 1, swatch_cells({0x14})},

        // t: a colour by RGB, to the nearest VGA colour.
        {"t_foreground_and_background",
         swatch({"1;255;0;0t", "0;0;0;170t", "1;255;95;0t", "1;85;85;85t", "0;255;255;85t"}), 80, false, 1,
         swatch_cells({0x04, 0x17, 0x06, 0x08, 0xE7})},
        {"t_missing_numbers_are_0", swatch({"1;255t", "1t", "0;0;170t"}), 80, false, 1,
         swatch_cells({0x04, 0x00, 0x27})},
        {"t_other_first_parameter_or_above_255_no_change",
         swatch({"31m" ESC "[2;255;255;255t", "31m" ESC "[1;256;0;0t", "31m" ESC "[0;0;0;9999t"}), 80, false, 1,
         swatch_cells({0x04, 0x04, 0x04})},
        {"t_then_bold_brightens", ESC "[1;0;0;170t" ESC "[1mx", 80, false, 1, run(0, 0, "x", 0x09)},

        // ANSI music: ESC[M with no parameters, up to byte 14, a line feed
        // (skipped with it) or the end of the art; nothing drawn.
        {"music_up_to_byte_14", "a" ESC "[MF T120 L8 CDE\x0E" "b", 80, false, 1, run(0, 0, "ab ", 0x07)},
        {"music_up_to_a_line_feed_which_goes_with_it", "a" ESC "[MFC\nb", 80, false, 1, run(0, 0, "ab ", 0x07)},
        {"music_to_the_end_of_the_art", "a" ESC "[MCDE", 80, false, 1, run(0, 0, "a ", 0x07)},
        {"music_to_a_sub", "a" ESC "[MC\x1A" "b", 80, false, 1, run(0, 0, "a ", 0x07)},
        {"music_skips_sequences", "a" ESC "[MC" ESC "[31mD\x0E" "b", 80, false, 1, run(0, 0, "ab", 0x07)},
        {"M_with_parameters_is_no_music", "a" ESC "[1Mb" ESC "[;Mc" ESC "[0Md" ESC "[?Me", 80, false, 1,
         run(0, 0, "abcde", 0x07)},

        // Rows: the lowest row drawn or erased, plus one.
        {"empty_art_one_row", "", 80, false, 1, {{0, 0, ' ', 0x07}, {0, 79, ' ', 0x07}}},
        {"only_line_feeds_one_row", "\n\n\n\n\r\n", 80, false, 1, {}},
        {"only_esc_bytes", ESC ESC ESC ESC, 80, false, 1, {}},
        {"moves_alone_add_no_rows", "x" ESC "[9B" ESC "[40;1H", 80, false, 1, {}},
        {"erase_counts_as_drawn", ESC "[3B" ESC "[K", 80, false, 4, run(3, 0, " ", 0x07)},
        {"rows_below_glyph_after_moving_up", "\n\n\nx" ESC "[3Ay", 80, false, 4, run(0, 1, "y", 0x07)},
        {"undrawn_cells_are_grey_blanks", ESC "[44m\n" ESC "[2Cx", 80, false, 2,
         run(0, 0, "  ", 0x07) + run(1, 0, "  ", 0x07) + run(1, 2, "x", 0x17) + run(1, 3, " ", 0x07)},

        // Widths other than 80.
        {"width_1", "abc" ESC "[Ax", 1, false, 3, run(0, 0, "a", 0x07) + run(1, 0, "b", 0x07) + run(2, 0, "x", 0x07)},
        {"width_160", std::string(159, '.') + "ab", 160, false, 2, run(0, 159, "a", 0x07) + run(1, 0, "b", 0x07)},
        {"width_1023_tab_and_H", ESC "[1;2000Hx\t" "y", 1023, false, 2, run(0, 1022, "x", 0x07) + run(1, 8, "y", 0x07)},
    };
    // Two attributes worked out. For 1;7;33;44, brown 6 with bold is foreground 0xE on background
    // 1; inverted, the foreground is 1 plus the kept bright bit, 9, and the background is 6, so
    // 0x69. For 38;5;1;44, the 38 takes the 5 and the 1, giving red 4, and 44 is then read as a
    // blue background, so 0x14. The reference stays valid because the table is static.
    return table;
}

// Erases and clears mixed with drawing, every cell within the first 16
// columns: run at 80 columns and at 16, whose rows are kept differently
// while they are built (a span with blanks either side, or written out).
const std::vector<CanvasCase>& erase_cases() {
    // The width in these rows is not used, since the test supplies its own. Art added here must
    // keep its glyphs and cursor moves inside 16 columns, or it would wrap at the narrow width and
    // the two runs would need different cells.
    static const std::vector<CanvasCase> table = {
        {"erase_row_then_glyph_further_right", ESC "[44m" ESC "[2K" ESC "[0m" ESC "[5Cx", 80, false, 1,
         run(0, 0, "     ", 0x17) + run(0, 5, "x", 0x07) + run(0, 6, "      ", 0x17)},
        {"erase_start_then_end_in_two_colours", ESC "[10C" ESC "[41m" ESC "[1K" ESC "[42m" ESC "[K", 80, false, 1,
         run(0, 0, "          ", 0x47) + run(0, 10, "      ", 0x27)},
        {"erase_end_past_the_glyphs_keeps_the_first_blank",
         "ab" ESC "[44m" ESC "[K" ESC "[0m" ESC "[5C" ESC "[42m" ESC "[K", 80, false, 1,
         run(0, 0, "ab", 0x07) + run(0, 2, "     ", 0x17) + run(0, 7, "         ", 0x27)},
        {"erase_start_before_the_glyphs", ESC "[10Cxyz" ESC "[44m" ESC "[5D" ESC "[1K", 80, false, 1,
         run(0, 0, "         ", 0x17) + run(0, 9, " ", 0x07) + run(0, 10, "xyz", 0x07) + run(0, 13, "   ", 0x07)},
        {"erase_start_inside_the_glyphs", "abcdef" ESC "[4D" ESC "[41m" ESC "[1K" ESC "[0m" ESC "[12Cx", 80, false, 1,
         run(0, 0, "   ", 0x47) + run(0, 3, "def", 0x07) + run(0, 6, "   ", 0x07) + run(0, 14, "x ", 0x07)},
        {"erase_end_then_draw_over_and_beyond", "abc" ESC "[2D" ESC "[46m" ESC "[K" ESC "[0mZ" ESC "[3Cq", 80, false,
         1, run(0, 0, "aZ", 0x07) + run(0, 2, "   ", 0x37) + run(0, 5, "q", 0x07) + run(0, 6, "  ", 0x37)},
        {"glyph_after_an_erase_from_before_the_glyphs", ESC "[10Cx" ESC "[1;5H" ESC "[44m" ESC "[K" ESC "[0m" ESC "[1;8Hy",
         80, false, 1, run(0, 0, "    ", 0x07) + run(0, 4, "   ", 0x17) + run(0, 7, "y", 0x07) + run(0, 8, "        ", 0x17)},
        {"glyph_inside_an_erased_start_past_the_glyphs", "x" ESC "[1;10H" ESC "[44m" ESC "[1K" ESC "[0m" ESC "[1;6Hy",
         80, false, 1, run(0, 0, "     ", 0x17) + run(0, 5, "y", 0x07) + run(0, 6, "    ", 0x17) + run(0, 10, "      ", 0x07)},
        {"glyph_left_of_an_erased_end", ESC "[8C" ESC "[45m" ESC "[K" ESC "[0m" ESC "[1;3Hx", 80, false, 1,
         run(0, 0, "  x     ", 0x07) + run(0, 8, "        ", 0x57)},
        {"clear_after_erase_leaves_undrawn_cells", ESC "[44m" ESC "[2K\n" ESC "[K" ESC "[2J" ESC "[0m" ESC "[3Cx",
         80, false, 1, run(0, 0, "   ", 0x07) + run(0, 3, "x", 0x07) + run(0, 4, "            ", 0x07)},
        {"clear_then_draw_on_a_row_erased_before", "abc" ESC "[41m" ESC "[K\n\nrow2" ESC "[2J" ESC "[0m\n" ESC "[2Cx",
         80, false, 2, run(0, 0, "        ", 0x07) + run(1, 0, "  x      ", 0x07)},
        {"clears_repeated_keep_only_the_last_drawing", "one" ESC "[2Jtwo" ESC "[2J" ESC "[5Cthree" ESC "[2J\n\n4",
         80, false, 3, run(0, 0, "        ", 0x07) + run(2, 0, "4   ", 0x07)},
        {"erase_far_down_then_clear_then_draw", ESC "[50B" ESC "[44m" ESC "[2K" ESC "[2Jx", 80, false, 1,
         run(0, 0, "x", 0x17) + run(0, 1, "   ", 0x07)},
    };
    // One row traced, erase_start_inside_the_glyphs: after "abcdef" the cursor is at column 6, and
    // four back puts it at 2. The erase covers columns 0 to 2 in 0x47 and leaves "def". The cursor
    // has not moved, so twelve forward reaches column 14, where the x goes.
    return table;
}

// The fixture holds no state. It exists to hand one table row to each test, so that a failing rule
// is reported under its own name and does not stop the others.
class CanvasTable : public ::testing::TestWithParam<CanvasCase> {};

// Builds the whole canvas in one call, then compares the canvas-wide values and the listed cells.
// The checks are EXPECT and not ASSERT, so a single run shows all the cells that differ.
TEST_P(CanvasTable, Cells) {
    const CanvasCase& c = GetParam();
    // The length is passed separately because the art may contain NUL bytes, which must reach the
    // builder as glyphs. Empty art is passed as length 0.
    const Canvas canvas =
        build_canvas(reinterpret_cast<const uint8_t*>(c.art.data()), c.art.size(), c.width, c.ice);
    EXPECT_EQ(canvas.width(), c.width);
    EXPECT_EQ(canvas.rows(), c.rows);
    EXPECT_EQ(canvas.cut(), c.cut);
    // The canvas reports the colour mode it was built with, which here must be the mode that was
    // asked for.
    EXPECT_EQ(canvas.ice(), c.ice);
    for (const Cell& want : c.cells) {
        const ScreenCell got = canvas.cell(want.row, want.column);
        // A screen cell has the attribute in its high byte and the glyph in its low byte: a yellow
        // x on blue is 0x1E78. The shift and the OR are done in int, hence the cast back. In the
        // message std::hex comes after the row and column, so those print in decimal, and int{}
        // makes glyph and attribute print as numbers rather than characters.
        EXPECT_EQ(got, static_cast<ScreenCell>(want.attr << 8 | want.glyph))
            << "at row " << want.row << " column " << want.column << ": got glyph 0x" << std::hex
            << int{cell_char(got)} << " attribute 0x" << int{cell_attr(got)};
    }
}

// The lambda uses the row's name as the last part of the test name, as in
// Rules/CanvasTable.Cells/D_back, so a single rule can be run with --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Rules, CanvasTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CanvasCase>& info) { return info.param.name; });

// All rows run inside one test, so the case name and the width are put into each message; without
// them a failure could not be traced to its row.
TEST(Canvas, ErasesAndClearsAtBothKindsOfWidth) {
    for (const int width : {80, 16}) {
        for (const CanvasCase& c : erase_cases()) {
            // The loop's width is passed here, not the one in the table row. The expected cells
            // hold at both widths because they stay within the first 16 columns.
            const Canvas canvas =
                build_canvas(reinterpret_cast<const uint8_t*>(c.art.data()), c.art.size(), width, c.ice);
            EXPECT_EQ(canvas.rows(), c.rows) << c.name << " at width " << width;
            for (const Cell& want : c.cells)
                EXPECT_EQ(canvas.cell(want.row, want.column), static_cast<ScreenCell>(want.attr << 8 | want.glyph))
                    << c.name << " at width " << width << ", row " << want.row << " column " << want.column;
        }
    }
}

// A clear or an erase costs the same however much was drawn before; the
// floods that were slowest (each clear dropped and each glyph refilled
// whole blocks of rows) must still leave exactly the last drawing.
TEST(Canvas, FloodsOfClearsAndErasesLeaveTheLastDrawing) {
    std::string clears;
    // The clear also homes the cursor, so each letter lands on row 0, column 0 and none of them
    // wraps. Only the letter of the last round may be left.
    for (int i = 0; i < 20000; ++i) clears += ESC "[2J" + std::string(1, static_cast<char>('A' + i % 26));
    const Canvas cleared = build_canvas(reinterpret_cast<const uint8_t*>(clears.data()), clears.size(), 1023, false);
    EXPECT_EQ(cleared.rows(), 1);
    // 19,999 % 26 is 5, so the last letter is F and the cell is 0x0746.
    EXPECT_EQ(cleared.cell(0, 0), ScreenCell{0x0700 | ('A' + 19999 % 26)});
    // The cell beside the letter and the last one in the row must read as undrawn, which shows
    // that the row is blank on both its near and far side after so many clears.
    EXPECT_EQ(cleared.cell(0, 1), ART_UNDRAWN);
    EXPECT_EQ(cleared.cell(0, 1022), ART_UNDRAWN);

    // Whole rows drawn, then cleared, many times over.
    std::string full;
    // 1023 * 3 glyphs fill rows 0 to 2 to the last column. The clear must then drop three full
    // rows in each of the 200 rounds.
    for (int i = 0; i < 200; ++i) full += std::string(1023 * 3, 'y') + ESC "[2J";
    // The sequence counts from 1, so 2;1 is row 1, column 0. Row 0 is left alone on purpose: it
    // was full before the last clear, and old glyphs would show there.
    full += ESC "[2;1Hz";
    const Canvas refilled = build_canvas(reinterpret_cast<const uint8_t*>(full.data()), full.size(), 1023, false);
    // Two rows, although three were filled earlier: a clear also takes back the row count, and
    // only the z on row 1 counts after it.
    EXPECT_EQ(refilled.rows(), 2);
    EXPECT_EQ(refilled.cell(0, 500), ART_UNDRAWN);
    EXPECT_EQ(refilled.cell(1, 0), ScreenCell{0x077A});
    EXPECT_EQ(refilled.cell(0, 0), ART_UNDRAWN);

    std::string erases = "abc";
    // The backgrounds go through 40 to 47 in turn, each erasing the whole row. Erasing does not
    // move the cursor, so it stays at column 3, after "abc", throughout.
    for (int i = 0; i < 20000; ++i) erases += ESC "[4" + std::to_string(i % 8) + "m" ESC "[2K";
    // Ten forward from column 3 puts the Q at column 13 and leaves the cursor at 14, where the red
    // erase starts. The reset comes first so that the Q is plain light grey on black and does not
    // take the white background of the last erase.
    erases += ESC "[0m" ESC "[10CQ" ESC "[41m" ESC "[K";
    const Canvas erased = build_canvas(reinterpret_cast<const uint8_t*>(erases.data()), erases.size(), 1023, false);
    // The last erase was on white (19,999 % 8 is 7); Q at column 13, red
    // from 14 on.
    EXPECT_EQ(erased.cell(0, 0), ScreenCell{0x7720});
    // Column 12 is the last one before the Q. It must still hold the blank of the last whole-row
    // erase, which shows that moving over erased cells and drawing next to them leaves them alone.
    EXPECT_EQ(erased.cell(0, 12), ScreenCell{0x7720});
    EXPECT_EQ(erased.cell(0, 13), ScreenCell{0x0751});
    // Red is SGR 41 but colour 4 in the attribute, so an erased cell is 0x47 with a space, 0x4720.
    // Together with the check of column 1022 this covers both ends of the erase.
    EXPECT_EQ(erased.cell(0, 14), ScreenCell{0x4720});
    EXPECT_EQ(erased.cell(0, 1022), ScreenCell{0x4720});
}

// Every kept row is readable whole, and a row never touched reads as
// undrawn cells through both accessors.
TEST(Canvas, RowsReadWholeAndUntouchedRowsAreUndrawn) {
    // Moving down keeps the column, so "cd" goes to columns 2 and 3 of row 200, and rows 1 to 199
    // are passed over without being touched.
    const std::string art = "ab" ESC "[200Bcd";
    const Canvas canvas = build_canvas(reinterpret_cast<const uint8_t*>(art.data()), art.size(), 80, false);
    // An ASSERT, because the loop below takes its bound from this count and the row checks after
    // it need row 200 to exist.
    ASSERT_EQ(canvas.rows(), 201);
    for (int32_t r = 0; r < canvas.rows(); ++r) {
        // The pointer may be null for a row nothing was drawn on, so it has to be tested before it
        // is indexed. cell() needs no such test and is called for each row.
        const ScreenCell* cells = canvas.row(r);
        for (int c = 0; c < 80; ++c) {
            // Works out the expected cell from its place: "ab" at the start of row 0, "cd" at
            // columns 2 and 3 of row 200, and a light grey blank, 0x0720, elsewhere.
            const ScreenCell want = r == 0 && c < 2     ? static_cast<ScreenCell>(0x0700 | "ab"[c])
                                    : r == 200 && c >= 2 && c < 4 ? static_cast<ScreenCell>(0x0700 | "cd"[c - 2])
                                                                  : ScreenCell{0x0720};
            // ASSERT stops at the first wrong cell. The loop visits 201 * 80 = 16,080 cells, and
            // one mistake in the builder could otherwise print thousands of failures.
            ASSERT_EQ(canvas.cell(r, c), want) << r << "," << c;
            if (cells != nullptr) {
                ASSERT_EQ(cells[c], want) << r << "," << c;
            }
        }
    }
    // The loop skips rows whose pointer is null, so it would also pass if row() returned null for
    // all of them. These two checks make sure the drawn rows really were compared through the
    // pointer.
    EXPECT_NE(canvas.row(0), nullptr);
    EXPECT_NE(canvas.row(200), nullptr);
    EXPECT_EQ(canvas.row(100), nullptr);  // never touched: no memory for it
}

// The cells kept: rows 0 to floor(8,000,000 / W) - 1. Drawing or erasing
// below that is not kept and cuts the canvas; moving there alone does not.
struct BoundCase {
    // Becomes part of the generated test's name, so the same limits hold as for the names in
    // cases().
    const char* name;
    int width;
    // Counted from 0, and free to lie past the last kept row. The type must be signed, because
    // down_to() subtracts from it until it is zero or below.
    int64_t row;       // where the art draws
    // Added after the moves, at column 0 of that row. An empty string tests the moves alone.
    const char* what;  // what it does there
    // When the drawing is not kept, nothing else is on the canvas, so the count falls back to 1.
    int32_t rows;
    bool cut;
};

class CanvasBound : public ::testing::TestWithParam<BoundCase> {};

// Down to `row` with B moves of at most 9999.
std::string down_to(int64_t row) {
    // A row of 0 must give an empty string and not a move by 0, since ESC[0B counts as one row
    // down.
    std::string art;
    // A parameter above 9999 would be taken as 9999, so longer distances are split. For 100,000
    // this gives ten moves of 9999, which make 99,990, and a last one of 10.
    for (; row > 0; row -= 9999) art += ESC "[" + std::to_string(row < 9999 ? row : 9999) + "B";
    return art;
}

// Draws a single thing at the given depth, so the row count and the cut flag depend on nothing but
// that row and the width.
TEST_P(CanvasBound, RowLimit) {
    const BoundCase& c = GetParam();
    const std::string art = down_to(c.row) + c.what;
    const Canvas canvas = build_canvas(reinterpret_cast<const uint8_t*>(art.data()), art.size(), c.width, false);
    EXPECT_EQ(canvas.rows(), c.rows);
    EXPECT_EQ(canvas.cut(), c.cut);
    // A count of 1 here means that nothing was drawn on a kept row, so there is no x to look for.
    // Otherwise the x must be on the very last row, at column 0, as the moves do not change the
    // column.
    if (!c.cut && c.rows > 1) {
        EXPECT_EQ(canvas.cell(c.rows - 1, 0), ScreenCell{0x0778});  // 'x' in light grey
    }
}

// The rows sit right at the limit for each width. At 1023 columns 8,000,000 / 1023 is 7820.1, so
// row 7819 is the last one kept and 7820 the first that cuts. At 7 columns the quotient is
// 1,142,857.1, which shows that the fraction is dropped.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CanvasBound,
    ::testing::Values(BoundCase{"w80_last_kept_row", 80, 99999, "x", 100000, false},
                      BoundCase{"w80_first_row_not_kept", 80, 100000, "x", 1, true},
                      BoundCase{"w80_erase_below_not_kept", 80, 100000, ESC "[2K", 1, true},
                      BoundCase{"w80_moving_below_alone", 80, 500000, "", 1, false},
                      BoundCase{"w1023_last_kept_row", 1023, 7819, "x", 7820, false},
                      BoundCase{"w1023_first_row_not_kept", 1023, 7820, "x", 1, true},
                      BoundCase{"w7_rounds_down", 7, 1142856, "x", 1142857, false},
                      BoundCase{"w7_first_row_not_kept", 7, 1142857, "x", 1, true}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

// Drawn after a row past the limit: kept rows stay, the cut stays.
TEST(Canvas, CutKeepsWhatWasDrawnAboveTheLimit) {
    // The line feed puts the cursor on row 1, so the moves end on row 100,001, beyond the last
    // kept row, 99,999. The x there sets the cut. The cursor then goes home and five down, and the
    // z is drawn on row 5.
    const std::string art = "top\n" + down_to(100000) + "x" ESC "[H" ESC "[5Bz";
    const Canvas canvas = build_canvas(reinterpret_cast<const uint8_t*>(art.data()), art.size(), 80, false);
    EXPECT_TRUE(canvas.cut());
    // The count comes from the z on row 5. The x past the limit adds nothing to it.
    EXPECT_EQ(canvas.rows(), 6);
    EXPECT_EQ(canvas.cell(0, 0), ScreenCell{0x0774});  // 't'
    EXPECT_EQ(canvas.cell(5, 0), ScreenCell{0x077A});  // 'z'
}

// The builder fed one byte at a time leaves the same canvas as one call:
// no state is lost between pieces.
TEST(Canvas, FedByteByByteSameAsWhole) {
    // Runs over the same table as the suite, so sequences, music and wraps are all split at each
    // possible place, including between ESC and the bracket.
    for (const CanvasCase& c : cases()) {
        CanvasBuilder builder(c.width, c.ice);
        for (char b : c.art) {
            // A plain char may be signed, so bytes such as 0xDB are cast to the unsigned type the
            // builder reads. The named variable is there because feed() takes an address.
            const auto byte = static_cast<uint8_t>(b);
            // feed() returns false once a SUB has ended the art. For "ab", SUB, "cd" the loop
            // leaves at the third byte, and the rest is not offered to the builder.
            if (!builder.feed(&byte, 1)) break;
        }
        // false says that no art follows the bytes fed. A sequence still open at this point, as in
        // "ab" ESC "[2", leaves no cells behind.
        const Canvas canvas = builder.finish(false);
        // ASSERT ends the whole test at the first row with a wrong count, so the cells below are
        // read only from a canvas of the expected height.
        ASSERT_EQ(canvas.rows(), c.rows) << c.name;
        for (const Cell& want : c.cells)
            EXPECT_EQ(canvas.cell(want.row, want.column), static_cast<ScreenCell>(want.attr << 8 | want.glyph))
                << c.name << " at " << want.row << "," << want.column;
    }
}

// finish(true): the art went on past the bytes fed, unless it had ended.
TEST(Canvas, MoreArtCutsUnlessEnded) {
    {
        CanvasBuilder builder(80, false);
        const uint8_t art[] = {'a', 'b'};
        // true means that the art has not ended and the builder would take more bytes.
        EXPECT_TRUE(builder.feed(art, sizeof art));
        // Nothing here is near the row limit. The canvas counts as cut only because the caller
        // says that art was left unread.
        EXPECT_TRUE(builder.finish(true).cut());
    }
    {
        CanvasBuilder builder(80, false);
        // 26 is SUB in decimal, the same byte as \x1A in the tables, so the b after it is no
        // longer art.
        const uint8_t art[] = {'a', 26, 'b'};
        EXPECT_FALSE(builder.feed(art, sizeof art));
        // The same argument as in the first block, but the art was complete at the SUB, so
        // whatever follows in the file was not cut from the picture.
        EXPECT_FALSE(builder.finish(true).cut());
    }
}

}  // namespace
