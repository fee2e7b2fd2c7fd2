// The strings made from terminfo entries, on made-up entries written out
// here: the colour selections of each colour depth, the bright backgrounds,
// black on direct colour, and the bytes that enter and leave the view.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "terminal/terminfo.h"

namespace {

using Capabilities = std::map<Cap, std::string>;

// An entry of these strings, numbers and flags (a number as its digits, a
// flag as "yes").
TerminfoEntry entry_of(const Capabilities& caps) {
    TerminfoEntry e;
    for (const auto& [cap, value] : caps) {
        switch (capability(cap).kind) {
        case CapKind::string: case CapKind::extended: e.set(cap, value); break;
        case CapKind::number: e.set(cap, std::stoi(value)); break;
        case CapKind::flag: e.set(cap, value == "yes" ? 1 : 0); break;
        }
    }
    return e;
}

// Direct colour in the colon form, values below 8 as palette indexes.
const Capabilities DIRECT = {
    {Cap::colors, "16777216"},
    {Cap::setaf, "\033[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m"},
    {Cap::setab, "\033[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m"},
    {Cap::cup, "\033[%i%p1%d;%p2%dH"},
};
const Capabilities COLOURS_256 = {
    {Cap::colors, "256"},
    {Cap::setaf, "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
    {Cap::setab, "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"},
    {Cap::cup, "\033[%i%p1%d;%p2%dH"},
};
Capabilities with_colours(Capabilities caps, const char* colours) {
    caps[Cap::colors] = colours;
    return caps;
}
const Capabilities COLOURS_16 = with_colours(COLOURS_256, "16");
const Capabilities COLOURS_8 = {
    {Cap::colors, "8"},
    {Cap::setaf, "\033[3%p1%dm"},
    {Cap::setab, "\033[4%p1%dm"},
    {Cap::cup, "\033[%i%p1%d;%p2%dH"},
    {Cap::am, "yes"},
    {Cap::ich, "\033[%p1%d@"},
};

// PC colours by number: 0 black, 1 blue, 4 red, 7 light grey, 9 light blue
// (5555FF), 12 light red (FF5555), 15 white.
TEST(TerminfoStrings, ColourSelectionsOnEachDepth) {
    struct Case {
        const char* what;
        const Capabilities& caps;
        int colour;
        const char* foreground;
        const char* background;
        bool bold;
    } cases[] = {
        {"direct: black as RGB, never the palette's", DIRECT, 0, "\033[38:2::0:0:0m", "\033[48:2::0:0:0m", false},
        {"direct: blue", DIRECT, 1, "\033[38:2::0:0:170m", "\033[48:2::0:0:170m", false},
        {"direct: light blue", DIRECT, 9, "\033[38:2::85:85:255m", "\033[48:2::85:85:255m", false},
        {"256: black is cube entry 16", COLOURS_256, 0, "\033[38;5;16m", "\033[48;5;16m", false},
        {"256: light blue is 63", COLOURS_256, 9, "\033[38;5;63m", "\033[48;5;63m", false},
        {"256: white is 231", COLOURS_256, 15, "\033[38;5;231m", "\033[48;5;231m", false},
        {"16: red", COLOURS_16, 4, "\033[31m", "\033[41m", false},
        {"16: light blue is bright blue", COLOURS_16, 9, "\033[94m", "\033[104m", false},
        {"16: white", COLOURS_16, 15, "\033[97m", "\033[107m", false},
        {"8: red", COLOURS_8, 4, "\033[31m", "\033[41m", false},
        {"8: light red is red and bold, its background red", COLOURS_8, 12, "\033[31m", "\033[41m", true},
        {"8: white is light grey and bold", COLOURS_8, 15, "\033[37m", "\033[47m", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TerminalStrings t = terminal_strings(entry_of(c.caps));
        EXPECT_EQ(t.foreground[c.colour], c.foreground);
        EXPECT_EQ(t.background[c.colour], c.background);
        EXPECT_EQ(t.adds_bold[c.colour], c.bold);
    }
}

TEST(TerminfoStrings, InsertingABlankFromIch1OrIch) {
    EXPECT_EQ(terminal_strings(entry_of(COLOURS_8)).insert_blank, "\033[1@");
    Capabilities with_ich1 = COLOURS_8;
    with_ich1[Cap::ich1] = "\033[@";
    EXPECT_EQ(terminal_strings(entry_of(with_ich1)).insert_blank, "\033[@");
    EXPECT_TRUE(terminal_strings(entry_of(COLOURS_8)).last_cell_scrolls);
    Capabilities with_xenl = COLOURS_8;
    with_xenl[Cap::xenl] = "yes";
    EXPECT_FALSE(terminal_strings(entry_of(with_xenl)).last_cell_scrolls);
}

TEST(TerminfoStrings, EnteringAndLeavingAreMirrored) {
    Capabilities caps = COLOURS_256;
    caps[Cap::smcup] = "<smcup>";
    caps[Cap::rmcup] = "<rmcup>";
    caps[Cap::smkx] = "<smkx>";
    caps[Cap::rmkx] = "<rmkx>";
    caps[Cap::cnorm] = "<cnorm>";
    caps[Cap::sgr0] = "<sgr0>";
    caps[Cap::clear] = "<clear>";
    ModeBytes bytes = mode_bytes(entry_of(caps));
    EXPECT_EQ(bytes.enter, "<smcup><smkx>");
    EXPECT_EQ(bytes.leave, "<sgr0><cnorm><rmkx><rmcup>");
    // Without an alternate screen the view is cleared on leaving.
    caps.erase(Cap::smcup);
    caps.erase(Cap::rmcup);
    bytes = mode_bytes(entry_of(caps));
    EXPECT_EQ(bytes.enter, "<smkx>");
    EXPECT_EQ(bytes.leave, "<sgr0><cnorm><rmkx><clear>");
}

// -X: the terminal's own screen, entered and left as it is, never cleared.
TEST(TerminfoStrings, WithoutTheAlternateScreen) {
    Capabilities caps = COLOURS_256;
    caps[Cap::smcup] = "<smcup>";
    caps[Cap::rmcup] = "<rmcup>";
    caps[Cap::smkx] = "<smkx>";
    caps[Cap::rmkx] = "<rmkx>";
    caps[Cap::cnorm] = "<cnorm>";
    caps[Cap::sgr0] = "<sgr0>";
    caps[Cap::clear] = "<clear>";
    for (bool has_alternate : {true, false}) {
        if (!has_alternate) {
            caps.erase(Cap::smcup);
            caps.erase(Cap::rmcup);
        }
        const ModeBytes bytes = mode_bytes(entry_of(caps), false);
        EXPECT_EQ(bytes.enter, "<smkx>");
        EXPECT_EQ(bytes.leave, "<sgr0><cnorm><rmkx>");
    }
}

TEST(TerminfoStrings, EveryCapabilityReadIsOneTerminfoKnows) {
    EXPECT_EQ(unknown_capability_names(), std::vector<std::string>{});
}

// Delay marks are for tputs(), which the viewer does not use.
TEST(TerminfoStrings, DelayMarksAreLeftOut) {
    Capabilities caps = COLOURS_256;
    caps[Cap::cup] = "\033[%i%p1%d;%p2%dH$<5>";
    EXPECT_EQ(terminal_strings(entry_of(caps)).move(2, 9), "\033[3;10H");
}

}  // namespace
