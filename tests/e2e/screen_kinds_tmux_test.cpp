// Each kind of screen (the 80-column pc screen, the text screen) kept and
// drawn by its own writer, in the real binary in tmux panes: the screen
// shown is the one drawn again after Ctrl-Z and fg during long work.
#include <gtest/gtest.h>

#include <string>

#include "tmux_harness.h"

namespace {

#ifdef HUEPAGER_SLOW_READ
// The text view's End over a file whose reads are slowed: Ctrl-Z and fg
// during the scan bring back the text screen, not the pc screen behind it.
TEST(ScreenKindsTmux, TextScreenBackAfterSuspendDuringLongWork) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 100000; ++i) text += "line " + std::to_string(i) + std::string(90, '.') + "\n";
    const std::string file = dir.write("long.txt", text);
    auto pane = TmuxPane::shell(dir, 90, 25);
    ASSERT_TRUE(pane->wait_for_row(0, "$"));
    pane->type(std::string("LD_PRELOAD='") + HUEPAGER_SLOW_READ + "' HUEPAGER_SLOW_READ_MS=2000 '" HUEPAGER_BINARY
               "' /u " + file);
    pane->keys({"Enter"});
    // The text screen: the whole width, its lines of 96 wrapped at column 90.
    const auto text_view = [](const PaneScreen& s) {
        return s.trimmed(0) == "line 1" + std::string(84, '.') && s.trimmed(1) == "......";
    };
    ASSERT_TRUE(pane->wait_for("the text view", text_view));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for("Please wait...", [](const PaneScreen& s) {
        return s.text(24).find("Please wait...") != std::string::npos;
    }));
    pane->keys({"C-z"});
    ASSERT_TRUE(pane->wait_for_stopped_job());
    pane->type("fg");
    pane->keys({"Enter"});
    EXPECT_TRUE(pane->wait_for("the text view during the scan", [&](const PaneScreen& s) {
        return text_view(s) && s.text(24).find("Please wait...") != std::string::npos;
    }, std::chrono::milliseconds(1500)));
    // Ended here: the scan would go on for a minute.
    pane->keys({"C-c"});
}
#endif

}  // namespace
