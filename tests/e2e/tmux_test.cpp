// The real binary in tmux panes: what a person at the terminal sees, cell
// by cell (glyph, foreground, background), after each key, and how the
// terminal is left when the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "pane_expect.h"
#include "status_row.h"
#include "tmux_harness.h"


namespace {

// Colours, the attribute code, and glyphs from the whole code page.
const std::string COLOURED =
    "\033[1;33;44mHello\033[0m \xC9\xCD\xBB \xB0\xB1\xB2\xDB\n"
    "\033[31mred \033[1mbright\033[0;42m green\033[0m \x01\x4F" "attr\x01\xFF back\n"
    "\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F \x7F \xE1\xF7\xFE\n";

const ExpectedScreen COLOURED_ROWS = {
    {0, row_of({{"Hello", 0x1E}, {" \xC9\xCD\xBB \xB0\xB1\xB2\xDB", GREY_ON_BLACK}})},
    {1, row_of({{"red ", 0x04}, {"bright", 0x0C}, {" green", 0x27}, {" ", GREY_ON_BLACK}, {"attr", 0x4F}, {" back", GREY_ON_BLACK}})},
    {2, row_of({{"\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F \x7F \xE1\xF7\xFE", GREY_ON_BLACK}})},
    {3, blank_row()},
    {23, blank_row()},
};

// Art-like lines wider than the screen, for the sideways and line moves
// below. Line k: 30 cells in foreground k % 8 on background (k + 3) % 8 (ANSI
// numbers), a cursor move of 3 columns over cells left as they were, 5
// blanks in bright foreground (k + 5) % 8, then 70 + k cells on blue.
std::string wide_art() {
    std::string art;
    for (int k = 0; k < 40; ++k) {
        art += "\033[0;3" + std::to_string(k % 8) + ";4" + std::to_string((k + 3) % 8) + "m";
        for (int c = 0; c < 30; ++c) art += static_cast<char>(c % 3 == 0 ? '\xDB' : c % 3 == 1 ? '\xB1' : 'a' + k % 26);
        art += "\033[3C\033[1;3" + std::to_string((k + 5) % 8) + "m     \033[44m";
        for (int c = 0; c < 70 + k; ++c) art += static_cast<char>(c % 4 == 0 ? ' ' : '\xC4');
        art += k % 3 == 0 ? "\033[0m\r\n" : "\r\n";
    }
    return art;
}

// The screens of wide_art(), worked out from the rules: colours by the ANSI
// to PC table, and the cells the cursor move passes over keep whatever the
// screen showed there before (blanks in light grey after the first clear).
class WideArtModel {
public:
    explicit WideArtModel(const std::string& art) : art_(art) {
        screen_.assign(24, std::vector<Expected>(VIEW_COLUMNS, Expected{U' ', GREY_ON_BLACK}));
        std::size_t at = 0;
        while (at < art.size()) {
            line_starts_.push_back(at);
            at = art.find('\n', at) + 1;
        }
        line_starts_.push_back(art.size());
    }

    // The screen with line `top` on the top row, moved `hscroll` columns.
    ExpectedScreen draw(int top, int hscroll) {
        static constexpr uint8_t ANSI_TO_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int row = 0; row < 24; ++row) {
            const int k = top + row;
            const uint8_t first = static_cast<uint8_t>(ANSI_TO_PC[(k + 3) % 8] << 4 | ANSI_TO_PC[k % 8]);
            const uint8_t bright = static_cast<uint8_t>(8 | ANSI_TO_PC[(k + 5) % 8]);
            std::vector<std::optional<Expected>> cells;
            for (int c = 0; c < 30; ++c)
                cells.push_back(Expected{c % 3 == 0 ? U'█' : c % 3 == 1 ? U'▒' : static_cast<char32_t>(U'a' + k % 26), first});
            for (int c = 0; c < 3; ++c) cells.push_back(std::nullopt);
            for (int c = 0; c < 5; ++c)
                cells.push_back(Expected{U' ', static_cast<uint8_t>(ANSI_TO_PC[(k + 3) % 8] << 4 | bright)});
            for (int c = 0; c < 70 + k; ++c) cells.push_back(Expected{c % 4 == 0 ? U' ' : U'─', static_cast<uint8_t>(0x10 | bright)});
            for (int column = 0; column < VIEW_COLUMNS; ++column) {
                const std::size_t x = static_cast<std::size_t>(hscroll + column);
                if (x < cells.size() && cells[x]) screen_[row][column] = *cells[x];
            }
        }
        ExpectedScreen shown;
        for (int row = 0; row < 24; ++row) shown.push_back({row, screen_[row]});
        const int64_t reached = static_cast<int64_t>(line_starts_[static_cast<std::size_t>(top + 24)]);
        shown.push_back({24, status_row("WIDE.ANS", "Ansi On    Clrscr Off", top + 1,
                                        std::to_string(reached * 100 / static_cast<int64_t>(art_.size())) + "%")});
        return shown;
    }

private:
    std::string art_;
    std::vector<std::size_t> line_starts_;
    std::vector<std::vector<Expected>> screen_;
};

}  // namespace

