// The art view in the pager, on the memory screen: its moves and limits, the
// status row, and how W, A and a start with ANSI off meet.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pager_session.h"

namespace {

// Canvas row k reads "R0k" and dots to column 79, with no line ends: the
// whole picture is one file line that only the 80-column wrap breaks up.
std::string art_rows(int n, int width = 80) {
    std::string bytes;
    for (int k = 0; k < n; ++k) {
        char label[16];
        std::snprintf(label, sizeof label, "R%03d", k);
        std::string row = label;
        row.resize(static_cast<std::size_t>(width), '.');
        bytes += row;
    }
    return bytes;
}

std::string art_row(int k, int width = 80) { return art_rows(k + 1, width).substr(static_cast<std::size_t>(k * width)); }

// A SAUCE record for character art (ANSi) of this width and flags.
std::string sauce(int width, uint8_t flags = 0) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 1;
    record[95] = 1;
    record[96] = static_cast<char>(width & 0xFF);
    record[97] = static_cast<char>(width >> 8);
    record[105] = static_cast<char>(flags);
    return "\x1a" + record;
}

const char* const ART_ON = "Ansi On    Art On";

struct Move {
    const char* name;
    Codes keys;
    int32_t top;  // canvas row on screen row 0
    const char* percent;
    bool redrawn;
};

// 100 canvas rows at 24 text rows: a page is 23 rows, End shows rows 76
// to 99, and the top row can go on down to row 99.
TEST(ArtView, MovesAndTheirLimits) {
    const std::vector<Move> moves = {
        {"the first screen", {}, 0, "24%", true},
        {"PgDn", PGDN, 23, "47%", true},
        {"Enter and Space page down too", ENTER + SPACE, 46, "70%", true},
        {"typed Q pages down", {'Q'}, 23, "47%", true},
        {"PgDn stops where the next top would pass the last row", PGDN * 5, 92, "100%", true},
        {"PgUp", PGDN * 2 + PGUP, 23, "47%", true},
        {"PgUp does not go above the top", DOWN * 5 + PGUP, 0, "24%", true},
        {"Down", DOWN * 3, 3, "27%", true},
        {"Up at the top redraws", UP, 0, "24%", true},
        {"End", END, 76, "100%", true},
        {"Down past End to the last row", END + DOWN * 30, 99, "100%", true},
        {"Home", END + HOME, 0, "24%", true},
        {"Right on an 80-column canvas does not move", RIGHT, 0, "24%", true},
        {"C does nothing and does not redraw", PGDN + Codes{'C'}, 23, "47%", false},
        {"c neither", PGDN + Codes{'c'}, 23, "47%", false},
        {"a key with no command", PGDN + Codes{'x'}, 23, "47%", false},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        PagerSession s(art_rows(100));
        s.session().settings.art_mode = 1;
        s.press(m.keys);
        s.run();
        const Snapshot& end = s.last();
        EXPECT_EQ(end.status_area(), ART_ON);
        EXPECT_EQ(end.line_number(), m.top + 1);
        EXPECT_EQ(end.percent(), m.percent);
        EXPECT_EQ(end.redrawn, m.redrawn);
        // Without a redraw the last cell holds the session's marker.
        for (int row = 0; row < (m.redrawn ? 24 : 23); ++row) {
            const int k = m.top + row;
            EXPECT_EQ(end.row_text(row), k < 100 ? art_row(k) : std::string(80, ' ')) << "row " << row;
            EXPECT_EQ(end.at(row, 79), k < 100 ? make_cell('.', ATTR_TEXT) : make_cell(' ', ATTR_BLANK));
        }
    }
}

// A 160-column picture from its SAUCE record: the view scrolls sideways
// over columns 0 to 80, and Home keeps the scroll.
TEST(ArtView, SidewaysOverAWideCanvas) {
    PagerSession s(art_rows(30, 160) + sauce(160));
    s.session().settings.art_mode = 1;
    const std::size_t right = s.press(RIGHT * 3);
    const std::size_t widest = s.press(RIGHT * 90);
    const std::size_t home = s.press(PGDN + HOME);
    const std::size_t left = s.press(LEFT * 100);
    s.run();
    EXPECT_EQ(s.at(right).row_text(0), art_row(0, 160).substr(3, 80));
    EXPECT_EQ(s.at(widest).row_text(1), art_row(1, 160).substr(80, 80));
    EXPECT_TRUE(s.at(widest).redrawn);
    EXPECT_EQ(s.at(home).row_text(0), art_row(0, 160).substr(80, 80));
    EXPECT_EQ(s.at(left).row_text(0), art_row(0, 160).substr(0, 80));
    EXPECT_EQ(s.at(left).line_number(), 1);
    EXPECT_EQ(s.at(left).percent(), "80%");
}

// A 40-column canvas of 3 rows: the canvas's cells never drawn are blanks
// in light grey, what lies beyond it blanks on black; iCE colours make
// blink a bright background (bit 7).
TEST(ArtView, CellsBeyondTheCanvasAndBrightBackgrounds) {
    PagerSession s("\x1b[5;44mX\x1b[0m\r\n\r\nY" + sauce(40, 1));
    s.session().settings.art_mode = 1;
    s.run();
    const Snapshot& end = s.last();
    EXPECT_EQ(end.at(0, 0), make_cell('X', 0x97));  // light grey on bright blue
    EXPECT_EQ(end.at(0, 1), make_cell(' ', ATTR_TEXT));
    EXPECT_EQ(end.at(1, 39), make_cell(' ', ATTR_TEXT));
    EXPECT_EQ(end.at(2, 0), make_cell('Y', ATTR_TEXT));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(end.at(row, 40), make_cell(' ', ATTR_BLANK)) << "row " << row;
    EXPECT_EQ(end.at(3, 0), make_cell(' ', ATTR_BLANK));
    EXPECT_EQ(end.percent(), "100%");
}

