// The text view: coloured Unix text over the terminal's whole size, UTF-8
// and every escape sequence read as a Unix pager reads them, paged by screen
// rows with no page limit. Its index keeps one file offset per LINES_PER_MARK
// lines it has counted, so a file of any length costs a few bytes per
// thousand lines; the position is the top line's offset, number and row.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/view.h"
#include "text/text_file.h"
#include "common/search_text.h"

class LineStream;
struct Session;

class TextView final : public View {
public:
    static constexpr int64_t LINES_PER_MARK = 1024;

    TextView(Session& session, LineStream& stream) : session_(session), stream_(stream) {}

    // A file newly opened: the index and the position start afresh.
    void open_file();
    // The terminal's size changed: the rows are laid out again, the top
    // line kept at the top.
    void resized() override;

    void show_fields() override;
    void show_top() override;
    void redraw() override;
    bool run(Command command) override;
    void find(const SearchText& text) override;
    bool finds_any_character() const override { return true; }
    KeysHelp keys_help() const override;

private:
    int width() const;
    int text_rows() const;
    void follow_file_size();
    WalkOptions options();
    int64_t rows_of(int64_t line_offset);
    // The top row at the last row of the file: no move goes below it.
    bool at_last_row();
    void rows_down(int64_t count);
    void rows_up(int64_t count);
    void end();
    // Counts the lines from the index's last mark to the end of the file.
    void count_to_end();
    void put_row(int row, const std::vector<TextCell>& cells);
    // The rows of the last screen, kept while they would be laid out the same.
    void keep_laid_out_rows();

    Session& session_;
    LineStream& stream_;
    TextFile file_;
    WalkPoints points_;
    // The rows of one line at one width and window, the last asked for.
    struct RowCount {
        int64_t offset = -1;
        int width = 0;
        int64_t window = 0;
        int64_t rows = 0;
    } rows_known_;
    std::vector<int64_t> marks_{0};  // offset of line k * LINES_PER_MARK
    std::optional<int64_t> lines_;   // the file's lines, once counted to its end
    int64_t top_offset_ = 0;
    int64_t top_line_ = 0;  // 0-based
    int64_t top_row_ = 0;   // of the top line's rows
    int64_t window_ = 0;    // first column shown; above 0 lines are cut, not wrapped
    std::optional<SearchText> marked_;  // the last search's text, marked on every screen until Home
    std::vector<TextScreenCell> row_;   // the row being put on the screen
    // The rows the last screen showed, as laid out: a move lays out only the
    // rows that come in. Each is row `row` of the line at `line`; `reached`
    // tells the percentage exactly where `exact` (the bottom row needs it).
    struct LaidRow {
        int64_t line = 0;
        int64_t row = 0;
        std::vector<TextCell> cells;
        int64_t reached = 0;
        bool exact = false;
        bool known_last = false;  // whether it is its line's last row is known
        bool last = false;
        int64_t next_line = 0;  // when last
    };
    std::vector<LaidRow> laid_, laying_;
    // What they were laid out for.
    int laid_width_ = 0;
    int64_t laid_window_ = -1;
    int64_t laid_size_ = -1;
    std::optional<SearchText> laid_marked_;
};
