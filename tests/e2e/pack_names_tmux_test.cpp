// Member names beyond ASCII in the real binary, in a tmux pane: a zip's
// name flagged UTF-8 (as python's zipfile writes "café.ans") and a 7z's,
// each shown as its characters on the list and on the status row, found
// by F and N. The pane's program runs in the C locale, as a user's may.
#include <gtest/gtest.h>

#include <string>

#include "support/archive_fixtures.h"
#include "tmux_harness.h"

TEST(PackNamesTmux, NamesBeyondAsciiShowTheirCharacters) {
    const struct {
        const char* kind;
        const char* file;
        std::string rows[3];  // as the pane shows them, trailing blanks cut
        const char* status_name;
    } cases[] = {
        {"zip", "pack.zip",
         {" intro.ans" + std::string(31, ' ') + "1", " café.ans" + std::string(32, ' ') + "1",
          " naïve.ans" + std::string(31, ' ') + "1"},
         " NAïVE.ANS    "},
        {"7z", "pack.7z",
         {" intro.ans" + std::string(31, ' ') + "1", " café.ans" + std::string(32, ' ') + "1",
          " naïve ☺ ??.ans" + std::string(26, ' ') + "1"},
         " NAïVE ☺ ??.AN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TempDir dir;
        const std::string pack = dir.path() + "/" + c.file;
        make_archive(pack, c.kind,
                     {{"intro.ans", "1"}, {"caf\u00e9.ans", "2"},
                      {std::string(c.kind) == "zip" ? "na\u00efve.ans" : "na\u00efve \u263a \u65e5\u672c.ans", "3"}});
        auto pane = TmuxPane::program(dir, 80, 25, {pack}, "tmux-256color", {"LC_ALL=C"});
        ASSERT_TRUE(pane->wait_for_text("Entry 1 of 3"));
        const PaneScreen list = pane->capture();
        for (int row = 0; row < 3; ++row) EXPECT_EQ(list.trimmed(row), c.rows[row]) << "row " << row;

        // F finds the second by its ASCII, N the third; Enter opens it.
        pane->keys({"F"});
        pane->type("a");
        pane->keys({"Enter"});
        ASSERT_TRUE(pane->wait_for_text("Entry 2 of 3"));
        pane->keys({"N"});
        ASSERT_TRUE(pane->wait_for_text("Entry 3 of 3"));
        pane->keys({"Enter"});
        ASSERT_TRUE(pane->wait_for_row(0, "3"));
        EXPECT_EQ(pane->capture().text(24).substr(0, std::string(c.status_name).size()), c.status_name);
        pane->keys({"q"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}