struct Switch {
    const char* name;
    int16_t ansi;
    int16_t art;  // at the start
    Codes keys;   // after a PgDn, so that a view that starts afresh shows it (the
                  // plain file has 7 lines, so PgDn does not move there)
    int16_t ansi_after, art_after;
    const char* indicators;
    std::string row0;
    uint8_t attr0;  // of the first cell
    int32_t line;
    bool redrawn;
};

// The file's first line is red "RED" and a line end, the art follows.
TEST(ArtView, SwitchingViews) {
    const std::string red = "\x1b[31mRED\x1b[0m";
    const std::string line_on = "Ansi On    Clrscr Off", plain = "Ansi Off    Clrscr Off";
    const std::vector<Switch> switches = {
        {"/w starts in the art view", 1, 1, {}, 1, 1, ART_ON, art_row(22), ATTR_TEXT, 24, true},
        {"W: the art view, at the top", 1, 0, {'W'}, 1, 1, ART_ON, "RED", 0x04, 1, true},
        {"w: the line view, at the top", 1, 1, {'w'}, 1, 0, line_on.c_str(), "RED", 0x04, 1, true},
        {"W with ANSI off changes nothing", 0, 0, {'W'}, 0, 0, plain.c_str(), red, ATTR_TEXT, 1, false},
        {"A: plain display, at the top", 1, 1, {'A'}, 0, 1, plain.c_str(), red, ATTR_TEXT, 1, true},
        {"A again: the art view, at the top", 1, 1, {'A', 'a'}, 1, 1, ART_ON, "RED", 0x04, 1, true},
        {"/t with /w starts plain", 0, 1, {}, 0, 1, plain.c_str(), red, ATTR_TEXT, 1, true},
        {"then A shows the art view", 0, 1, {'A'}, 1, 1, ART_ON, "RED", 0x04, 1, true},
        {"W there changes nothing", 0, 1, {'W'}, 0, 1, plain.c_str(), red, ATTR_TEXT, 1, false},
    };
    for (const Switch& t : switches) {
        SCOPED_TRACE(t.name);
        PagerSession s(red + "\r\n" + art_rows(60), 24, t.ansi);
        s.session().settings.art_mode = t.art;
        s.press(PGDN + t.keys);
        s.run();
        const Snapshot& end = s.last();
        EXPECT_EQ(end.ansi_enabled, t.ansi_after);
        EXPECT_EQ(end.art_mode, t.art_after);
        EXPECT_EQ(end.status_area(), t.indicators);
        EXPECT_EQ(end.row(0), t.row0);
        EXPECT_EQ(cell_attr(end.at(0, 0)), t.attr0);
        EXPECT_EQ(end.line_number(), t.line);
        EXPECT_EQ(end.redrawn, t.redrawn);
    }
}

// The art view reads the file once; W builds the canvas again and so sees
// a change, A only shows the canvas it has.
TEST(ArtView, WBuildsTheCanvasAgain) {
    PagerSession s(art_rows(30));
    s.session().settings.art_mode = 1;
    const std::size_t changed = s.press({});
    const std::size_t after_a = s.press({'A', 'A'});
    const std::size_t after_w = s.press({'W', 'W'});
    s.on_read = [&](std::size_t n) {
        if (n == changed) {
            FILE* f = std::fopen(s.path().c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            std::fputs("NEW!", f);
            std::fclose(f);
        }
    };
    s.run();
    EXPECT_EQ(s.at(after_a).row_text(0).substr(0, 4), "R000");
    EXPECT_EQ(s.at(after_w).row_text(0).substr(0, 4), "NEW!");
}

// Art drawn below the kept rows: the first time the art view shows it,
// "File too big..!" flashes over the drawn screen; showing it again, by W
// or A, does not flash again.
TEST(ArtView, CanvasCutByTheBoundsFlashesOnce) {
    std::string bytes = "TOP";
    for (int k = 0; k < 11; ++k) bytes += "\x1b[9999B";
    bytes += "X";
    PagerSession s(bytes);
    s.session().settings.art_mode = 1;
    const std::size_t flash = s.press({});
    const std::size_t dismissed = s.press({'x'});
    const std::size_t again = s.press({'W', 'W', 'A', 'A'});
    std::vector<std::string> shown;
    s.session().console.set_present_observer([&] { shown.push_back(row_trimmed(s.session().console, s.session().settings.text_rows).substr(15)); });
    s.run();
    s.session().console.set_present_observer(nullptr);
    EXPECT_EQ(s.at(flash).status_area(), "File too big..!");
    EXPECT_EQ(s.at(flash).row(0), "TOP");
    EXPECT_EQ(s.at(dismissed).status_area(), ART_ON);
    EXPECT_FALSE(s.at(dismissed).redrawn);
    EXPECT_EQ(s.at(again).status_area(), ART_ON);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Please wait. Loading...", 0), 0u) << shown[0];
}

TEST(ArtView, EndOnACanvasCutAtTheRowBound) {
    std::string bytes = "TOP";
    for (int k = 0; k < 9; ++k) bytes += "\x1b[9999B";
    bytes += "LOW";  // row 89991
    for (int k = 0; k < 2; ++k) bytes += "\x1b[9999B";
    bytes += "X";  // row 109989, not kept
    PagerSession s(bytes);
    s.session().settings.art_mode = 1;
    s.press(Codes{'x'} + END);
    s.run();
    EXPECT_EQ(s.last().line_number(), 89991 - 23 + 1);
    EXPECT_EQ(s.last().row(23), "   LOW");
}

}  // namespace
