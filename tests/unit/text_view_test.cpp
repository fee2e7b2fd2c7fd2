// The text view on the memory console, driven by key codes: each screen
// read back cell by cell (glyph, width, colours, attributes) from the text
// screen, with the status row's fields from the pc screen it is made of.
// Expected cells are written out by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <vector>

#include "app/pager.h"
#include "app/session.h"
#include "common/text_cell.h"
#include "common/utf8.h"
#include "support/test_support.h"
#include "view/line_stream.h"
#include "view/page_index.h"

namespace {

using Codes = std::vector<uint8_t>;
const Codes ESC{27}, HOME{0, 71}, UP{0, 72}, PGUP{0, 73}, LEFT{0, 75}, RIGHT{0, 77}, END{0, 79}, DOWN{0, 80},
    PGDN{0, 81};

struct TextShot {
    ScreenMode mode;
    int rows;
    int columns;
    std::vector<TextScreenCell> cells;
    std::string status;  // the pc screen's status row

    const TextScreenCell& at(int row, int column) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
    // The row's characters as UTF-8 (a wide character's right half left
    // out), trailing blanks cut.
    std::string row(int r) const {
        std::u32string s;
        for (int c = 0; c < columns; ++c)
            if (at(r, c).width != 0) s += at(r, c).ch;
        while (!s.empty() && s.back() == U' ') s.pop_back();
        std::string out;
        for (char32_t ch : s) append_utf8(out, ch);
        return out;
    }
    std::string line_field() const { return trimmed(status.substr(61, 12)); }
    std::string percent() const { return trimmed(status.substr(74)); }
    std::string indicators() const { return trimmed(status.substr(15, 46)); }
    static std::string trimmed(std::string s) {
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

// One run of the pager over a fixture, on a terminal of rows x columns,
// a snapshot each time a key code is about to be read.
class TextSession {
public:
    TextSession(const std::string& bytes, int rows, int columns, bool text = true)
        : session_(fresh_session(24)), file_(bytes) {
        session_->console.set_terminal_size(rows, columns);
        session_->settings.text_mode = text ? 1 : 0;
        stream_.adopt(::open(file_.path().c_str(), O_RDONLY));
        index_.reset(allocate_page_index());
        session_->status.set_name("test.txt");
    }
    ~TextSession() { release_page_index(index_.release()); }

    void run(const Codes& keys, const std::function<void(std::size_t)>& on_read = {}) {
        TextConsole& console = session_->console;
        for (uint8_t code : keys) console.push_key(code);
        console.set_key_observer([this, &console, on_read] {
            TextShot shot{console.screen_mode(), console.terminal_rows(), console.terminal_columns(), {}, {}};
            if (shot.mode == ScreenMode::text)
                shot.cells.assign(console.text_cells(),
                                  console.text_cells() + static_cast<std::size_t>(shot.rows) * shot.columns);
            for (int c = 0; c < SCREEN_COLS; ++c)
                shot.status += static_cast<char>(cell_char(console.cell_at(session_->settings.text_rows, c)));
            shots_.push_back(std::move(shot));
            if (on_read) on_read(shots_.size() - 1);
        });
        view_file(*session_, stream_, *index_);
        console.set_key_observer(nullptr);
        EXPECT_EQ(console.stray_writes(), 0);
    }

    // The screen before the n-th code was read (0: the first screen).
    const TextShot& at(std::size_t n) const { return shots_.at(n); }
    Session& session() { return *session_; }

private:
    std::unique_ptr<Session> session_;
    FixtureFile file_;
    LineStream stream_;
    std::unique_ptr<PageIndex> index_;
    std::vector<TextShot> shots_;
};

Codes keys(std::initializer_list<Codes> list) {
    Codes all;
    for (const Codes& k : list) all.insert(all.end(), k.begin(), k.end());
    return all;
}

constexpr TextColour DEFAULT{};
TextStyle style(TextColour fg, TextColour bg, uint16_t attrs = 0) { return {fg, bg, attrs}; }

void expect_cell(const TextShot& shot, int row, int column, char32_t ch, TextStyle st, int width = 1) {
    const TextScreenCell& cell = shot.at(row, column);
    EXPECT_EQ(cell.ch, ch) << "row " << row << " column " << column;
    EXPECT_EQ(cell.style, st) << "row " << row << " column " << column;
    EXPECT_EQ(cell.width, width) << "row " << row << " column " << column;
}

// Colours in the terminal's own palette, UTF-8, a wide character, a
// combining mark, overstrike, a control and an invalid byte; the status
// row at the bottom with "Text" for the indicators, past column 80 in the
// status colours.
TEST(TextView, FirstScreenCellByCell) {
    const std::string bytes =
        "caf\xc3\xa9 \033[01;34mdir\033[0m \xe4\xb8\xad|e\xcc\x81\n"
        "N\bN_\bu\x01\xfe\033[38;5;196mR\033[48;2;1;2;3mB\033[K\033[m\r\n";
    TextSession s(bytes, 4, 100);
    s.run({});
    const TextShot& shot = s.at(0);
    ASSERT_EQ(shot.mode, ScreenMode::text);
    const TextStyle plain = style(DEFAULT, DEFAULT);
    const TextStyle blue_bold = style(TextColour::palette(4), DEFAULT, TEXT_BOLD);
    expect_cell(shot, 0, 0, U'c', plain);
    expect_cell(shot, 0, 3, U'\u00e9', plain);
    expect_cell(shot, 0, 5, U'd', blue_bold);
    expect_cell(shot, 0, 7, U'r', blue_bold);
    expect_cell(shot, 0, 8, U' ', plain);
    expect_cell(shot, 0, 9, U'\u4e2d', plain, 2);
    EXPECT_EQ(shot.at(0, 10).width, 0);
    expect_cell(shot, 0, 11, U'|', plain);
    expect_cell(shot, 0, 12, U'e', plain);
    EXPECT_EQ(shot.at(0, 12).marks[0], U'\u0301');
    expect_cell(shot, 0, 13, U' ', plain);

    expect_cell(shot, 1, 0, U'N', style(DEFAULT, DEFAULT, TEXT_BOLD));
    expect_cell(shot, 1, 1, U'u', style(DEFAULT, DEFAULT, TEXT_UNDERLINE));
    expect_cell(shot, 1, 2, U'^', style(DEFAULT, DEFAULT, TEXT_REVERSE));
    expect_cell(shot, 1, 3, U'A', style(DEFAULT, DEFAULT, TEXT_REVERSE));
    expect_cell(shot, 1, 4, U'\u25a0', style(DEFAULT, DEFAULT, TEXT_REVERSE));  // 0xFE in code page 437
    expect_cell(shot, 1, 5, U'R', style(TextColour::palette(196), DEFAULT));
    expect_cell(shot, 1, 6, U'B', style(TextColour::palette(196), TextColour::rgb(1, 2, 3)));
    expect_cell(shot, 1, 7, U' ', plain);  // the CR before LF dropped
    expect_cell(shot, 2, 0, U' ', plain);  // past the end: the default colours

    const TextStyle status = style(TextColour::palette(0), TextColour::palette(6));
    const TextStyle name = style(TextColour::palette(14), TextColour::palette(6));
    expect_cell(shot, 3, 0, U' ', status);
    expect_cell(shot, 3, 1, U'T', name);
    expect_cell(shot, 3, 15, U'T', status);
    EXPECT_EQ(shot.row(3), " TEST.TXT      Text                                          Line 1       100%");
    expect_cell(shot, 3, 99, U' ', status);
}

// Paging over screen rows on a 10 x 4 terminal: a long line wraps into
// three rows; Down, PgDn (the rows less one), End, Up and Home move by rows,
// and the status row gives the top row's line and how far the bottom row
// reaches, by bytes.
TEST(TextView, PagingOverWrappedRows) {
    const std::string bytes = "abcdefghijklmnopqrstuvwxy\nsecond\nthird\nfourth\n";  // 46 bytes
    TextSession s(bytes, 4, 10);
    s.run(keys({DOWN, PGDN, PGDN, PGUP, END, UP, UP, HOME}));
    struct Step {
        std::vector<std::string> rows;
        const char* line;
        const char* percent;
    };
    const Step steps[] = {
        {{"abcdefghij", "klmnopqrst", "uvwxy"}, "Line 1", "56%"},  // past line 1's LF: 26 bytes
        {{"klmnopqrst", "uvwxy", "second"}, "Line 1", "71%"},
        {{"second", "third", "fourth"}, "Line 2", "100%"},  // a page is two rows: one row kept
        {{"fourth", "", ""}, "Line 4", "100%"},  // as far as the last row
        {{"second", "third", "fourth"}, "Line 2", "100%"},
        {{"second", "third", "fourth"}, "Line 2", "100%"},
        {{"uvwxy", "second", "third"}, "Line 1", "84%"},
        {{"klmnopqrst", "uvwxy", "second"}, "Line 1", "71%"},
        {{"abcdefghij", "klmnopqrst", "uvwxy"}, "Line 1", "56%"},
    };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE("screen " + std::to_string(k));
        const TextShot& shot = s.at(2 * k);  // each key two codes
        for (int r = 0; r < 3; ++r) EXPECT_EQ(shot.row(r), steps[k].rows[static_cast<std::size_t>(r)]) << "row " << r;
        EXPECT_EQ(shot.line_field(), steps[k].line);
        EXPECT_EQ(shot.percent(), steps[k].percent);
    }
}

// A wrapped row's reach is past its last character: the bottom row of a
// screen that ends inside a line.
TEST(TextView, PercentageOfARowInsideALine) {
    TextSession s(std::string(29, 'x') + "\n" + std::string(69, 'y') + "\n", 3, 10);  // 100 bytes
    s.run({});
    EXPECT_EQ(s.at(0).percent(), "20%");
}

// Right and Left move the window by half the width and cut the lines; Left
// back to 0 wraps again, the top line staying at the top.
TEST(TextView, SidewaysCutsInsteadOfWrapping) {
    const std::string bytes = "abcdefghijklmnopqrstuvwxy\nsecond\nthird\n";
    TextSession s(bytes, 4, 10);
    s.run(keys({DOWN, RIGHT, RIGHT, LEFT, LEFT}));
    const std::vector<std::vector<std::string>> screens = {
        {"abcdefghij", "klmnopqrst", "uvwxy"},
        {"klmnopqrst", "uvwxy", "second"},
        {"fghijklmno", "d", ""},  // from the top line's first row
        {"klmnopqrst", "", ""},
        {"fghijklmno", "d", ""},
        {"abcdefghij", "klmnopqrst", "uvwxy"},
    };
    for (std::size_t k = 0; k < screens.size(); ++k)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(s.at(2 * k).row(r), screens[k][static_cast<std::size_t>(r)]) << "screen " << k << " row " << r;
}

// F finds from the line after the top one, puts the line at the top and
// the match in reverse video; a text not there flashes.
TEST(TextView, FindShowsTheMatchInReverseVideo) {
    const std::string bytes = "a needle here\nnothing\n\033[31mthe NEEDLE\033[m again\n";
    TextSession s(bytes, 4, 20);
    Codes typed{'F'};
    for (char c : std::string("needle")) typed.push_back(static_cast<uint8_t>(c));
    typed.push_back(13);
    s.run(keys({typed, DOWN, {'F', 'z', 'z', 13}}));
    const TextShot& found = s.at(8);
    EXPECT_EQ(found.row(0), "the NEEDLE again");
    EXPECT_EQ(found.line_field(), "Line 3");
    expect_cell(found, 0, 3, U' ', style(TextColour::palette(1), DEFAULT));
    for (int c = 4; c < 10; ++c) EXPECT_EQ(found.at(0, c).style.attrs, TEXT_REVERSE) << "column " << c;
    EXPECT_EQ(found.at(0, 4).style.fg, TextColour::palette(1));
    EXPECT_EQ(found.at(0, 10).style.attrs, 0);
    EXPECT_EQ(s.at(9).at(0, 4).style.attrs, TEXT_REVERSE);  // between the two codes of Down
    // Down from the last line is refused; the mark stays until Home or the
    // next search.
    EXPECT_EQ(s.at(10).row(0), "the NEEDLE again");
    EXPECT_EQ(s.at(10).at(0, 4).style.attrs, TEXT_REVERSE);
    EXPECT_EQ(s.at(14).indicators(), "..not found!");
}

// Which cells of a row are in reverse video: "^" for each, trailing blanks cut.
std::string reversed(const TextShot& shot, int row) {
    std::string marks;
    for (int c = 0; c < shot.columns; ++c) marks += (shot.at(row, c).style.attrs & TEXT_REVERSE) != 0 ? '^' : ' ';
    marks.erase(marks.find_last_not_of(' ') + 1);
    return marks;
}

Codes typed_codes(const std::string& text) {
    Codes codes;
    for (char c : text) codes.push_back(static_cast<uint8_t>(c));
    return codes;
}

// Every match on the screen shows in reverse video, not only the one on
// the top row: in a line's own colours, wrapped over two rows, on the
// screens the moves bring, and cut by the sideways window; cells that
// spell no match, and matches off the screen, stay as drawn. Home ends it.
TEST(TextView, EveryMatchOnTheScreenInReverse) {
    const std::string bytes =
        "top ab line\n"
        "ab xx ab\n"
        "x\033[32mAB\033[mab\n"
        "01234567890ab\n"
        "not shown ab\n";
    TextSession s(bytes, 5, 12);
    s.run(keys({typed_codes("Fab\r"), RIGHT, LEFT, PGDN, HOME}));
    const struct {
        std::size_t shot;
        const char* what;
        std::vector<std::string> rows;      // as shown
        std::vector<std::string> reversed;  // as marked
    } screens[] = {
        {4, "found", {"ab xx ab", "xABab", "01234567890a", "b"}, {"^^    ^^", " ^^^^", "           ^", "^"}},
        {6, "Right", {"ab", "", "67890ab", "own ab"}, {"^^", "", "     ^^", "    ^^"}},
        {8, "Left", {"ab xx ab", "xABab", "01234567890a", "b"}, {"^^    ^^", " ^^^^", "           ^", "^"}},
        {10, "PgDn, keeping a row", {"b", "not shown ab", "", ""}, {"^", "          ^^", "", ""}},
        {12, "Home", {"top ab line", "ab xx ab", "xABab", "01234567890a"}, {"", "", "", ""}},
    };
    for (const auto& screen : screens) {
        for (int r = 0; r < 4; ++r) {
            const std::size_t k = static_cast<std::size_t>(r);
            EXPECT_EQ(s.at(screen.shot).row(r), screen.rows[k]) << screen.what << " row " << r;
            EXPECT_EQ(reversed(s.at(screen.shot), r), screen.reversed[k]) << screen.what << " row " << r;
        }
    }
    // The match keeps its own colours, the reverse attribute added.
    expect_cell(s.at(4), 1, 1, U'A', style(TextColour::palette(2), DEFAULT, TEXT_REVERSE));
    expect_cell(s.at(4), 1, 3, U'a', style(DEFAULT, DEFAULT, TEXT_REVERSE));
}

// Moved sideways, a row shows the window's cells only: a match left of it
// or past the screen's right edge marks nothing, one cut by the window's
// left edge is marked where it shows; the line below the screen changes
// nothing.
TEST(TextView, MatchesOffTheScreenMarkNothing) {
    const std::string bytes =
        "top\n"
        "ab cdefghijklmnopqrst ab\n"
        "0123abcdefghij\n"
        "abcd tail\n"
        "below abcd\n";
    TextSession s(bytes, 4, 12);
    s.run(keys({typed_codes("Fab\r"), RIGHT, LEFT, typed_codes("Fabcd\r"), RIGHT}));
    const struct {
        std::size_t shot;
        std::vector<std::string> rows;
        std::vector<std::string> reversed;
    } screens[] = {
        {4, {"ab cdefghijk", "lmnopqrst ab", "0123abcdefgh"}, {"^^", "          ^^", "    ^^"}},
        {6, {"fghijklmnopq", "cdefghij", "ail"}, {"", "", ""}},  // every "ab" left or right of the window
        {14, {"0123abcdefgh", "ij", "abcd tail"}, {"    ^^^^", "", "^^^^"}},
        {16, {"cdefghij", "ail", "abcd"}, {"^^", "", "^^^^"}},  // cut by the window's left edge
    };
    for (const auto& screen : screens) {
        for (int r = 0; r < 3; ++r) {
            const std::size_t k = static_cast<std::size_t>(r);
            EXPECT_EQ(s.at(screen.shot).row(r), screen.rows[k]) << "shot " << screen.shot << " row " << r;
            EXPECT_EQ(reversed(s.at(screen.shot), r), screen.reversed[k]) << "shot " << screen.shot << " row " << r;
        }
    }
}

// The marks stay right deep inside a line longer than the points a walk
// keeps along it: End, PgUp and Down resume from those points.
TEST(TextView, MatchesMarkedDeepInsideALongLine) {
    std::string line(3000000, '.');
    line.replace(2999955, 6, "needle");  // over the rows 299995 and 299996 at width 10
    line.replace(2999932, 6, "NEEDLE");  // on row 299993
    TextSession s("first\n" + line + "\nlast\n", 4, 10);
    s.run(keys({typed_codes("Fneedle\r"), END, PGUP, UP, UP, UP, DOWN}));
    EXPECT_EQ(reversed(s.at(8), 0), "");
    // A page keeps one row of the last screen: PgUp moves two of three.
    const struct {
        std::size_t shot;
        std::vector<std::string> rows;
        std::vector<std::string> reversed;
    } screens[] = {
        {10, {"..........", "..........", "last"}, {"", "", ""}},                          // End
        {12, {"e.........", "..........", ".........."}, {"^", "", ""}},                   // PgUp
        {14, {".....needl", "e.........", ".........."}, {"     ^^^^^", "^", ""}},         // Up
        {16, {"..........", ".....needl", "e........."}, {"", "     ^^^^^", "^"}},         // Up
        {18, {"..NEEDLE..", "..........", ".....needl"}, {"  ^^^^^^", "", "     ^^^^^"}},  // Up
        {20, {"..........", ".....needl", "e........."}, {"", "     ^^^^^", "^"}},         // Down
    };
    for (const auto& screen : screens) {
        for (int r = 0; r < 3; ++r) {
            const std::size_t k = static_cast<std::size_t>(r);
            EXPECT_EQ(s.at(screen.shot).row(r), screen.rows[k]) << "shot " << screen.shot << " row " << r;
            EXPECT_EQ(reversed(s.at(screen.shot), r), screen.reversed[k]) << "shot " << screen.shot << " row " << r;
        }
    }
}

// The text view's Find prompt takes UTF-8: a CJK word typed there shows on
// the status row and is found, in reverse video wherever it is on the
// screen; Backspace takes a whole character; bytes that make no character,
// and C1 controls, are not taken.
TEST(TextView, Utf8InTheFindPrompt) {
    const struct {
        const char* what;
        std::string typed;  // after F
        std::string shown;  // the message area of the text screen
    } prompts[] = {
        {"a CJK word", "\xe4\xb8\xad\xe6\x96\x87", "Find: \u4e2d\u6587_"},
        {"Backspace takes a whole character", "\xe4\xb8\xad\xe6\x96\x87\x08", "Find: \u4e2d_"},
        {"two take both", "\xe4\xb8\xad\xe6\x96\x87\x08\x7f", "Find: _"},
        {"an accent and ASCII", "caf\xc3\xa9", "Find: caf\u00e9_"},
        {"a stray continuation byte, a cut sequence, a C1 control", "a\x80" "b\xe4\xb8" "c\xc2\x85" "d", "Find: abcd_"},
    };
    for (const auto& p : prompts) {
        SCOPED_TRACE(p.what);
        TextSession s("one\n", 3, 60);
        s.run(keys({Codes{'F'}, typed_codes(p.typed), ESC}));
        const TextShot& shot = s.at(1 + p.typed.size());
        EXPECT_EQ(shot.row(2).substr(0, 15 + p.shown.size()).substr(15), p.shown);
    }
    // 33 wide characters: 32 are taken, the last 16 fit the message area.
    std::string wide;
    for (int k = 0; k < 33; ++k) append_utf8(wide, static_cast<char32_t>(0x4e00 + k));
    TextSession many("one\n", 3, 80);
    many.run(keys({Codes{'F'}, typed_codes(wide), ESC}));
    std::string tail = "Find: ";
    for (int k = 16; k < 32; ++k) append_utf8(tail, static_cast<char32_t>(0x4e00 + k));
    EXPECT_EQ(many.at(1 + wide.size()).row(2).substr(15, tail.size() + 1), tail + "_");
    EXPECT_EQ(many.at(1 + wide.size()).at(2, 21).width, 2);

    const std::string bytes =
        "first\n"
        "no word here\n"
        "\033[1m\xe4\xb8\xad\xe6\x96\x87\033[m \xe4\xb8\x8e \xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\n"
        "\xe4\xb8\xad \xe6\x96\x87\n";
    TextSession s(bytes, 5, 20);
    const Codes find = keys({Codes{'F'}, typed_codes("\xe4\xb8\xad\xe6\x96\x87"), Codes{13}});
    s.run(keys({find, Codes{'N'}}));
    const TextShot& found = s.at(find.size());
    EXPECT_EQ(found.line_field(), "Line 3");
    EXPECT_EQ(found.row(0), "\u4e2d\u6587 \u4e0e \u4e2d\u6587\u5b57");
    EXPECT_EQ(reversed(found, 0), "^^^^    ^^^^");
    EXPECT_EQ(reversed(found, 1), "");  // the two characters apart are no match
    expect_cell(found, 0, 0, U'\u4e2d', style(DEFAULT, DEFAULT, TEXT_BOLD | TEXT_REVERSE), 2);
    EXPECT_EQ(s.at(find.size() + 1).indicators(), "..not found!");
}

// A text typed in the text view with characters beyond ASCII is found
// nowhere in the line view, whose prompt stays ASCII (not even as a NUL,
// which its byte form could be taken for).
TEST(TextView, Utf8TextRepeatedInTheLineView) {
    TextSession s(std::string("one\n\xe4\xb8\xad\n\xe4\xb8\xad\n\0\n", 13), 5, 40);
    s.run(keys({Codes{'F'}, typed_codes("\xe4\xb8\xad"), Codes{13, 'U', 'N', 'F', 0xe4, 'x', 13}}));
    EXPECT_EQ(s.at(5).line_field(), "Line 2");
    EXPECT_EQ(s.at(7).mode, ScreenMode::pc);
    EXPECT_EQ(s.at(7).indicators(), "..not found!");
}

// U switches between the line view and the text view, each from its top;
// W goes from the text view to the art view, and U from there back.
TEST(TextView, UTogglesBetweenTheViews) {
    TextSession s("one\ntwo\nthree\n", 5, 40, false);
    s.run(keys({DOWN, {'U'}, DOWN, {'u'}, {'U'}, {'W'}, {'U'}}));
    EXPECT_EQ(s.at(2).mode, ScreenMode::pc);
    EXPECT_EQ(s.at(3).mode, ScreenMode::text);
    EXPECT_EQ(s.at(3).row(0), "one");
    EXPECT_EQ(s.at(3).indicators(), "Text");
    EXPECT_EQ(s.at(5).row(0), "two");
    EXPECT_EQ(s.at(6).mode, ScreenMode::pc);
    EXPECT_EQ(s.at(6).indicators(), "Ansi On    Clrscr Off");
    EXPECT_EQ(s.at(7).mode, ScreenMode::text);
    EXPECT_EQ(s.at(7).row(0), "one");
    EXPECT_EQ(s.at(8).mode, ScreenMode::pc);
    EXPECT_EQ(s.at(8).indicators(), "Ansi On    Art On");
    EXPECT_EQ(s.at(9).mode, ScreenMode::text);
    EXPECT_EQ(s.at(9).indicators(), "Text");
}

// A new terminal size lays the rows out again at the new width, the top
// line staying at the top, and the status row is the new bottom row.
TEST(TextView, ResizeLaysOutAgain) {
    TextSession s("abcdefghijklmnopqrstuvwxy\nsecond\n", 4, 10);
    s.run(keys({DOWN, {'x'}}), [&s](std::size_t n) {
        if (n != 2) return;
        TextConsole& console = s.session().console;
        console.set_terminal_size(3, 20);
        // Shown as it is, before any key: the status row too.
        EXPECT_EQ(console.text_cell(2, 1).ch, U'T');
    });
    EXPECT_EQ(s.at(2).row(0), "klmnopqrst");
    const TextShot& after = s.at(3);
    EXPECT_EQ(after.rows, 3);
    EXPECT_EQ(after.row(0), "abcdefghijklmnopqrst");
    EXPECT_EQ(after.row(1), "uvwxy");
    EXPECT_EQ(after.row(2).substr(0, 9), " TEST.TXT");
}

// Past the first mark of the index: End counts every line, and the top
// line's number is right after paging back from there.
TEST(TextView, EndOfAFileOfManyLines) {
    std::string bytes;
    for (int k = 1; k <= 5000; ++k) bytes += std::to_string(k) + "\n";
    TextSession s(bytes, 6, 20);
    s.run(keys({END, PGUP, UP}));
    EXPECT_EQ(s.at(2).row(0), "4996");
    EXPECT_EQ(s.at(2).row(4), "5000");
    EXPECT_EQ(s.at(2).line_field(), "Line 4996");
    EXPECT_EQ(s.at(2).percent(), "100%");
    EXPECT_EQ(s.at(4).row(0), "4992");  // a page back is the rows less one
    EXPECT_EQ(s.at(4).line_field(), "Line 4992");
    EXPECT_EQ(s.at(6).line_field(), "Line 4991");
}

// A line of a million combining accents after one character: shown as
// the character with the two marks a screen cell keeps, and paged over like
// any line (the rows after it, End and back).
TEST(TextView, ALineOfAMillionMarks) {
    std::string bytes = "x";
    for (int k = 0; k < 1000000; ++k) bytes += "\xCC\x81";
    bytes += "y\nsecond\nthird\nfourth\n";
    TextSession s(bytes, 4, 10);
    s.run(keys({DOWN, END, HOME}));
    for (const std::size_t n : {std::size_t{0}, std::size_t{6}}) {
        SCOPED_TRACE("screen " + std::to_string(n));
        const TextShot& shot = s.at(n);
        EXPECT_EQ(shot.row(0), "xy");
        EXPECT_EQ(shot.at(0, 0).marks[0], U'\u0301');
        EXPECT_EQ(shot.at(0, 0).marks[1], U'\u0301');
        EXPECT_EQ(shot.at(0, 1).marks[0], U'\0');
        EXPECT_EQ(shot.row(1), "second");
        EXPECT_EQ(shot.line_field(), "Line 1");
    }
    EXPECT_EQ(s.at(2).row(0), "second");
    EXPECT_EQ(s.at(2).line_field(), "Line 2");
    EXPECT_EQ(s.at(4).row(0), "second");  // End: the last three rows
    EXPECT_EQ(s.at(4).row(2), "fourth");
    EXPECT_EQ(s.at(4).percent(), "100%");
}

// A last line without its LF is a line: End on lines "1" to "100" puts
// "100" on the bottom text row, so the top row holds line 100 - (text rows
// - 1): 77 under 24 text rows (a 25-row terminal), 78 under 23. With the
// final LF the same.
TEST(TextView, EndWhenTheLastLineHasNoLf) {
    std::string lines;
    for (int k = 1; k <= 100; ++k) lines += std::to_string(k) + (k < 100 ? "\n" : "");
    const struct {
        const char* what;
        std::string bytes;
        int rows;
        const char* top;
        const char* line;
    } cases[] = {
        {"no final LF, 24 text rows", lines, 25, "77", "Line 77"},
        {"no final LF, 23 text rows", lines, 24, "78", "Line 78"},
        {"final LF, 24 text rows", lines + "\n", 25, "77", "Line 77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextSession s(c.bytes, c.rows, 20);
        s.run(keys({END, UP}));
        const TextShot& end = s.at(2);
        EXPECT_EQ(end.row(0), c.top);
        EXPECT_EQ(end.row(c.rows - 2), "100");
        EXPECT_EQ(end.line_field(), c.line);
        EXPECT_EQ(end.percent(), "100%");
        // One row up from there: the line before, its number one less.
        EXPECT_EQ(s.at(4).line_field(), "Line " + std::to_string(std::stoi(c.top) - 1));
    }
}

}  // namespace

namespace {

// The row of a line of the alphabet over and over, starting at character
// `first`, ten columns wide.
std::string alphabet_row(int64_t first) {
    std::string row;
    for (int64_t k = first; k < first + 10; ++k) row += static_cast<char>('a' + k % 26);
    return row;
}

// Deep inside a line longer than the points kept along it, every move shows
// the rows a walk from the line's start would: End, PgUp, Up, Down.
TEST(TextView, RowsDeepInsideALongLine) {
    std::string line;
    for (int k = 0; k < 3000000; ++k) line += static_cast<char>('a' + k % 26);
    TextSession s(line + "\nlast\n", 4, 10);
    s.run(keys({END, PGUP, UP, DOWN, DOWN}));
    const std::vector<std::vector<std::string>> screens = {
        {alphabet_row(2999980), alphabet_row(2999990), "last"},
        {alphabet_row(2999960), alphabet_row(2999970), alphabet_row(2999980)},  // two rows back
        {alphabet_row(2999950), alphabet_row(2999960), alphabet_row(2999970)},
        {alphabet_row(2999960), alphabet_row(2999970), alphabet_row(2999980)},
        {alphabet_row(2999970), alphabet_row(2999980), alphabet_row(2999990)},
    };
    for (std::size_t k = 0; k < screens.size(); ++k)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(s.at(2 * (k + 1)).row(r), screens[k][static_cast<std::size_t>(r)]) << "screen " << k << " row " << r;
}

}  // namespace

namespace {

// The first frame sent is the text screen itself: no pc screen saying
// "Please wait. Loading..." goes out before it. (The memory console shows
// a frame at each present and each wait for a key.)
TEST(TextView, FirstFrameIsTheTextScreen) {
    TextSession s("one\ntwo\n", 5, 20);
    std::vector<std::string> shown;  // the mode, then the status row of the pc screen
    TextConsole& console = s.session().console;
    const auto record = [&] {
        std::string row = console.screen_mode() == ScreenMode::text ? "text " : "pc ";
        for (int c = 0; c < SCREEN_COLS; ++c)
            row += static_cast<char>(cell_char(console.cell_at(s.session().settings.text_rows, c)));
        shown.push_back(row);
    };
    console.set_present_observer(record);
    s.run(keys({ESC}), [&](std::size_t n) {
        if (n == 0) record();  // the screen the first key finds
    });
    console.set_present_observer(nullptr);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].rfind("text ", 0), 0u) << shown[0];
    EXPECT_EQ(shown[0].find("Please wait"), std::string::npos) << shown[0];
    EXPECT_EQ(s.at(0).row(0), "one");
}

}  // namespace

