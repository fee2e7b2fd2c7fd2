// The art view of the real binary in tmux panes, read back cell by cell.
// Expected colours are the terminal's own numbers, written out by hand: on
// tmux-256color the VGA colours go out as the nearest cube or grey entries
// (black 16, blue 19, red 124, brown 130, light grey 248, dark grey 240,
// light blue 63, light green 83, light red 203, yellow 227, white 231).
// Art in its own colours goes out as RGB on a direct-colour terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux_harness.h"

namespace {

struct Look {
    int row, column;
    char32_t glyph;
    int fg, bg;
};

testing::AssertionResult looks(const PaneScreen& screen, const std::vector<Look>& wanted) {
    for (const Look& w : wanted) {
        if (w.row >= screen.height() || w.column >= static_cast<int>(screen.rows[w.row].size()))
            return testing::AssertionFailure() << "no cell at row " << w.row << " column " << w.column;
        const PaneCell& got = screen.rows[w.row][w.column];
        if (!looks_as(got, w.glyph, w.fg, w.bg))
            return testing::AssertionFailure()
                   << "row " << w.row << " column " << w.column << ": want '" << utf8(w.glyph) << "' fg " << w.fg << " bg "
                   << w.bg << ", got '" << utf8(got.glyph) << "' fg " << got.fg << " bg " << got.bg << "; row reads \""
                   << screen.trimmed(w.row) << "\"";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult wait_for_looks(const TmuxPane& pane, const std::string& what, const std::vector<Look>& wanted) {
    testing::AssertionResult waited =
        pane.wait_for(what, [&](const PaneScreen& s) { return static_cast<bool>(looks(s, wanted)); });
    if (waited) return waited;
    return testing::AssertionFailure() << looks(pane.capture(), wanted).message() << "\n" << waited.message();
}

// The status row's text from column 2 on, trimmed.
std::string status_text(const PaneScreen& screen, int row) { return screen.trimmed(row).substr(1); }

std::string sauce(int width, uint8_t flags) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 1;  // character art
    record[95] = 1;  // ANSi
    record[96] = static_cast<char>(width & 0xFF);
    record[97] = static_cast<char>(width >> 8);
    record[105] = static_cast<char>(flags);
    return "\x1a" + record;
}

// 30 rows of 160 columns, no line ends: a ruler ("0" every ten columns,
// dots between) in red on the left half and in light green on the right.
std::string wide_picture() {
    std::string bytes;
    for (int row = 0; row < 30; ++row) {
        bytes += "\x1b[0;31m";
        for (int c = 0; c < 160; ++c) {
            if (c == 80) bytes += "\x1b[1;32m";
            bytes += c % 10 == 0 ? static_cast<char>('0' + c / 10 % 10) : '.';
        }
    }
    return bytes + "\x1b[0m" + sauce(160, 0);
}

TEST(ArtTmux, SamplePicturePagedToTheEnd) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {"/w", HUEPAGER_SAMPLES "/huepager-art.ans"});
    // Stars in white on the black sky of row 0; the picture is 40 rows. The
    // record's title stands in place of the name, and it asks for iCE colours.
    ASSERT_TRUE(wait_for_looks(*pane, "the top of the picture",
                               {{0, 5, U'\u00B7', 231, 16}, {0, 37, U'\u00B7', 231, 16}, {0, 61, U'\u00B7', 231, 16}}));
    ASSERT_TRUE(pane->wait_for_text("Line 1       60%"));
    EXPECT_EQ(status_text(pane->capture(), 24),
              "Dusk over the Ansi On    Art On iCE                         Line 1       60%");

