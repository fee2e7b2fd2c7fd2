// The real binary as the pager of other programs, in a tmux pane: git with
// a throwaway repository and man with a page made here (each skipped when
// the tool is missing), -F and -X on their own, $LESS as git and man set
// it, and the fixes that came with them (a page keeps a row, a long line
// number, art drawn with moves on a pipe, a UTF-8 member of a zip). What
// git prints is compared with git's own output, never with the program's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_harness.h"
#include "support/archive_fixtures.h"

namespace {

bool tool_missing(const std::string& tool) { return run_command({"sh", "-c", "command -v " + tool}).status != 0; }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool shows_indicators(const PaneScreen& s, int row, const std::string& indicators) {
    const std::string shown = s.text(row);
    return shown.size() > 16 + indicators.size() && shown.compare(15, indicators.size() + 1, indicators + " ") == 0;
}

testing::AssertionResult in_text_view(const TmuxPane& pane) {
    return pane.wait_for("the text view", [](const PaneScreen& s) {
        return s.height() > 0 && shows_indicators(s, s.height() - 1, "Text");
    });
}

// A repository of one commit of a file of `lines` lines, made under `dir`.
std::string make_repository(const TempDir& dir, int lines) {
    const std::string repo = dir.path() + "/repo";
    std::string content;
    for (int k = 1; k <= lines; ++k) content += "line " + std::to_string(k) + "\n";
    run_command({"mkdir", repo});
    std::ofstream(repo + "/notes.txt") << content;
    const std::string git = "git -C " + repo + " -c user.name=T -c user.email=t@example.org ";
    const CommandResult made =
        run_command({"sh", "-c", "git init -q " + repo + " && " + git + "add notes.txt && " + git + "commit -q -m 'the commit'"});
    EXPECT_EQ(made.status, 0) << made.err;
    return repo;
}

// git with this program as its pager (core.pager, GIT_PAGER unset so it
// counts), LESS left for git to set (FRX): the binary's path follows the
// command at once.
std::string git_paging(const std::string& repo) { return "env -u LESS -u GIT_PAGER git -C " + repo + " -c color.ui=never -c core.pager="; }

// git log -1 --stat fits the screen: printed as git wrote it, no key
// needed, the terminal's own screen kept, no parting message.
TEST(TmuxPagerOfTools, GitOutputThatFitsIsPrinted) {
    if (tool_missing("git")) GTEST_SKIP() << "no git: git's pager is not tried";
    TempDir dir;
    const std::string repo = make_repository(dir, 3);
    const CommandResult own = run_command({"git", "-C", repo, "-c", "color.ui=never", "log", "-1", "--stat", "--no-decorate"});
    const std::vector<std::string> expected = lines_of(own.out);
    ASSERT_EQ(expected.size(), 8u) << own.out;
    auto pane = TmuxPane::program_after(dir, 80, 25, git_paging(repo), {"log", "-1", "--stat", "--no-decorate"}, "tmux-256color", {});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));  // no key was sent
    const PaneScreen s = pane->capture();
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(s.trimmed(static_cast<int>(k)), expected[k]) << "row " << k << "\n" << s.dump();
    for (int r = static_cast<int>(expected.size()); r < s.height(); ++r) EXPECT_EQ(s.trimmed(r), "") << s.dump();
    EXPECT_EQ(pane->query("#{alternate_on}"), "0");
}

// git log -p of more than a screen: the text view on the terminal's own
// screen (-X); q leaves its last screen there with the status row erased.
TEST(TmuxPagerOfTools, GitOutputLongerThanAScreenStaysAfterQ) {
    if (tool_missing("git")) GTEST_SKIP() << "no git: git's pager is not tried";
    TempDir dir;
    const std::string repo = make_repository(dir, 40);
    auto pane = TmuxPane::program_after(dir, 80, 12, git_paging(repo), {"log", "-p"}, "tmux-256color", {});
    ASSERT_TRUE(in_text_view(*pane));
    EXPECT_EQ(pane->query("#{alternate_on}"), "0") << "-X: no alternate screen";
    const PaneScreen viewed = pane->capture();
    EXPECT_EQ(viewed.text(0).substr(0, 7), "commit ") << viewed.dump();
    EXPECT_EQ(viewed.text(11).substr(0, 16), " (STDIN)       T");
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    const PaneScreen left = pane->capture();
    for (int r = 0; r < 11; ++r) EXPECT_EQ(left.text(r), viewed.text(r)) << "row " << r << "\n" << left.dump();
    EXPECT_EQ(left.trimmed(11), "") << "the status row erased\n" << left.dump();
    EXPECT_FALSE(left.contains("Thank you")) << left.dump();
}

