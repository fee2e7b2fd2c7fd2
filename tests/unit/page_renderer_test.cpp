// One screenful from the page index: which lines land on which rows, which
// rows a drawing leaves alone, the next page's entry, settings().last_line and the
// status row's line number and percentage.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ansi/line_renderer.h"
#include "common/settings.h"
#include "console/text_console.h"
#include "status/status_line.h"
#include "support/test_support.h"
#include "view/line_stream.h"
#include "view/page_index.h"
#include "view/page_renderer.h"

namespace {

// Fixed-width line labels, so line k starts at byte 7 * k.
std::string label(int k) {
    char text[16];
    std::snprintf(text, sizeof text, "L%05d", k);
    return text;
}

// Lines given one by one; each gets an LF unless it is the last and
// final_lf is false.
struct Lines {
    std::vector<std::string> text;
    bool final_lf = true;

    static Lines numbered(int n, bool final_lf = true) {
        Lines l;
        for (int k = 0; k < n; ++k) l.text.push_back(label(k));
        l.final_lf = final_lf;
        return l;
    }
    std::string bytes() const {
        std::string b;
        for (std::size_t k = 0; k < text.size(); ++k) {
            b += text[k];
            if (final_lf || k + 1 < text.size()) b += "\n";
        }
        return b;
    }
    int64_t offset(int k) const {
        int64_t o = 0;
        for (int i = 0; i < k; ++i) o += static_cast<int64_t>(text[static_cast<std::size_t>(i)].size()) + 1;
        return o;
    }
};

// What a drawing must overwrite if it draws a row at all.
constexpr ScreenCell STALE = make_cell('#', 0x1F);
constexpr int64_t UNRECORDED = 0x5a5a5a;

struct IndexRelease {
    void operator()(PageIndex* index) const { release_page_index(index); }
};

// The screen of the test being run, for the expectations below.
const TextConsole* screen = nullptr;

class RenderPageTest : public ::testing::Test {
protected:
    void open(const std::string& bytes, int rows = 24) {
        session_ = fresh_session(rows);
        screen = &session_->console;
        file_ = std::make_unique<FixtureFile>(bytes);
        session_->status.set_name("test.ans");
        session_->status.set_size(static_cast<int64_t>(bytes.size()));
        stream.adopt(::open(file_->path().c_str(), O_RDONLY));
        ASSERT_TRUE(stream.is_open());
        index.reset(allocate_page_index());
        ASSERT_NE(index, nullptr);
        for (int64_t& e : index->entry) e = UNRECORDED;
        index->entry[0] = 0;
        for (int i = 0; i < rows * SCREEN_COLS; ++i) session_->console.put_cell(i, STALE);
    }
    void TearDown() override {
        if (session_ != nullptr) {
            EXPECT_EQ(session_->console.stray_writes(), 0);
        }
        screen = nullptr;
    }
    void draw(int16_t page, int16_t line_in_page, int16_t hscroll = 0) {
        render_page(session_->page_target(), stream, *index, page, line_in_page, hscroll);
    }
    Settings& settings() { return session_->settings; }
    TextConsole& console() { return session_->console; }
    const std::string& path() const { return file_->path(); }

    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index;

private:
    std::unique_ptr<Session> session_;
    std::unique_ptr<FixtureFile> file_;
};

// Rows first..first+n-1 show these texts in attribute 7, blanks of
// attribute 0 behind them.
void expect_rows(int first, const std::vector<std::string>& texts) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const int row = first + static_cast<int>(k);
        EXPECT_EQ(row_trimmed(*screen, row), texts[k]) << "row " << row;
        if (!texts[k].empty()) {
            EXPECT_EQ(attr_at(*screen, row, 0), ATTR_TEXT) << "row " << row;
        }
        EXPECT_EQ(attr_at(*screen, row, 79), ATTR_BLANK) << "row " << row;
    }
}

