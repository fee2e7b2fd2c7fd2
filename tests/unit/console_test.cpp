// The memory console. Each test uses its own TextConsole so the global one
// stays as other tests left it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/types.h"
#include "console/text_console.h"

namespace {

// Drives a TextConsole through its public calls and reads the result back as cells, cursor
// position, attribute, waiting key codes and a count of stray writes. Cell indexes and cell_at
// count rows and columns from 0, while move_cursor takes the column first and counts both from 1.
// Writes that miss the screen raise no error: they show up in stray_writes, so tests of bad
// positions check that count as well as the cells. Key codes come back from read_key in the order
// they were pushed.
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
    // A cell's index is its row times SCREEN_COLS plus its column, so this one, 3 * 80 + 7 = 247,
    // is read back below as cell_at(3, 7).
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

    // Column 5, row 3 of move_cursor is cell_at(2, 4). The first string fills columns 4 and 5 and
    // leaves the cursor behind them, so the second starts at column 6 in the new attribute.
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
    // Column 77 is index 76, which leaves four cells on the row: A to D land in 76 to 79, and E, F
    // and G must vanish.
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
    // The count goes up by one for each character, not for each string: "ab" makes 2, and "c"
    // above the first row makes 3.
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
    // An extended key takes two reads, so a caller that gets 0 has to read again to learn which
    // key it was.
    EXPECT_EQ(screen.read_key(), 0);
    EXPECT_TRUE(screen.key_ready()) << "the scan code must still be waiting";
    EXPECT_EQ(screen.read_key(), 81);
    EXPECT_TRUE(screen.key_ready());
    EXPECT_EQ(screen.read_key(), 'a');
    EXPECT_FALSE(screen.key_ready());
    EXPECT_EQ(screen.keys_waiting(), 0u);
}

// A backlog past its limit loses its oldest Up and Down presses, whole
// (0 and scan code together), and nothing else: not ESC, not 'H' or 'P'
// (the letters whose codes are Up's and Down's scan codes), not PgDn.
TEST(TextConsole, BacklogDropsOnlyTheOldestUpAndDown) {
    // The limit counts codes, not keys. In "oldest first" 7 codes against a limit of 5 cost one
    // pair, the leading 0 and 80. In "down to the other keys" both pairs go, yet 5 codes remain
    // over a limit of 2, because none of the rest may be dropped.
    struct Case {
        const char* what;
        std::vector<uint8_t> queue;
        std::size_t limit;
        std::vector<uint8_t> kept;
    } cases[] = {
        {"within the limit", {0, 80, 0, 72, 27}, 5, {0, 80, 0, 72, 27}},
        {"oldest first", {0, 80, 0, 72, 0, 80, 27}, 5, {0, 72, 0, 80, 27}},
        {"down to the other keys", {0, 80, 'H', 0, 72, 'P', 0, 81, 27}, 2, {'H', 'P', 0, 81, 27}},
        {"no repeats to drop", {27, 'H', 'P', 0, 81, 13}, 3, {27, 'H', 'P', 0, 81, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextConsole screen;
        for (uint8_t code : c.queue) screen.push_key(code);
        screen.drop_repeats(c.limit);
        // The loop below asks keys_waiting before it reads, because read_key on an empty queue
        // returns 27, which would pass for a real ESC in the result.
        std::vector<uint8_t> kept;
        while (screen.keys_waiting() > 0) kept.push_back(screen.read_key());
        EXPECT_EQ(kept, c.kept);
    }
}

// With the 0 of an extended key taken, the queue starts with its scan code,
// which stays with it.
TEST(TextConsole, BacklogKeepsTheScanCodeOfAKeyHalfTaken) {
    TextConsole screen;
    screen.push_keys({0, 80, 0, 80, 0, 72, 27});
    ASSERT_EQ(screen.read_key(), 0);
    // Six codes wait here: 80, 0, 80, 0, 72, 27. Dropping the first whole pair reaches the limit
    // of 4. Were the leading 80 dropped instead, the reader that already holds the 0 would take
    // the next code as its scan code.
    screen.drop_repeats(4);
    std::vector<uint8_t> kept;
    while (screen.keys_waiting() > 0) kept.push_back(screen.read_key());
    EXPECT_EQ(kept, (std::vector<uint8_t>{80, 0, 72, 27}));
}

TEST(TextConsole, EmptyQueueWithoutTerminalReadsAsEscape) {
    TextConsole screen;
    // The 27 comes back on every read of an empty queue, not just once, and a pushed key still
    // goes ahead of it.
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

    // Tall starts at 50 rows; 49 checks the near side of that boundary.
    screen.reset(49);
    EXPECT_FALSE(screen.screen_mode_is_tall());
}

TEST(TextConsole, OutOfRangePutCellIsCountedAndDropped) {
    TextConsole screen;
    screen.put_cell(-1, make_cell('x', 7));
    screen.put_cell(25 * SCREEN_COLS, make_cell('x', 7));
    screen.put_cell(50 * SCREEN_COLS, make_cell('x', 7));
    EXPECT_EQ(screen.stray_writes(), 3);
    // Reads the cells of 50 rows although the screen has 25, to catch a write that landed below
    // the visible part. Only the character is compared, so the attribute down there doesn't
    // matter.
    for (int i = 0; i < 50 * SCREEN_COLS; ++i) ASSERT_EQ(cell_char(screen.cell(i)), ' ') << "cell " << i;
}

TEST(TextConsole, WriteFenceTurnsWritesAtAndBeyondItIntoStrayWrites) {
    TextConsole screen;
    // Index 1920, the start of the last row. The fence itself is the first refused index, so 1919
    // still takes a write.
    const int status_row = 24 * SCREEN_COLS;
    screen.set_write_fence(status_row);
    screen.put_cell(status_row - 1, make_cell('a', 7));
    screen.put_cell(status_row, make_cell('b', 7));
    screen.put_cell(status_row + 79, make_cell('c', 7));
    EXPECT_EQ(screen.cell(status_row - 1), make_cell('a', 7));
    EXPECT_EQ(screen.cell(status_row), BLANK);
    EXPECT_EQ(screen.cell(status_row + 79), BLANK);
    EXPECT_EQ(screen.stray_writes(), 2);

    // A fence of -1 lifts it. The count of earlier stray writes stays at 2.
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
    // With the fence at 0 no cell can be written, so the write after the reset lands only if the
    // reset lifted the fence.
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

}  // namespace