// The status row sits on the bottom row of the view, whatever the pane's
// height, in the two status colours.
TEST(TmuxScreen, StatusRowOnTheBottomRowOfTheView) {
    struct Case {
        int height;
        std::vector<std::string> switches;
        int status_row;
        std::string middle;
        std::string percent = "100%";
    };
    const Case cases[] = {
        {25, {}, 24, ON_OFF},
        {50, {}, 49, ON_OFF},
        {24, {}, 23, ON_OFF},  // 23 text rows: the bottom row is the status row
        {25, {"/t", "/c"}, 24, OFF_ON},
        {3, {}, 2, ON_OFF},  // the smallest terminal: two text rows
        {40, {}, 39, ON_OFF},      // the whole window: 39 text rows
        {40, {"/2"}, 24, ON_OFF},  // /2: the top 25 rows
        {60, {}, 49, ON_OFF},      // never more than 50 rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("80x" + std::to_string(c.height));
        TempDir dir;
        std::vector<std::string> args = c.switches;
        args.push_back(dir.write("short.txt", "first\nsecond\n"));
        auto pane = TmuxPane::program(dir, 80, c.height, args);
        EXPECT_TRUE(wait_for_screen(*pane, "the first screen",
                                    text_rows_of({"first", "second"}) +
                                        ExpectedScreen{{c.status_row, status_row("SHORT.TXT", c.middle, 1, c.percent)}}));
        if (c.status_row > 3) {
            EXPECT_TRUE(row_matches(pane->capture(), 2, blank_row()));
            EXPECT_TRUE(row_matches(pane->capture(), c.status_row - 1, blank_row()));
        }
        EXPECT_EQ(pane->capture().height(), c.height);
        EXPECT_EQ(pane->query("#{alternate_on} #{cursor_flag}"), "1 0");  // own screen, cursor hidden
    }
}

TEST(TmuxScreen, ColouredFileCellByCell) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("colours.ans", COLOURED)});
    ASSERT_TRUE(wait_for_screen(*pane, "the coloured file",
                                COLOURED_ROWS + ExpectedScreen{{24, status_row("COLOURS.ANS", ON_OFF, 1, "100%")}}));
    // Every glyph takes one cell, so each row is exactly the pane's width.
    PaneScreen screen = pane->capture();
    for (int row = 0; row < screen.height(); ++row) EXPECT_EQ(screen.rows[row].size(), 80u) << "row " << row;
}

// TERM=tmux has 8 colours: PC colours in ANSI order, bright ones by bold.
TEST(TmuxScreen, ColouredFileOnAnEightColourTerminal) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("colours.ans", COLOURED)}, "tmux");
    ASSERT_TRUE(wait_for_screen(*pane, "the coloured file in 8 colours",
                                COLOURED_ROWS + ExpectedScreen{{24, status_row("COLOURS.ANS", ON_OFF, 1, "100%")}},
                                Depth::colours8));
}

// Art with iCE colours: blink is the bright background, attribute bit 7.
// The expected colours are written out by hand: 256 colours take the cube
// entries (5555FF is 63, FFFFFF 231, 000000 16); 8 colours the normal
// background and bold for a bright foreground.
TEST(TmuxScreen, BrightBackgroundsInArtWithIceColours) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 1;    // character
    record[95] = 1;    // ANSi
    record[96] = 80;   // width
    record[105] = 1;   // iCE colours
    const std::string art = "\033[0;1;5;37;44mW\033[0;5;30;47mK\033[0m\x1a" + record;
    struct Want {
        int fg, bg;
        bool bold;
    };
    struct Case {
        const char* term;
        Want white_on_bright_blue, black_on_white;
    } cases[] = {
        {"tmux-256color", {231, 63, false}, {16, 231, false}},
        {"tmux", {7, 4, true}, {0, 7, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        TempDir dir;
        auto pane = TmuxPane::program(dir, 80, 25, {"/w", dir.write("ice.ans", art)}, c.term);
        ASSERT_TRUE(pane->wait_for_text("ICE.ANS"));
        // The name is on the status row while the art still loads.
        ASSERT_TRUE(pane->wait_for_row(0, "WK"));
        const PaneScreen screen = pane->capture();
        ASSERT_EQ(screen.text(0).substr(0, 2), "WK");
        const Want wants[] = {c.white_on_bright_blue, c.black_on_white};
        for (int column = 0; column < 2; ++column) {
            const PaneCell& got = screen.rows[0][column];
            EXPECT_EQ(got.fg, wants[column].fg) << "column " << column;
            EXPECT_EQ(got.bg, wants[column].bg) << "column " << column;
            EXPECT_EQ(got.bold, wants[column].bold) << "column " << column;
        }
    }
}

// TERM=ansi has automatic margins without the delayed wrap: the status
// row's last cell must still be the status colours (cyan is ANSI 6), with
// nothing scrolled away.
TEST(TmuxScreen, BottomRightCellOnATerminalWhoseLastCellScrolls) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("short.txt", "first\nsecond\n")}, "ansi");
    ASSERT_TRUE(pane->wait_for_text("Line 1"));
    ASSERT_TRUE(pane->wait_for("the last cell in the status colours", [](const PaneScreen& s) {
        return s.height() == 25 && s.rows[24].size() == 80u && s.rows[24][79].bg == 6;
    }));
    const PaneScreen screen = pane->capture();
    EXPECT_EQ(screen.trimmed(0), "first");
    EXPECT_EQ(screen.rows[24][79].glyph, U' ');
    EXPECT_EQ(screen.rows[24][78].bg, 6);
    EXPECT_EQ(screen.trimmed(24).substr(0, 10), " SHORT.TXT");
}