namespace {

// Each move lays out only the rows that come in and keeps the rest: the
// screens after moves up, down and by pages over lines of one to three
// rows, row by row, with the bottom row's reach. A row kept from a screen
// where it was not at the bottom tells its reach again exactly.
TEST(TextView, KeptRowsAfterEveryMove) {
    // Rows: aa | bbbbbb bbbb | cc | dddddd dddddd dd | ee | ffffff ff | gg; 47 bytes.
    const std::string bytes = "aa\nbbbbbbbbbb\ncc\ndddddddddddddd\nee\nffffffff\ngg\n";
    TextSession s(bytes, 6, 6);
    s.run(keys({DOWN, DOWN, DOWN, UP, PGDN, UP, UP, DOWN, PGUP, HOME}));
    struct Step {
        std::vector<std::string> rows;
        const char* line;
        const char* percent;
    };
    const Step steps[] = {
        {{"aa", "bbbbbb", "bbbb", "cc", "dddddd"}, "Line 1", "48%"},  // to byte 23
        {{"bbbbbb", "bbbb", "cc", "dddddd", "dddddd"}, "Line 2", "61%"},  // 29
        {{"bbbb", "cc", "dddddd", "dddddd", "dd"}, "Line 2", "68%"},  // 32
        {{"cc", "dddddd", "dddddd", "dd", "ee"}, "Line 3", "74%"},  // 35
        {{"bbbb", "cc", "dddddd", "dddddd", "dd"}, "Line 2", "68%"},
        {{"dd", "ee", "ffffff", "ff", "gg"}, "Line 4", "100%"},  // four rows on, one kept
        {{"dddddd", "dd", "ee", "ffffff", "ff"}, "Line 4", "93%"},  // 44
        {{"dddddd", "dddddd", "dd", "ee", "ffffff"}, "Line 4", "87%"},  // 41
        {{"dddddd", "dd", "ee", "ffffff", "ff"}, "Line 4", "93%"},
        {{"bbbbbb", "bbbb", "cc", "dddddd", "dddddd"}, "Line 2", "61%"},
        {{"aa", "bbbbbb", "bbbb", "cc", "dddddd"}, "Line 1", "48%"},
    };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE("screen " + std::to_string(k));
        const TextShot& shot = s.at(2 * k);
        for (int r = 0; r < 5; ++r) EXPECT_EQ(shot.row(r), steps[k].rows[static_cast<std::size_t>(r)]) << "row " << r;
        EXPECT_EQ(shot.line_field(), steps[k].line);
        EXPECT_EQ(shot.percent(), steps[k].percent);
    }
}

// Rows kept from a marked screen are not kept once the marking ends or
// changes: after Home no cell stays in reverse video, and a new search
// marks its own text only.
TEST(TextView, KeptRowsFollowTheMarking) {
    TextSession s("one\ntwo\nthree\nfour\n", 5, 20);
    s.run(keys({{'F', 'o', 13}, HOME, {'F', 'r', 13}}));
    const TextShot& found = s.at(3);
    EXPECT_EQ(found.row(0), "two");
    EXPECT_EQ(reversed(found, 0), "  ^");
    EXPECT_EQ(reversed(found, 2), " ^");  // "four"
    const TextShot& home = s.at(5);
    EXPECT_EQ(home.row(1), "two");
    for (int r = 0; r < 4; ++r) EXPECT_EQ(reversed(home, r), "") << "row " << r;
    const TextShot& again = s.at(8);
    EXPECT_EQ(again.row(0), "three");
    EXPECT_EQ(reversed(again, 0), "  ^");
    EXPECT_EQ(reversed(again, 1), "   ^");  // "four": its r, not its o
}

}  // namespace