void expect_labels(int first_row, int first_line, int count) {
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k) texts.push_back(label(first_line + k));
    expect_rows(first_row, texts);
}

void expect_blank_rows(int from, int to) {
    for (int row = from; row <= to; ++row)
        for (int column = 0; column < SCREEN_COLS; ++column)
            ASSERT_EQ(screen->cell_at(row, column), make_cell(' ', ATTR_BLANK)) << "row " << row << " column " << column;
}

void expect_stale_rows(int from, int to) {
    for (int row = from; row <= to; ++row)
        for (int column = 0; column < SCREEN_COLS; ++column)
            ASSERT_EQ(screen->cell_at(row, column), STALE) << "row " << row << " column " << column;
}

// The status row from column 62 on: the line number and the percentage.
std::string status_tail() { return row_trimmed(*screen, screen->rows() - 1).substr(61); }

std::string line_and_percent(int32_t line, int64_t percent) {
    std::string s = "Line " + std::to_string(line);
    s.resize(13, ' ');
    return s + std::to_string(percent) + "%";
}

TEST_F(RenderPageTest, ThreeLinesAndTheEmptyLineAfterThem) {
    open("A\nB\nC\n");
    draw(0, 0);
    expect_rows(0, {"A", "B", "C"});
    expect_blank_rows(3, 23);
    EXPECT_EQ(settings().last_line, 3);
    EXPECT_EQ(index->entry[1], UNRECORDED);
    EXPECT_EQ(status_tail(), line_and_percent(1, 100));
    EXPECT_EQ(row_text(*screen, 24).substr(0, 9), " TEST.ANS");
}

// 24 lines: page 0 ends full on row 23 before the end is seen; page 1
// starts with the 24th line.
TEST_F(RenderPageTest, TwentyFourLinesWithAndWithoutFinalLineFeed) {
    for (bool final_lf : {false, true}) {
        SCOPED_TRACE(final_lf ? "final LF" : "no final LF");
        const Lines lines = Lines::numbered(24, final_lf);
        open(lines.bytes());

        draw(0, 0);
        expect_labels(0, 0, 24);
        EXPECT_EQ(settings().last_line, LAST_LINE_UNKNOWN);
        EXPECT_EQ(index->entry[1], lines.offset(23));
        EXPECT_EQ(status_tail(), line_and_percent(1, 100));

        draw(1, 0);
        expect_labels(0, 23, 1);
        expect_blank_rows(1, 23);
        EXPECT_EQ(settings().last_line, final_lf ? 24 : 23);
        EXPECT_EQ(index->entry[2], UNRECORDED);
        EXPECT_EQ(status_tail(), line_and_percent(24, 100));
    }
}

// The next page's entry is recorded after the line on row
// text_rows - 2 - line_in_page, the page's own last line.
TEST_F(RenderPageTest, LineInPageShiftsTheRecordingRow) {
    const Lines lines = Lines::numbered(60);
    const int64_t size = static_cast<int64_t>(lines.bytes().size());
    open(lines.bytes());

    draw(0, 5);
    expect_labels(0, 5, 24);
    EXPECT_EQ(index->entry[1], lines.offset(23));
    EXPECT_EQ(status_tail(), line_and_percent(6, lines.offset(29) * 100 / size));

    draw(1, 5);
    expect_labels(0, 28, 24);
    EXPECT_EQ(index->entry[2], lines.offset(46));
    EXPECT_EQ(status_tail(), line_and_percent(29, lines.offset(52) * 100 / size));
    EXPECT_EQ(settings().last_line, LAST_LINE_UNKNOWN);
}

