// The pager driven by queued key codes on the memory screen.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "support/pager_session.h"

namespace {

const char* const INDICATORS_ON_OFF = "Ansi On    Clrscr Off";

TEST(Pager, StartsAtTheTopAndLeavesABlankScreen) {
    const std::string bytes = numbered_lines(300);
    PagerSession s(bytes);
    s.index->entry[0] = 999;
    s.run();
    const Snapshot& first = s.last();
    for (int row = 0; row < 24; ++row) EXPECT_EQ(first.row(row), label(row));
    EXPECT_EQ(first.row_text(24).substr(0, 9), " TEST.ANS");
    EXPECT_EQ(first.status_area(), INDICATORS_ON_OFF);
    EXPECT_EQ(first.line_number(), 1);
    EXPECT_EQ(first.percent(), std::to_string(24 * 7 * 100 / bytes.size()) + "%");
    EXPECT_EQ(s.index->entry[0], 0);
    EXPECT_EQ(s.index->entry[1], 23 * 7);

    EXPECT_FALSE(s.stream.is_open());
    EXPECT_FALSE(s.session().console.cursor_visible());
    EXPECT_EQ(s.session().console.attr(), ATTR_TEXT);
    for (int i = 0; i < 25 * SCREEN_COLS; ++i) ASSERT_EQ(s.session().console.cell(i), make_cell(' ', ATTR_TEXT)) << "cell " << i;
}

struct Move {
    const char* name;
    Codes keys;
    int32_t top;  // line on row 0
    int hscroll;
    bool redrawn;  // by the last command
};

// 300 lines and the empty line after them: the last page is 13 (line 299).
TEST(Pager, MovesAndTheirLimits) {
    const Codes WALK = PGDN * 2 + RIGHT * 2;  // top 46, scrolled by 2
    const std::vector<Move> moves = {
        {"Enter pages down", ENTER, 23, 0, true},
        {"Space pages down", SPACE, 23, 0, true},
        {"PgDn pages down", PGDN, 23, 0, true},
        {"PgUp goes back a page", PGDN * 2 + PGUP, 23, 0, true},
        {"PgUp at the top redraws", PGUP, 0, 0, true},
        {"Up at the top redraws", UP, 0, 0, true},
        {"Down", DOWN, 1, 0, true},
        {"Down to the last line of page 0", DOWN * 22, 22, 0, true},
        {"Down from there starts page 1", DOWN * 23, 23, 0, true},
        {"Up from page 5 line 0", PGDN * 5 + UP, 114, 0, true},
        {"then PgUp keeps the line in the page", PGDN * 5 + UP + PGUP, 91, 0, true},
        {"PgUp on page 0 line 3 goes to the top", DOWN * 3 + PGUP, 0, 0, true},
        {"PgUp on page 2 line 3 goes to page 1 line 3", PGDN * 2 + DOWN * 3 + PGUP, 26, 0, true},
        {"Left at column 0 redraws", LEFT, 0, 0, true},
        {"Right, Right, Left", RIGHT * 2 + LEFT, 0, 1, true},
        {"Home keeps the scroll", WALK + HOME, 0, 2, true},
        {"End goes to the last page", END, 299, 0, true},
        {"End keeps the scroll", WALK + END, 299, 2, true},
        {"PgDn on the last page redraws it", END + PGDN, 299, 0, true},
        {"Down stops at the last line", END + DOWN * 5, 300, 0, true},
        {"PgDn stops at the last page once it is known", PGDN * 20, 299, 0, true},
        {"typed G is Home", WALK + Codes{'G'}, 0, 2, true},
        {"typed H is Up", WALK + Codes{'H'}, 45, 2, true},
        {"typed I is PgUp", WALK + Codes{'I'}, 23, 2, true},
        {"typed K is Left", WALK + Codes{'K'}, 46, 1, true},
        {"typed M is Right", WALK + Codes{'M'}, 46, 3, true},
        {"typed O is End", WALK + Codes{'O'}, 299, 2, true},
        {"typed P is Down", WALK + Codes{'P'}, 47, 2, true},
        {"typed Q is PgDn", WALK + Codes{'Q'}, 69, 2, true},
    };
    const std::vector<uint8_t> inert = {'g', 'i', 'k', 'm', 'o', 'x', ';', 8, 9, 0x80, 0xC8, 0xFF};
    std::vector<Move> all = moves;
    for (uint8_t code : inert) all.push_back({"no command", WALK + Codes{code}, 46, 2, false});
    // F2, F4, F5, F6, F8 and Delete share their second codes with '<', '>', '?', '@', 'B' and 'S'.
    for (uint8_t scan : {60, 62, 63, 64, 66, 83}) all.push_back({"extended key without a command", WALK + Codes{0, scan}, 46, 2, false});

    for (const Move& m : all) {
        SCOPED_TRACE(std::string(m.name) + " (last code " + std::to_string(m.keys.back()) + ")");
        PagerSession s(numbered_lines(300));
        s.press(m.keys);
        s.run();
        const Snapshot& end = s.last();
        EXPECT_EQ(end.line_number(), m.top + 1);
        EXPECT_EQ(end.row(0), m.top < 300 ? label(m.top).substr(static_cast<std::size_t>(m.hscroll)) : "");
        EXPECT_EQ(end.redrawn, m.redrawn);
    }
}

// 23 lines and the empty line after them: page 1 holds only that empty
// line, and Next page may go there, but no further.
TEST(Pager, NextPageOntoAPageThatHoldsOnlyTheLastLine) {
    PagerSession s(numbered_lines(23));
    const std::size_t once = s.press(END + HOME + PGDN);  // End has seen the last line
    s.press(PGDN);
    s.run();
    EXPECT_EQ(s.at(once).line_number(), 24);
    EXPECT_EQ(s.at(once).row(0), "");
    EXPECT_EQ(s.at(once).last_line, 23);
    EXPECT_EQ(s.last().line_number(), 24);
    EXPECT_TRUE(s.last().redrawn);
}

// Lines of 1021 bytes: at the widest scroll the window ends at line
// column 1023, so 77 characters show.
TEST(Pager, ColumnScrollStopsAt944) {
    std::string ruler;
    for (int k = 0; k < 1021; ++k) ruler += static_cast<char>('0' + k % 10);
    std::string bytes;
    for (int k = 0; k < 30; ++k) bytes += ruler + "\n";
    PagerSession s(bytes);
    const std::size_t at_944 = s.press(RIGHT * 944);
    const std::size_t pressed_on = s.press(RIGHT * 6 + Codes{'M'});
    const std::size_t back = s.press(LEFT * 945);
    s.run();
    EXPECT_EQ(s.at(at_944).row(0), ruler.substr(944));
    EXPECT_EQ(s.at(pressed_on).row(0), ruler.substr(944));
    EXPECT_TRUE(s.at(pressed_on).redrawn);
    EXPECT_EQ(s.at(back).row(0), ruler.substr(0, 80));
    EXPECT_TRUE(s.at(back).redrawn);
}

struct Toggle {
    const char* name;
    int16_t ansi, clrscr;  // at the start
    Codes keys;
    int16_t ansi_after, clrscr_after;
    const char* indicators;
    bool redrawn;
};

// Line 0 is red text in ANSI display, the raw sequence in plain display.
TEST(Pager, TogglesAndTheirIndicators) {
    const std::string red = "\x1b[31mRED\x1b[0m";
    const std::vector<Toggle> toggles = {
        {"A turns ANSI off", 1, 0, {'A'}, 0, 0, "Ansi Off    Clrscr Off", true},
        {"a turns it on again", 1, 0, {'A', 'a'}, 1, 0, INDICATORS_ON_OFF, true},
        {"F7 acts as A", 1, 0, F7, 0, 0, "Ansi Off    Clrscr Off", true},
        {"A shows Clrscr Off but keeps the mode", 1, 1, {'A'}, 0, 1, "Ansi Off    Clrscr Off", true},
        {"A again shows the mode as it is", 1, 1, {'A', 'A'}, 1, 1, "Ansi On    Clrscr On", true},
        {"A from plain display", 0, 1, {'a'}, 1, 1, "Ansi On    Clrscr On", true},
        {"C turns clearing on", 1, 0, {'C'}, 1, 1, "Ansi On    Clrscr On", true},
        {"c turns it off", 1, 1, {'c'}, 1, 0, INDICATORS_ON_OFF, true},
        {"F9 acts as C", 1, 0, F9, 1, 1, "Ansi On    Clrscr On", true},
        {"C in plain display is ignored", 0, 0, {'C'}, 0, 0, "Ansi Off    Clrscr Off", false},
        {"c in plain display keeps the mode", 0, 1, {'c'}, 0, 1, "Ansi Off    Clrscr On", false},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.name);
        PagerSession s(red + "\n" + numbered_lines(40), 24, t.ansi, t.clrscr);
        s.press(t.keys);
        s.run();
        const Snapshot& end = s.last();
        EXPECT_EQ(end.ansi_enabled, t.ansi_after);
        EXPECT_EQ(end.clrscr_mode, t.clrscr_after);
        EXPECT_EQ(end.status_area(), t.indicators);
        EXPECT_EQ(end.redrawn, t.redrawn);
        if (t.ansi_after != 0) {
            EXPECT_EQ(end.row(0), "RED");
            EXPECT_EQ(end.at(0, 0), make_cell('R', 0x04));
        } else {
            EXPECT_EQ(end.row(0), red);
            EXPECT_EQ(end.at(0, 0), make_cell(0x1b, ATTR_TEXT));
        }
        EXPECT_EQ(end.row(1), label(0));
    }
}

