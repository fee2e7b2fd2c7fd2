// The line renderer, one case per row of the table: the bytes of a line and
// where it starts, against every cell of the text area afterwards. The text
// area is painted with a marker before the line, so a cell the line must not
// touch is checked as strictly as the cells it draws, and the status row is
// fenced off so any write there counts as stray.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ansi/line_renderer.h"
#include "common/settings.h"
#include "common/types.h"
#include "console/text_console.h"
#include "support/test_support.h"

namespace {

// ESC and the opening bracket that start each escape sequence in the table. It is a std::string so
// that CSI + "31m" concatenates, and it must stay above CASES: both are built at program start, in
// the order they stand here.
const std::string CSI = "\x1b[";

// A cell no line draws: light shade in light green on magenta.
constexpr ScreenCell MARKER = make_cell(0xB0, 0x5A);
// Negative, so it cannot be mistaken for a real attribute byte (0 to 255). It is why the attribute
// fields below are int.
constexpr int ANY_ATTR = -1;  // for the colour values the program leaves open

// Builds the two-byte attribute code: byte 0x01, then the attribute itself. The braces make a
// string of exactly these two characters, and the cast is needed because braces refuse a narrowing
// conversion. Do not pass 0: the lines reach the renderer through c_str(), so a zero byte would
// end the line there.
std::string code1(uint8_t attr) { return std::string{'\x01', static_cast<char>(attr)}; }

// A run of expected cells in one attribute, one byte of text per cell. Nothing clips a run: text
// too long for its row would continue in the row below, as the test turns row and column into one
// linear index.
struct Cells {
    int row;
    // Counted in the window, after horizontal scroll: with hscroll 3, a character at line column 8
    // is expected at column 5.
    int column;
    // Compared byte for byte with the characters on screen, so control bytes such as 0x08 or ESC
    // stand here when the renderer should draw them as glyphs.
    std::string text;
    // Background in the high four bits, foreground in the low four: 0x17 is grey 7 on blue 1.
    // ANY_ATTR checks the character alone.
    int attr;
};

// Window columns `from` to 79 blanked behind the line (attribute 0).
Cells blank_from(int row, int from) { return {row, from, std::string(SCREEN_COLS - from, ' '), ATTR_BLANK}; }
// Blanks in a drawing attribute, as a tab leaves them.
Cells spaces(int row, int column, int count, int attr) { return {row, column, std::string(count, ' '), attr}; }

// One row of the table. The defaults let a case name only what differs from an ANSI line drawn at
// the top of a 24-row text area. Designated initialisers must follow the order of declaration, so
// moving a field here breaks the cases that set it together with its neighbours.
struct LineCase {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits or underscores.
    std::string name;
    int rows = 24;                      // text rows
    bool ansi = true;
    int start_row = 0;                  // empty lines drawn first to get here
    // Their cells are painted over before the check, so what counts is the state they leave:
    // colours, saved attribute, saved cursor and current row. After "31m" here, a tested line with
    // "1m" draws in 12, which is 4 plus 8.
    std::vector<std::string> before{};  // then these lines, in the same screenful
    // The tested line then starts at row 0 with the colours and the saved attribute back to their
    // defaults. The saved cursor position survives: a save at row 2, column 3 is still restored
    // there.
    bool new_screenful = false;         // then the page renderer's reset request
    // Applies to the tested line only; the lines before it are drawn at 0. With 10,
    // "abcdefghijklm" leaves "klm" at column 0.
    int16_t hscroll = 0;
    // Passed as a C string, so a case without a line feed ends at the terminating NUL.
    std::string line;
    // The row the line ends on, which need not be the one it started on: "2B" from row 0 gives 2,
    // and the next line then starts on row 3. Large counts must stop at the edge instead of
    // wrapping. From row 5, a count of 65541 (65536 + 5) cut to 16 bits would give row 10, but 23
    // is expected.
    int16_t result = 0;
    // Where runs overlap, the later one wins.
    std::vector<Cells> cells{};  // every other text cell keeps the marker
    // Counted in line columns, not window columns, so it can exceed 79. In the tab case with
    // hscroll 3, eighty letters reach column 80 and the tab goes on to 88, which is window column
    // 85; the X after it is past the edge and adds nothing.
    int cursor_x = -1;         // checked when not -1
    // The console's current attribute after the call. The bold yellow case expects 14 here
    // although blanks in attribute 0 follow the text, so blanking must not leave its own attribute
    // behind.
    int console_attr = -1;     // checked when not -1
};

// GoogleTest finds this when it prints a case; without it a failure would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

// Names a cell in a failure message; an untouched one reads "char 0xb0 attr 0x5a".
std::string describe(ScreenCell c) {
    std::ostringstream os;
    // The casts to int make the stream print numbers; a byte-sized value would come out as a
    // character.
    os << "char 0x" << std::hex << int(cell_char(c)) << " attr 0x" << int(cell_attr(c));
    return os.str();
}

// The colour numbers follow from the parameters. The sequence counts red as 1 and blue as 4, while
// the attribute has them the other way round: 31 gives foreground 4 and 44 gives background 1.
// Bold adds 8, so "1;33;40" is 6 + 8 = 14, and "31;1;44" is 0x1C. Parameters work from left to
// right, so "1;0" ends in plain grey 7. After "2J" the colours are reset but the attribute in use
// is not: "CD" stays in 4 until the next "1m" computes 7 + 8 = 15.
const std::vector<LineCase> CASES = {
    // Colour walk.
    {.name = "BoldYellowOnBlack",
     .line = CSI + "1;33;40mHi",
     .result = 0,
     .cells = {{0, 0, "Hi", 14}, blank_from(0, 2)},
     .console_attr = 14},
    {.name = "BlueBackground", .line = CSI + "44mX", .cells = {{0, 0, "X", 0x17}, blank_from(0, 1)}},
    {.name = "ResetThenBold", .line = CSI + "0;1mX", .cells = {{0, 0, "X", 15}, blank_from(0, 1)}},
    {.name = "BoldThenReset", .line = CSI + "1;0mX", .cells = {{0, 0, "X", 7}, blank_from(0, 1)}},
    {.name = "LaterZeroUndoesColours", .line = CSI + "31;44;0mX", .cells = {{0, 0, "X", 7}, blank_from(0, 1)}},
    {.name = "OtherDigitBrightens", .line = CSI + "5mX", .cells = {{0, 0, "X", 15}, blank_from(0, 1)}},
    {.name = "BrightRedOnBlue", .line = CSI + "31;1;44mX", .cells = {{0, 0, "X", 0x1C}, blank_from(0, 1)}},
    {.name = "BlackOnGrey", .line = CSI + "47;30mX", .cells = {{0, 0, "X", 0x70}, blank_from(0, 1)}},
    {.name = "TwoSequencesOneLine",
     .line = CSI + "32ma" + CSI + "1mb",
     .cells = {{0, 0, "a", 2}, {0, 1, "b", 10}, blank_from(0, 2)}},
    {.name = "EveryLineStartsInGrey",
     .before = {CSI + "31mred"},
     .line = "X",
     .result = 1,
     .cells = {{1, 0, "X", 7}, blank_from(1, 1)}},
    {.name = "BoldBrightensEarlierLinesColour",
     .before = {CSI + "31m"},
     .line = CSI + "1mX",
     .result = 1,
     .cells = {{1, 0, "X", 12}, blank_from(1, 1)}},
    {.name = "OtherDigitIntensityCarriesOver",
     .before = {CSI + "5m"},
     .line = CSI + "34mX",
     .result = 1,
     .cells = {{1, 0, "X", 9}, blank_from(1, 1)}},
    {.name = "NewScreenfulResetsColours",
     .before = {CSI + "1;31;44m"},
     .new_screenful = true,
     .line = CSI + "5mX",
     .cells = {{0, 0, "X", 15}, blank_from(0, 1)}},

    // Colour parameters the map has no entry for change nothing, and the
    // walk still steps over them.
    {.name = "Param38ChangesNothing",
     .line = CSI + "31m" + CSI + "38mX",
     .cells = {{0, 0, "X", 4}, blank_from(0, 1)}},
    {.name = "Param25ChangesNothing", .line = CSI + "31;25mX", .cells = {{0, 0, "X", 4}, blank_from(0, 1)}},
    {.name = "WalkStepsOverParam38", .line = CSI + "38;1mX", .cells = {{0, 0, "X", 15}, blank_from(0, 1)}},
    {.name = "WalkStepsOverParam10", .line = CSI + "10;44mX", .cells = {{0, 0, "X", 0x17}, blank_from(0, 1)}},
    {.name = "UnmappedBackgroundsAndForegrounds",
     .line = CSI + "48;49;39;41mX",
     .cells = {{0, 0, "X", 0x47}, blank_from(0, 1)}},

    // Parameters that are not one or two digits: the attribute is ours to
    // choose, but the walk ends at the "m" and the digits after it are text.
    {.name = "EmptyParameters", .line = CSI + "m12X", .cells = {{0, 0, "12X", ANY_ATTR}, blank_from(0, 3)}},
    {.name = "EmptyFirstParameter",
     .line = CSI + ";1m44;X",
     .cells = {{0, 0, "44;X", ANY_ATTR}, blank_from(0, 4)}},
    {.name = "EmptyLastParameter", .line = CSI + "1;m5mX", .cells = {{0, 0, "5mX", ANY_ATTR}, blank_from(0, 3)}},
    {.name = "ThreeDigits", .line = CSI + "100m3mX", .cells = {{0, 0, "3mX", ANY_ATTR}, blank_from(0, 3)}},
    {.name = "LeadingZero", .line = CSI + "01m47X", .cells = {{0, 0, "47X", ANY_ATTR}, blank_from(0, 3)}},
    {.name = "LongNumberThenDigit",
     .line = CSI + "1234;5m;1mZ",
     .cells = {{0, 0, ";1mZ", ANY_ATTR}, blank_from(0, 4)}},

    // ESC[...J: only a "2" before the J homes and resets the colours.
    {.name = "EraseHomesAndResetsColoursButNotAttr",
     .start_row = 3,
     .line = CSI + "31mAB" + CSI + "2JCD" + CSI + "1mEF",
     .result = 0,
     .cells = {{3, 0, "AB", 4}, {0, 0, "CD", 4}, {0, 2, "EF", 15}, blank_from(3, 4)}},
    {.name = "Erase12ActsLikeErase2",
     .start_row = 3,
     .line = "AB" + CSI + "12JC",
     .result = 0,
     .cells = {{3, 0, "AB", 7}, {0, 0, "C", 7}, blank_from(3, 2)}},
    {.name = "EraseWithoutParameterDoesNothing",
     .start_row = 3,
     .line = "AB" + CSI + "JC",
     .result = 3,
     .cells = {{3, 0, "ABC", 7}, blank_from(3, 3)}},
    {.name = "Erase0DoesNothing",
     .start_row = 3,
     .line = "AB" + CSI + "0JC",
     .result = 3,
     .cells = {{3, 0, "ABC", 7}, blank_from(3, 3)}},
    {.name = "Erase1KeepsColours",
     .start_row = 3,
     .line = CSI + "31mA" + CSI + "1J" + CSI + "1mB",
     .result = 3,
     .cells = {{3, 0, "A", 4}, {3, 1, "B", 12}, blank_from(3, 2)}},

    // Cursor right and left.
    {.name = "RightStopsAtColumn79",
     .line = std::string(77, 'a') + CSI + "5C",
     .cells = {{0, 0, std::string(77, 'a'), 7}, blank_from(0, 79)},
     .cursor_x = 79},
    {.name = "RightPullsLongLineBackTo79",
     .line = std::string(100, 'a') + CSI + "5C",
     .cells = {{0, 0, std::string(80, 'a'), 7}},
     .cursor_x = 79},
    {.name = "RightDefaultsToOne", .line = CSI + "CX", .cells = {{0, 1, "X", 7}, blank_from(0, 2)}},
    {.name = "RightByZero", .line = CSI + "0CX", .cells = {{0, 0, "X", 7}, blank_from(0, 1)}},
    {.name = "RightHugeCount",
     .line = CSI + "99999CX",
     .cells = {{0, 79, "X", 7}},
     .cursor_x = 80},
    {.name = "LeftKeepsBlankingStart",
     .line = "abc" + CSI + "2DX",
     .cells = {{0, 0, "aXc", 7}, blank_from(0, 3)}},
    {.name = "LeftStopsAtColumn0",
     .line = "abc" + CSI + "99999DX",
     .cells = {{0, 0, "Xbc", 7}, blank_from(0, 3)}},

    // Cursor up and down, from row 5.
    {.name = "UpOne",
     .start_row = 5,
     .line = CSI + "AX",
     .result = 4,
     .cells = {{4, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "UpZero",
     .start_row = 5,
     .line = CSI + "0AX",
     .result = 5,
     .cells = {{5, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "UpStopsAtRow0",
     .start_row = 5,
     .line = CSI + "30AX",
     .result = 0,
     .cells = {{0, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "DownStopsAtBottomRow",
     .start_row = 5,
     .line = CSI + "99BX",
     .result = 23,
     .cells = {{23, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "DownStopsAtBottomRowOfTallScreen",
     .rows = 49,
     .start_row = 5,
     .line = CSI + "99BX",
     .result = 48,
     .cells = {{48, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "DownByLimitDoesNotWrap",
     .start_row = 5,
     .line = CSI + "32767BX",
     .result = 23,
     .cells = {{23, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "DownBeyondLimit",
     .start_row = 5,
     .line = CSI + "99999BX",
     .result = 23,
     .cells = {{23, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "DownBySixteenBitsPlusFive",
     .start_row = 5,
     .line = CSI + "65541BX",
     .result = 23,
     .cells = {{23, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "DownByThirtyTwoBitsPlusFive",
     .start_row = 5,
     .line = CSI + "4294967301BX",
     .result = 23,
     .cells = {{23, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "UpBeyondLimit",
     .start_row = 5,
     .line = CSI + "32768AX",
     .result = 0,
     .cells = {{0, 0, "X", 7}, blank_from(5, 1)}},
    {.name = "DownThenLettersBlankOnlyTheStartRow",
     .line = CSI + "2Babc",
     .result = 2,
     .cells = {{2, 0, "abc", 7}, blank_from(0, 3)}},
    {.name = "NextLineStartsBelowReturnedRow",
     .before = {CSI + "2Babc"},
     .line = "d",
     .result = 3,
     .cells = {{3, 0, "d", 7}, blank_from(3, 1)}},

    // Cursor position, from row 2.
    {.name = "HomeBare", .start_row = 2, .line = CSI + "HX", .cells = {{0, 0, "X", 7}, blank_from(2, 1)}},
    {.name = "HomeZeroZero", .start_row = 2, .line = CSI + "0;0HX", .cells = {{0, 0, "X", 7}, blank_from(2, 1)}},
    {.name = "RowOnly",
     .start_row = 2,
     .line = CSI + "5HX",
     .result = 4,
     .cells = {{4, 0, "X", 7}, blank_from(2, 1)}},
    {.name = "RowAndColumn",
     .start_row = 2,
     .line = CSI + "5;10HX",
     .result = 4,
     .cells = {{4, 9, "X", 7}, blank_from(2, 10)}},
    {.name = "RowAndColumnWithF",
     .start_row = 2,
     .line = CSI + "5;10fX",
     .result = 4,
     .cells = {{4, 9, "X", 7}, blank_from(2, 10)}},
    {.name = "MissingRowDropsColumn",
     .start_row = 2,
     .line = CSI + ";5HX",
     .cells = {{0, 0, "X", 7}, blank_from(2, 1)}},
    {.name = "ThirdParameterIgnored",
     .start_row = 2,
     .line = CSI + "3;4;5HX",
     .result = 2,
     .cells = {{2, 3, "X", 7}, blank_from(2, 4)}},
    {.name = "PositionStopsAtCorner",
     .start_row = 2,
     .line = CSI + "99;99HX",
     .result = 23,
     .cells = {{23, 79, "X", 7}}},
    {.name = "PositionStopsAtCornerOfTallScreen",
     .rows = 49,
     .start_row = 2,
     .line = CSI + "99;99HX",
     .result = 48,
     .cells = {{48, 79, "X", 7}}},
    {.name = "PositionBeyondLimit",
     .start_row = 2,
     .line = CSI + "99999;99999HX",
     .result = 23,
     .cells = {{23, 79, "X", 7}}},
    {.name = "PastRightEdgeStaysHidden",
     .start_row = 3,
     .line = std::string(100, 'a') + CSI + "HXY",
     .result = 0,
     .cells = {{3, 0, std::string(80, 'a'), 7}},
     .cursor_x = 0},

    // Save and restore of the cursor.
    {.name = "RestoreOnLaterLine",
     .start_row = 2,
     .before = {"abc" + CSI + "s"},
     .line = CSI + "uX",
     .result = 2,
     .cells = {{2, 3, "X", 7}, blank_from(3, 4)}},
    {.name = "RestoreOnLaterScreenful",
     .start_row = 2,
     .before = {"abc" + CSI + "s"},
     .new_screenful = true,
     .line = CSI + "uX",
     .result = 2,
     .cells = {{2, 3, "X", 7}, blank_from(0, 4)}},
    {.name = "RestoreBeforeAnySave",
     .start_row = 4,
     .line = CSI + "uX",
     .result = 0,
     .cells = {{0, 0, "X", 7}, blank_from(4, 1)}},

    // Sequences that are not ours, and a lone ESC.
    {.name = "UnknownFinalDrawsRest",
     .line = CSI + "31ma" + CSI + "Kb",
     .cells = {{0, 0, "a[Kb", 4}, blank_from(0, 4)}},
    {.name = "PrivateModeDrawsRest", .line = CSI + "?7h", .cells = {{0, 0, "[?7h", 7}, blank_from(0, 4)}},
    {.name = "SequenceCutByLineEnd",
     .line = "a" + CSI + "12\n" + "B",
     .cells = {{0, 0, "a[12", 7}, blank_from(0, 4)}},
    {.name = "EscAtLineEnd", .line = "ab\x1b", .cells = {{0, 0, "ab\x1b", 7}, blank_from(0, 3)}},
    {.name = "EscWithoutBracket", .line = "\x1bX", .cells = {{0, 0, "\x1bX", 7}, blank_from(0, 2)}},
    {.name = "ControlBytesAreGlyphs",
     .line = "a\rb\x08" "c\x7f\xdb",
     .cells = {{0, 0, "a\rb\x08" "c\x7f\xdb", 7}, blank_from(0, 7)}},

    // The attribute code.
    {.name = "AttributeThenRestore",
     .line = code1(0x1F) + "abc" + code1(0xFF) + "def",
     .cells = {{0, 0, "abc", 0x1F}, {0, 3, "def", 7}, blank_from(0, 6)}},
    {.name = "AttributeDropsBlink", .line = code1(0x9E) + "a", .cells = {{0, 0, "a", 0x1E}, blank_from(0, 1)}},
    {.name = "OneSavedAttribute",
     .line = code1(0x1F) + "ab" + code1(0x2E) + "cd" + code1(0xFF) + "ef" + code1(0xFF) + "gh",
     .cells = {{0, 0, "ab", 0x1F}, {0, 2, "cd", 0x2E}, {0, 4, "efgh", 0x1F}, blank_from(0, 8)}},
    {.name = "AttributeLeavesColoursAlone",
     .line = CSI + "31m" + code1(0x1F) + "a" + CSI + "1mb",
     .cells = {{0, 0, "a", 0x1F}, {0, 1, "b", 12}, blank_from(0, 2)}},
    {.name = "SavedAttributeCarriesOver",
     .before = {code1(0x1F) + code1(0x2E)},
     .line = code1(0xFF) + "x",
     .result = 1,
     .cells = {{1, 0, "x", 0x1F}, blank_from(1, 1)}},
    {.name = "NewScreenfulResetsSavedAttribute",
     .before = {code1(0x1F) + code1(0x2E)},
     .new_screenful = true,
     .line = code1(0xFF) + "x",
     .cells = {{0, 0, "x", 7}, blank_from(0, 1)}},
    {.name = "AttributeCodeAtLineFeed",
     .line = "ab\x01\ncd",
     .cells = {{0, 0, "ab", 7}, blank_from(0, 2)}},
    {.name = "AttributeCodeAtNul",
     .line = std::string("ab\x01\0\x1F" "cd", 7),
     .cells = {{0, 0, "ab", 7}, blank_from(0, 2)}},

    // Tabs.
    {.name = "TabAtColumn0",
     .line = "\tX",
     .cells = {spaces(0, 0, 8, 7), {0, 8, "X", 7}, blank_from(0, 9)}},
    {.name = "TabAtColumn5",
     .line = code1(0x1F) + "abcde\tX",
     .cells = {{0, 0, "abcde", 0x1F}, spaces(0, 5, 3, 0x1F), {0, 8, "X", 0x1F}, blank_from(0, 9)}},
    {.name = "TabAtColumn8",
     .line = "abcdefgh\tX",
     .cells = {{0, 0, "abcdefgh", 7}, spaces(0, 8, 8, 7), {0, 16, "X", 7}, blank_from(0, 17)}},
    {.name = "TabPartlyLeftOfWindow",
     .hscroll = 3,
     .line = "\tX",
     .cells = {spaces(0, 0, 5, 7), {0, 5, "X", 7}, blank_from(0, 6)}},
    // The line moves down first, so the tab's cells are not covered by the
    // blanking of the start row.
    {.name = "TabAtRightEdgeDoesNotSpill",
     .hscroll = 3,
     .line = CSI + "B" + std::string(80, 'a') + code1(0x1F) + "\tX",
     .result = 1,
     .cells = {{1, 0, std::string(77, 'a'), 7}, spaces(1, 77, 3, 0x1F), blank_from(0, 77)},
     .cursor_x = 88},
    {.name = "TabAfterLastCharIsBlanked",
     .line = "ab" + code1(0x1F) + "\t",
     .cells = {{0, 0, "ab", 7}, blank_from(0, 2)}},

    // Empty lines, the terminator, horizontal scroll.
    {.name = "EmptyLine", .start_row = 3, .line = "\n", .result = 3, .cells = {blank_from(3, 0)}},
    {.name = "NoBytesAtAll", .start_row = 3, .line = "", .result = 3, .cells = {blank_from(3, 0)}},
    {.name = "StopsAtLineFeed", .line = "ab\ncd", .cells = {{0, 0, "ab", 7}, blank_from(0, 2)}},
    {.name = "StopsAtNul", .line = std::string("ab\0cd", 5), .cells = {{0, 0, "ab", 7}, blank_from(0, 2)}},
    {.name = "ScrolledShortLine",
     .hscroll = 10,
     .line = "abcdefghijklm",
     .cells = {{0, 0, "klm", 7}, blank_from(0, 3)}},
    {.name = "LineShorterThanScroll", .hscroll = 10, .line = "abc", .cells = {blank_from(0, 0)}},
    {.name = "LongLineClipped", .line = std::string(100, 'z'), .cells = {{0, 0, std::string(80, 'z'), 7}}},

    // ANSI display off: everything is text in attribute 7, tabs still expand.
    {.name = "AnsiOffDrawsSequences",
     .ansi = false,
     .start_row = 2,
     .line = CSI + "1m" + code1(0x1F) + "ab\tc",
     .result = 2,
     .cells = {{2, 0, "\x1b[1m\x01\x1F" "ab", 7}, spaces(2, 8, 8, 7), {2, 16, "c", 7}, blank_from(2, 17)}},
    {.name = "AnsiOffNeverMovesRows",
     .ansi = false,
     .start_row = 2,
     .line = CSI + "2B" + CSI + "H",
     .result = 2,
     .cells = {{2, 0, "\x1b[2B\x1b[H", 7}, blank_from(2, 7)}},
};

// Holds no state, as each case builds its own session in the test body.
class LineRendererTest : public ::testing::TestWithParam<LineCase> {};

// Runs in a fixed order: bring the renderer to the starting state, paint the markers, raise the
// fence, draw the one line under test, then build the expected text area and compare it cell by
// cell.
TEST_P(LineRendererTest, DrawsExactCells) {
    const LineCase& c = GetParam();
    // A new session per case, because the renderer carries state from line to line. The restore
    // without an earlier save relies on it to land at row 0, column 0.
    auto session = fresh_session(c.rows);
    TextConsole& console = session->console;
    LineRenderer& renderer = session->renderer;
    // Set before the first line is drawn, so the setup lines run in the same mode as the tested
    // one.
    session->settings.ansi_enabled = c.ansi ? 1 : 0;
    // Each empty line uses up one row, so a start_row of 3 fills rows 0 to 2 and the next line
    // begins on row 3.
    for (int k = 0; k < c.start_row; ++k) renderer.render_line("\n", 0);
    for (const std::string& b : c.before) renderer.render_line(b.c_str(), 0);
    // Requested after the setup lines, so that the tested line is the one to meet it.
    if (c.new_screenful) renderer.state.reset_pending = 1;

    // Also the index of the first status cell, since the status row follows the text rows
    // directly.
    const int text_cells = c.rows * SCREEN_COLS;
    // Painted after the setup lines to wipe out what they drew, and before the fence is set.
    for (int i = 0; i < text_cells; ++i) console.put_cell(i, MARKER);
    // One cell stands for the whole status row, which the last loop relies on being uniform.
    const ScreenCell status_before = console.cell(text_cells);
    console.set_write_fence(text_cells);

    EXPECT_EQ(renderer.render_line(c.line.c_str(), c.hscroll), c.result);
    // Catches what comparing cells cannot: a status cell overwritten with the value it already
    // had.
    EXPECT_EQ(console.stray_writes(), 0);
    if (c.cursor_x != -1) {
        EXPECT_EQ(renderer.state.cursor_x, c.cursor_x);
    }
    if (c.console_attr != -1) {
        EXPECT_EQ(console.attr(), c.console_attr);
    }

    // Starts as all markers, so a cell that no run mentions is expected to be untouched.
    std::vector<ScreenCell> want(text_cells, MARKER);
    // Kept beside the expected cells because a cell's attribute is a full byte, with no value to
    // spare for "any".
    std::vector<bool> any_attr(text_cells, false);
    for (const Cells& r : c.cells) {
        for (std::size_t k = 0; k < r.text.size(); ++k) {
            // Row 4, column 9 is cell 4 * 80 + 9 = 329. The index is not range-checked, so a run
            // must end inside the text area.
            const int index = r.row * SCREEN_COLS + r.column + static_cast<int>(k);
            // The 0 only fills the cell; where any attribute will do, the comparison below never
            // looks at it.
            const uint8_t attr = r.attr == ANY_ATTR ? 0 : static_cast<uint8_t>(r.attr);
            // The cast keeps bytes above 0x7F, such as 0xDB, at their own value even where char is
            // signed.
            want[index] = make_cell(static_cast<uint8_t>(r.text[k]), attr);
            // Assigned for every cell of a run, so a later run also replaces the flag of an
            // earlier one.
            any_attr[index] = r.attr == ANY_ATTR;
        }
    }
    int shown = 0;
    for (int i = 0; i < text_cells; ++i) {
        const ScreenCell got = console.cell(i);
        const bool same = any_attr[i] ? cell_char(got) == cell_char(want[i]) : got == want[i];
        // The counter goes up for each differing cell, but only the first twelve are described, so
        // one misplaced line does not flood the output with up to 80 messages a row.
        if (!same && shown++ < 12)
            ADD_FAILURE() << "row " << i / SCREEN_COLS << " column " << i % SCREEN_COLS << ": want "
                          << describe(want[i]) << ", got " << describe(got);
    }
    EXPECT_EQ(shown, 0) << "cells differ";
    // Stops at the first difference, unlike the text cells above.
    for (int i = text_cells; i < text_cells + SCREEN_COLS; ++i) ASSERT_EQ(console.cell(i), status_before);
}

// Makes one separately named and filterable test per case, such as
// Lines/LineRendererTest.DrawsExactCells/UpOne.
INSTANTIATE_TEST_SUITE_P(Lines, LineRendererTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// For the odd parameter forms the attribute is ours to choose, but it must
// come from the sequence alone: digits and "m"s after the final byte are
// text, and must not reach the colours.
TEST(LineRendererColourWalk, OddParametersEndAtTheFinalByte) {
    // Text that looks like more parameters. A walk that ran on past the final "m" would pick up
    // blue, magenta, grey and bold from it.
    const std::string after = "4;44;1;35;47;1m";
    // Empty parameters at the start, middle and end, numbers of three and four digits, and leading
    // zeros.
    for (const char* params : {"", ";", ";1", "1;", ";;", "100", "01", "1234;5", "5;;44", "007", "4;"}) {
        SCOPED_TRACE(std::string("parameters \"") + params + "\"");
        const std::string sequence = CSI + params + "m";
        auto first = fresh_session();
        // Green on red comes first, so the odd sequence acts on colours that differ from the
        // default in both halves.
        first->renderer.render_line((CSI + "32;41m" + sequence + "Q").c_str(), 0);
        // The reference value. It is not checked against a number, only against the same sequence
        // followed by other text.
        const uint8_t alone = attr_at(first->console, 0, 0);
        // Only the letter may appear: the odd parameters must be consumed, not drawn.
        EXPECT_EQ(row_trimmed(first->console, 0), "Q");

        // A second session, so that no colours carry over from the first line.
        auto second = fresh_session();
        second->renderer.render_line((CSI + "32;41m" + sequence + after).c_str(), 0);
        // Every byte after the final "m" must be drawn, its digits, semicolons and closing "m"
        // included.
        EXPECT_EQ(row_trimmed(second->console, 0), after);
        // Checks each column, since a digit that reached the colours partway along would change
        // only the cells after it.
        for (int column = 0; column < static_cast<int>(after.size()); ++column)
            EXPECT_EQ(attr_at(second->console, 0, column), alone);
    }
}

}  // namespace
