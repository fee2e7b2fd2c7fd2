// What a pane must show, written out by hand: the code page 437 glyphs, the
// colours tmux reports for the 16 PC colours, the status row's layout and
// colours. Nothing here comes from the program, so a wrong table or colour
// in it cannot also be the expected value.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tmux_harness.h"

// The glyph of every byte, 0x00 to 0xFF, 32 to a line (0x00 and 0xFF blank).
inline constexpr char32_t CP437[] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
static_assert(sizeof CP437 / sizeof CP437[0] == 257);

inline char32_t glyph_of(char byte) { return CP437[static_cast<uint8_t>(byte)]; }

// PC attributes the screens use: text, the status row, the name on it, and
// the blanks behind a line's end.
constexpr uint8_t GREY_ON_BLACK = 0x07;
constexpr uint8_t BLACK_ON_CYAN = 0x30;
constexpr uint8_t LIGHT_CYAN_ON_CYAN = 0x3B;
constexpr uint8_t BLACK_ON_BLACK = 0x00;

constexpr int VIEW_COLUMNS = 80;

// tmux-256color offers 256 colours: the nearest entries of the fixed cube
// and grey ramp (000000 is 16, 0000AA 19, ... 5555FF 63, FFFFFF 231).
constexpr int COLOUR_256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// An 8-colour terminal: ANSI order (red before blue), bright foregrounds by bold.
constexpr int COLOUR_8[16] = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};

enum class Depth { colours256, colours8 };

int fg_of(uint8_t attr, Depth depth = Depth::colours256);
int bg_of(uint8_t attr, Depth depth = Depth::colours256);

struct Expected {
    char32_t glyph;
    uint8_t attr;
};
using ExpectedRow = std::vector<Expected>;
using ExpectedScreen = std::vector<std::pair<int, ExpectedRow>>;

// Segments of CP437 bytes, each in one attribute, then blanks in `fill` to
// column 80.
ExpectedRow row_of(const std::vector<std::pair<std::string, uint8_t>>& segments, uint8_t fill = BLACK_ON_BLACK);
inline ExpectedRow blank_row() { return row_of({}); }

// The status row: black on cyan, the name from column 2 in light cyan on
// cyan, the indicators or a message from column 16, "Line N" from column
// 62 and the percentage from column 75 (1-based columns).
ExpectedRow status_row(const std::string& name, const std::string& middle, int32_t line, const std::string& percent);

// The first `expected.size()` cells of the row as a person sees them: the
// glyph, the foreground unless it is a blank, the background unless it is
// a full block; on 8 colours a bright foreground is bold.
testing::AssertionResult row_matches(const PaneScreen& screen, int row, const ExpectedRow& expected,
                                     Depth depth = Depth::colours256);
testing::AssertionResult screen_matches(const PaneScreen& screen, const ExpectedScreen& expected,
                                        Depth depth = Depth::colours256);
// Waits until every listed row matches; on timeout says where the last
// screen differed.
testing::AssertionResult wait_for_screen(const TmuxPane& pane, const std::string& what, const ExpectedScreen& expected,
                                         Depth depth = Depth::colours256);

// Plain text lines in light grey from `first_row` down, blanks behind.
ExpectedScreen text_rows_of(const std::vector<std::string>& lines, int first_row = 0);
ExpectedScreen operator+(ExpectedScreen a, const ExpectedScreen& b);

// "line 000", "line 001", ...
std::string line_name(int k);
std::vector<std::string> line_names(int first, int count);
// `count` numbered lines, each with its LF: 9 bytes a line.
std::string numbered_lines(int count);

inline const std::string ON_OFF = "Ansi On    Clrscr Off";
inline const std::string OFF_ON = "Ansi Off    Clrscr On";
inline const std::string ON_ON = "Ansi On    Clrscr On";
inline const std::string OFF_OFF = "Ansi Off    Clrscr Off";
