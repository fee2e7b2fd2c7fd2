// The SGR codes of the text view, each once, with the style written out by
// hand in the notation of text_notation.h: every sequence below is followed
// by an "x" whose style is the one expected.
#include <gtest/gtest.h>

#include <string>

#include "text_notation.h"

using text_notation::shown;

namespace {

struct Case {
    std::string sgr;  // between ESC "[" and "m"
    const char* x;
};

void check_table(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const std::string line = "\x1B[" + c.sgr + "mx";
        EXPECT_EQ(shown(line), c.x) << "ESC[" << c.sgr << "m";
        EXPECT_EQ(shown(line, 1), c.x) << "ESC[" << c.sgr << "m, a byte at a time";
    }
}

TEST(TextSgr, Attributes) {
    check_table({
        {"1", "{b}x"},       {"2", "{d}x"},      {"3", "{i}x"},      {"4", "{u}x"},
        {"5", "{k}x"},       {"6", "{k}x"},      {"7", "{r}x"},      {"8", "{h}x"},
        {"9", "{s}x"},       {"21", "{u}x"},     {"4:0", "x"},       {"4:1", "{u}x"},
        {"4:3", "{u}x"},     {"4:5", "{u}x"},    {"4;4:0", "x"},     {"4;4:6", "{u}x"},
        {"1;2;22", "x"},     {"3;23", "x"},      {"4;24", "x"},      {"5;25", "x"},
        {"7;27", "x"},       {"8;28", "x"},      {"9;29", "x"},      {"1;3;4;7;9", "{biurs}x"},
    });
}

TEST(TextSgr, ResetAndEmptyParameters) {
    check_table({
        {"1;31;42;0", "x"},
        {"1;31;", "x"},      // a trailing empty parameter is a reset
        {"1;;3", "{i}x"},
        {"", "x"},
        {"0001;034", "{b f=4}x"},  // leading zeros, as ls writes them
        {"01;34", "{b f=4}x"},
    });
    EXPECT_EQ(shown("\x1B[1;31mred\x1B[mx"), "{b f=1}red{}x");
}

TEST(TextSgr, TheSixteenColoursAndTheDefaults) {
    check_table({
        {"30", "{f=0}x"},   {"37", "{f=7}x"},   {"90", "{f=8}x"},   {"97", "{f=15}x"},
        {"40", "{g=0}x"},   {"47", "{g=7}x"},   {"100", "{g=8}x"},  {"107", "{g=15}x"},
        {"33;44", "{f=3 g=4}x"}, {"31;41;39", "{g=1}x"}, {"31;41;49", "{f=1}x"},
    });
}

TEST(TextSgr, TwoHundredFiftySixAndDirectColour) {
    check_table({
        {"38;5;196", "{f=196}x"},
        {"48;5;21", "{g=21}x"},
        {"38;5;0", "{f=0}x"},
        {"38;5;255", "{f=255}x"},
        {"038;05;0208", "{f=208}x"},
        {"38;2;1;2;3", "{f=#010203}x"},
        {"48;2;255;128;0", "{g=#ff8000}x"},
        {"38:5:196", "{f=196}x"},
        {"48:5:16", "{g=16}x"},
        {"38:2:1:2:3", "{f=#010203}x"},
        {"38:2:9:1:2:3", "{f=#010203}x"},  // the colour space is skipped
        {"38:2::1:2:3", "{f=#010203}x"},
        {"38;5;1;48;5;2;1", "{b f=1 g=2}x"},
        {"38:5:1;1", "{b f=1}x"},
    });
}

TEST(TextSgr, BrokenColoursChangeNothingAndSkipOnlyThemselves) {
    check_table({
        {"38;7;1", "{b}x"},            // another selector skips itself and the selector
        {"48;9;4", "{u}x"},
        {"31;38", "{f=1}x"},           // numbers missing
        {"31;38;5", "{f=1}x"},
        {"31;38;2;1;2", "{f=1}x"},
        {"31;38;5;;1", "{b f=1}x"},
        {"31;38;5;256", "{f=1}x"},     // above 255
        {"31;38;2;1;256;3", "{f=1}x"},
        {"31;38;5;300;1", "{b f=1}x"},
        {"31;38:5:300", "{f=1}x"},
        {"31;38:2:1:2", "{f=1}x"},
        {"31;38:2:1:2:3:4:5", "{f=1}x"},
        {"31;38;5:1", "{f=1}x"},       // parts end a colour still taking numbers
        {"31;38;5;99999999999999999999", "{f=1}x"},
    });
}

TEST(TextSgr, UnknownCodesAreIgnored) {
    check_table({
        {"10;11;20;26;50;53;60;65;99;108;999999", "x"},
        {"1:2", "x"},
        // The underline colour is read whole, so its numbers are not taken
        // for blink or dim.
        {"58;5;1", "x"},
        {"58;2;1;2;3", "x"},
        {"58:2::1:2:3", "x"},
        {"59", "x"},
    });
}

TEST(TextSgr, TenThousandParametersInOneSequence) {
    std::string many;
    for (int k = 0; k < 9999; ++k) many += "31;";
    EXPECT_EQ(shown("\x1B[" + many + "1mx"), "{b f=1}x");
    // The same, broken at its end by an intermediate: not SGR after all.
    EXPECT_EQ(shown("\x1B[" + many + "1 mx"), "x");
}

}  // namespace