// -F on input laid out as the text view lays it out: 9 text rows at 80x10.
// What fits is printed byte for byte and the program ends at once; one row
// more, whether a line or a wrapped part of one, opens the view. A pipe and
// a file on standard input alike.
TEST(TmuxPagerOfTools, QuitIfOneScreenCountsWrappedRows) {
    std::string nine, ten, wrapped;
    for (int k = 1; k <= 9; ++k) nine += "row " + std::to_string(k) + "\n";
    ten = nine + "row 10\n";
    for (int k = 1; k <= 8; ++k) wrapped += "row " + std::to_string(k) + "\n";
    wrapped += std::string(81, 'w') + "\n";  // two rows at 80 columns
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> args;
        bool printed;
    };
    const Case cases[] = {
        {"nine rows, -F", nine, {"-F"}, true},
        {"nine rows, --quit-if-one-screen", nine, {"--quit-if-one-screen"}, true},
        {"ten rows", ten, {"-F"}, false},
        {"eight lines and a wrapped one", wrapped, {"-F"}, false},
        {"nine rows, -R and -r besides", nine, {"-R", "-F", "-r"}, true},
        {"a view switch wins", nine, {"-F", "/u"}, false},
        {"without -F", nine, {"-R"}, false},
    };
    for (const Case& c : cases) {
        for (const bool piped : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (piped ? ", piped" : ", a file on standard input"));
            TempDir dir;
            const std::string file = dir.write("input", c.input);
            auto pane = piped ? TmuxPane::program_reading(dir, 80, 10, "cat " + file, c.args)
                              : TmuxPane::program_after(dir, 80, 10, "exec <" + file + "; ", c.args, "tmux-256color", {});
            if (c.printed) {
                EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
                const PaneScreen s = pane->capture();
                const std::vector<std::string> lines = lines_of(c.input);
                for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(s.trimmed(static_cast<int>(k)), lines[k]) << s.dump();
                EXPECT_FALSE(s.contains("Thank you")) << s.dump();
            } else {
                ASSERT_TRUE(in_text_view(*pane));
                EXPECT_EQ(pane->query("#{alternate_on}"), "1");
                pane->keys({"q"});
                EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
            }
        }
    }
}

// What -F prints is the input byte for byte: colours, tabs, CR LF, UTF-8
// and a line without its LF, on standard output (here a file), with the
// terminal left alone.
TEST(TmuxPagerOfTools, QuitIfOneScreenPrintsTheBytesUnchanged) {
    const std::string input = "\033[1;31mred\033[m\ttab\r\ncaf\xc3\xa9 \xe4\xb8\xad\n\033]8;;http://x/\033\\link\033]8;;\033\\\nno LF";
    for (const bool piped : {true, false}) {
        SCOPED_TRACE(piped ? "piped" : "a file on standard input");
        TempDir dir;
        const std::string file = dir.write("input", input);
        const std::string out = dir.path() + "/out";
        auto pane = TmuxPane::program_after(dir, 80, 10, "exec >" + out + "; " + (piped ? "cat " + file + " | " : "exec <" + file + "; "),
                                            {"-F"}, "tmux-256color", {});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
        EXPECT_EQ(read_whole_file(out), input);
        EXPECT_EQ(pane->capture().trimmed(0), "");
    }
}

