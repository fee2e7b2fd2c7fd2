// The memory console and the three pure tables behind the terminal backend:
// keys, colours and glyphs. Each console test uses its own TextConsole so the
// global one stays as other tests left it.
#include <gtest/gtest.h>

#include <curses.h>

#include <set>
#include <vector>

#include "common/types.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/palette.h"
#include "console/text_console.h"

namespace {

constexpr ScreenCell BLANK = make_cell(' ', ATTR_TEXT);

// ---- memory console ----

TEST(TextConsole, StartsAsABlankShortScreen) {
    TextConsole screen;
    EXPECT_EQ(screen.rows(), 25);
    EXPECT_FALSE(screen.screen_mode_is_tall());
    EXPECT_EQ(screen.attr(), ATTR_TEXT);
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_FALSE(screen.key_ready());
    for (int i = 0; i < 25 * SCREEN_COLS; ++i) ASSERT_EQ(screen.cell(i), BLANK) << "cell " << i;
}

TEST(TextConsole, PutCellStoresOneCellAndLeavesCursorAndAttribute) {
    TextConsole screen;
    screen.set_attr(0x1E);
    screen.move_cursor(40, 12);
    const ScreenCell glyph = make_cell(0xDB, 0x4F);  // full block, white on red
    screen.put_cell(3 * SCREEN_COLS + 7, glyph);
    screen.put_cell(0, make_cell('A', 0x00));
    screen.put_cell(25 * SCREEN_COLS - 1, make_cell('Z', 0x87));  // last cell, blink bit kept

    EXPECT_EQ(screen.cell_at(3, 7), glyph);
    EXPECT_EQ(screen.cell_at(3, 6), BLANK);
    EXPECT_EQ(screen.cell_at(3, 8), BLANK);
    EXPECT_EQ(screen.cell(0), make_cell('A', 0x00));
    EXPECT_EQ(screen.cell_at(24, 79), make_cell('Z', 0x87));
    EXPECT_EQ(screen.attr(), 0x1E);
    EXPECT_EQ(screen.cursor_column(), 40);
    EXPECT_EQ(screen.cursor_row(), 12);
    EXPECT_EQ(screen.stray_writes(), 0);
}

TEST(TextConsole, ClearScreenUsesTheCurrentAttributeAndHomesTheCursor) {
    TextConsole screen;
    screen.put_cell(100, make_cell('x', 0x4E));
    screen.set_attr(0x1F);
    screen.move_cursor(33, 20);
    screen.clear_screen();

    for (int i = 0; i < 25 * SCREEN_COLS; ++i) ASSERT_EQ(screen.cell(i), make_cell(' ', 0x1F)) << "cell " << i;
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.attr(), 0x1F);
}

TEST(TextConsole, WriteStringWritesRightwardInTheCurrentAttribute) {
    TextConsole screen;
    screen.set_attr(ATTR_STATUS);
    screen.move_cursor(5, 3);
    screen.write_string("ab");
    screen.set_attr(ATTR_STATUS_NAME);
    screen.write_string("c\xDB");  // carries on at the cursor; high bytes stay bytes

    EXPECT_EQ(screen.cell_at(2, 3), BLANK);
    EXPECT_EQ(screen.cell_at(2, 4), make_cell('a', ATTR_STATUS));
    EXPECT_EQ(screen.cell_at(2, 5), make_cell('b', ATTR_STATUS));
    EXPECT_EQ(screen.cell_at(2, 6), make_cell('c', ATTR_STATUS_NAME));
    EXPECT_EQ(screen.cell_at(2, 7), make_cell(0xDB, ATTR_STATUS_NAME));
    EXPECT_EQ(screen.cell_at(2, 8), BLANK);
}

TEST(TextConsole, WriteStringIsClippedAtColumn80) {
    TextConsole screen;
    screen.set_attr(0x30);
    screen.move_cursor(77, 4);
    screen.write_string("ABCDEFG");

    EXPECT_EQ(screen.cell_at(3, 75), BLANK);
    EXPECT_EQ(screen.cell_at(3, 76), make_cell('A', 0x30));
    EXPECT_EQ(screen.cell_at(3, 79), make_cell('D', 0x30));
    // Nothing wraps onto the next row.
    for (int c = 0; c < SCREEN_COLS; ++c) EXPECT_EQ(screen.cell_at(4, c), BLANK) << "column " << c;
}

