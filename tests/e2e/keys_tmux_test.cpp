// The keys a pager's users type by habit, in the real binary: q leaves, /
// finds, ? h and F1 show the keys of the view in use until any key, Ctrl-L
// sends the whole screen again, and "--" ends the switches. Expected texts
// are written out by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "status_row.h"
#include "tmux_harness.h"

namespace {

std::string numbered(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += "line " + std::to_string(k) + "\n";
    return text;
}

TEST(KeysTmux, LowerQLeavesUpperQPagesDown) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("lines.txt", numbered(100))});
    ASSERT_TRUE(pane->wait_for_row(0, "line 0"));
    pane->keys({"Q"});
    ASSERT_TRUE(pane->wait_for_row(0, "line 23"));
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    EXPECT_TRUE(pane->wait_for_text("Thank you for using HUEPAGER."));
}

TEST(KeysTmux, SlashOpensTheFindPrompt) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("lines.txt", numbered(100))});
    ASSERT_TRUE(pane->wait_for_row(0, "line 0"));
    pane->keys({"/"});
    ASSERT_TRUE(pane->wait_for("the prompt", [](const PaneScreen& s) { return status_area(s) == "Find: _"; }));
    pane->type("line 42");
    pane->keys({"Enter"});
    EXPECT_TRUE(pane->wait_for_row(0, "line 42"));
}

// Each of the three keys shows the view's keys; the key that closes the
// screen does nothing else (PgDn leaves the view at its top).
TEST(KeysTmux, HelpScreenOfTheViewUntilAnyKey) {
    TempDir dir;
    const std::string file = dir.write("lines.txt", numbered(100));
    auto pane = TmuxPane::program(dir, 80, 25, {file});
    ASSERT_TRUE(pane->wait_for_row(0, "line 0"));
    for (const char* key : {"?", "h", "F1"}) {
        SCOPED_TRACE(key);
        pane->keys({key});
        ASSERT_TRUE(pane->wait_for("the line view's keys", [](const PaneScreen& s) {
            return s.trimmed(0) == "  HUEPAGER keys" && s.trimmed(2) == "  PgDn Enter Space   next page" &&
                   s.trimmed(9) == "  W                  the art view" &&
                   s.trimmed(16) == "  ESC q              leave" && status_area(s) == "Any key returns to the view.";
        }));
        pane->keys({"NPage"});
        ASSERT_TRUE(pane->wait_for("the view as it was", [](const PaneScreen& s) {
            return s.trimmed(0) == "line 0" && status_area(s) == "Ansi On    Clrscr Off";
        }));
    }
    pane->keys({"W", "?"});
    EXPECT_TRUE(pane->wait_for("the art view's keys", [](const PaneScreen& s) {
        return s.trimmed(2) == "  PgDn Enter Space   next page of the picture" &&
               s.trimmed(8) == "  W                  the line view";
    }));
}

// Bytes written to the pane's terminal behind the program's back are gone
// after Ctrl-L, though the view itself did not change.
TEST(KeysTmux, CtrlLSendsTheWholeScreenAgain) {
    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 25, {dir.write("lines.txt", numbered(100))});
    ASSERT_TRUE(pane->wait_for_row(0, "line 0"));
    const int tty = ::open(pane->query("#{pane_tty}").c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(tty, 0);
    const std::string noise = "\x1b[1;1HNOISE NOISE";
    ASSERT_EQ(::write(tty, noise.data(), noise.size()), static_cast<ssize_t>(noise.size()));
    ::close(tty);
    ASSERT_TRUE(pane->wait_for_text("NOISE NOISE"));
    pane->keys({"C-l"});
    EXPECT_TRUE(pane->wait_for("the view again", [](const PaneScreen& s) { return s.trimmed(0) == "line 0"; }));
}

TEST(KeysTmux, DoubleDashEndsTheSwitches) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"--", "--help"}, ">>--help file not found."},
        {{"--", "-h"}, ">>-h file not found."},
        {{"--", "/w"}, ">>/w file not found."},
        {{"--", "--version", "--help"}, ">>--version file not found."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {HUEPAGER_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.out);
        const CommandResult r = run_command(argv);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
