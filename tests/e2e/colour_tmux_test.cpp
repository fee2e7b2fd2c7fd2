// The colours the real binary sends, read back from tmux panes: one rule
// for direct colour on every screen, so a picture keeps its exact VGA
// values whichever screen shows it. Expected values written out by hand:
// light grey AAAAAA (nearest cube or grey entry 248), blue 0000AA (19),
// yellow FFFF55 (227), red AA0000 (124).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux_harness.h"

namespace {

constexpr int RGB = DIRECT_COLOUR;

// A binary screen of the usual 160 columns, 3 rows: 'A' in light grey on
// blue, then 'B' in yellow on red, all along. In 80 columns it is shown on
// the pc screen; in 81 on the text screen, as wide art.
std::string binary_screen() {
    std::string cells;
    for (int i = 0; i < 160 * 3; ++i) cells += i % 2 == 0 ? std::string("A\x17") : std::string("B\x4E");
    return cells;
}

TEST(ColourTmux, VgaValuesAlikeOnEveryScreenWidth) {
    struct Case {
        const char* what;
        int width;
        std::string colorterm;
        int grey, blue, yellow, red;
    } cases[] = {
        {"direct colour, the pc screen", 80, "COLORTERM=truecolor", RGB | 0xAAAAAA, RGB | 0x0000AA, RGB | 0xFFFF55,
         RGB | 0xAA0000},
        {"direct colour, the text screen", 81, "COLORTERM=truecolor", RGB | 0xAAAAAA, RGB | 0x0000AA,
         RGB | 0xFFFF55, RGB | 0xAA0000},
        {"direct colour said by 24bit", 80, "COLORTERM=24bit", RGB | 0xAAAAAA, RGB | 0x0000AA, RGB | 0xFFFF55,
         RGB | 0xAA0000},
        {"256 colours, the pc screen", 80, "COLORTERM=", 248, 19, 227, 124},
        {"256 colours, the text screen", 81, "COLORTERM=", 248, 19, 227, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto pane = TmuxPane::program(dir, c.width, 25, {dir.write("screen.bin", binary_screen())}, "tmux-256color",
                                      {c.colorterm});
        const auto right = [&](const PaneScreen& s) {
            return s.height() > 2 && s.rows[2].size() > 79 && looks_as(s.rows[0][0], U'A', c.grey, c.blue) &&
                   looks_as(s.rows[0][1], U'B', c.yellow, c.red) && looks_as(s.rows[2][78], U'A', c.grey, c.blue) &&
                   looks_as(s.rows[2][79], U'B', c.yellow, c.red);
        };
        EXPECT_TRUE(pane->wait_for("the picture's colours", right));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), 0);
    }
}

}  // namespace