TEST(TextConsole, WriteStringOutsideTheRowsIsAStrayWrite) {
    TextConsole screen;
    screen.move_cursor(1, 26);  // one below the last row of 25
    screen.write_string("ab");
    EXPECT_EQ(screen.stray_writes(), 2);
    screen.move_cursor(1, 0);
    screen.write_string("c");
    EXPECT_EQ(screen.stray_writes(), 3);
    for (int i = 0; i < 25 * SCREEN_COLS; ++i) ASSERT_EQ(screen.cell(i), BLANK) << "cell " << i;
}

TEST(TextConsole, HideCursor) {
    TextConsole screen;
    screen.hide_cursor();
    EXPECT_FALSE(screen.cursor_visible());
    screen.clear_screen();  // stays hidden for the rest of the run
    EXPECT_FALSE(screen.cursor_visible());
}

TEST(TextConsole, KeyQueueDeliversExtendedKeysAsZeroAndScanCode) {
    TextConsole screen;
    screen.push_keys({0, 81, 'a'});  // PgDn, then a
    ASSERT_TRUE(screen.key_ready());
    EXPECT_EQ(screen.read_key(), 0);
    EXPECT_TRUE(screen.key_ready()) << "the scan code must still be waiting";
    EXPECT_EQ(screen.read_key(), 81);
    EXPECT_TRUE(screen.key_ready());
    EXPECT_EQ(screen.read_key(), 'a');
    EXPECT_FALSE(screen.key_ready());
    EXPECT_EQ(screen.keys_waiting(), 0u);
}

TEST(TextConsole, EmptyQueueWithoutTerminalReadsAsEscape) {
    TextConsole screen;
    EXPECT_EQ(screen.read_key(), 27);
    EXPECT_EQ(screen.read_key(), 27);
    EXPECT_FALSE(screen.key_ready());
    screen.push_key(13);
    EXPECT_EQ(screen.read_key(), 13);
    EXPECT_EQ(screen.read_key(), 27);
}

TEST(TextConsole, TallModeAndTheSwitchTo25Lines) {
    TextConsole screen;
    screen.reset(50);
    EXPECT_TRUE(screen.screen_mode_is_tall());
    screen.put_cell(50 * SCREEN_COLS - 1, make_cell('x', 7));
    EXPECT_EQ(screen.stray_writes(), 0);

    screen.set_25_line_mode();
    EXPECT_EQ(screen.rows(), 25);
    EXPECT_FALSE(screen.screen_mode_is_tall());
    screen.put_cell(25 * SCREEN_COLS, make_cell('y', 7));  // row 25 is gone now
    EXPECT_EQ(screen.stray_writes(), 1);

    screen.reset(49);
    EXPECT_FALSE(screen.screen_mode_is_tall());
}

TEST(TextConsole, OutOfRangePutCellIsCountedAndDropped) {
    TextConsole screen;
    screen.put_cell(-1, make_cell('x', 7));
    screen.put_cell(25 * SCREEN_COLS, make_cell('x', 7));
    screen.put_cell(50 * SCREEN_COLS, make_cell('x', 7));
    EXPECT_EQ(screen.stray_writes(), 3);
    for (int i = 0; i < 50 * SCREEN_COLS; ++i) ASSERT_EQ(cell_char(screen.cell(i)), ' ') << "cell " << i;
}

TEST(TextConsole, WriteFenceTurnsWritesAtAndBeyondItIntoStrayWrites) {
    TextConsole screen;
    const int status_row = 24 * SCREEN_COLS;
    screen.set_write_fence(status_row);
    screen.put_cell(status_row - 1, make_cell('a', 7));
    screen.put_cell(status_row, make_cell('b', 7));
    screen.put_cell(status_row + 79, make_cell('c', 7));
    EXPECT_EQ(screen.cell(status_row - 1), make_cell('a', 7));
    EXPECT_EQ(screen.cell(status_row), BLANK);
    EXPECT_EQ(screen.cell(status_row + 79), BLANK);
    EXPECT_EQ(screen.stray_writes(), 2);

    screen.set_write_fence(-1);
    screen.put_cell(status_row, make_cell('d', 7));
    EXPECT_EQ(screen.cell(status_row), make_cell('d', 7));
    EXPECT_EQ(screen.stray_writes(), 2);
}

TEST(TextConsole, ResetForgetsEverything) {
    TextConsole screen;
    screen.set_attr(0x1F);
    screen.put_cell(5, make_cell('x', 0x1F));
    screen.put_cell(-1, make_cell('x', 0x1F));
    screen.set_write_fence(0);
    screen.hide_cursor();
    screen.push_key('q');
    screen.reset(25);
    EXPECT_EQ(screen.cell(5), BLANK);
    EXPECT_EQ(screen.attr(), ATTR_TEXT);
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_FALSE(screen.key_ready());
    EXPECT_EQ(screen.stray_writes(), 0);
    screen.put_cell(0, make_cell('y', 7));  // fence lifted
    EXPECT_EQ(screen.cell(0), make_cell('y', 7));
}