    pane->keys({"NPage"});
    ASSERT_TRUE(pane->wait_for_text("Line 24      100%"));
    pane->keys({"End"});
    // Rows 16 to 39: the title's H in light red on the bright blue band
    // (an iCE background), the signature in the last three columns.
    ASSERT_TRUE(wait_for_looks(*pane, "the end of the picture",
                               {{14, 13, U'\u2588', 203, 63},
                                {14, 12, U' ', 248, 63},
                                {23, 77, U'h', 240, 16},
                                {23, 78, U'p', 240, 16},
                                {23, 79, U'!', 240, 16}}));
    EXPECT_TRUE(pane->wait_for_text("Line 17      100%"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

TEST(ArtTmux, WideSaucePictureScrolledSideways) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("wide.ans", wide_picture()), "/w"});
    ASSERT_TRUE(wait_for_looks(*pane, "the left half", {{0, 0, U'0', 124, 16}, {23, 79, U'.', 124, 16}}));
    EXPECT_TRUE(pane->wait_for_text("Line 1       80%"));
    pane->keys(std::vector<std::string>(85, "Right"));
    ASSERT_TRUE(wait_for_looks(*pane, "the right half",
                               {{0, 0, U'8', 83, 16}, {0, 10, U'9', 83, 16}, {23, 79, U'.', 83, 16}}));
    pane->keys({"Home", "Left"});
    ASSERT_TRUE(wait_for_looks(*pane, "one column back", {{0, 1, U'8', 83, 16}, {0, 0, U'.', 124, 16}}));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

// Blink with iCE colours is a bright background; without them it shows
// nothing. On an 8-colour terminal the bright background is the normal one.
TEST(ArtTmux, IceBackgroundsAreBright) {
    const std::string art = "\x1b[0;5;44;33mICE\x1b[0;1;37;41mX\x1b[0m";
    struct Case {
        const char* name;
        std::string bytes;
        std::string term;
        int ice_bg, ice_fg, x_fg, x_bg;
    } cases[] = {
        {"iCE on 256 colours", art + sauce(80, 1), "tmux-256color", 63, 130, 231, 124},
        {"no iCE: blink shows nothing", art + sauce(80, 0), "tmux-256color", 19, 130, 231, 124},
        {"iCE on 8 colours", art + sauce(80, 1), "tmux", 4, 3, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto pane = TmuxPane::program(dir, 80, 25, {"/w", dir.write("ice.ans", c.bytes)}, c.term);
        EXPECT_TRUE(wait_for_looks(*pane, "the colours",
                                   {{0, 0, U'I', c.ice_fg, c.ice_bg},
                                    {0, 2, U'E', c.ice_fg, c.ice_bg},
                                    {0, 3, U'X', c.x_fg, c.x_bg}}));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), 0);
    }
}

TEST(ArtTmux, EnvironmentMakesTheArtViewTheDefault) {
    TempDir dir;
    const std::string file = dir.write("wide.ans", wide_picture());
    auto pane = TmuxPane::program(dir, 80, 25, {file}, "tmux-256color", {"HUEPAGER=x  /w\t/c"});
    ASSERT_TRUE(pane->wait_for_text("Ansi On    Art On"));
    // The canvas rows: row 1 is the second 160-column row, not the second
    // half of the first.
    ASSERT_TRUE(wait_for_looks(*pane, "the canvas", {{1, 0, U'0', 124, 16}}));
    pane->keys({"w"});
    ASSERT_TRUE(pane->wait_for_text("Ansi On    Clrscr On"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

// 80-column art whose record names an Amiga font or code page 850 shows
// that set's glyphs, in a pane of 80 columns as in a wider one: bytes AF,
// A8, 9B are the Latin-1 characters (blank for 9B) or code page 850's
// (where code page 437 would show », ¿, ¢). Yellow is 227 on black 16.
TEST(ArtTmux, RecordCodePageAtEightyColumns) {
    const std::string art = "\x1b[1;33m" "A\xAF\xA8\xAF\x9B" "\x1b[0m";
    const struct {
        const char* font;
        int columns;
        std::vector<Look> wanted;
    } cases[] = {
        {"Amiga Topaz 1+", 80,
         {{0, 0, U'A', 227, 16}, {0, 1, U'\u00AF', 227, 16}, {0, 2, U'\u00A8', 227, 16}, {0, 3, U'\u00AF', 227, 16},
          {0, 4, U' ', 227, 16}}},
        {"Amiga Topaz 1+", 120, {{0, 1, U'\u00AF', 227, 16}, {0, 2, U'\u00A8', 227, 16}}},
        {"IBM VGA 850", 80, {{0, 1, U'\u00BB', 227, 16}, {0, 2, U'\u00BF', 227, 16}, {0, 4, U'\u00F8', 227, 16}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " in " + std::to_string(c.columns) + " columns");
        std::string record = sauce(80, 0);
        record.replace(1 + 106, std::string(c.font).size(), c.font);
        TempDir dir;
        auto pane = TmuxPane::program(dir, c.columns, 25, {dir.write("amiga.ans", art + record)});
        EXPECT_TRUE(wait_for_looks(*pane, "the record's code page", c.wanted));
        EXPECT_TRUE(pane->wait_for_text("Ansi On    Art On"));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), 0);
    }
}

std::string le16(int n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)}; }