// /2 makes a 50-row pane show the 25-row view.
TEST(TmuxScreen, Force25LinesOnATallPane) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 50, {"/2", dir.write("short.txt", "first\nsecond\n")});
    ASSERT_TRUE(wait_for_screen(*pane, "the 25-row view",
                                text_rows_of({"first", "second"}) +
                                    ExpectedScreen{{23, blank_row()}, {24, status_row("SHORT.TXT", ON_OFF, 1, "100%")}}));
    PaneScreen screen = pane->capture();
    for (int row = 25; row < 50; ++row) {
        EXPECT_EQ(screen.trimmed(row), "") << "row " << row;
        EXPECT_EQ(screen.rows[row].at(0).bg, bg_of(GREY_ON_BLACK)) << "row " << row;
    }
}

TEST(TmuxExit, EscapePrintsThePartingMessageOnTheRestoredScreen) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("colours.ans", COLOURED)});
    ASSERT_TRUE(wait_for_screen(*pane, "the view", {{24, status_row("COLOURS.ANS", ON_OFF, 1, "100%")}}));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    ASSERT_TRUE(pane->wait_for_row(1, "v 1.12 feb 95"));
    PaneScreen screen = pane->capture();
    EXPECT_EQ(screen.trimmed(0), "Thank you for using HUEPAGER.");
    for (int row = 2; row < screen.height(); ++row) EXPECT_EQ(screen.trimmed(row), "") << "row " << row;
    EXPECT_EQ(pane->query("#{alternate_on}"), "0");
    EXPECT_EQ(pane->query("#{cursor_flag}"), "1");
}

// Ctrl-C and the termination signals give the terminal back whole and end
// with 128 + the signal number, without the parting message.
TEST(TmuxExit, SignalsRestoreTheTerminalWithoutPartingMessage) {
    struct Case {
        const char* name;
        int signal;  // 0: Ctrl-C typed in the pane
        int status;
    };
    for (const Case& c : {Case{"Ctrl-C", 0, 130}, Case{"SIGTERM", SIGTERM, 143}, Case{"SIGHUP", SIGHUP, 129}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto pane = TmuxPane::program(dir, 80, 25, {dir.write("colours.ans", COLOURED)});
        ASSERT_TRUE(wait_for_screen(*pane, "the view", {{24, status_row("COLOURS.ANS", ON_OFF, 1, "100%")}}));
        if (c.signal == 0) {
            pane->keys({"C-c"});
        } else {
            pid_t pid = pane->program_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(::kill(pid, c.signal), 0);
        }
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(c.status));
        EXPECT_EQ(pane->query("#{alternate_on}"), "0");
        EXPECT_EQ(pane->query("#{cursor_flag}"), "1");
        PaneScreen screen = pane->capture();
        for (int row = 0; row < screen.height(); ++row) EXPECT_EQ(screen.trimmed(row), "") << "row " << row;
    }
}

// Terminals without an alternate screen (linux) or with delay marks in
// their strings (vt100) still get a clean screen: no "$<5>" on it, and on
// ESC or Ctrl-C the view is cleared rather than left behind the prompt.
TEST(TmuxExit, TerminalsWithoutAlternateScreenAreLeftClean) {
    for (const char* term : {"linux", "vt100"}) {
        for (bool interrupt : {false, true}) {
            SCOPED_TRACE(std::string(term) + (interrupt ? " Ctrl-C" : " ESC"));
            TempDir dir;
            auto pane = TmuxPane::program(dir, 80, 25, {dir.write("short.txt", "first\nsecond\n")}, term);
            ASSERT_TRUE(pane->wait_for_row(0, "first"));
            ASSERT_TRUE(pane->wait_for_text("Line 1"));
            EXPECT_FALSE(pane->capture().contains("$<"));
            pane->keys({interrupt ? "C-c" : "Escape"});
            EXPECT_EQ(pane->wait_exit(), std::optional<int>(interrupt ? 130 : 0));
            if (!interrupt) {
                ASSERT_TRUE(pane->wait_for_row(1, "v 1.12 feb 95"));
            }
            const PaneScreen screen = pane->capture();
            for (int row = interrupt ? 0 : 2; row < screen.height(); ++row)
                EXPECT_EQ(screen.trimmed(row), "") << "row " << row;
            EXPECT_EQ(pane->query("#{cursor_flag}"), "1");
        }
    }
}

// A terminal that cannot address the cursor cannot show a screen.
TEST(TmuxExit, TerminalWithoutCursorAddressingIsRefused) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("short.txt", "first\n")}, "dumb");
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(1));
    ASSERT_TRUE(pane->wait_for_row(0, "HUEPAGER cannot use the terminal type \"dumb\"."));
}

TEST(TmuxExit, TooSmallTerminalIsRefused) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 2, {dir.write("short.txt", "first\nsecond\n")});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(1));
    ASSERT_TRUE(pane->wait_for_row(0, "HUEPAGER needs a terminal of at least 3 rows."));
    EXPECT_EQ(pane->query("#{alternate_on} #{cursor_flag}"), "0 1");
}

