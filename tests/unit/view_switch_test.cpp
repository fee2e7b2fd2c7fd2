// Every way from one view to another, in one walk through a list of two
// files: after each key the screen it is on, the indicators the status row
// shows for the view, the list's place, and that the view now shown is the
// one that takes the next move. The rules: U and W choose the view of the
// files opened after them too (W until w), A hides the art view while ANSI
// display is off, and the list knows none of the three.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pager.h"
#include "pack/pack_list.h"
#include "support/pager_session.h"
#include "support/test_support.h"

namespace {

struct Shot {
    ScreenMode mode;
    std::string status;  // the pc screen's status row, which the text screen shows too
    std::string top;     // the first text row of the screen shown

    std::string indicators() const { return trimmed(status.substr(15, 34)); }
    std::string place() const { return trimmed(status.substr(49, 11)); }
    std::string line() const { return trimmed(status.substr(61, 12)); }
    static std::string trimmed(std::string s) {
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

std::string lines(const std::string& word, int n) {
    std::string bytes;
    for (int k = 0; k < n; ++k) bytes += word + " " + std::to_string(k) + "\n";
    return bytes;
}

TEST(ViewSwitch, EveryViewToEveryOtherAndBack) {
    FixtureFile first(lines("alpha", 60)), second(lines("bravo", 60));
    PackList list(std::vector<std::string>{first.path(), second.path()});
    auto session = fresh_session(24);
    TextConsole& console = session->console;
    struct Step {
        Codes key;
        const char* what;
        ScreenMode mode;
        const char* indicators;
        const char* place;
        const char* top;
        const char* line;
    } steps[] = {
        {ENTER, "the first entry, in the line view", ScreenMode::pc, "Ansi On    Clrscr Off", "1/2", "alpha 0", "Line 1"},
        {{'U'}, "U: the text view", ScreenMode::text, "Text", "1/2", "alpha 0", "Line 1"},
        {DOWN, "the text view takes Down", ScreenMode::text, "Text", "1/2", "alpha 1", "Line 2"},
        {{'W'}, "W: the art view, from its top", ScreenMode::pc, "Ansi On    Art On", "1/2", "alpha 0", "Line 1"},
        {DOWN, "the art view takes Down", ScreenMode::pc, "Ansi On    Art On", "1/2", "alpha 1", "Line 2"},
        {{'A'}, "A: out of the art view", ScreenMode::pc, "Ansi Off    Clrscr Off", "1/2", "alpha 0", "Line 1"},
        {DOWN, "the line view takes Down", ScreenMode::pc, "Ansi Off    Clrscr Off", "1/2", "alpha 1", "Line 2"},
        {{'A'}, "A again: the art view comes back", ScreenMode::pc, "Ansi On    Art On", "1/2", "alpha 0", "Line 1"},
        {{'U'}, "U from the art view: the text view", ScreenMode::text, "Text", "1/2", "alpha 0", "Line 1"},
        {{'u'}, "u: the line view", ScreenMode::pc, "Ansi On    Clrscr Off", "1/2", "alpha 0", "Line 1"},
        {{'U'}, "and the text view again", ScreenMode::text, "Text", "1/2", "alpha 0", "Line 1"},
        {ESC, "ESC: the list, on the pc screen", ScreenMode::pc, "Entry 1 of 2", "", "", "Line 1"},
        {DOWN, "the list takes Down", ScreenMode::pc, "Entry 2 of 2", "", "", "Line 1"},
        {{'U'}, "U means nothing on the list", ScreenMode::pc, "Entry 2 of 2", "", "", "Line 1"},
        {ENTER, "the second entry, in the art view W chose", ScreenMode::pc, "Ansi On    Art On", "2/2", "bravo 0", "Line 1"},
        {{'w'}, "w: the line view", ScreenMode::pc, "Ansi On    Clrscr Off", "2/2", "bravo 0", "Line 1"},
        // An entry opens in the view its content chooses: plain text in the line view.
        {{'<'}, "<: the first entry, in the line view", ScreenMode::pc, "Ansi On    Clrscr Off", "1/2", "alpha 0", "Line 1"},
        {{'W'}, "W from the line view: the art view", ScreenMode::pc, "Ansi On    Art On", "1/2", "alpha 0", "Line 1"},
        {{'>'}, ">: the second entry, in the art view", ScreenMode::pc, "Ansi On    Art On", "2/2", "bravo 0", "Line 1"},
        {{'U'}, "U: the text view", ScreenMode::text, "Text", "2/2", "bravo 0", "Line 1"},
        {{'W'}, "W from the text view: the art view", ScreenMode::pc, "Ansi On    Art On", "2/2", "bravo 0", "Line 1"},
        {{'U'}, "U: the text view again", ScreenMode::text, "Text", "2/2", "bravo 0", "Line 1"},
        {ESC, "ESC from the text view: the list", ScreenMode::pc, "Entry 2 of 2", "", "", "Line 1"},
    };
    // Typed one key at a time, as a person would: a key queued ahead (ESC)
    // would stop the art view's load. The screen is taken as each key is
    // about to be typed, so shot k + 1 is the screen after step k.
    std::vector<Shot> shots;
    std::size_t typed = 0;
    console.set_key_observer([&] {
        if (console.keys_waiting() > 0) return;
        Shot shot{console.screen_mode(), {}, {}};
        const int status_row = session->settings.text_rows;
        for (int c = 0; c < SCREEN_COLS; ++c) shot.status += static_cast<char>(cell_char(console.cell_at(status_row, c)));
        if (shot.mode == ScreenMode::text) {
            for (int c = 0; c < console.terminal_columns(); ++c) shot.top += static_cast<char>(console.text_cell(0, c).ch);
        } else {
            for (int c = 0; c < SCREEN_COLS; ++c) shot.top += static_cast<char>(cell_char(console.cell_at(0, c)));
        }
        shot.top = Shot::trimmed(shot.top);
        shots.push_back(std::move(shot));
        if (typed < std::size(steps))
            for (uint8_t code : steps[typed++].key) console.push_key(code);
    });
    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index(allocate_page_index());
    view_pack(*session, list, stream, *index);
    EXPECT_EQ(console.stray_writes(), 0);
    EXPECT_EQ(typed, std::size(steps));
    ASSERT_EQ(shots.size(), std::size(steps) + 1) << "the last ESC leaves";
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const Step& step = steps[k];
        SCOPED_TRACE(step.what);
        const Shot& shot = shots[k + 1];
        EXPECT_EQ(shot.mode, step.mode);
        EXPECT_EQ(shot.indicators(), step.indicators);
        EXPECT_EQ(shot.place(), step.place);
        if (step.top[0] != '\0') {
            EXPECT_EQ(shot.top, step.top);
        }
        EXPECT_EQ(shot.line(), step.line);
    }
}

// A SAUCE record (128 bytes after an EOF byte) of character data, ANSI,
// with a title: the file is art by what it holds, and the art view's
// status row shows the title in place of the name.
std::string art_with_title(const std::string& title) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record.replace(7, title.size(), title);
    record[94] = 1;  // character
    record[95] = 1;  // ANSI
    return "\x1b[1;33mART\r\n" + std::string("\x1a") + record;
}

// Art by content, then a plain file next to it: the plain file's view
// hands over its own fields, so nothing of the art view's stays on the row.
TEST(ViewSwitch, AFileAfterArtShowsItsOwnFields) {
    FixtureFile art(art_with_title("TITLE OF ART")), plain(lines("plain", 30));
    PackList list(std::vector<std::string>{art.path(), plain.path()});
    auto session = fresh_session(24);
    TextConsole& console = session->console;
    for (const Codes& key : {ENTER, Codes{'>'}}) {
        for (uint8_t code : key) console.push_key(code);
    }
    std::vector<std::string> status;
    console.set_key_observer([&] {
        std::string row;
        for (int c = 0; c < SCREEN_COLS; ++c) row += static_cast<char>(cell_char(console.cell_at(24, c)));
        status.push_back(row);
    });
    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index(allocate_page_index());
    view_pack(*session, list, stream, *index);
    ASSERT_EQ(status.size(), 4u);  // the list, the art, the plain file, the list after the ESC that ends the queue
    EXPECT_EQ(status[1].substr(1, 12), "TITLE OF ART");
    EXPECT_EQ(Shot::trimmed(status[1].substr(15, 34)), "Ansi On    Art On");
    EXPECT_EQ(Shot::trimmed(status[2].substr(15, 34)), "Ansi On    Clrscr Off");
    EXPECT_EQ(status[2].find("TITLE"), std::string::npos) << status[2];
}

// With /w the art view is the files' view; on the list B, U, A, C and W
// mean nothing: the list stays, with its choice, and takes the next move.
TEST(ViewSwitch, TheModeKeysMeanNothingOnTheList) {
    FixtureFile first(lines("alpha", 5)), second(lines("bravo", 5));
    PackList list(std::vector<std::string>{first.path(), second.path()});
    auto session = fresh_session(24);
    session->settings.art_mode = 1;
    session->settings.view_switched = 1;
    TextConsole& console = session->console;
    for (uint8_t code : Codes{'B', 'U', 'A', 'C', 'W', 'b', 'u', 'a', 'c', 'w'} + DOWN) console.push_key(code);
    std::vector<Shot> shots;
    console.set_key_observer([&] {
        Shot shot{console.screen_mode(), {}, {}};
        for (int c = 0; c < SCREEN_COLS; ++c) shot.status += static_cast<char>(cell_char(console.cell_at(24, c)));
        shots.push_back(std::move(shot));
    });
    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index(allocate_page_index());
    view_pack(*session, list, stream, *index);
    EXPECT_FALSE(stream.is_open());
    ASSERT_EQ(shots.size(), 13u);
    for (std::size_t k = 0; k + 1 < shots.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shots[k].mode, ScreenMode::pc);
        EXPECT_EQ(shots[k].indicators(), "Entry 1 of 2");
    }
    EXPECT_EQ(shots[12].indicators(), "Entry 2 of 2");
}

}  // namespace