TEST_F(RenderPageTest, CursorDownToTheBottomRowEndsTheScreen) {
    Lines lines = Lines::numbered(40);
    lines.text[0] = "A\x1b[30B";
    const int64_t size = static_cast<int64_t>(lines.bytes().size());
    open(lines.bytes());
    draw(0, 0);
    expect_rows(0, {"A"});
    expect_stale_rows(1, 23);
    EXPECT_EQ(index->entry[1], UNRECORDED);
    EXPECT_EQ(settings().last_line, LAST_LINE_UNKNOWN);
    EXPECT_EQ(status_tail(), line_and_percent(1, lines.offset(1) * 100 / size));
}

// Line 21 starts on row 16 and jumps to row 19: the recording row 17 is
// never a line's end, and rows 17 to 19 are not drawn.
TEST_F(RenderPageTest, CursorDownOverTheRecordingRow) {
    Lines lines = Lines::numbered(40);
    lines.text[21] = "J\x1b[3B";
    open(lines.bytes());
    draw(0, 5);
    expect_labels(0, 5, 16);
    expect_rows(16, {"J"});
    expect_stale_rows(17, 19);
    expect_labels(20, 22, 4);
    EXPECT_EQ(index->entry[1], UNRECORDED);
}

// Line 23 moves back up two rows, so line 24 ends on the recording row
// again and line 25 takes the bottom row: the second recording stays.
TEST_F(RenderPageTest, CursorUpRecordsTheEntryAgain) {
    Lines lines = Lines::numbered(40);
    lines.text[23] = "\x1b[2A";
    open(lines.bytes());
    draw(0, 0);
    expect_labels(0, 0, 22);
    expect_labels(22, 24, 2);
    EXPECT_EQ(index->entry[1], lines.offset(25));
    EXPECT_EQ(settings().last_line, LAST_LINE_UNKNOWN);
}

// The last line moves the cursor up to row 5: settings().last_line is T + 5 and the
// rows below row 5 are blanked, lines already drawn there included.
TEST_F(RenderPageTest, LastLineEndingHigherUpViaCursorUp) {
    Lines lines = Lines::numbered(13, false);
    lines.text[12] = "\x1b[5A";
    open(lines.bytes());
    draw(0, 2);
    expect_labels(0, 2, 6);
    expect_blank_rows(6, 23);
    EXPECT_EQ(settings().last_line, 2 + 5);
    EXPECT_EQ(status_tail(), line_and_percent(3, 100));
}

// Skipped lines that reach the end still leave one (empty) line to draw;
// what the skipped lines held must not show on row 0.
TEST_F(RenderPageTest, SkippedLinesReachTheEnd) {
    struct Case {
        const char* bytes;
        int16_t line_in_page;
    } cases[] = {{"A\nB", 2}, {"A\nB\n", 3}, {"A\nB\n", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + " skip " + std::to_string(c.line_in_page));
        open(c.bytes);
        draw(0, c.line_in_page);
        expect_blank_rows(0, 23);
        EXPECT_EQ(settings().last_line, c.line_in_page);
        EXPECT_EQ(status_tail(), line_and_percent(c.line_in_page + 1, 100));
    }
}

TEST_F(RenderPageTest, EmptyFile) {
    open("");
    draw(0, 0);
    expect_blank_rows(0, 23);
    EXPECT_EQ(settings().last_line, 0);
    EXPECT_EQ(status_tail(), line_and_percent(1, 100));
}

// A line that jumps down leaves rows undrawn; only the clear-screen mode
// (with ANSI on) blanks them first, in attribute 7, status row redrawn.
TEST_F(RenderPageTest, ClearScreenModeClearsBeforeDrawing) {
    for (int16_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Lines lines = Lines::numbered(40);
        lines.text[0] = "J\x1b[3B";
        open(lines.bytes());
        settings().clrscr_mode = mode;
        draw(0, 0);
        expect_rows(0, {"J"});
        if (mode != 0) {
            for (int row = 1; row <= 3; ++row) EXPECT_EQ(row_text(*screen, row), std::string(80, ' ')) << "row " << row;
            EXPECT_EQ(attr_at(*screen, 2, 40), ATTR_TEXT);
        } else {
            expect_stale_rows(1, 3);
        }
        expect_labels(4, 1, 20);
        EXPECT_EQ(row_text(*screen, 24).substr(0, 9), " TEST.ANS");
        EXPECT_EQ(status_tail(), line_and_percent(1, lines.offset(21) * 100 / static_cast<int64_t>(lines.bytes().size())));
    }
}

