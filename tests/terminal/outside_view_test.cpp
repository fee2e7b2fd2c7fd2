// What a terminal larger than the view shows after each key, the frame
// writer's bytes fed through a small emulation of the made-up terminal:
// the view's cells as drawn, and every cell right of column 80 and below
// row 50 blank on black, never in the terminal's default colours, after a
// page, a sideways shift and a scroll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/types.h"
#include "made_up_terminal.h"
#include "terminal/frame_writer.h"

using namespace made_up_terminal;

namespace {

constexpr int DEFAULT = -1;  // the terminal's own colour

struct Cell {
    char glyph = ' ';
    int fg = DEFAULT;
    int bg = DEFAULT;
};

// The part of an ANSI terminal the made-up strings use: cursor addressing,
// the colour selections (38;5;100+c and 48;5;200+c), clear, erase to the
// end of the line, scroll regions with index and reverse index, deleting
// and inserting a cell, delayed wrap. Where `bce`, erasing and scrolling
// fill in the current background, else in the default one.
class Emulator {
public:
    Emulator(int rows, int columns, bool bce)
        : rows_(rows), columns_(columns), bce_(bce), bottom_(rows - 1), cells_(rows, std::vector<Cell>(columns)) {}

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\033') {
                i = escape(bytes, i + 1);
            } else if (bytes[i] == '\n') {
                index();
                ++i;
            } else {
                print(bytes[i++]);
            }
        }
    }

    const Cell& at(int row, int column) const { return cells_[row][column]; }

private:
    Cell blank() const { return {' ', DEFAULT, bce_ ? bg_ : DEFAULT}; }

    void print(char c) {
        if (wrap_) {
            column_ = 0;
            index();
            wrap_ = false;
        }
        cells_[row_][column_] = {c, fg_, bg_};
        if (column_ + 1 == columns_) wrap_ = true;
        else ++column_;
    }

    void index() {
        if (row_ != bottom_) {
            row_ = std::min(row_ + 1, rows_ - 1);
            return;
        }
        cells_.erase(cells_.begin() + top_);
        cells_.insert(cells_.begin() + bottom_, std::vector<Cell>(columns_, blank()));
    }

    void reverse_index() {
        if (row_ != top_) {
            row_ = std::max(row_ - 1, 0);
            return;
        }
        cells_.erase(cells_.begin() + bottom_);
        cells_.insert(cells_.begin() + top_, std::vector<Cell>(columns_, blank()));
    }

    std::size_t escape(const std::string& b, std::size_t i) {
        if (b.at(i) == 'M') {
            reverse_index();
            return i + 1;
        }
        EXPECT_EQ(b.at(i), '[') << "an escape the made-up terminal lacks";
        std::size_t end = ++i;
        while (end < b.size() && !(b[end] >= '@' && b[end] <= '~')) ++end;
        const std::string params = b.substr(i, end - i);
        const char final = b.at(end);
        std::vector<int> p;
        std::stringstream split(params);
        for (std::string part; std::getline(split, part, ';');) p.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
        const auto arg = [&](std::size_t k, int fallback) { return k < p.size() && p[k] > 0 ? p[k] : fallback; };
        wrap_ = wrap_ && final == 'm';
        switch (final) {
        case 'H':
            row_ = arg(0, 1) - 1;
            column_ = arg(1, 1) - 1;
            break;
        case 'C':
            column_ = std::min(column_ + arg(0, 1), columns_ - 1);
            break;
        case 'J':
            for (auto& row : cells_) row.assign(columns_, blank());
            break;
        case 'K':
            for (int c = column_; c < columns_; ++c) cells_[row_][c] = blank();
            break;
        case 'P':
            cells_[row_].erase(cells_[row_].begin() + column_);
            cells_[row_].push_back(blank());
            break;
        case '@':
            cells_[row_].pop_back();
            cells_[row_].insert(cells_[row_].begin() + column_, blank());
            break;
        case 'r':
            top_ = arg(0, 1) - 1;
            bottom_ = arg(1, rows_) - 1;
            row_ = column_ = 0;
            break;
        case 'm':
            sgr(p);
            break;
        case 'l':
        case 'h':
            break;  // the cursor shown or hidden
        default:
            ADD_FAILURE() << "unknown sequence ESC [" << params << final;
        }
        return end + 1;
    }

    void sgr(const std::vector<int>& p) {
        if (p.empty()) fg_ = bg_ = DEFAULT;
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (p[k] == 0) fg_ = bg_ = DEFAULT;
            if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
                (p[k] == 38 ? fg_ : bg_) = p[k + 2] - (p[k] == 38 ? 100 : 200);
                k += 2;
            }
        }
    }

    int rows_, columns_;
    bool bce_;
    int top_ = 0, bottom_;
    int row_ = 0, column_ = 0;
    bool wrap_ = false;
    int fg_ = DEFAULT, bg_ = DEFAULT;
    std::vector<std::vector<Cell>> cells_;
};