// At 80x25 a page is 23 lines: the bottom line becomes the top one.
TEST(TmuxKeys, PagingLinesAndEnds) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("lines.txt", numbered_lines(100))});
    const ExpectedScreen first = text_rows_of(line_names(0, 24)) +
                                 ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 1, "24%")}};
    const ExpectedScreen second = text_rows_of(line_names(23, 24)) +
                                  ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 24, "47%")}};
    // The last page starts at line 92; the empty line after the final LF
    // and the blanks follow.
    const ExpectedScreen last = text_rows_of(line_names(92, 8)) +
                                ExpectedScreen{{8, blank_row()}, {9, blank_row()}, {23, blank_row()},
                                               {24, status_row("LINES.TXT", ON_OFF, 93, "100%")}};
    const ExpectedScreen one_down = text_rows_of(line_names(1, 24)) +
                                    ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 2, "25%")}};
    ASSERT_TRUE(wait_for_screen(*pane, "the first page", first));
    pane->keys({"NPage"});
    ASSERT_TRUE(wait_for_screen(*pane, "the second page", second));
    pane->keys({"PPage"});
    ASSERT_TRUE(wait_for_screen(*pane, "the first page again", first));
    pane->keys({"End"});
    ASSERT_TRUE(wait_for_screen(*pane, "the last page", last));
    pane->keys({"Home"});
    ASSERT_TRUE(wait_for_screen(*pane, "the top after Home", first));
    pane->keys({"Down"});
    ASSERT_TRUE(wait_for_screen(*pane, "one line down", one_down));
    pane->keys({"Up"});
    ASSERT_TRUE(wait_for_screen(*pane, "one line up", first));
    pane->keys({"Enter"});
    ASSERT_TRUE(wait_for_screen(*pane, "the second page after Enter", second));
    pane->keys({"Space"});
    ASSERT_TRUE(pane->wait_for_row(0, "line 046"));
}

// A 40-row window is used whole: 39 text rows, so a page is 38 lines.
TEST(TmuxKeys, PagingOnAFortyRowPane) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 40, {dir.write("lines.txt", numbered_lines(100))});
    ASSERT_TRUE(wait_for_screen(*pane, "the first page",
                                text_rows_of(line_names(0, 39)) +
                                    ExpectedScreen{{39, status_row("LINES.TXT", ON_OFF, 1, "39%")}}));
    pane->keys({"NPage"});
    ASSERT_TRUE(wait_for_screen(*pane, "the second page",
                                text_rows_of(line_names(38, 39)) +
                                    ExpectedScreen{{39, status_row("LINES.TXT", ON_OFF, 39, "77%")}}));
    // The last page starts at line 76: 24 lines, the empty one, blanks.
    pane->keys({"End"});
    ASSERT_TRUE(wait_for_screen(*pane, "the last page",
                                text_rows_of(line_names(76, 24)) +
                                    ExpectedScreen{{24, blank_row()}, {38, blank_row()},
                                                   {39, status_row("LINES.TXT", ON_OFF, 77, "100%")}}));
}

// Keys as the terminal sends them reach the pager as the PC's codes:
// letters that share a scan code act as that key, F7 and F9 share the
// codes of 'A' and 'C', and keys without a command change nothing (the
// next key shows where the view stood).
TEST(TmuxKeys, TerminalKeysAsPcCodes) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("lines.txt", numbered_lines(100))});
    // 24 lines of 9 bytes from the top line on, of 900 bytes; the last page
    // reaches the end.
    const auto view = [](int top_line, const std::string& middle = ON_OFF) {
        const std::string percent = top_line == 92 ? "100%" : std::to_string((top_line + 24) * 9 * 100 / 900) + "%";
        return ExpectedScreen{{0, row_of({{line_name(top_line), GREY_ON_BLACK}})},
                              {24, status_row("LINES.TXT", middle, top_line + 1, percent)}};
    };
    struct Step {
        std::vector<std::string> keys;
        ExpectedScreen then;
    };
    const Step steps[] = {
        {{}, view(0)},
        {{"Q"}, view(23)},
        {{"I"}, view(0)},
        {{"P"}, view(1)},
        {{"H"}, view(0)},
        {{"O"}, view(92)},
        {{"G"}, view(0)},
        {{"Space"}, view(23)},
        {{"M"}, {{0, row_of({{line_name(23).substr(1), GREY_ON_BLACK}})}}},
        {{"K"}, view(23)},
        {{"i", "g", "BSpace", "Tab", "IC", "DC", "F6", "F12", "Down"}, view(24)},  // p plays
        {{"Down", "Down", "Down"}, view(27)},  // arriving together, each acts
        {{"F7"}, view(27, OFF_OFF)},
        {{"F9", "F7"}, view(27, ON_OFF)},      // F9 ignored while ANSI display is off
        {{"F9"}, view(27, ON_ON)},
    };
    for (const Step& step : steps) {
        std::string what = "after";
        for (const std::string& k : step.keys) what += " " + k;
        if (!step.keys.empty()) pane->keys(step.keys);
        ASSERT_TRUE(wait_for_screen(*pane, what, step.then));
    }
}

// Terminals whose entry has no F7 or F9 still send the common forms:
// F7 is 0, 65 and F9 0, 67, which the pager takes as 'A' and 'C'.
TEST(TmuxKeys, FunctionKeysTheEntryLacks) {
    for (const char* term : {"ansi", "vt100"}) {
        SCOPED_TRACE(term);
        TempDir dir;
        auto pane = TmuxPane::program(dir, 80, 25, {dir.write("lines.txt", numbered_lines(100))}, term);
        ASSERT_TRUE(pane->wait_for_text(ON_OFF));
        pane->keys({"F7"});
        ASSERT_TRUE(pane->wait_for_text(OFF_OFF));
        pane->keys({"F7", "F9"});
        ASSERT_TRUE(pane->wait_for_text(ON_ON));
        pane->keys({"F5", "F6", "F8", "F10", "F11", "F12", "Escape"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}

// On tmux-256color the keypad is in application mode and keypad Enter
// arrives as ESC O M, which the terminfo entry has no kent for: it must page
// down, not pass for the ESC that ends the view. Alt-x and an unknown CSI
// sequence must do nothing at all.
TEST(TmuxKeys, KeypadEnterPagesDown) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("lines.txt", numbered_lines(100))});
    ASSERT_TRUE(wait_for_screen(*pane, "the first page", {{24, status_row("LINES.TXT", ON_OFF, 1, "24%")}}));
    pane->keys({"M-x", "M-Q"});
    pane->keys({"KPEnter"});
    const ExpectedScreen second = text_rows_of(line_names(23, 24)) +
                                  ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 24, "47%")}};
    ASSERT_TRUE(wait_for_screen(*pane, "the next page, after Alt-x and Alt-Q did nothing", second));
    // Down as a terminal that ignores the keypad mode sends it.
    pane->type("\033[B");
    const ExpectedScreen third = text_rows_of(line_names(24, 24)) +
                                 ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 25, "48%")}};
    ASSERT_TRUE(wait_for_screen(*pane, "one line down after ESC [ B", third));
}

