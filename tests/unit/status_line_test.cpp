// The status row, cell by cell: each case builds a status line, runs a few
// setters and compares all 80 cells of the row (glyph and attribute) with
// the texts expected at their 1-based console columns. The text rows are
// painted with a marker first, so a draw that strays off its row shows too.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/types.h"
#include "console/text_console.h"
#include "status/status_line.h"
#include "support/test_support.h"

namespace {

// Builds the expected row from hand-written fields, reads the real one back from the console and
// compares the two as whole vectors of cells. The helpers reach the console through two globals,
// screen and text_rows, which a test must set before it calls them. CASES feeds one parameterized
// test with a setter sequence and the fields it should leave. The tests after it use FreshStatus,
// which sets the globals itself, to check when the row is redrawn and how a flash shows and
// removes its message.
constexpr ScreenCell MARKER = make_cell(0xB0, 0x5A);

// A field has to fit in the row, because row_of indexes without a bounds check: at column 75 of 80
// there is room for six characters. A field that names no attribute gets that of the plain row.
struct Field {
    int column;  // 1-based console column
    std::string text;
    uint8_t attr = ATTR_STATUS;
};

// The row as it must be: the fill everywhere, the fields over it.
std::vector<ScreenCell> row_of(const std::vector<Field>& fields) {
    std::vector<ScreenCell> row(SCREEN_COLS, make_cell(' ', ATTR_STATUS));
    for (const Field& f : fields)
        for (std::size_t k = 0; k < f.text.size(); ++k)
            row[f.column - 1 + k] = make_cell(static_cast<uint8_t>(f.text[k]), f.attr);
    return row;
}

// The screen of the test being run.
const TextConsole* screen = nullptr;
// Also the zero-based index of the status row, which lies right below the text: with 24 text rows
// it starts at cell 1920, with 49 at cell 3920.
int text_rows = 24;

// Reads through the screen pointer, so it sees the row as it stands at the moment of the call. The
// flash tests rely on this to catch a message that is gone again when flash returns.
std::vector<ScreenCell> status_row() {
    const TextConsole& console = *screen;
    std::vector<ScreenCell> row(SCREEN_COLS);
    for (int c = 0; c < SCREEN_COLS; ++c) row[c] = console.cell(text_rows * SCREEN_COLS + c);
    return row;
}

// For failure messages: the glyphs in quotes, then the attributes in hex. The cast to int makes an
// attribute print as a number, not as a character.
std::string show(const std::vector<ScreenCell>& row) {
    std::ostringstream os;
    os << '"';
    for (ScreenCell c : row) os << static_cast<char>(cell_char(c));
    os << "\"\n attrs:";
    for (ScreenCell c : row) os << ' ' << std::hex << int(cell_attr(c));
    return os.str();
}

// Covers text_rows rows from the top and leaves the status row alone, so text_rows must already
// fit the console.
void paint_text_rows(TextConsole& console) {
    for (int i = 0; i < text_rows * SCREEN_COLS; ++i) console.put_cell(i, MARKER);
}

// Needs paint_text_rows to have run on the same console earlier; without the markers every cell
// above the row would count as changed. The differences are summed so that one failure reports the
// extent instead of up to thousands of cells.
void expect_text_rows_untouched() {
    const TextConsole& console = *screen;
    int changed = 0;
    for (int i = 0; i < text_rows * SCREEN_COLS; ++i) changed += console.cell(i) != MARKER;
    EXPECT_EQ(changed, 0) << "cells above the status row were written";
    EXPECT_EQ(console.stray_writes(), 0);
}

// These two must stay above CASES: globals of one source file are initialized in the order of
// their definition, and CASES copies them.
const Field NAME{2, "README.ANS", ATTR_STATUS_NAME};
const Field LINE_1{62, "Line 1"};

// A case names just what differs from these defaults. Designated initializers must follow the
// order of the members, so moving a member here means reordering the cases too.
struct StatusCase {
    std::string name;
    int rows = 24;
    const char* file_name = "readme.ans";
    const char* ansi_label = "Ansi";
    const char* clrscr_label = "Clrscr";
    int16_t initial_size = 1;
    std::function<void(StatusLine&)> act;
    std::vector<Field> want;
};

// Lets GoogleTest print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const StatusCase& c) { return os << c.name; }

const std::vector<StatusCase> CASES = {
    {.name = "FreshRowOnTallScreen",
     .rows = 49,
     .act = [](StatusLine& s) { s.draw(); },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1}},
    {.name = "AnsiOnClrscrOff",
     .act = [](StatusLine& s) { s.set_ansi(1); },
     .want = {NAME, {16, "Ansi On    Clrscr Off"}, LINE_1}},
    {.name = "ClrscrOn",
     .act = [](StatusLine& s) { s.set_clrscr(1); },
     .want = {NAME, {16, "Ansi Off    Clrscr On"}, LINE_1}},
    {.name = "AnyNonzeroFlagIsOn",
     .act =
         [](StatusLine& s) {
             // 256 has a zero low byte, so a flag narrowed to eight bits would wrongly read as
             // off.
             s.set_ansi(-1);
             s.set_clrscr(256);
         },
     .want = {NAME, {16, "Ansi On    Clrscr On"}, LINE_1}},
    {.name = "FlagBackToOff",
     .act =
         [](StatusLine& s) {
             s.set_ansi(1);
             s.set_ansi(0);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1}},
    // Before any position there is nothing the percentage could be a share of.
    {.name = "NoPercentBeforeAPosition",
     .initial_size = 3,
     .act = [](StatusLine& s) { s.draw(); },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1}},

    // Name: cut to 14, only a to z upper-cased.
    {.name = "LongNameCut",
     .file_name = "abcdefghijklmnopqrst",
     .act = [](StatusLine& s) { s.draw(); },
     .want = {{2, "ABCDEFGHIJKLMN", ATTR_STATUS_NAME}, {16, "Ansi Off    Clrscr Off"}, LINE_1}},
    {.name = "OnlyAsciiLettersUpperCased",
     .file_name = "a`z{9.\x84\xe1" "AbQr@[xyz",
     .act = [](StatusLine& s) { s.draw(); },
     .want = {{2, "A`Z{9.\x84\xe1" "ABQR@[", ATTR_STATUS_NAME},
              {16, "Ansi Off    Clrscr Off"},
              LINE_1,
              }},

    // Labels: cut to 9; an empty one takes its indicator away.
    {.name = "LongLabelsCut",
     .ansi_label = "ABCDEFGHIJKL",
     .clrscr_label = "0123456789",
     .act = [](StatusLine& s) { s.set_ansi(1); },
     .want = {NAME, {16, "ABCDEFGHI On    012345678 Off"}, LINE_1}},
    {.name = "EmptyFirstLabel",
     .ansi_label = "",
     .act = [](StatusLine& s) { s.set_clrscr(1); },
     .want = {NAME, {16, "Clrscr On"}, LINE_1}},
    {.name = "NoFirstLabel",
     .ansi_label = nullptr,
     .act = [](StatusLine& s) { s.draw(); },
     .want = {NAME, {16, "Clrscr Off"}, LINE_1}},
    {.name = "EmptySecondLabel",
     .clrscr_label = "",
     .act = [](StatusLine& s) { s.draw(); },
     .want = {NAME, {16, "Ansi Off    "}, LINE_1}},
    {.name = "NoLabels",
     .ansi_label = "",
     .clrscr_label = nullptr,
     .act = [](StatusLine& s) { s.set_ansi(1); },
     .want = {NAME, LINE_1}},

    // Messages hide the indicators.
    {.name = "MessageCutTo39",
     .act = [](StatusLine& s) { s.set_message("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"); },
     .want = {NAME, {16, "0123456789abcdefghijklmnopqrstuvwxyzABC"}, LINE_1}},
    {.name = "ShorterMessageReplacesLonger",
     .act =
         [](StatusLine& s) {
             // The first message has 23 characters and the second 3, so the other 20 columns must
             // be blanked again.
             s.set_message("Please wait. Loading...");
             s.set_message("End");
         },
     .want = {NAME, {16, "End"}, LINE_1}},
    {.name = "ClearMessageShowsIndicators",
     .act =
         [](StatusLine& s) {
             // The flag set before the message has to survive it: the indicators return with Ansi
             // still on.
             s.set_ansi(1);
             s.set_message("Please wait...");
             s.clear_message();
         },
     .want = {NAME, {16, "Ansi On    Clrscr Off"}, LINE_1}},
    {.name = "MessageWithoutLabels",
     .ansi_label = "",
     .clrscr_label = "",
     .act = [](StatusLine& s) { s.set_message("hello"); },
     .want = {NAME, {16, "hello"}, LINE_1}},

    // Line number and percentage.
    {.name = "PositionZero",
     .act =
         [](StatusLine& s) {
             // A percentage of 0 is still drawn once a position is known, unlike in
             // NoPercentBeforeAPosition.
             s.set_size(1000);
             s.set_position(1, 0);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1, {75, "0%"}}},
    {.name = "OneOfThree",
     .act =
         [](StatusLine& s) {
             s.set_size(3);
             s.set_position(24, 1);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, {62, "Line 24"}, {75, "33%"}}},
    {.name = "TwoOfThreeTruncates",
     .act =
         [](StatusLine& s) {
             // 2 x 100 / 3 is 66.67; the fraction is cut off, not rounded up to 67.
             s.set_size(3);
             s.set_position(2, 2);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, {62, "Line 2"}, {75, "66%"}}},
    {.name = "AtTheEnd",
     .act =
         [](StatusLine& s) {
             s.set_size(3);
             s.set_position(1, 3);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1, {75, "100%"}}},
    {.name = "BeyondTheEnd",
     .act =
         [](StatusLine& s) {
             // 4 of 3 would come to 133%, so the value is capped.
             s.set_size(3);
             s.set_position(1, 4);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1, {75, "100%"}}},
    // 30000000 x 100 no longer fits in 32 bits.
    {.name = "PastThirtyTwoBitProduct",
     .act =
         [](StatusLine& s) {
             s.set_size(60000000);
             s.set_position(1, 30000000);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1, {75, "50%"}}},
    {.name = "HugeFile",
     .act =
         [](StatusLine& s) {
             // Size and position are themselves beyond 32 bits here, so both have to be carried in
             // 64 bits all the way.
             s.set_size(10000000000000);
             s.set_position(1, 5000000000000);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1, {75, "50%"}}},
    {.name = "LargestFile",
     .act =
         [](StatusLine& s) {
             // Position x 100 overflows even 64 bits here, so the plain product cannot be used for
             // such sizes. INT64_MAX is odd and its half is rounded down, which puts the share
             // just under 50% and truncates it to 49%.
             s.set_size(INT64_MAX);
             s.set_position(1, INT64_MAX / 2);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1, {75, "49%"}}},
    {.name = "EmptyFile",
     .act =
         [](StatusLine& s) {
             // A size of 0 must not reach the division; an empty file counts as fully read.
             s.set_size(0);
             s.set_position(1, 0);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, LINE_1, {75, "100%"}}},
    {.name = "EightDigitLineNumber",
     .act =
         [](StatusLine& s) {
             s.set_size(10);
             s.set_position(12345678, 5);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, {61, "Line 12345678"}, {75, "50%"}}},  // a blank before 50%
    // The end of a file of 18 million lines in the text view.
    {.name = "EightDigitLineNumberAtTheEnd",
     .act =
         [](StatusLine& s) {
             // The given field takes the place of both indicators at column 16.
             s.set_fields({"Text"});
             s.set_size(10);
             s.set_position(18006411, 10);
         },
     .want = {NAME, {16, "Text"}, {61, "Line 18006411"}, {75, "100%"}}},
    {.name = "SevenDigitLineNumberStays",
     .act =
         [](StatusLine& s) {
             // Seven digits make 12 characters, which from column 62 end at 73, so nothing has to
             // move yet.
             s.set_size(10);
             s.set_position(1234567, 10);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, {62, "Line 1234567"}, {75, "100%"}}},
    {.name = "TenDigitLineNumber",
     .act =
         [](StatusLine& s) {
             // The largest signed 32-bit number: 15 characters, so the start moves left to column
             // 59 to end at 73 again.
             s.set_size(10);
             s.set_position(2147483647, 10);
         },
     .want = {NAME, {16, "Ansi Off    Clrscr Off"}, {59, "Line 2147483647"}, {75, "100%"}}},
    {.name = "StartPercentUntilPosition",
     .act =
         [](StatusLine& s) {
             // Three setters run without a position, and none of them may bring up a percentage.
             s.set_ansi(1);
             s.set_clrscr(1);
             s.set_message("Please wait. Loading...");
         },
     .want = {NAME, {16, "Please wait. Loading..."}, LINE_1}},
    {.name = "SetSizeKeepsOldPercent",
     .act =
         [](StatusLine& s) {
             // The 50% is worked out when the position is set, as 2 of 4. The new size does not
             // recompute it, though the redraw by set_ansi follows; 2 of 1000 would show 0%.
             s.set_size(4);
             s.set_position(3, 2);
             s.set_size(1000);
             s.set_ansi(1);
         },
     .want = {NAME, {16, "Ansi On    Clrscr Off"}, {62, "Line 3"}, {75, "50%"}}},
};

class StatusLineTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTest, DrawsExactRow) {
    const StatusCase& c = GetParam();
    auto session = fresh_session(c.rows);
    TextConsole& console = session->console;
    // Both globals come before the painting, which takes its extent from text_rows. The status
    // line is built after it, so a write above the row by the constructor would show as well.
    screen = &console;
    text_rows = c.rows;
    paint_text_rows(console);
    StatusLine status(console, session->settings, c.file_name, c.ansi_label, c.clrscr_label, c.initial_size);
    // Whatever attribute the console had, every draw leaves it at 7.
    console.set_attr(0x4E);
    c.act(status);
    // Checked right after the setters, while the attribute is still the one their last draw left.
    EXPECT_EQ(console.attr(), ATTR_TEXT);
    const std::vector<ScreenCell> want = row_of(c.want);
    const std::vector<ScreenCell> got = status_row();
    EXPECT_EQ(got, want) << "want " << show(want) << "\n got " << show(got);
    expect_text_rows_untouched();
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, StatusLineTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// Each test of its own session, 24 text rows.
struct FreshStatus {
    // The console belongs to the session, so the global pointer set here is good just as long as
    // this object lives.
    FreshStatus() : session(fresh_session()), console(session->console) {
        screen = &console;
        text_rows = 24;
    }
    // Must be declared before console: members are initialized in this order, and the reference is
    // taken from the session.
    std::unique_ptr<Session> session;
    TextConsole& console;
};

TEST(StatusLine, CreationDrawsNothing) {
    FreshStatus f;
    TextConsole& console = f.console;
    paint_text_rows(console);
    // The row is compared with its own earlier content, so the test does not depend on what a
    // fresh console holds there.
    const std::vector<ScreenCell> before = status_row();
    StatusLine status(console, f.session->settings, "readme.ans", "Ansi", "Clrscr", 1);
    EXPECT_EQ(status_row(), before);
    expect_text_rows_untouched();
}

TEST(StatusLine, SetSizeDoesNotRedraw) {
    FreshStatus f;
    TextConsole& console = f.console;
    StatusLine status(console, f.session->settings, "readme.ans", "Ansi", "Clrscr", 1);
    status.set_position(5, 1);
    // Overwrites the row that set_position has just drawn, so any redraw by set_size would replace
    // markers.
    for (int c = 0; c < SCREEN_COLS; ++c) console.put_cell(text_rows * SCREEN_COLS + c, MARKER);
    status.set_size(7);
    for (int c = 0; c < SCREEN_COLS; ++c) EXPECT_EQ(console.cell(text_rows * SCREEN_COLS + c), MARKER) << c;
}

TEST(StatusLine, AttributeIsTextAfterEveryDraw) {
    FreshStatus f;
    TextConsole& console = f.console;
    StatusLine& status = f.session->status;
    const std::vector<std::function<void()>> setters = {
        [&] { status.draw(); },
        [&] { status.set_ansi(1); },
        [&] { status.set_clrscr(1); },
        [&] { status.set_message("x"); },
        [&] { status.clear_message(); },
        [&] { status.set_position(2, 0); },
        [&] {
            // flash reads a key, so one has to be queued before the call.
            console.push_key(13);
            f.session->flash("x");
        },
    };
    for (std::size_t k = 0; k < setters.size(); ++k) {
        // Set again before each setter, so that one which fails to restore the attribute cannot
        // hide behind the one before it.
        console.set_attr(0x4E);
        setters[k]();
        EXPECT_EQ(console.attr(), ATTR_TEXT) << "setter " << k;
    }
}

// A flash: the message is up while the key is read, and gone after.
class FlashTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.status.set_name("readme.ans");
        session.status.set_ansi(1);
        // The observer runs while flash is reading its key, the one moment at which the message
        // can be seen from outside. It copies the row into while_waiting for the checks
        // afterwards.
        console.set_key_observer([this] { while_waiting = status_row(); });
    }
    // Stays first among the members, since the two references below are bound to what it owns.
    FreshStatus fresh;
    Session& session = *fresh.session;
    TextConsole& console = fresh.console;
    std::vector<ScreenCell> while_waiting;
    const std::vector<ScreenCell> flashed = row_of({NAME, {16, "File not found"}, LINE_1});
    const std::vector<ScreenCell> normal = row_of({NAME, {16, "Ansi On    Clrscr Off"}, LINE_1});
};