// A wide picture: 120 columns of letters in colours that change along the
// line; every fourth line ends at column 50 on black, every fifth on blue.
constexpr int PICTURE_COLUMNS = 120;
char glyph_at(int line, int column) {
    if (line % 4 == 1 && column >= 50) return ' ';
    if (line % 5 == 2 && column >= 50) return ' ';
    return static_cast<char>('A' + (line + column) % 26);
}
uint8_t attr_at(int line, int column) {
    if (line % 4 == 1 && column >= 50) return 0x00;
    if (line % 5 == 2 && column >= 50) return 0x10;
    return static_cast<uint8_t>(((line * 3 + column / 6) % 8) << 4 | (line + column / 3) % 16);
}

// The view from `line` and `left` on: text rows, then a status row.
Screen view_of(int view_rows, int line, int left) {
    Screen s;
    for (int r = 0; r + 1 < view_rows; ++r)
        for (int c = 0; c < SCREEN_COLS && left + c < PICTURE_COLUMNS; ++c)
            s.cells[r * SCREEN_COLS + c] = make_cell(static_cast<uint8_t>(glyph_at(line + r, left + c)),
                                                     attr_at(line + r, left + c));
    s.text(view_rows - 1, "status " + std::to_string(line) + " " + std::to_string(left), 0x30);
    return s;
}

}  // namespace

TEST(FrameWriterOnALargerTerminal, OutsideTheViewStaysBlackAfterEveryKey) {
    const struct {
        int rows, columns;
        bool bce;
    } sizes[] = {{30, 100, false}, {30, 100, true}, {60, 120, false}, {60, 120, true}};
    // Where the view stands after each key: PgDn, Right, Down, Left, Up.
    const struct {
        const char* key;
        int line, left;
    } keys[] = {{"start", 0, 0}, {"PgDn", 1, 0}, {"Right", 1, 1}, {"Down", 2, 1}, {"Left", 2, 0}, {"Up", 1, 0}};
    for (const auto& size : sizes) {
        TerminalStrings t = ansi_terminal(size.bce);
        t.delete_cell = "\033[P";
        t.insert_blank = "\033[@";
        Writing w(t);
        w.reset(size.rows, size.columns);
        Emulator terminal(size.rows, size.columns, size.bce);
        const int view_rows = std::min(size.rows, MAX_SCREEN_ROWS);
        for (const auto& key : keys) {
            SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows) + (size.bce ? " bce " : " ") +
                         key.key);
            const int line = key.line * (view_rows - 1);
            const Screen s = view_of(view_rows, line, key.left);
            terminal.feed(w.update(s.cells.data(), view_rows, false));
            int wrong_inside = 0, wrong_outside = 0;
            std::string first_wrong;
            for (int r = 0; r < size.rows; ++r) {
                for (int c = 0; c < size.columns; ++c) {
                    const Cell& got = terminal.at(r, c);
                    bool ok;
                    if (r < view_rows && c < SCREEN_COLS) {
                        const ScreenCell want = s.cells[r * SCREEN_COLS + c];
                        const char glyph = static_cast<char>(cell_char(want));
                        ok = got.glyph == glyph && got.bg == cell_attr(want) >> 4 &&
                             (glyph == ' ' || got.fg == (cell_attr(want) & 15));
                        wrong_inside += ok ? 0 : 1;
                    } else {
                        ok = got.glyph == ' ' && got.bg == 0;
                        wrong_outside += ok ? 0 : 1;
                    }
                    if (!ok && first_wrong.empty())
                        first_wrong = "row " + std::to_string(r) + " column " + std::to_string(c) + ": '" +
                                      got.glyph + "' fg " + std::to_string(got.fg) + " bg " + std::to_string(got.bg);
                }
            }
            EXPECT_EQ(wrong_inside, 0) << first_wrong;
            EXPECT_EQ(wrong_outside, 0) << first_wrong;
        }
    }
}