// End on a file longer than the index holds flashes its message over the
// old screen; Down dismisses it and, as an extended key, also moves the
// view one line down from the top.
TEST(TmuxKeys, FileTooBigFlashDismissedByDown) {
    std::string text;
    for (int k = 0; k < 300000; ++k) {
        std::string digits = std::to_string(k);
        text += std::string(6 - digits.size(), '0') + digits + "\n";
    }
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("big.txt", text)});
    ASSERT_TRUE(pane->wait_for_row(0, "000000"));
    pane->keys({"NPage"});
    ASSERT_TRUE(wait_for_screen(*pane, "the second page",
                                {{0, row_of({{"000023", GREY_ON_BLACK}})}, {24, status_row("BIG.TXT", ON_OFF, 24, "0%")}}));
    pane->keys({"End"});
    ASSERT_TRUE(wait_for_screen(*pane, "the flash over the old screen",
                                {{0, row_of({{"000023", GREY_ON_BLACK}})}, {24, status_row("BIG.TXT", "File too big..!", 24, "0%")}}));
    pane->keys({"Down"});
    ASSERT_TRUE(wait_for_screen(*pane, "one line below the top",
                                {{0, row_of({{"000001", GREY_ON_BLACK}})}, {24, status_row("BIG.TXT", ON_OFF, 2, "0%")}}));
}

// A 1500-byte line is read as a line of 1022 bytes and one of 478.
TEST(TmuxKeys, SidewaysScrollOverALongLine) {
    std::string line;
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int k = 0; k < 1500; ++k) line += symbols[k % symbols.size()];
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("wide.txt", line + "\n")});
    const auto at = [&](int hscroll) {
        std::string second = hscroll < 478 ? line.substr(1022 + hscroll, 80) : "";
        return ExpectedScreen{{0, row_of({{line.substr(hscroll, std::min(80, 1022 - hscroll)), GREY_ON_BLACK}})},
                              {1, row_of({{second, GREY_ON_BLACK}})},
                              {2, blank_row()}};
    };
    ASSERT_TRUE(wait_for_screen(*pane, "scroll 0", at(0)));
    pane->keys({"Right"});
    ASSERT_TRUE(wait_for_screen(*pane, "scroll 1", at(1)));
    pane->keys({"Left"});
    ASSERT_TRUE(wait_for_screen(*pane, "scroll 0 again", at(0)));
    pane->keys({"Left"});  // stays at 0; Right then proves it did not go below
    pane->keys({"Right"});
    ASSERT_TRUE(wait_for_screen(*pane, "scroll 1 after Left at 0", at(1)));
    pane->keys({"-N", "943", "Right"});
    ASSERT_TRUE(wait_for_screen(*pane, "scroll 944, the last columns of the 1022", at(944)));
    pane->keys({"Right"});  // stays at 944; Left then lands on 943
    pane->keys({"Left"});
    ASSERT_TRUE(wait_for_screen(*pane, "scroll 943 after Right at 944", at(943)));
}

// Art-like rows wider than the screen, moved sideways and up and down on
// terminals that shift rows themselves, on 8 colours, and on one whose
// bottom-right cell scrolls: the pane shows the memory screen after every key.
TEST(TmuxKeys, ArtMovedSidewaysAndByLinesOnEveryTerminal) {
    const std::string art = wide_art();
    struct Move {
        const char* key;
        int top, hscroll;
    };
    const Move moves[] = {{"Right", 0, 1}, {"Right", 0, 2}, {"Right", 0, 3}, {"Left", 0, 2}, {"Down", 1, 2},
                          {"Right", 1, 3}, {"Up", 0, 3},    {"Left", 0, 2},  {"Left", 0, 1}};
    struct Case {
        const char* term;
        Depth depth;
    } cases[] = {{"tmux-256color", Depth::colours256}, {"tmux", Depth::colours8}, {"ansi", Depth::colours8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        TempDir dir;
        WideArtModel model(art);
        auto pane = TmuxPane::program(dir, 80, 25, {dir.write("wide.ans", art)}, c.term);
        ASSERT_TRUE(wait_for_screen(*pane, "the first screen", model.draw(0, 0), c.depth));
        int k = 0;
        for (const Move& m : moves) {
            pane->keys({m.key});
            ASSERT_TRUE(wait_for_screen(*pane, "after key " + std::to_string(++k) + ", " + m.key,
                                        model.draw(m.top, m.hscroll), c.depth));
        }
    }
}

// 'A' shows the bytes plain (ESC as its glyph, one colour), and back;
// 'C' switches the indicator, and is ignored while ANSI display is off.
TEST(TmuxKeys, ToggleAnsiAndClrscr) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {"/c", dir.write("colours.ans", COLOURED)});
    const ExpectedScreen plain = {
        {0, row_of({{"\x1B[1;33;44mHello\x1B[0m \xC9\xCD\xBB \xB0\xB1\xB2\xDB", GREY_ON_BLACK}})},
        {1, row_of({{"\x1B[31mred \x1B[1mbright\x1B[0;42m green\x1B[0m \x01\x4F" "attr\x01\xFF back", GREY_ON_BLACK}})},
        {24, status_row("COLOURS.ANS", OFF_OFF, 1, "100%")},
    };
    ASSERT_TRUE(wait_for_screen(*pane, "ANSI on, clear on",
                                COLOURED_ROWS + ExpectedScreen{{24, status_row("COLOURS.ANS", ON_ON, 1, "100%")}}));
    pane->keys({"A"});
    ASSERT_TRUE(wait_for_screen(*pane, "plain text", plain));
    pane->keys({"C"});  // ignored: ANSI display is off
    pane->keys({"a"});
    ASSERT_TRUE(wait_for_screen(*pane, "ANSI on again, clear still on",
                                COLOURED_ROWS + ExpectedScreen{{24, status_row("COLOURS.ANS", ON_ON, 1, "100%")}}));
    pane->keys({"C"});
    ASSERT_TRUE(wait_for_screen(*pane, "clear off", {{24, status_row("COLOURS.ANS", ON_OFF, 1, "100%")}}));
    pane->keys({"c"});
    ASSERT_TRUE(wait_for_screen(*pane, "clear on", {{24, status_row("COLOURS.ANS", ON_ON, 1, "100%")}}));
}

