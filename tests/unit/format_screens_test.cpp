// The other formats as the art view puts them on the memory screen, cell by
// cell with the status row: what a file's last bytes and its font's flags
// do to what the reader sees. The cells are written out by hand from the
// formats' rules.
#include <gtest/gtest.h>

#include <string>

#include "support/pager_session.h"

namespace {

using namespace std::string_literals;

const std::string ART_ON_ICE = "Ansi On    Art On iCE";

std::string xbin(int width, int height, int font_height, int flags) {
    return "XBIN\x1A"s + static_cast<char>(width & 0xFF) + static_cast<char>(width >> 8) +
           static_cast<char>(height & 0xFF) + static_cast<char>(height >> 8) + static_cast<char>(font_height) +
           static_cast<char>(flags);
}

// An editor pads the last run with SUB and three NULs: the canvas is whole,
// so nothing flashes.
TEST(FormatScreens, XBinPadAfterTheLastCellIsNoDamage) {
    PagerSession s(xbin(2, 1, 16, 4) + "\x01\x41\x1F\x42\x1F\x1A\x00\x00\x00"s);
    const std::size_t shown = s.press({});
    s.run();
    const Snapshot& screen = s.at(shown);
    EXPECT_EQ(screen.art_mode, 1);
    EXPECT_EQ(screen.at(0, 0), make_cell('A', 0x1F));
    EXPECT_EQ(screen.at(0, 1), make_cell('B', 0x1F));
    EXPECT_EQ(screen.at(0, 2), make_cell(' ', 0x00)) << "beyond the canvas: VGA black";
    EXPECT_EQ(screen.status_area(), ART_ON_ICE);
}

// The same run going on past the canvas is damage, and says so once.
TEST(FormatScreens, XBinRunPastTheCanvasFlashes) {
    PagerSession s(xbin(2, 1, 16, 4) + "\x02\x41\x1F\x42\x1F\x43\x1F"s);
    const std::size_t shown = s.press({});
    const std::size_t after = s.press({'x'});
    s.run();
    EXPECT_EQ(s.at(shown).at(0, 1), make_cell('B', 0x1F));
    EXPECT_EQ(s.at(shown).status_area(), "Damaged file..!");
    EXPECT_EQ(s.at(after).status_area(), ART_ON_ICE);
}

// A font of 512 glyphs (flags 0x12, one-line glyphs): attribute bit 3
// picks the second 256 and the foreground is still bright, white on black
// and bright yellow on blue as on the VGA.
TEST(FormatScreens, XBinWith512GlyphsKeepsTheBrightForeground) {
    PagerSession s(xbin(3, 1, 1, 0x12) + std::string(512, '\x55') + "A\x0F" "B\x1E" "C\x07"s);
    const std::size_t shown = s.press({});
    s.run();
    const Snapshot& screen = s.at(shown);
    EXPECT_EQ(screen.at(0, 0), make_cell('A', 0x0F));
    EXPECT_EQ(screen.at(0, 1), make_cell('B', 0x1E));
    EXPECT_EQ(screen.at(0, 2), make_cell('C', 0x07));
    EXPECT_EQ(screen.status_area(), ART_ON_ICE);
}

}  // namespace