TEST_F(FlashTest, PlainKeyIsConsumedWhole) {
    console.push_key(13);
    session.flash("File not found");
    EXPECT_EQ(while_waiting, flashed) << show(while_waiting);
    EXPECT_EQ(status_row(), normal) << show(status_row());
    EXPECT_EQ(console.keys_waiting(), 0u);
    EXPECT_EQ(console.attr(), ATTR_TEXT);
}

// The Escape itself is used up by the flash, but the key behind it stays queued for the next
// reader.
TEST_F(FlashTest, EscapeOnlyRemovesTheMessage) {
    console.push_keys({27, 'a'});
    session.flash("File not found");
    EXPECT_EQ(status_row(), normal) << show(status_row());
    ASSERT_EQ(console.keys_waiting(), 1u);
    EXPECT_EQ(console.read_key(), 'a');
}

// An extended key arrives as a 0 followed by its scan code. The flash takes just the 0, so the 80
// is still there to be read.
TEST_F(FlashTest, ExtendedKeyLeavesItsScanCode) {
    console.push_keys({0, 80});
    session.flash("File not found");
    EXPECT_EQ(while_waiting, flashed) << show(while_waiting);
    EXPECT_EQ(status_row(), normal) << show(status_row());
    ASSERT_EQ(console.keys_waiting(), 1u);
    EXPECT_EQ(console.read_key(), 80);
}

// The flash does not put the earlier message back: what returns is the indicators, as after
// clear_message.
TEST_F(FlashTest, EndsWithoutTheEarlierMessage) {
    session.status.set_message("Please wait...");
    console.push_key(' ');
    session.flash("File not found");
    EXPECT_EQ(while_waiting, flashed) << show(while_waiting);
    EXPECT_EQ(status_row(), normal) << show(status_row());
}

}  // namespace