// ---- key codes ----

struct KeyCase {
    const char* key;
    int curses_key;
    std::vector<int> codes;
};

const KeyCase KEY_CASES[] = {
    {"CR", '\r', {13}},
    {"LF", '\n', {13}},
    {"keypad Enter", KEY_ENTER, {13}},
    {"ESC", 27, {27}},
    {"space", ' ', {32}},
    {"A", 'A', {65}},
    {"a", 'a', {97}},
    {"C", 'C', {67}},
    {"c", 'c', {99}},
    {"digit", '7', {'7'}},
    {"tilde", '~', {126}},
    {"Backspace key", KEY_BACKSPACE, {8}},
    {"Backspace as DEL", 127, {8}},
    {"Backspace as Ctrl-H", 8, {8}},
    {"Tab", '\t', {9}},
    {"F1", KEY_F(1), {0, 59}},
    {"F7", KEY_F(7), {0, 65}},
    {"F10", KEY_F(10), {0, 68}},
    {"F11", KEY_F(11), {0, 133}},
    {"F12", KEY_F(12), {0, 134}},
    {"Insert", KEY_IC, {0, 82}},
    {"Delete", KEY_DC, {0, 83}},
    {"Home", KEY_HOME, {0, 71}},
    {"Up", KEY_UP, {0, 72}},
    {"PgUp", KEY_PPAGE, {0, 73}},
    {"Left", KEY_LEFT, {0, 75}},
    {"Right", KEY_RIGHT, {0, 77}},
    {"End", KEY_END, {0, 79}},
    {"Down", KEY_DOWN, {0, 80}},
    {"PgDn", KEY_NPAGE, {0, 81}},
    // Keys the viewer has no code for are not delivered at all.
    {"resize", KEY_RESIZE, {}},
    {"mouse", KEY_MOUSE, {}},
    {"Ctrl-A", 1, {}},
    {"NUL", 0, {}},
    {"F13", KEY_F(13), {}},
    {"Shift-Tab", KEY_BTAB, {}},
    {"byte above ASCII", 0xE9, {}},
};

TEST(TranslateKey, KeyTable) {
    for (const KeyCase& k : KEY_CASES) {
        uint8_t out[2] = {0xEE, 0xEE};
        const int n = translate_key(k.curses_key, out);
        ASSERT_GE(n, 0) << k.key;
        ASSERT_LE(n, 2) << k.key;
        EXPECT_EQ(std::vector<int>(out, out + n), k.codes) << k.key;
    }
}

TEST(TranslateKey, FunctionKeysF1ToF10AreScanCodes59To68) {
    for (int f = 1; f <= 10; ++f) {
        uint8_t out[2] = {0xEE, 0xEE};
        ASSERT_EQ(translate_key(KEY_F(f), out), 2) << "F" << f;
        EXPECT_EQ(out[0], 0) << "F" << f;
        EXPECT_EQ(out[1], 58 + f) << "F" << f;
    }
}

TEST(TranslateKey, EveryPrintableAsciiCharacterIsItsOwnCode) {
    for (int ch = 32; ch <= 126; ++ch) {
        uint8_t out[2] = {0xEE, 0xEE};
        ASSERT_EQ(translate_key(ch, out), 1) << ch;
        EXPECT_EQ(out[0], ch);
    }
}

// ---- colours ----

const uint32_t VGA[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

TEST(Palette, VgaValuesAndDirectColour) {
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(vga_rgb(c), VGA[c]) << "colour " << c;
        EXPECT_EQ(terminal_colour(c, ColourDepth::direct), static_cast<int>(VGA[c])) << "colour " << c;
        EXPECT_FALSE(needs_bold(c, ColourDepth::direct)) << "colour " << c;
    }
}

TEST(Palette, NearestEntriesOfTheFixed256ColourCubeAndGreyRamp) {
    // The nearest cube or grey entry by squared RGB distance; the first 16
    // entries are never used because themes redefine them.
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    std::set<int> seen;
    for (int c = 0; c < 16; ++c) {
        const int index = terminal_colour(c, ColourDepth::colours256);
        EXPECT_EQ(index, expected[c]) << "colour " << c;
        EXPECT_GE(index, 16) << "colour " << c;
        EXPECT_LE(index, 255) << "colour " << c;
        seen.insert(index);
        EXPECT_FALSE(needs_bold(c, ColourDepth::colours256)) << "colour " << c;
    }
    EXPECT_EQ(seen.size(), 16u) << "two PC colours look the same";
}