// A 4 x 2 XBin with its own palette of 6-bit values: 0 FFFF00, 1 FF0000,
// 2 00AA00, 3 555555, 4 0441FB, 5 824120, the rest black.
std::string xbin_with_palette() {
    using namespace std::string_literals;
    return "XBIN\x1A"s + le16(4) + le16(2) + "\x10\x01"s + "\x3F\x3F\x00\x3F\x00\x00\x00\x2A\x00\x15\x15\x15"s +
           "\x01\x10\x3E\x20\x10\x08"s + std::string(30, '\0') + "A\x41" "B\x05" "\xDB\x23" " \x10"s +
           "z\x01" "y\x40" "x\x02" "w\x03"s;
}

constexpr int RGB = DIRECT_COLOUR;

// The nearest of entries 16 to 255 worked out by hand: FFFF00 is 226,
// FF0000 196, 00AA00 34 (170 nearest 175), 555555 the grey 240, 0441FB 27
// (65 nearest 95), 824120 94 (130 to 135, 65 to 95, 32 to 0); black 16.
TEST(ArtTmux, OwnPaletteAsNearAsTheTerminalShowsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::vector<Look> wanted;
    } cases[] = {
        {"256 colours",
         {"COLORTERM="},
         {{0, 0, U'A', 196, 27}, {0, 1, U'B', 94, 226}, {0, 2, U'\u2588', 240, 34}, {0, 3, U' ', 226, 196},
          {1, 0, U'z', 196, 226}, {1, 1, U'y', 226, 27}, {1, 2, U'x', 34, 226}, {1, 3, U'w', 240, 226},
          {0, 4, U' ', 16, 16}, {0, 79, U' ', 16, 16}, {2, 0, U' ', 16, 16}}},
        {"direct colour",
         {"COLORTERM=truecolor"},
         {{0, 0, U'A', RGB | 0xFF0000, RGB | 0x0441FB}, {0, 1, U'B', RGB | 0x824120, RGB | 0xFFFF00},
          {0, 2, U'\u2588', RGB | 0x555555, RGB | 0x00AA00}, {0, 3, U' ', RGB | 0xFFFF00, RGB | 0xFF0000},
          {1, 0, U'z', RGB | 0xFF0000, RGB | 0xFFFF00}, {1, 1, U'y', RGB | 0xFFFF00, RGB | 0x0441FB},
          {1, 2, U'x', RGB | 0x00AA00, RGB | 0xFFFF00}, {1, 3, U'w', RGB | 0x555555, RGB | 0xFFFF00},
          {0, 4, U' ', RGB, RGB}, {0, 79, U' ', RGB, RGB}, {2, 0, U' ', RGB, RGB}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto pane =
            TmuxPane::program(dir, 80, 25, {dir.write("tiles.xb", xbin_with_palette())}, "tmux-256color", c.environment);
        EXPECT_TRUE(wait_for_looks(*pane, "the palette's colours", c.wanted));
        EXPECT_TRUE(pane->wait_for_text("Ansi On    Art On iCE"));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), 0);
    }
}