// Ctrl-Z gives the shell its screen back; fg shows the view again and the
// keys work at once.
TEST(TmuxSignals, SuspendAndResume) {
    TempDir dir;
    const std::string file = dir.write("lines.txt", numbered_lines(100));
    auto pane = TmuxPane::shell(dir, 80, 25);
    ASSERT_TRUE(pane->wait_for_row(0, "$"));
    pane->type("'" HUEPAGER_BINARY "' " + file);
    pane->keys({"Enter"});
    const ExpectedScreen first = text_rows_of(line_names(0, 24)) +
                                 ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 1, "24%")}};
    ASSERT_TRUE(wait_for_screen(*pane, "the view", first));

    pane->keys({"C-z"});
    ASSERT_TRUE(pane->wait_for_stopped_job());
    EXPECT_EQ(pane->query("#{alternate_on} #{cursor_flag}"), "0 1");

    pane->type("fg");
    pane->keys({"Enter"});
    ASSERT_TRUE(wait_for_screen(*pane, "the view after fg", first));
    EXPECT_EQ(pane->query("#{alternate_on} #{cursor_flag}"), "1 0");
    pane->keys({"Down"});
    ASSERT_TRUE(wait_for_screen(*pane, "one line down after resuming",
                                text_rows_of(line_names(1, 24)) +
                                    ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 2, "25%")}}));
    pane->keys({"Escape"});
    ASSERT_TRUE(pane->wait_for_text("Thank you for using HUEPAGER."));
    pane->type("echo \"exit=$?\"");
    pane->keys({"Enter"});
    EXPECT_TRUE(pane->wait_for_text("exit=0"));
}

// A resize shows the 80x25 view again, cut to the pane or with blanks
// beside and below it.
TEST(TmuxSignals, ResizeShowsTheViewAgain) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("lines.txt", numbered_lines(100))});
    const ExpectedScreen first = text_rows_of(line_names(0, 24)) +
                                 ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 1, "24%")}};
    ASSERT_TRUE(wait_for_screen(*pane, "the view", first));

    pane->resize(60, 10);
    ASSERT_TRUE(pane->wait_for("the view cut to 60x10", [](const PaneScreen& s) {
        if (s.height() != 10) return false;
        for (int row = 0; row < 10; ++row)
            if (s.trimmed(row) != line_name(row) || s.rows[row].size() != 60) return false;
        return true;
    }));

    pane->resize(100, 30);
    ASSERT_TRUE(wait_for_screen(*pane, "the whole view at 100x30", first));
    PaneScreen screen = pane->capture();
    ASSERT_EQ(screen.height(), 30);
    // Beside and below the view: blanks, black as the PC's, never the
    // terminal's default background.
    for (int row = 0; row < 30; ++row) {
        ASSERT_EQ(screen.rows[row].size(), 100u);
        for (int column = row < 25 ? 80 : 0; column < 100; ++column) {
            EXPECT_EQ(screen.rows[row][column].glyph, U' ') << "row " << row << " column " << column;
            EXPECT_EQ(screen.rows[row][column].bg, bg_of(GREY_ON_BLACK)) << "row " << row << " column " << column;
        }
    }
    pane->keys({"Down"});
    ASSERT_TRUE(wait_for_screen(*pane, "one line down",
                                text_rows_of(line_names(1, 24)) +
                                    ExpectedScreen{{24, status_row("LINES.TXT", ON_OFF, 2, "25%")}}));
}

// The shipped sample's screens at 80x25, the first and one after each key
// of NPage, Right, End, Home, as the line view's rules draw them. They are
// kept beside this test, written by sample_screens.py (a model of those
// rules that shares nothing with the program) and checked by eye.
std::vector<ExpectedScreen> sample_screens() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "huepager-sample.screens");
    std::vector<ExpectedScreen> screens;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("= ", 0) == 0) {
            screens.emplace_back();
            continue;
        }
        // 80 glyphs, a bar, then each cell's attribute in two hex digits.
        const std::size_t bar = line.rfind('|');
        const PaneScreen glyphs = parse_capture(line.substr(0, bar));
        ExpectedRow row;
        for (int c = 0; c < VIEW_COLUMNS; ++c)
            row.push_back({glyphs.rows.at(0).at(c).glyph,
                           static_cast<uint8_t>(std::stoi(line.substr(bar + 1 + 2 * c, 2), nullptr, 16))});
        screens.back().push_back({static_cast<int>(screens.back().size()), row});
    }
    return screens;
}

