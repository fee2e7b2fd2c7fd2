// Hostile packs in the real binary, in a tmux pane: a damaged cabinet (the
// fixture found by fuzzing, as it is and behind a program's "MZ" head) must
// open on its list, refuse its members one by one, and leave with status 0.
#include <gtest/gtest.h>

#include <string>

#include "support/archive_fixtures.h"
#include "tmux_harness.h"

TEST(HostilePackTmux, ACabinetThatCrashedItsReaderOpensOnItsList) {
    const std::string cab = read_whole_file(std::string(HUEPAGER_FIXTURES) + "/unnamed-header.cab");
    const struct {
        const char* file;
        std::string bytes;
        const char* status_row;
    } cases[] = {
        {"crash.cab", cab, " CRASH.CAB     Entry 1 of 2                                  Line 1       100%"},
        {"setup.exe", "MZ" + std::string(62, '\x90') + cab,
         " SETUP.EXE     Entry 1 of 2                                  Line 1       100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        auto pane = TmuxPane::program(dir, 80, 25, {dir.write(c.file, c.bytes)});
        ASSERT_TRUE(pane->wait_for_row(24, c.status_row));
        // The header libarchive could not name is left out; the BEL of the
        // second name is its glyph.
        const PaneScreen list = pane->capture();
        EXPECT_EQ(list.trimmed(0), list_row("FILE_ID.DIZ", "8"));
        EXPECT_EQ(list.trimmed(1), " AB•.txt" + std::string(33, ' ') + "4");
        EXPECT_EQ(list.trimmed(2), "");

        pane->keys({"Enter"});
        ASSERT_TRUE(pane->wait_for_text("Cannot read this member."));
        pane->keys({"Down", "Enter", "PageDown", "End", "Home"});
        ASSERT_TRUE(pane->wait_for_row(24, c.status_row));
        pane->keys({"q"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}