// 24-bit ANSI art on a direct-colour terminal: each cell in its exact RGB
// (38;2, 48;2, PabloDraw's t, the 256-colour cube), a VGA colour again
// after 0m, at 80 columns as at 120; on 256 colours the nearest entries.
TEST(ArtTmux, TwentyFourBitAnsiInItsExactColours) {
    const std::string art = "\x1b[38;2;18;52;86;48;2;171;205;239mA\x1b[0;1;2;3tB\x1b[1;255;95;1tC"
                            "\x1b[0;38;5;202mD\x1b[0mE";
    const struct {
        const char* name;
        int columns;
        std::vector<std::string> environment;
        std::vector<Look> wanted;
    } cases[] = {
        {"direct colour", 80, {"COLORTERM=truecolor"},
         {{0, 0, U'A', RGB | 0x123456, RGB | 0xABCDEF}, {0, 1, U'B', RGB | 0x123456, RGB | 0x010203},
          {0, 2, U'C', RGB | 0xFF5F01, RGB | 0x010203}, {0, 3, U'D', RGB | 0xFF5F00, RGB | 0},
          {0, 4, U'E', RGB | 0xAAAAAA, RGB | 0}}},
        {"direct colour, wider", 120, {"COLORTERM=truecolor"},
         {{0, 0, U'A', RGB | 0x123456, RGB | 0xABCDEF}, {0, 2, U'C', RGB | 0xFF5F01, RGB | 0x010203}}},
        // 123456 is 23 (0, 95, 95), ABCDEF 153 (175, 215, 255), 010203 16,
        // FF5F01 and FF5F00 202, AAAAAA the grey 248.
        {"256 colours", 80, {"COLORTERM="},
         {{0, 0, U'A', 23, 153}, {0, 1, U'B', 23, 16}, {0, 2, U'C', 202, 16}, {0, 3, U'D', 202, 16},
          {0, 4, U'E', 248, 16}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto pane = TmuxPane::program(dir, c.columns, 25, {"/w", dir.write("rgb.ans", art)}, "tmux-256color",
                                      c.environment);
        EXPECT_TRUE(wait_for_looks(*pane, "the exact colours", c.wanted));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), 0);
    }
}

// A 160 x 3 binary screen: letters in white on blue in the left half and
// yellow on red in the right half; a 160-column pane shows all of it, and
// Right has nowhere to go; at 100 columns Right goes up to column 60.
TEST(ArtTmux, WideBinaryScreenWholeInAWidePane) {
    std::string cells;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 160; ++column) {
            cells += static_cast<char>('a' + column % 26);
            cells += column < 80 ? '\x1F' : '\x4E';
        }
    TempDir dir;
    auto pane = TmuxPane::program(dir, 160, 25, {dir.write("wide.bin", cells)});
    const std::vector<Look> whole = {{0, 0, U'a', 231, 19},   {0, 79, U'b', 231, 19}, {0, 80, U'c', 227, 124},
                                     {2, 159, U'd', 227, 124}, {3, 0, U' ', 16, 16},  {3, 159, U' ', 16, 16}};
    ASSERT_TRUE(wait_for_looks(*pane, "all 160 columns", whole));
    EXPECT_TRUE(pane->wait_for_text("Ansi On    Art On"));
    pane->keys({"Right", "Right"});
    EXPECT_TRUE(pane->holds_for("the window standing still", [&](const PaneScreen& s) { return looks(s, whole); },
                                std::chrono::milliseconds(300)));
    // Narrower, the window follows the pane and Right moves it.
    pane->resize(100, 25);
    ASSERT_TRUE(wait_for_looks(*pane, "100 columns", {{0, 99, U'v', 227, 124}}));
    pane->keys(std::vector<std::string>(70, "Right"));
    ASSERT_TRUE(wait_for_looks(*pane, "moved as far as it goes", {{0, 0, U'i', 231, 19}, {0, 99, U'd', 227, 124}}));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), 0);
}

}  // namespace
