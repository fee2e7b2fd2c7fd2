// The art view on the text screen: art in a palette of its own shown in its
// RGB, and art wider than 80 columns in a window as wide as the terminal.
// Cells are read back from the memory console's text screen; the expected
// colours and glyphs are written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_cell.h"
#include "support/pager_session.h"

namespace {

using namespace std::string_literals;

std::string le16(int n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)}; }

// A SAUCE record of this data type and file type, and no comments.
std::string sauce(int data_type, int file_type) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = static_cast<char>(data_type);
    record[95] = static_cast<char>(file_type);
    record.replace(42, 5, "Tiles");  // the author
    return "\x1a" + record;
}

// A 4 x 2 XBin with its own palette (6-bit values): colour 0 yellow, so
// what lies beyond the canvas shows it is not the palette's black; the
// last cell's background is colour 9 (bit 7 bright), black.
const std::string XBIN_WITH_PALETTE = "XBIN\x1A"s + le16(4) + le16(2) + "\x10\x01"s +
                                      "\x3F\x3F\x00"      // 0: FFFF00
                                      "\x3F\x00\x00"      // 1: FF0000
                                      "\x00\x2A\x00"      // 2: 00AA00
                                      "\x15\x15\x15"s +   // 3: 555555
                                      "\x01\x10\x3E"s +   // 4: 0441FB
                                      "\x20\x10\x08"s +   // 5: 824120
                                      std::string(30, '\0') +
                                      "A\x41" "\xB0\x05" "\xDB\x23" " \x10"
                                      "z\x01" "\x01\x40" "c\x02" "d\x93"s;

struct Shown {
    char32_t ch;
    uint32_t fg, bg;
};

