// The text screen's frame writer on a made-up ANSI terminal: the bytes of
// each frame written out by hand. Colours go out as SGR in the terminal's
// palette at each depth, attributes as the entry has them (one it lacks is
// left out), and a move by one row is one scroll of the text rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/text_frame_writer.h"

namespace {

TextTerminalStrings ansi_terminal(ColourDepth depth) {
    TextTerminalStrings t;
    t.colour = true;
    t.depth = depth;
    t.bold = "\033[1m";
    t.underline = "\033[4m";
    t.reverse = "\033[7m";
    t.attributes_off = "\033[m";
    t.clear = "\033[H\033[2J";
    t.erase_to_end = "\033[K";
    t.scroll_up.push_back('\n');  // (a one-byte literal assigned trips g++ 12's -Wrestrict at -O3)
    t.scroll_down = "\033M";
    t.move = [](int row, int column) { return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H"; };
    t.scroll_region = [](int top, int bottom) { return "\033[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r"; };
    return t;
}

// A screen of `rows` x `columns` blanks with `text` on the given rows.
std::vector<TextScreenCell> screen(int rows, int columns, const std::vector<std::pair<int, std::string>>& text,
                                   TextStyle style = {}) {
    std::vector<TextScreenCell> cells(static_cast<std::size_t>(rows * columns));
    for (const auto& [row, s] : text)
        for (std::size_t c = 0; c < s.size(); ++c) {
            cells[static_cast<std::size_t>(row * columns) + c].ch = static_cast<unsigned char>(s[c]);
            cells[static_cast<std::size_t>(row * columns) + c].style = style;
        }
    return cells;
}

// From an unknown terminal: the clear, the text rows' scroll region, then
// the cells; colours of each kind at each depth.
TEST(TextFrameWriter, ColoursAtEachDepth) {
    struct Case {
        ColourDepth depth;
        TextColour fg;
        TextColour bg;
        const char* sgr;
    };
    const Case cases[] = {
        {ColourDepth::colours256, TextColour::palette(4), TextColour(), "\033[34m"},
        {ColourDepth::colours256, TextColour::palette(12), TextColour::palette(1), "\033[94;41m"},
        {ColourDepth::colours256, TextColour::palette(196), TextColour(), "\033[38;5;196m"},
        {ColourDepth::colours256, TextColour::rgb(255, 0, 0), TextColour::rgb(0x80, 0x80, 0x80), "\033[38;5;196;48;5;244m"},
        {ColourDepth::direct, TextColour::rgb(1, 2, 3), TextColour(), "\033[38;2;1;2;3m"},
        {ColourDepth::direct, TextColour::palette(3), TextColour(), "\033[33m"},
        {ColourDepth::colours16, TextColour::palette(196), TextColour(), "\033[31m"},  // AA0000 nearer than FF5555
        {ColourDepth::colours16, TextColour::rgb(0, 0, 0xAA), TextColour(), "\033[34m"},
        {ColourDepth::colours8, TextColour::palette(9), TextColour(), "\033[31m"},
        {ColourDepth::colours8, TextColour::rgb(0xFF, 0xFF, 0x55), TextColour(), "\033[37m"},  // AAAAAA nearer than AA5500
    };
    for (const Case& c : cases) {
        const TextFrameWriter writer(ansi_terminal(c.depth));
        const auto cells = screen(3, 4, {{0, "ab"}}, TextStyle{c.fg, c.bg, 0});
        const TextFrameUpdate update = writer.next(TextFrame::unknown(3, 4), cells.data(), 3, 4, false);
        EXPECT_EQ(update.bytes, std::string("\033[m\033[H\033[2J\033[1;2r\033[1;1H") + c.sgr + "ab") << c.sgr;
    }
}

// Attributes from the entry; strike and dim, which this one lacks, are
// left out; removing one resets and selects the rest again.
TEST(TextFrameWriter, AttributesAsTheEntryHasThem) {
    const TextFrameWriter writer(ansi_terminal(ColourDepth::colours256));
    auto cells = screen(3, 4, {});
    cells[0] = {U'a', {}, {TextColour::palette(2), TextColour(), TEXT_BOLD | TEXT_STRIKE | TEXT_DIM}, 1};
    cells[1] = {U'b', {}, {TextColour::palette(2), TextColour(), TEXT_UNDERLINE | TEXT_BLINK}, 1};
    const TextFrameUpdate update = writer.next(TextFrame::unknown(3, 4), cells.data(), 3, 4, false);
    EXPECT_EQ(update.bytes, "\033[m\033[H\033[2J\033[1;2r\033[1;1H\033[1m\033[32ma\033[m\033[4m\033[32mb");
}

// Down by one row: the text rows scroll once, the new row comes in and the
// status row, below the scroll region, only changes where it changed.
TEST(TextFrameWriter, OneRowMoveIsOneScroll) {
    const TextFrameWriter writer(ansi_terminal(ColourDepth::colours256));
    const TextStyle status{TextColour::palette(0), TextColour::palette(6), 0};
    auto first = screen(4, 6, {{0, "one"}, {1, "two"}, {2, "three"}});
    auto second = screen(4, 6, {{0, "two"}, {1, "three"}, {2, "four"}});
    for (int c = 0; c < 6; ++c) {
        first[static_cast<std::size_t>(18 + c)] = {c == 0 ? U'1' : U' ', {}, status, 1};
        second[static_cast<std::size_t>(18 + c)] = {c == 0 ? U'2' : U' ', {}, status, 1};
    }
    const TextFrameUpdate shown = writer.next(TextFrame::unknown(4, 6), first.data(), 4, 6, false);
    const TextFrameUpdate moved = writer.next(shown.frame, second.data(), 4, 6, false);
    EXPECT_EQ(moved.bytes, "\033[m\033[3;1H\nfour\033[4;1H\033[30;46m2");
    const TextFrameUpdate back = writer.next(moved.frame, first.data(), 4, 6, false);
    EXPECT_EQ(back.bytes, "\033[m\033[1;1H\033Mone\033[4;1H\033[30;46m1");
}

// Moved by one row with some moved rows changed too (N to the next line's
// match: the old match loses its reverse video, the new one gains it): the
// scroll still goes out, then the changed cells and the row that comes in.
TEST(TextFrameWriter, MoveWithChangedRowsStillScrolls) {
    const TextFrameWriter writer(ansi_terminal(ColourDepth::colours256));
    const auto first = screen(6, 8, {{0, "aaaa"}, {1, "bbbb"}, {2, "cccc"}, {3, "dddd"}, {4, "eeee"}});
    const auto up = screen(6, 8, {{0, "bbbb"}, {1, "cXcc"}, {2, "dddd"}, {3, "eeee"}, {4, "ffff"}});
    const TextFrameUpdate shown = writer.next(TextFrame::unknown(6, 8), first.data(), 6, 8, false);
    const TextFrameUpdate moved = writer.next(shown.frame, up.data(), 6, 8, false);
    EXPECT_EQ(moved.bytes, "\r\n\033[2;2HX\033[5;1Hffff");
    // Back down, with another of the moved rows changed.
    const auto down = screen(6, 8, {{0, "aaaa"}, {1, "bbbb"}, {2, "cXcc"}, {3, "dddD"}, {4, "eeee"}});
    const TextFrameUpdate back = writer.next(moved.frame, down.data(), 6, 8, false);
    EXPECT_EQ(back.bytes, "\033[1;1H\033Maaaa\033[4;4HD");
}

// A line of two rows comes in: the text rows scroll twice, up or down,
// and the two rows are written.
TEST(TextFrameWriter, MoveByTwoRowsIsTwoScrolls) {
    const TextFrameWriter writer(ansi_terminal(ColourDepth::colours256));
    const auto first = screen(6, 8, {{0, "aaaa"}, {1, "bbbb"}, {2, "cccc"}, {3, "dddd"}, {4, "eeee"}});
    const auto up = screen(6, 8, {{0, "cccc"}, {1, "dddd"}, {2, "eeee"}, {3, "ffff"}, {4, "gggg"}});
    const TextFrameUpdate shown = writer.next(TextFrame::unknown(6, 8), first.data(), 6, 8, false);
    const TextFrameUpdate moved = writer.next(shown.frame, up.data(), 6, 8, false);
    EXPECT_EQ(moved.bytes, "\r\n\n\033[4;1Hffff\r\ngggg");
    const TextFrameUpdate back = writer.next(moved.frame, first.data(), 6, 8, false);
    EXPECT_EQ(back.bytes, "\033[1;1H\033M\033Maaaa\r\nbbbb");
}

// Along a row the cursor goes forward where that is shorter than a move to
// the cell; a few kept cells before a change in another style are written
// through in that style, which is selected for the change anyway.
TEST(TextFrameWriter, AlongARowForwardOrWrittenThrough) {
    TextTerminalStrings t = ansi_terminal(ColourDepth::colours256);
    t.forward = [](int columns) { return "\033[" + std::to_string(columns) + "C"; };
    const TextFrameWriter writer(t);
    const auto blank = screen(3, 12, {});
    const TextFrameUpdate shown = writer.next(TextFrame::unknown(3, 12), blank.data(), 3, 12, false);
    auto far = screen(3, 12, {{0, "a       b"}});
    const TextFrameUpdate forward = writer.next(shown.frame, far.data(), 3, 12, false);
    EXPECT_EQ(forward.bytes, "\033[1;1Ha\033[7Cb");
    auto marked = screen(3, 12, {{0, "a       b"}, {1, "e  f"}});
    marked[12].style.attrs = TEXT_REVERSE;
    const TextFrameUpdate through = writer.next(forward.frame, marked.data(), 3, 12, false);
    EXPECT_EQ(through.bytes, "\r\n\033[7me\033[m  f");
}

// Where erasing takes the current background, a row's blank tail in a
// colour (the status row across a wide terminal) is erased in that colour;
// elsewhere it is written out.
TEST(TextFrameWriter, ColouredTailErasedWhereEraseTakesTheBackground) {
    TextTerminalStrings t = ansi_terminal(ColourDepth::colours256);
    const auto cells = screen(3, 12, {{2, "ab          "}}, TextStyle{TextColour(), TextColour::palette(6), 0});
    t.erase_uses_background = true;
    const TextFrameUpdate bce = TextFrameWriter(t).next(TextFrame::unknown(3, 12), cells.data(), 3, 12, false);
    EXPECT_EQ(bce.bytes, "\033[m\033[H\033[2J\033[1;2r\033[3;1H\033[46mab\033[K");
    t.erase_uses_background = false;
    const TextFrameUpdate plain = TextFrameWriter(t).next(TextFrame::unknown(3, 12), cells.data(), 3, 12, false);
    EXPECT_EQ(plain.bytes, "\033[m\033[H\033[2J\033[1;2r\033[3;1H\033[46mab          ");
}

// A wide character is written once, from its first column; a changed
// right half rewrites it whole.
TEST(TextFrameWriter, WideCharactersFromTheirFirstColumn) {
    const TextFrameWriter writer(ansi_terminal(ColourDepth::colours256));
    auto cells = screen(3, 4, {});
    cells[1] = {U'\u4e2d', {}, {}, 2};
    cells[2] = {U' ', {}, {}, 0};
    const TextFrameUpdate update = writer.next(TextFrame::unknown(3, 4), cells.data(), 3, 4, false);
    EXPECT_EQ(update.bytes, "\033[m\033[H\033[2J\033[1;2r\033[1;2H\xe4\xb8\xad");
    auto plain = screen(3, 4, {{0, " xy"}});
    const TextFrameUpdate over = writer.next(update.frame, plain.data(), 3, 4, false);
    EXPECT_EQ(over.bytes, "\033[1;2Hxy");
}

// Cells compared as they look: a blank shows no foreground and a full block
// no background, so neither is sent for them alone, and a change of only
// that part sends nothing. Underline draws a blank's foreground; other
// block glyphs show both colours.
TEST(TextFrameWriter, UnseenColoursAreNeverSent) {
    const TextFrameWriter writer(ansi_terminal(ColourDepth::direct));
    const TextColour ink = TextColour::rgb(1, 2, 3), paper = TextColour::rgb(4, 5, 6);
    auto cells = screen(3, 4, {});
    cells[0] = {U'a', {}, {ink, paper, 0}, 1};
    cells[1] = {U' ', {}, {TextColour::rgb(7, 8, 9), paper, 0}, 1};
    cells[2] = {U'\u2588', {}, {ink, TextColour::rgb(10, 11, 12), 0}, 1};
    cells[3] = {U'b', {}, {ink, paper, 0}, 1};
    const TextFrameUpdate first = writer.next(TextFrame::unknown(3, 4), cells.data(), 3, 4, false);
    EXPECT_EQ(first.bytes, "\033[m\033[H\033[2J\033[1;2r\033[1;1H\033[38;2;1;2;3;48;2;4;5;6ma \xe2\x96\x88" "b");

    cells[1].style.fg = TextColour::rgb(20, 20, 20);
    cells[2].style.bg = TextColour::palette(3);
    const TextFrameUpdate unseen = writer.next(first.frame, cells.data(), 3, 4, false);
    EXPECT_EQ(unseen.bytes, "");

    cells[1].style = {TextColour::rgb(7, 8, 9), paper, TEXT_UNDERLINE};
    const TextFrameUpdate underlined = writer.next(unseen.frame, cells.data(), 3, 4, false);
    EXPECT_EQ(underlined.bytes, "\033[1;2H\033[4m\033[38;2;7;8;9m ");

    // A half block shows both colours.
    cells[3] = {U'\u2580', {}, {ink, TextColour::rgb(13, 14, 15), 0}, 1};
    const TextFrameUpdate half = writer.next(underlined.frame, cells.data(), 3, 4, false);
    EXPECT_EQ(half.bytes, "\033[1;4H\033[m\033[38;2;1;2;3;48;2;13;14;15m\xe2\x96\x80");
}

// The sixteen-colour table: each VGA value in RGB goes out as its own one of
// the terminal's sixteen colours, foreground and background.
TEST(TextFrameWriter, SixteenColoursOfEveryVgaValue) {
    const struct {
        uint32_t rgb;
        const char* sgr;
    } rows[] = {
        {0x000000, "30;40"},  {0xAA0000, "31;41"},  {0x00AA00, "32;42"},  {0xAA5500, "33;43"},
        {0x0000AA, "34;44"},  {0xAA00AA, "35;45"},  {0x00AAAA, "36;46"},  {0xAAAAAA, "37;47"},
        {0x555555, "90;100"}, {0xFF5555, "91;101"}, {0x55FF55, "92;102"}, {0xFFFF55, "93;103"},
        {0x5555FF, "94;104"}, {0xFF55FF, "95;105"}, {0x55FFFF, "96;106"}, {0xFFFFFF, "97;107"},
    };
    const TextFrameWriter writer(ansi_terminal(ColourDepth::colours16));
    for (const auto& row : rows) {
        const TextColour colour = TextColour::rgb(static_cast<uint8_t>(row.rgb >> 16), static_cast<uint8_t>(row.rgb >> 8),
                                                  static_cast<uint8_t>(row.rgb));
        const auto cells = screen(3, 4, {{0, "x"}}, TextStyle{colour, colour, 0});
        const TextFrameUpdate update = writer.next(TextFrame::unknown(3, 4), cells.data(), 3, 4, false);
        EXPECT_EQ(update.bytes, std::string("\033[m\033[H\033[2J\033[1;2r\033[1;1H\033[") + row.sgr + "mx") << row.sgr;
    }
}

}  // namespace
