// The real binary in tmux panes larger than the view: after a page down, a
// step right and a line down, every cell right of column 80 and below row
// 50 is blank in the view's black (palette entry 16 on tmux-256color), never
// in the terminal's default colours, while the view itself moved.
#include <gtest/gtest.h>

#include <string>

#include "tmux_harness.h"

namespace {

constexpr int BLACK_256 = 16;  // PC black, the nearest entry of the fixed cube

// 120 columns a line, so the view can step right: "Lnnn" and then runs of
// eight letters, each run in colours of its own.
std::string three_digits(int n) { return std::string(n < 100 ? n < 10 ? "00" : "0" : "").append(std::to_string(n)); }

std::string wide_coloured_lines(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        std::string line = std::string("L").append(three_digits(k));
        for (int c = 4; c < 120; ++c) line += static_cast<char>('a' + (k + c) % 26);
        for (int run = 0; run < 120 / 8; ++run) {
            text.append("\033[3").append(std::to_string((k + run) % 8));
            text.append(";4").append(std::to_string((k * 3 + run) % 7 + 1)).append("m");
            text += line.substr(static_cast<std::size_t>(run) * 8, 8);
        }
        text += "\033[0m\n";
    }
    return text;
}

// Cells outside the view that are not blank on black, with the first one named.
std::string outside_wrong(const PaneScreen& s, int width, int height) {
    int wrong = 0;
    std::string first;
    for (int r = 0; r < height; ++r) {
        for (int c = r < 50 ? 80 : 0; c < width; ++c) {
            const bool present = r < s.height() && c < static_cast<int>(s.rows[r].size());
            const PaneCell cell = present ? s.rows[r][c] : PaneCell{};
            if (cell.glyph == U' ' && cell.bg == BLACK_256) continue;
            if (wrong++ == 0)
                first = "row " + std::to_string(r) + " column " + std::to_string(c) + ": '" + utf8(cell.glyph) +
                        "' bg " + std::to_string(cell.bg) + (present ? "" : " (not written)");
        }
    }
    return wrong == 0 ? std::string() : std::to_string(wrong) + " cells, first " + first;
}

}  // namespace

TEST(OutsideTheView, BlackAfterPageStepRightAndLineDown) {
    const struct {
        int width, height;
    } panes[] = {{100, 30}, {100, 60}};
    for (const auto& p : panes) {
        SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height));
        TempDir dir;
        const std::string file = dir.write("wide.ans", wide_coloured_lines(200));
        auto pane = TmuxPane::program(dir, p.width, p.height, {file});
        const int text_rows = std::min(p.height, 50) - 1;
        const std::string top = three_digits(text_rows - 1);  // a page keeps one line
        const std::string next = three_digits(text_rows);
        // Where the view stands after each key, by the start of its top row.
        const struct {
            const char* key;
            std::string top_row;
        } steps[] = {{"", "L000"}, {"NPage", std::string("L").append(top)}, {"Right", top}, {"Down", next}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.key);
            if (*step.key != '\0') pane->keys({step.key});
            ASSERT_TRUE(pane->wait_for("the view moved", [&](const PaneScreen& s) {
                return s.text(0).rfind(step.top_row, 0) == 0;
            }));
            // The view may still be drawing its last rows: wait for the outside to settle.
            std::string wrong;
            const bool settled = pane->wait_for("the outside black", [&](const PaneScreen& s) {
                wrong = outside_wrong(s, p.width, p.height);
                return wrong.empty();
            });
            EXPECT_TRUE(settled) << wrong;
        }
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}