TextColour rgb(uint32_t v) {
    return TextColour::rgb(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}

void expect_cell(const TextScreenCell& cell, const Shown& want, const std::string& where) {
    EXPECT_EQ(cell.ch, want.ch) << where;
    EXPECT_EQ(cell.style.fg, rgb(want.fg)) << where;
    EXPECT_EQ(cell.style.bg, rgb(want.bg)) << where;
    EXPECT_EQ(cell.style.attrs, 0) << where;
}

// The text screen as it stood at each code read.
struct TextShots {
    std::vector<ScreenMode> modes;
    std::vector<std::vector<TextScreenCell>> cells;
    int columns = 0;

    const TextScreenCell& at(std::size_t shot, int row, int column) const {
        return cells.at(shot).at(static_cast<std::size_t>(row * columns + column));
    }
    std::string row_text(std::size_t shot, int row, int from, int count) const {
        std::string out;
        for (int c = from; c < from + count; ++c) out += static_cast<char>(at(shot, row, c).ch);
        return out;
    }
};

void watch_text_screen(PagerSession& s, TextShots& shots, int rows, int columns) {
    TextConsole& console = s.session().console;
    console.set_terminal_size(rows, columns);
    shots.columns = columns;
    s.on_read = [&console, &shots, rows, columns](std::size_t) {
        shots.modes.push_back(console.screen_mode());
        std::vector<TextScreenCell> cells;
        if (console.screen_mode() == ScreenMode::text)
            cells.assign(console.text_cells(), console.text_cells() + static_cast<std::size_t>(rows) * columns);
        shots.cells.push_back(std::move(cells));
    };
}

// Each cell in its palette colours, glyphs from code page 437, and what
// lies right of and below the canvas VGA black; the status row as always.
TEST(ArtTextScreen, XBinInItsOwnPalette) {
    PagerSession s(XBIN_WITH_PALETTE);
    TextShots shots;
    watch_text_screen(s, shots, 24, 100);
    s.run();
    ASSERT_EQ(shots.modes.back(), ScreenMode::text);
    const std::size_t end = shots.cells.size() - 1;
    const std::vector<std::vector<Shown>> rows = {
        {{U'A', 0xFF0000, 0x0441FB}, {U'░', 0x824120, 0xFFFF00}, {U'█', 0x555555, 0x00AA00}, {U' ', 0xFFFF00, 0xFF0000}},
        {{U'z', 0xFF0000, 0xFFFF00}, {U'☺', 0xFFFF00, 0x0441FB}, {U'c', 0x00AA00, 0xFFFF00}, {U'd', 0x555555, 0x000000}},
    };
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            expect_cell(shots.at(end, row, column), rows[row][column],
                        "row " + std::to_string(row) + " column " + std::to_string(column));
    for (const int column : {4, 79, 80, 99}) expect_cell(shots.at(end, 0, column), {U' ', 0, 0}, "beyond the width");
    expect_cell(shots.at(end, 2, 0), {U' ', 0, 0}, "below the canvas");
    expect_cell(shots.at(end, 22, 99), {U' ', 0, 0}, "the last text row");
    EXPECT_EQ(s.last().status_area(), "Ansi On    Art On iCE");
}

// TundraDraw's colours of each cell: a glyph in new colours of both, one
// more in the same.
TEST(ArtTextScreen, TundraDrawCellsInTheirOwnRgb) {
    PagerSession s("\x18TUNDRA24\x06T\x00\x12\x34\x56\x00\xAB\xCD\xEFu"s);
    TextShots shots;
    watch_text_screen(s, shots, 24, 80);
    s.run();
    ASSERT_EQ(shots.modes.back(), ScreenMode::text);
    const std::size_t end = shots.cells.size() - 1;
    expect_cell(shots.at(end, 0, 0), {U'T', 0x123456, 0xABCDEF}, "the first glyph");
    expect_cell(shots.at(end, 0, 1), {U'u', 0x123456, 0xABCDEF}, "the second");
}

// S shows the record's box over a blank pc screen, and the picture comes
// back in its colours; a search marks its match with the colours swapped.
TEST(ArtTextScreen, SauceBoxAndSearchOverOwnColours) {
    PagerSession s(XBIN_WITH_PALETTE + sauce(6, 0));
    TextShots shots;
    watch_text_screen(s, shots, 24, 80);
    const std::size_t box = s.press({'S'});
    const std::size_t back = s.press({'x'});
    const std::size_t found = s.press(Codes{'F', 'c', 'd'} + ENTER);
    s.run();
    EXPECT_EQ(shots.modes.at(box), ScreenMode::pc);
    bool author_shown = false;
    for (int row = 0; row < s.at(box).text_rows; ++row)
        author_shown = author_shown || s.at(box).row_text(row).find("Tiles") != std::string::npos;
    EXPECT_TRUE(author_shown);
    EXPECT_EQ(s.at(box).at(0, 0), make_cell(' ', ATTR_BLANK));
    ASSERT_EQ(shots.modes.at(back), ScreenMode::text);
    expect_cell(shots.at(back, 0, 0), {U'A', 0xFF0000, 0x0441FB}, "after the box");
    ASSERT_EQ(shots.modes.at(found), ScreenMode::text);
    expect_cell(shots.at(found, 0, 0), {U'z', 0xFF0000, 0xFFFF00}, "the row found at the top");
    expect_cell(shots.at(found, 0, 2), {U'c', 0xFFFF00, 0x00AA00}, "the match");
    expect_cell(shots.at(found, 0, 3), {U'd', 0x000000, 0x555555}, "the match");
    expect_cell(shots.at(found, 1, 0), {U' ', 0, 0}, "below the canvas");
}

// The line view, whichever way it comes, is on the pc screen again.
TEST(ArtTextScreen, LineViewAfterItIsOnThePcScreen) {
    const FixtureFile plain("plain line\n");
    struct Way {
        const char* name;
        Codes keys;
    } ways[] = {
        {"W", {'W'}},
        {"A", {'A'}},
        {"L and a plain file", Codes{'L'} + Codes(plain.path().begin(), plain.path().end()) + ENTER},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        PagerSession s(XBIN_WITH_PALETTE);
        TextShots shots;
        watch_text_screen(s, shots, 24, 80);
        const std::size_t after = s.press(w.keys);
        s.run();
        EXPECT_EQ(shots.modes.at(0), ScreenMode::text);
        EXPECT_EQ(shots.modes.at(after), ScreenMode::pc);
        EXPECT_TRUE(s.at(after).art_mode == 0 || s.at(after).ansi_enabled == 0) << "the art view left";
    }
}

// A binary screen of 160 x 3 from its SAUCE record: column c of row r is
// the letter 'a' + (r * 160 + c) % 26, in VGA colours c % 16 on black.
std::string binary_screen() {
    std::string cells;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 160; ++c) {
            cells += static_cast<char>('a' + (r * 160 + c) % 26);
            cells += static_cast<char>(c % 16);
        }
    return cells + sauce(5, 80);
}

std::string letters(int row, int from, int count) {
    std::string out;
    for (int c = from; c < from + count; ++c) out += static_cast<char>('a' + (row * 160 + c) % 26);
    return out;
}

// The VGA colours, written out by hand.
constexpr uint32_t VGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Window {
    const char* name;
    int columns;      // of the terminal
    Codes keys;
    int first;        // canvas column at the terminal's left
    int shown;        // canvas columns shown
};