TEST(Palette, SixteenColoursInAnsiOrderWithBrightOnesAbove8) {
    // PC blue, green, cyan, red, magenta, brown -> ANSI blue 4, green 2, cyan 6, red 1, ...
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(terminal_colour(c, ColourDepth::colours16), expected[c]) << "colour " << c;
        EXPECT_FALSE(needs_bold(c, ColourDepth::colours16)) << "colour " << c;
    }
}

TEST(Palette, EightColoursShowBrightForegroundsByBold) {
    const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(terminal_colour(c, ColourDepth::colours8), expected[c & 7]) << "colour " << c;
        EXPECT_EQ(needs_bold(c, ColourDepth::colours8), c >= 8) << "colour " << c;
    }
}

TEST(Palette, DepthFromTheTerminalsColourCount) {
    EXPECT_EQ(depth_for(0), ColourDepth::colours8);
    EXPECT_EQ(depth_for(8), ColourDepth::colours8);
    EXPECT_EQ(depth_for(15), ColourDepth::colours8);
    EXPECT_EQ(depth_for(16), ColourDepth::colours16);
    EXPECT_EQ(depth_for(88), ColourDepth::colours16);
    EXPECT_EQ(depth_for(256), ColourDepth::colours256);
    EXPECT_EQ(depth_for(32767), ColourDepth::colours256);
    EXPECT_EQ(depth_for(0x1000000), ColourDepth::direct);
}

// ---- glyphs ----

TEST(Cp437, EveryByteHasAGlyphAndOnlyTheThreeBlanksShareOne) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(b));
        EXPECT_NE(glyph, U'\0') << "byte " << b;
        if (b == 0x00 || b == 0x20 || b == 0xFF) {
            EXPECT_EQ(glyph, U' ') << "byte " << b;
        } else {
            EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " repeats U+" << std::hex
                                                   << static_cast<uint32_t>(glyph);
            EXPECT_NE(glyph, U' ') << "byte " << b;
        }
    }
}

TEST(Cp437, PrintableAsciiIsItself) {
    for (int b = 0x20; b <= 0x7E; ++b) EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(b)), static_cast<char32_t>(b));
}

TEST(Cp437, GlyphsOfEachRegion) {
    struct Glyph {
        uint8_t byte;
        char32_t unicode;
    };
    const Glyph glyphs[] = {
        {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x0A, U'\u25D9'}, {0x10, U'\u25BA'},
        {0x15, U'\u00A7'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0x9B, U'\u00A2'}, {0x9E, U'\u20A7'}, {0xA8, U'\u00BF'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'},
        {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDD, U'\u258C'}, {0xDE, U'\u2590'},
        {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xEC, U'\u221E'}, {0xF9, U'\u2219'},
        {0xFA, U'\u00B7'}, {0xFB, U'\u221A'}, {0xFE, U'\u25A0'},
    };
    for (const Glyph& g : glyphs)
        EXPECT_EQ(cp437_to_unicode(g.byte), g.unicode) << "byte 0x" << std::hex << int{g.byte};
}

}  // namespace

// Keys that arrive together: an ESC with input right behind it starts a
// sequence ncurses did not know, and the whole sequence is dropped.
TEST(KeyBatches, UnknownSequencesAreDroppedWhole) {
    struct Case {
        const char* name;
        std::vector<RawKey> keys;
        std::vector<uint8_t> codes;
    };
    auto chars = [](const std::string& s) {
        std::vector<RawKey> keys;
        for (unsigned char c : s) keys.push_back({c, false});
        return keys;
    };
    const Case cases[] = {
        {"lone ESC", chars("\x1b"), {27}},
        {"Alt-x", chars("\x1bx"), {}},
        {"Alt-Q then a real Q", chars("\x1bQQ"), {81}},
        {"unknown CSI with parameters", chars("\x1b[1;99XP"), {80}},
        {"unknown SS3", chars("\x1bOMa"), {97}},
        {"CSI cut short", chars("\x1b[12"), {}},
        {"ESC after a key", chars("a\x1b"), {97, 27}},
        {"ESC pressed twice", chars("\x1b\x1b"), {27, 27}},
        {"ESC then Alt-x", chars("\x1b\x1bx"), {27}},
        {"function key after ESC is kept", {{27, false}, {KEY_DOWN, true}}, {27, 0, 80}},
        {"bytes above 127 give nothing", chars("\xe9z"), {122}},
    };
    for (const Case& c : cases) EXPECT_EQ(translate_keys(c.keys), c.codes) << c.name;
}