// With ANSI off the same line is plain text: nothing jumps, every row is
// drawn, and the escape bytes show as characters.
TEST_F(RenderPageTest, AnsiOffDrawsSequencesAsText) {
    Lines lines = Lines::numbered(40);
    lines.text[0] = "J\x1b[3B";
    open(lines.bytes());
    settings().ansi_enabled = 0;
    settings().clrscr_mode = 1;
    draw(0, 0);
    expect_rows(0, {"J\x1b[3B"});
    expect_labels(1, 1, 23);
    EXPECT_EQ(index->entry[1], lines.offset(23));
}

// The last slot of the index: T is 12999 * 48 + 47 and the entry after it
// does not exist, although row 0 is the recording row here.
TEST_F(RenderPageTest, LastSlotOfTheIndexRecordsNothing) {
    const Lines lines = Lines::numbered(100);
    open(lines.bytes(), 49);
    index->entry[12999] = 0;
    draw(12999, 47);
    expect_labels(0, 47, 49);
    EXPECT_EQ(index->entry[12999], 0);
    EXPECT_EQ(status_tail(), line_and_percent(624000, lines.offset(96) * 100 / static_cast<int64_t>(lines.bytes().size())));
}

// Horizontal scroll reaches every line of the file, and a file line over
// 1022 bytes is two lines on two rows.
TEST_F(RenderPageTest, ScrollAndLongLines) {
    std::string ruler;
    for (int k = 0; k < 1500; ++k) ruler += static_cast<char>('0' + k % 10);
    open(ruler + "\nB\n");
    draw(0, 0, 100);
    EXPECT_EQ(row_text(*screen, 0), ruler.substr(100, 80));
    EXPECT_EQ(row_text(*screen, 1), ruler.substr(1122, 80));
    expect_blank_rows(2, 23);
    EXPECT_EQ(settings().last_line, 3);

    draw(0, 0, 0);
    EXPECT_EQ(row_text(*screen, 0), ruler.substr(0, 80));
    EXPECT_EQ(row_text(*screen, 1), ruler.substr(1022, 80));
    expect_rows(2, {"B", ""});
}

// Every screenful starts on row 0 in the default colours, whatever the
// previous one left: here a blue background from its bottom line.
TEST_F(RenderPageTest, EachDrawingStartsFresh) {
    Lines lines = Lines::numbered(40);
    lines.text[0] = "\x1b[31mR";
    lines.text[23] = "\x1b[44mB";
    open(lines.bytes());
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        draw(0, 0);
        EXPECT_EQ(screen->cell_at(0, 0), make_cell('R', 0x04));
        expect_labels(1, 1, 22);
        EXPECT_EQ(screen->cell_at(23, 0), make_cell('B', 0x14));
    }
}

// The file shrinks between two drawings: pages past its new end are
// empty, and the rest shows what is left.
TEST_F(RenderPageTest, FileThatShrinksBetweenDrawings) {
    const Lines lines = Lines::numbered(60);
    open(lines.bytes());
    draw(0, 0);
    ASSERT_EQ(index->entry[1], lines.offset(23));

    ASSERT_EQ(::truncate(path().c_str(), 100), 0);  // 14 lines and "L0"
    draw(1, 0);
    expect_blank_rows(0, 23);
    EXPECT_EQ(settings().last_line, 23);

    draw(0, 0);
    expect_labels(0, 0, 14);
    expect_rows(14, {"L0"});
    expect_blank_rows(15, 23);
    EXPECT_EQ(settings().last_line, 14);
}

}  // namespace