TEST(ArtTextScreen, WindowOverWideArt) {
    const std::vector<Window> windows = {
        {"whole in 160 columns", 160, {}, 0, 160},
        {"Right cannot move when it is whole", 160, RIGHT * 3, 0, 160},
        {"whole in a wider terminal, VGA black right of it", 200, RIGHT, 0, 160},
        {"120 columns: Right moves up to 40", 120, RIGHT * 50, 40, 120},
        {"and Left back", 120, RIGHT * 50 + LEFT * 15, 25, 120},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        PagerSession s(binary_screen());
        TextShots shots;
        watch_text_screen(s, shots, 24, w.columns);
        s.press(w.keys);
        s.run();
        ASSERT_EQ(shots.modes.back(), ScreenMode::text);
        const std::size_t end = shots.cells.size() - 1;
        for (int row = 0; row < 3; ++row) EXPECT_EQ(shots.row_text(end, row, 0, w.shown), letters(row, w.first, w.shown));
        for (const int column : {0, w.shown - 1}) {
            const int c = w.first + column;
            expect_cell(shots.at(end, 1, column), {static_cast<char32_t>('a' + (160 + c) % 26), VGA[c % 16], 0},
                        "column " + std::to_string(column));
        }
        for (int column = w.shown; column < w.columns; ++column)
            expect_cell(shots.at(end, 0, column), {U' ', 0, 0}, "right of the window");
        expect_cell(shots.at(end, 3, 0), {U' ', 0, 0}, "below the canvas");
    }
}

// On an 80-column terminal the same art keeps the pc screen, Right moving
// over it as before.
TEST(ArtTextScreen, WideArtOnAnEightyColumnTerminalKeepsThePcScreen) {
    PagerSession s(binary_screen());
    TextShots shots;
    watch_text_screen(s, shots, 24, 80);
    const std::size_t first = s.press({});
    const std::size_t right = s.press(RIGHT * 100);
    s.run();
    EXPECT_EQ(shots.modes.at(first), ScreenMode::pc);
    EXPECT_EQ(s.at(first).row_text(0), letters(0, 0, 80));
    EXPECT_EQ(s.at(right).row_text(2), letters(2, 80, 80));
    EXPECT_EQ(s.at(right).at(0, 0), make_cell(static_cast<uint8_t>('a' + 80 % 26), 0x00));
}

// A character-art record of 80 columns naming `font`.
std::string sauce_with_font(const std::string& font) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 1;
    record[95] = 1;
    record.replace(96, 2, le16(80));
    record.replace(106, font.size(), font);
    return "\x1a" + record;
}

// Art of 80 columns in the record's code page shows that code page's
// glyphs on a terminal of any width, in the VGA colours; art of code page
// 437, or of another whose bytes are all ones the two share, keeps the pc
// screen. The glyphs are written out by hand from the code pages' tables.
TEST(ArtTextScreen, CodePageOfTheRecordAtEightyColumns) {
    const std::string art = "\x1b[1;33m" "A\xAF\xA8\xAF\x9B\xD5\xB0\x80" "\x1b[0;44m" "z";
    const struct {
        const char* font;
        std::vector<char32_t> glyphs;  // of A, AF, A8, AF, 9B, D5, B0, 80, z
    } cases[] = {
        {"Amiga Topaz 1+", {U'A', U'\u00AF', U'\u00A8', U'\u00AF', U' ', U'\u00D5', U'\u00B0', U' ', U'z'}},
        {"IBM VGA 850", {U'A', U'\u00BB', U'\u00BF', U'\u00BB', U'\u00F8', U'\u0131', U'\u2591', U'\u00C7', U'z'}},
    };
    for (const auto& c : cases) {
        for (const int columns : {80, 132}) {
            SCOPED_TRACE(std::string(c.font) + " at " + std::to_string(columns) + " columns");
            PagerSession s(art + sauce_with_font(c.font));
            TextShots shots;
            watch_text_screen(s, shots, 24, columns);
            s.run();
            ASSERT_EQ(shots.modes.back(), ScreenMode::text);
            const std::size_t end = shots.cells.size() - 1;
            for (std::size_t k = 0; k + 1 < c.glyphs.size(); ++k)
                expect_cell(shots.at(end, 0, static_cast<int>(k)), {c.glyphs[k], 0xFFFF55, 0x000000},
                            "column " + std::to_string(k));
            expect_cell(shots.at(end, 0, 8), {U'z', 0xAAAAAA, 0x0000AA}, "column 8");
            expect_cell(shots.at(end, 0, 9), {U' ', 0xAAAAAA, 0x000000}, "undrawn");
            expect_cell(shots.at(end, 0, 79), {U' ', 0xAAAAAA, 0x000000}, "the last column");
            if (columns > 80) expect_cell(shots.at(end, 0, 80), {U' ', 0, 0}, "right of the canvas");
            EXPECT_EQ(s.last().status_area(), "Ansi On    Art On");
        }
    }
    const struct {
        const char* name;
        std::string bytes;
    } pc[] = {
        {"code page 437", "A\xAF" + sauce_with_font("IBM VGA")},
        {"Amiga, ASCII alone", "Az" + sauce_with_font("Amiga Topaz 1+")},
    };
    for (const auto& c : pc) {
        SCOPED_TRACE(c.name);
        PagerSession s(c.bytes);
        TextShots shots;
        watch_text_screen(s, shots, 24, 100);
        s.run();
        EXPECT_EQ(shots.modes.back(), ScreenMode::pc);
        EXPECT_EQ(s.last().at(0, 1), make_cell(static_cast<uint8_t>(c.bytes[1]), 0x07));
    }
}

}  // namespace