TEST(TmuxSample, ShippedSampleCellByCell) {
    const std::string sample = HUEPAGER_SAMPLES "/huepager-sample.ans";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << sample << " is not there";
    const std::vector<std::string> key_names = {"NPage", "Right", "End", "Home"};
    const std::vector<ExpectedScreen> expected = sample_screens();
    ASSERT_EQ(expected.size(), key_names.size() + 1);
    for (const ExpectedScreen& screen : expected) ASSERT_EQ(screen.size(), 25u);

    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {sample});
    ASSERT_TRUE(wait_for_screen(*pane, "the sample's first page", expected[0]));
    PaneScreen screen = pane->capture();
    for (int row = 0; row < screen.height(); ++row) EXPECT_EQ(screen.rows[row].size(), 80u) << "row " << row;
    for (std::size_t k = 0; k < key_names.size(); ++k) {
        pane->keys({key_names[k]});
        ASSERT_TRUE(wait_for_screen(*pane, "the sample after " + key_names[k], expected[k + 1]));
    }
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

namespace {

bool folder_is_empty(const std::string& folder) { return std::filesystem::is_empty(folder); }

// Whether the viewer comes to hold `size` bytes of the copy in `folder`
// within the wait limit.
bool comes_to_hold(int pid, const std::string& folder, long long size) {
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (held_file_size(pid, folder) != size && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return held_file_size(pid, folder) == size;
}

// A shell command that sends its pieces in turn, each once the test has
// made the file its gate names in the folder (no gate: at once, no bytes:
// only the wait). The pipe ends after the last step.
std::string gated_input(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& steps) {
    std::string command = "(";
    int k = 0;
    for (const auto& [gate, bytes] : steps) {
        if (!gate.empty()) command += "while [ ! -e " + dir.path() + "/" + gate + " ]; do sleep 0.02; done; ";
        if (!bytes.empty()) command += "cat " + dir.write("piece" + std::to_string(k++), bytes) + "; ";
    }
    return command + "true)";
}

}  // namespace

// `... | huepager`: the first screen as soon as a screenful has arrived,
// the rest kept while the view waits for keys, End waiting for the end
// with "Please wait..." until a key stops it, no percentage until the
// input has ended. The kept copy never has a name in $TMPDIR.
TEST(TmuxStandardInput, PipeViewedWhileItIsStillArriving) {
    TempDir dir;
    const std::string spool = dir.path() + "/spool";
    std::filesystem::create_directory(spool);
    const std::string all = numbered_lines(100);
    const std::string input = gated_input(dir, {{"", all.substr(0, 30 * 9)}, {"go", all.substr(30 * 9)}, {"end", ""}});
    auto pane = TmuxPane::program_reading(dir, 80, 25, input, {"/l"}, {"TMPDIR=" + spool});

    // 30 lines (270 bytes) have arrived: the first 24 of them show.
    ASSERT_TRUE(wait_for_screen(*pane, "the first screen",
                                text_rows_of(line_names(0, 24)) +
                                    ExpectedScreen{{24, status_row("(STDIN)", ON_OFF, 1, "")}}));
    const int pid = viewer_pid(*pane);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(held_file_size(pid, spool), 270);
    EXPECT_TRUE(folder_is_empty(spool)) << "the kept copy has a name";
    pane->keys({"NPage"});
    ASSERT_TRUE(wait_for_screen(*pane, "the end of what has arrived",
                                text_rows_of(line_names(23, 7)) +
                                    ExpectedScreen{{7, blank_row()}, {24, status_row("(STDIN)", ON_OFF, 24, "")}}));

    // The rest arrives while the view waits for a key.
    dir.write("go", "");
    ASSERT_TRUE(comes_to_hold(pid, spool, 900));
    pane->keys({"PPage"});
    pane->keys({"NPage"});
    ASSERT_TRUE(wait_for_screen(*pane, "the second page of all 100 lines",
                                text_rows_of(line_names(23, 24)) +
                                    ExpectedScreen{{24, status_row("(STDIN)", ON_OFF, 24, "")}}));

    // The input has not ended: End waits, and a key stops the wait.
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_text("Please wait..."));
    pane->keys({"x"});
    const ExpectedScreen last = text_rows_of(line_names(92, 8)) +
                                ExpectedScreen{{8, blank_row()}, {23, blank_row()}};
    ASSERT_TRUE(wait_for_screen(*pane, "the last page of what has arrived",
                                last + ExpectedScreen{{24, status_row("(STDIN)", ON_OFF, 93, "")}}));

    // Once the input has ended, End needs no wait.
    dir.write("end", "");
    pane->keys({"Home"});
    ASSERT_TRUE(pane->wait_for_row(0, "line 000"));
    pane->keys({"End"});
    ASSERT_TRUE(wait_for_screen(*pane, "the last page after the end",
                                last + ExpectedScreen{{24, status_row("(STDIN)", ON_OFF, 93, "100%")}}));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    ASSERT_TRUE(pane->wait_for_text("Thank you for using HUEPAGER."));
    EXPECT_TRUE(folder_is_empty(spool));
}

