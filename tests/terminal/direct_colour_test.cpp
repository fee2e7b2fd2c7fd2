// One rule for direct colour in every screen writer: the entry's RGB or Tc
// flag, its 2^24 colours, or COLORTERM over an entry of 256 colours. The
// 80-column pc screen and the text screen then send the same exact VGA
// values; the bytes of each are written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/types.h"
#include "terminal/frame_writer.h"
#include "terminal/terminfo.h"
#include "terminal/text_frame_writer.h"

namespace {

TerminfoEntry entry_of(int colours, const std::string& setaf, const std::string& setab) {
    TerminfoEntry e;
    e.set(Cap::colors, colours);
    e.set(Cap::setaf, setaf);
    e.set(Cap::setab, setab);
    e.set(Cap::cup, std::string("\033[%i%p1%d;%p2%dH"));
    e.set(Cap::csr, std::string("\033[%i%p1%d;%p2%dr"));
    e.set(Cap::clear, std::string("\033[H\033[2J"));
    e.set(Cap::sgr0, std::string("\033[m"));
    e.set(Cap::bce, 1);
    return e;
}

const std::string SETAF_256 = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
const std::string SETAB_256 = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
const std::string SETAF_RGB = "\033[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
const std::string SETAB_RGB = "\033[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";

// PC 7 is light grey, AAAAAA.
TEST(DirectColour, OneRuleForEveryWriter) {
    struct Case {
        const char* what;
        int colours;
        bool rgb_flag, tc_flag, announced;
        ColourDepth depth;
        const char* light_grey;
    } cases[] = {
        {"256 colours", 256, false, false, false, ColourDepth::colours256, "\033[38;5;248m"},
        {"256 colours and COLORTERM", 256, false, false, true, ColourDepth::direct, "\033[38;2;170;170;170m"},
        {"256 colours and RGB", 256, true, false, false, ColourDepth::direct, "\033[38;2;170;170;170m"},
        {"256 colours and Tc", 256, false, true, false, ColourDepth::direct, "\033[38;2;170;170;170m"},
        {"16 colours: COLORTERM not believed", 16, false, false, true, ColourDepth::colours16, "\033[37m"},
        {"8 colours: COLORTERM not believed", 8, false, false, true, ColourDepth::colours8, "\033[37m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminfoEntry e = entry_of(c.colours, SETAF_256, SETAB_256);
        if (c.rgb_flag) e.set(Cap::RGB, 1);
        if (c.tc_flag) e.set(Cap::Tc, 1);
        EXPECT_EQ(colour_depth(e, c.announced), c.depth);
        const TerminalStrings t = terminal_strings(e, c.announced);
        EXPECT_EQ(t.depth, c.depth);
        EXPECT_EQ(t.foreground[7], c.light_grey);
    }
    // An entry whose own strings take RGB values keeps its form.
    const TerminalStrings direct = terminal_strings(entry_of(0x1000000, SETAF_RGB, SETAB_RGB), false);
    EXPECT_EQ(direct.depth, ColourDepth::direct);
    EXPECT_EQ(direct.foreground[7], "\033[38:2::170:170:170m");
    EXPECT_EQ(direct.background[4], "\033[48:2::170:0:0m");
}

// Light grey on blue, then yellow on red: on the pc screen as PC attributes
// 0x17 and 0x4E, on the text screen as the RGB values the art view gives
// them. With COLORTERM over a 256-colour entry both send the VGA values.
TEST(DirectColour, PcAndTextScreenSendTheSameValues) {
    const TerminalStrings t = terminal_strings(entry_of(256, SETAF_256, SETAB_256), true);

    std::vector<ScreenCell> pc(SCREEN_COLS * MAX_SCREEN_ROWS, make_cell(' ', ATTR_BLANK));
    pc[0] = make_cell('A', 0x17);
    pc[1] = make_cell('B', 0x4E);
    const FrameWriter pc_writer(t);
    EXPECT_EQ(pc_writer.next(Frame::unknown(1, 80), pc.data(), 1, false).bytes,
              "\033[38;2;170;170;170;48;2;0;0;0m\033[H\033[2J"  // the clear in the view's light grey on black
              "\033[48;2;0;0;170mA\033[38;2;255;255;85;48;2;170;0;0mB");

    std::vector<TextScreenCell> text(3 * 4);
    text[0].ch = U'A';
    text[0].style = {TextColour::rgb(0xAA, 0xAA, 0xAA), TextColour::rgb(0, 0, 0xAA), 0};
    text[1].ch = U'B';
    text[1].style = {TextColour::rgb(0xFF, 0xFF, 0x55), TextColour::rgb(0xAA, 0, 0), 0};
    const TextFrameWriter text_writer(t);
    EXPECT_EQ(text_writer.next(TextFrame::unknown(3, 4), text.data(), 3, 4, false).bytes,
              "\033[m\033[H\033[2J\033[1;2r\033[1;1H"
              "\033[38;2;170;170;170;48;2;0;0;170mA\033[38;2;255;255;85;48;2;170;0;0mB");
}

}  // namespace