// $LESS as less reads it: F and X act wherever they stand as options, and
// never from inside another option's value (man-db's prompt names the page:
// "Manual page FXlib(3)" holds an F and an X that are no options).
TEST(TmuxPagerOfTools, LessVariable) {
    const std::string prompt = "?ltline %lt?L/%L.:byte %bB?s/%s..?e (END):?pB %pB\\%..";
    struct Case {
        std::string less;
        bool quits;        // F: a short input is printed
        bool own_screen;   // X: no alternate screen
    };
    const Case cases[] = {
        {"FRX", true, true},
        {"-R -X", false, true},
        {"-iR", false, false},
        {"-ix8RmPm Manual page FXlib(3) " + prompt + "$PM Manual page FXlib(3) " + prompt + "$", false, false},
        {"-Pfoo F X", false, false},
        {"-kFX", false, false},
        {"F -+F", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LESS=" + c.less);
        TempDir dir;
        auto pane = TmuxPane::program_reading(dir, 80, 10, "printf 'short\\n'", {}, {"LESS=" + c.less});
        if (c.quits) {
            EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
            EXPECT_EQ(pane->capture().trimmed(0), "short");
            continue;
        }
        ASSERT_TRUE(in_text_view(*pane));
        EXPECT_EQ(pane->query("#{alternate_on}"), c.own_screen ? "0" : "1");
        pane->keys({"q"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
}

// man with a page made here: the status row names the page as man says it
// (MAN_PN, not upper-cased); man-db's LESS holds no F or X even for a page
// whose name has both, so the short page stays on the alternate screen.
TEST(TmuxPagerOfTools, ManNamesThePage) {
    if (tool_missing("man") || tool_missing("groff")) GTEST_SKIP() << "no man or groff: man's pager is not tried";
    TempDir dir;
    const std::string pages = dir.path() + "/man";
    run_command({"mkdir", "-p", pages + "/man3"});
    dir.write("man/man3/FXlib.3", ".TH FXLIB 3\n.SH NAME\nFXlib \\- a page made for a test\n.SH DESCRIPTION\n"
                                  ".B Bold\nand plain words.\n");
    // man may read the page as a user of its own.
    run_command({"chmod", "-R", "a+rX", dir.path()});
    auto pane = TmuxPane::program_after(dir, 80, 25, "env -u LESS -u PAGER -u MANOPT MANPAGER=", {"man", "-M", pages, "3", "FXlib"},
                                        "tmux-256color", {});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_text("a page made for a test"));
    const PaneScreen s = pane->capture();
    EXPECT_EQ(s.text(24).substr(0, 16), " FXlib(3)      T") << s.dump();
    EXPECT_EQ(pane->query("#{alternate_on}"), "1");
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    EXPECT_FALSE(pane->capture().contains("Thank you"));
}

// MAN_PN as given, cut to the name's 14 characters; only for standard input.
TEST(TmuxPagerOfTools, PageNameFromTheEnvironment) {
    struct Case {
        const char* man_pn;
        bool piped;
        const char* name_field;  // columns 1 to 16
    };
    const Case cases[] = {
        {"ls(1)", true, " ls(1)         "},
        {"systemd.unit(5)x", true, " systemd.unit(5"},
        {"", true, " (STDIN)       "},
        {"ls(1)", false, " NOTES.UTF8    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.man_pn);
        TempDir dir;
        const std::string file = dir.write("notes.utf8", "caf\xc3\xa9\n");
        auto pane = c.piped ? TmuxPane::program_reading(dir, 80, 10, "cat " + file, {}, {std::string("MAN_PN=") + c.man_pn})
                            : TmuxPane::program(dir, 80, 10, {file}, "tmux-256color", {std::string("MAN_PN=") + c.man_pn});
        ASSERT_TRUE(in_text_view(*pane));
        EXPECT_EQ(pane->capture().text(9).substr(0, 15), c.name_field);
    }
}

// A page moves the text rows less one: at 80x14 the top goes from line 1
// to line 13, as in the line view and the art view.
TEST(TmuxPagerOfTools, PageKeepsOneRow) {
    TempDir dir;
    std::string lines;
    for (int k = 1; k <= 100; ++k) lines += std::to_string(k) + "\n";
    auto pane = TmuxPane::program(dir, 80, 14, {"/u", dir.write("lines", lines)});
    ASSERT_TRUE(in_text_view(*pane));
    pane->keys({"NPage"});
    ASSERT_TRUE(pane->wait_for_row(0, "13"));
    EXPECT_EQ(pane->capture().text(13).substr(61, 12), "Line 13     ");
    pane->keys({"PPage"});
    ASSERT_TRUE(pane->wait_for_row(0, "1"));
}

// End on a file of 18,006,434 empty lines: the top line's number, eight
// digits, keeps a blank before the percentage.
TEST(TmuxPagerOfTools, EightDigitLineNumberAtTheEnd) {
    TempDir dir;
    const std::string file = dir.write("many", std::string(18006434, '\n'));
    auto pane = TmuxPane::program(dir, 80, 25, {"/u", file});
    ASSERT_TRUE(in_text_view(*pane));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_text("Line 18006411"));
    EXPECT_EQ(pane->capture().text(24).substr(59), " Line 18006411 100%  ");
}

// Art drawn with cursor moves, pure ASCII, on a pipe: the line view, which
// draws the moves; the same without moves opens in the text view.
TEST(TmuxPagerOfTools, CursorMovesOnAPipeKeepTheLineView) {
    TempDir dir;
    const std::string art = dir.write("art.ans", "\033[2;10H*\033[5C#\r\n");
    auto pane = TmuxPane::program_reading(dir, 80, 25, "cat " + art, {});
    ASSERT_TRUE(pane->wait_for("the line view", [](const PaneScreen& s) {
        return s.height() == 25 && shows_indicators(s, 24, "Ansi On    Clrscr Off");
    }));
    const PaneScreen s = pane->capture();
    EXPECT_EQ(s.trimmed(1), "         *     #") << s.dump();
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    EXPECT_TRUE(pane->wait_for_text("Thank you for using HUEPAGER."));  // the line view's parting stays
}

// A UTF-8 text member of a zip opens in the text view, as the same file by
// name does; a list's ASCII member stays in the line view.
TEST(TmuxPagerOfTools, Utf8MemberOfAZipOpensInTheTextView) {
    TempDir dir;
    const std::string zip = dir.path() + "/pack.zip";
    make_archive(zip, "zip", {{"readme.txt", "caf\xc3\xa9 \xe2\x80\x94 notes\n"}, {"plain.txt", "plain\n"}});
    auto pane = TmuxPane::program(dir, 80, 25, {zip});
    ASSERT_TRUE(pane->wait_for_text("Entry 1 of 2"));
    pane->keys({"Enter"});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_row(0, "caf\xc3\xa9 \xe2\x80\x94 notes"));
    pane->keys({">"});
    ASSERT_TRUE(pane->wait_for_row(0, "plain"));
    ASSERT_TRUE(pane->wait_for("the line view", [](const PaneScreen& s) {
        return s.height() == 25 && shows_indicators(s, 24, "Ansi On    Clrscr Off");
    }));
}

}  // namespace