// Line 0 jumps three rows down, so rows 1 to 3 are not drawn when the view
// is back at the top: they keep the previous screen unless something
// cleared it, the clear-screen mode before every page or the ANSI toggle.
TEST(Pager, ClearingBlanksTheRowsAJumpSkips) {
    struct Case {
        const char* name;
        int16_t ansi;
        Codes keys;
        bool cleared;
    } cases[] = {
        {"line down and up again", 1, DOWN + UP, false},
        {"the same in clear-screen mode", 1, Codes{'C'} + DOWN + UP, true},
        {"ANSI switched on", 0, {'a'}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagerSession s("J\x1b[3B\n" + numbered_lines(40), 24, c.ansi);
        s.press(c.keys);
        s.run();
        const Snapshot& end = s.last();
        EXPECT_EQ(end.row(0), "J");
        for (int row = 1; row <= 3; ++row) {
            // Not cleared, row r still holds line r + 1 of the screen below line 0.
            EXPECT_EQ(end.row(row), c.cleared ? "" : label(row)) << "row " << row;
            EXPECT_EQ(cell_attr(end.at(row, 40)), c.cleared ? ATTR_TEXT : ATTR_BLANK) << "row " << row;
        }
        EXPECT_EQ(end.row(4), label(0));
    }
}

TEST(Pager, EndOnAFileThatFitsTheFirstPage) {
    PagerSession s(numbered_lines(10));
    s.press(DOWN * 3 + END);
    s.run();
    EXPECT_EQ(s.last().line_number(), 1);
    EXPECT_EQ(s.last().row(0), label(0));
    EXPECT_TRUE(s.last().redrawn);
    EXPECT_EQ(s.last().last_line, 10);
}

// End scans on from the highest page shown, not from the top: entries
// below it stay as they are (here spoiled on purpose before End).
TEST(Pager, EndResumesFromTheHighestPageShown) {
    PagerSession s(numbered_lines(300));
    s.press(PGDN * 3 + PGUP * 3);
    const std::size_t end_read = s.press({});
    s.press(END);
    s.on_read = [&](std::size_t n) {
        if (n == end_read) s.index->entry[1] = s.index->entry[2] = 4242;
    };
    s.run();
    EXPECT_EQ(s.index->entry[1], 4242);
    EXPECT_EQ(s.index->entry[2], 4242);
    for (int p = 3; p <= 13; ++p) EXPECT_EQ(s.index->entry[p], p * 23 * 7) << "entry " << p;
    EXPECT_EQ(s.last().line_number(), 300);
}

// At 3 text rows a page is 2 lines, so 26000 short lines outgrow the
// 13000 entries of the index.
TEST(Pager, EndOnAFileTooBigForTheIndex) {
    std::string bytes;
    for (int k = 0; k < 26000; ++k) bytes += "x\n";
    PagerSession s(bytes, 3);
    const std::size_t flash = s.press(DOWN + END);
    const std::size_t dismissed = s.press({'x'});
    s.press(PGDN);
    s.run();

    EXPECT_EQ(s.at(flash).status_area(), "File too big..!");
    EXPECT_FALSE(s.at(flash).redrawn);
    EXPECT_EQ(s.at(flash).line_number(), 2);
    EXPECT_EQ(s.at(dismissed).status_area(), INDICATORS_ON_OFF);
    EXPECT_FALSE(s.at(dismissed).redrawn);
    EXPECT_EQ(s.index->entry[12999], 12999 * 4);
    // Page 0 with the line in the page kept, so PgDn shows page 1 line 1.
    EXPECT_EQ(s.last().line_number(), 4);
    EXPECT_TRUE(s.last().redrawn);
}

// Page 12999 is the last entry of the index. 26010 lines at 3 text rows
// reach past it, and the end of the file is never drawn.
TEST(Pager, NextPageAndLineDownStopAtTheLastIndexEntry) {
    std::string bytes;
    for (int k = 0; k < 26010; ++k) bytes += "x\n";
    PagerSession s(bytes, 3);
    const std::size_t on_last_page = s.press(PGDN * 12999);
    const std::size_t flash = s.press(PGDN);
    const std::size_t down_dismissed = s.press(DOWN);  // the flash takes the 0, the pager the 80
    const std::size_t flash_again = s.press(PGDN);
    const std::size_t esc_dismissed = s.press(ESC);
    const std::size_t up = s.press(UP);
    const std::size_t down = s.press(DOWN);
    const std::size_t refused = s.press(DOWN);
    s.run();

    EXPECT_EQ(s.at(on_last_page).line_number(), 12999 * 2 + 1);
    EXPECT_EQ(s.at(flash).status_area(), "..too many Pages!");
    EXPECT_FALSE(s.at(flash).redrawn);
    EXPECT_EQ(s.at(flash).line_number(), 12999 * 2 + 1);
    EXPECT_EQ(s.at(down_dismissed).status_area(), INDICATORS_ON_OFF);
    EXPECT_TRUE(s.at(down_dismissed).redrawn);
    EXPECT_EQ(s.at(down_dismissed).line_number(), 12999 * 2 + 2);
    EXPECT_EQ(s.at(flash_again).status_area(), "..too many Pages!");
    EXPECT_EQ(s.at(esc_dismissed).status_area(), INDICATORS_ON_OFF);
    EXPECT_FALSE(s.at(esc_dismissed).redrawn);
    EXPECT_EQ(s.at(esc_dismissed).line_number(), 12999 * 2 + 2);
    EXPECT_EQ(s.at(up).line_number(), 12999 * 2 + 1);
    EXPECT_EQ(s.at(down).line_number(), 12999 * 2 + 2);
    EXPECT_EQ(s.at(refused).line_number(), 12999 * 2 + 2);
    EXPECT_TRUE(s.at(refused).redrawn);
    EXPECT_EQ(s.last().last_line, LAST_LINE_UNKNOWN);
}

// The file shrinks, then empties, while it is viewed: every later command
// draws what is left and blanks the rest, and a view left past the end goes
// back to the last page the file still has.
TEST(Pager, FileThatShrinksWhileViewed) {
    PagerSession s(numbered_lines(300));
    const std::size_t shrink = s.press(PGDN * 3);
    const std::size_t shrunk = s.press(DOWN);
    const std::size_t empty = s.press(UP);
    const std::size_t gone = s.press(UP);
    const std::size_t after = s.press(END + PGDN + DOWN + HOME + PGDN);
    s.on_read = [&](std::size_t n) {
        if (n == shrink) {
            ASSERT_EQ(::truncate(s.path().c_str(), 75 * 7), 0);
        }
        if (n == empty) {
            ASSERT_EQ(::truncate(s.path().c_str(), 0), 0);
        }
    };
    s.run();

    const Snapshot& a = s.at(shrunk);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(a.row(row), label(70 + row));
    for (int row = 5; row < 24; ++row) EXPECT_EQ(a.row(row), "") << "row " << row;
    EXPECT_EQ(a.last_line, 75);

    const Snapshot& b = s.at(gone);
    for (int row = 0; row < 24; ++row) EXPECT_EQ(b.row(row), "") << "row " << row;
    EXPECT_EQ(b.line_number(), 1);
    EXPECT_EQ(b.last_line, 0);
    EXPECT_EQ(b.percent(), "100%");

    const Snapshot& c = s.at(after);
    for (int row = 0; row < 24; ++row) EXPECT_EQ(c.row(row), "") << "row " << row;
    EXPECT_EQ(c.line_number(), 1);
    EXPECT_EQ(c.last_line, 0);
}

// End and paging follow the file as it is now: after it shrank, End goes to
// its new last page and PgDn no further, and the percentage is of the new
// size; after it grew, the view pages on past the old end.
TEST(Pager, EndAndPagingFollowAFileThatChangesSize) {
    PagerSession s(numbered_lines(300));
    const std::size_t shrink = s.press(END);
    const std::size_t shrunk_end = s.press(END);
    const std::size_t no_further = s.press(PGDN);
    const std::size_t back = s.press(PGUP);
    const std::size_t grow = s.press(HOME);
    const std::size_t grown = s.press(PGDN * 8);
    s.on_read = [&](std::size_t n) {
        if (n == shrink) {
            ASSERT_EQ(::truncate(s.path().c_str(), 1000), 0);  // 142 lines and "L00142" without its LF
        }
        if (n == grow) {
            FILE* f = std::fopen(s.path().c_str(), "ab");
            ASSERT_NE(f, nullptr);
            std::fputs("\n", f);
            std::fputs(numbered_lines(100).c_str(), f);
            std::fclose(f);
        }
    };
    s.run();
    EXPECT_EQ(s.at(shrink).line_number(), 300);
    EXPECT_EQ(s.at(shrunk_end).line_number(), 139);  // page 6
    EXPECT_EQ(s.at(shrunk_end).row(3), "L00141");
    EXPECT_EQ(s.at(shrunk_end).row(4), "L00142");
    EXPECT_EQ(s.at(shrunk_end).row(5), "");
    EXPECT_EQ(s.at(shrunk_end).percent(), "100%");
    EXPECT_EQ(s.at(shrunk_end).last_line, 142);
    EXPECT_EQ(s.at(no_further).line_number(), 139);
    EXPECT_EQ(s.at(back).line_number(), 116);
    EXPECT_EQ(s.at(back).percent(), "97%");  // lines 115 to 138 shown: 973 of 1000 bytes
    // 143 lines, then 100 more and the empty last line: page 8 is line 184.
    EXPECT_EQ(s.at(grown).line_number(), 185);
    EXPECT_EQ(s.at(grown).row(0), "L00041");
}

}  // namespace

// The two messages that announce long work are on the screen whenever it
// is shown before that work: loading at the start, the wait before End.
TEST(Pager, LongWorkIsAnnouncedOnTheShownScreen) {
    PagerSession s(numbered_lines(100));
    s.press(END);
    std::vector<std::string> shown;
    s.session().console.set_present_observer([&] {
        std::string row = row_trimmed(s.session().console, s.session().settings.text_rows);
        shown.push_back(row.substr(15));
    });
    s.run();
    s.session().console.set_present_observer(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Please wait. Loading...", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1].rfind("Please wait...", 0), 0u) << shown[1];
    EXPECT_EQ(s.last().status_area(), INDICATORS_ON_OFF);
}