// 23 lines are one short of the 24 text rows: they show at once, with no
// percentage while the input goes on; the 24th is drawn as soon as it has
// come, with no key, and the rest is seen once it has arrived.
TEST(TmuxStandardInput, PipeOneLineShortOfAScreenful) {
    TempDir dir;
    const std::string spool = dir.path() + "/spool";
    std::filesystem::create_directory(spool);
    const std::string all = numbered_lines(100);
    const std::string input =
        gated_input(dir, {{"", all.substr(0, 23 * 9)}, {"go", all.substr(23 * 9, 9)}, {"rest", all.substr(24 * 9)}});
    auto pane = TmuxPane::program_reading(dir, 80, 25, input, {"/l"}, {"TMPDIR=" + spool});
    ASSERT_TRUE(wait_for_screen(*pane, "the 23 lines that have arrived",
                                text_rows_of(line_names(0, 23)) +
                                    ExpectedScreen{{23, blank_row()}, {24, status_row("(STDIN)", ON_OFF, 1, "")}}));
    const int pid = viewer_pid(*pane);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(held_file_size(pid, spool), 23 * 9);

    dir.write("go", "");
    ASSERT_TRUE(wait_for_screen(*pane, "the first screenful",
                                text_rows_of(line_names(0, 24)) +
                                    ExpectedScreen{{24, status_row("(STDIN)", ON_OFF, 1, "")}}));
    dir.write("rest", "");
    ASSERT_TRUE(comes_to_hold(pid, spool, 900));
    ASSERT_TRUE(wait_for_screen(*pane, "the first screenful once the input has ended",
                                text_rows_of(line_names(0, 24)) +
                                    ExpectedScreen{{24, status_row("(STDIN)", ON_OFF, 1, "24%")}}));
    pane->keys({"NPage"});
    ASSERT_TRUE(wait_for_screen(*pane, "the second page",
                                text_rows_of(line_names(23, 24)) +
                                    ExpectedScreen{{24, status_row("(STDIN)", ON_OFF, 24, "47%")}}));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// Input that never brings a screenful and never ends: what has arrived
// shows at once, with no key, and grows as more comes (the x's on the
// third row); no percentage; ESC leaves at once, though the input never
// ends.
TEST(TmuxStandardInput, PipeThatNeverEnds) {
    TempDir dir;
    auto pane = TmuxPane::program_reading(dir, 80, 25, "(printf 'one\\ntwo\\n'; while sleep 0.05; do printf x; done)", {});
    ASSERT_TRUE(pane->wait_for_row(0, "one"));
    ASSERT_TRUE(pane->wait_for_row(1, "two"));
    ASSERT_TRUE(pane->wait_for("the x's drawn as they come", [](const PaneScreen& s) {
        return s.trimmed(2).rfind("xxx", 0) == 0 && s.text(24).find("Line 1") == 61 && percent_field(s).empty();
    }));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    // The text view ends as a Unix pager does, without the parting message.
    EXPECT_FALSE(pane->capture().contains("Thank you for using HUEPAGER.")) << pane->capture().dump();
}

// The art view interprets the whole file at once: from a pipe it starts
// when the input has ended, not at the first screenful.
TEST(TmuxStandardInput, ArtViewFromAPipeWaitsForTheEnd) {
    TempDir dir;
    std::string rows;
    for (int k = 0; k < 30; ++k) rows += "art row " + std::to_string(k) + "\r\n";
    dir.write("part1", rows);
    const std::string input = "(cat " + dir.path() + "/part1; while [ ! -e " + dir.path() +
                              "/go ]; do sleep 0.02; done; printf 'the last row\\r\\n')";
    auto pane = TmuxPane::program_reading(dir, 80, 25, input, {"/w"});
    ASSERT_TRUE(pane->wait_for_text("Please wait. Loading..."));
    EXPECT_EQ(pane->capture().trimmed(0), "");
    dir.write("go", "");
    ASSERT_TRUE(pane->wait_for_row(0, "art row 0"));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_text("the last row"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// Input that ends before a screenful: shown at once, whole, at 100%.
TEST(TmuxStandardInput, ShortInputsShownWhenTheyEnd) {
    struct Case {
        const char* input_command;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"printf 'half a li'", {"half a li"}},
        {"printf 'one\\ntwo\\n'", {"one", "two", ""}},
        {"true", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input_command);
        TempDir dir;
        auto pane = TmuxPane::program_reading(dir, 80, 25, c.input_command, {"/l", "-"});
        ASSERT_TRUE(wait_for_screen(*pane, "the whole input",
                                    text_rows_of(c.lines) +
                                        ExpectedScreen{{static_cast<int>(c.lines.size()), blank_row()},
                                                       {24, status_row("(STDIN)", ON_OFF, 1, "100%")}}));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}

// L from standard input that never ends: the loaded file is viewed, and its
// End needs no wait for the input left behind.
TEST(TmuxStandardInput, LoadAnotherFileLeavesThePipeBehind) {
    TempDir dir;
    const std::string other = dir.write("other.txt", numbered_lines(100));
    auto pane = TmuxPane::program_reading(dir, 80, 25, "(printf 'piped\\n'; while sleep 0.05; do printf x; done)", {"/l"});
    ASSERT_TRUE(pane->wait_for_row(0, "piped"));
    pane->keys({"L"});
    pane->type(other);
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_row(0, "line 000"));
    ASSERT_TRUE(pane->wait_for_text("OTHER.TXT"));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_row(0, "line 092"));
    EXPECT_FALSE(pane->capture().contains("Please wait..."));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}
