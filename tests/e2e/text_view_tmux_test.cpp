// The text view in the real binary, in a tmux pane: output made at run time
// by the machine's own tools (ls, grep, git) piped in, a man page's
// overstrike, a UTF-8 README, a file of a million lines paged to its end,
// and which view each way of starting opens. Expected cells are written
// from the rules by hand: on tmux-256color SGR 34 comes back as colour 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace {

bool tool_missing(const std::string& tool) { return run_command({"sh", "-c", "command -v " + tool}).status != 0; }

// The first cell of the row that starts `text`; nullptr if none does.
const PaneCell* cell_of(const PaneScreen& screen, int row, const std::string& text) {
    const std::string shown = screen.text(row);
    const std::size_t at = shown.find(text);
    if (at == std::string::npos) return nullptr;
    return &screen.rows[static_cast<std::size_t>(row)][at];  // ASCII before it: bytes are cells
}

// Whether the status row (the row given) shows these indicators.
bool shows_indicators(const PaneScreen& s, int row, const std::string& indicators) {
    const std::string shown = s.text(row);
    return shown.size() > 16 + indicators.size() && shown.compare(15, indicators.size() + 1, indicators + " ") == 0;
}

// The status row shows "Text": the text view is on.
testing::AssertionResult in_text_view(const TmuxPane& pane) {
    return pane.wait_for("the text view", [](const PaneScreen& s) {
        return s.height() > 0 && shows_indicators(s, s.height() - 1, "Text");
    });
}

TEST(TmuxTextView, LsColoursInTheTerminalsPalette) {
    if (tool_missing("ls")) GTEST_SKIP() << "no ls";
    TempDir dir;
    run_command({"mkdir", dir.path() + "/adir"});
    dir.write("plain.txt", "x");
    auto pane = TmuxPane::program_reading(dir, 100, 10, "cd " + dir.path() + " && LS_COLORS= ls -1 --color=always", {});
    ASSERT_TRUE(in_text_view(*pane));
    const PaneScreen s = pane->capture();
    int row = -1;
    for (int r = 0; r < s.height(); ++r)
        if (s.trimmed(r) == "adir") row = r;
    ASSERT_GE(row, 0) << s.dump();
    const PaneCell* d = cell_of(s, row, "adir");
    EXPECT_EQ(d->fg, 4);  // ESC[01;34m: the leading zero read as 1, blue
    EXPECT_TRUE(d->bold);
    EXPECT_EQ(d->bg, DEFAULT_COLOUR);
    EXPECT_FALSE(s.contains("[0m")) << s.dump();
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

TEST(TmuxTextView, GrepMatchesWithoutTheirErases) {
    if (tool_missing("grep")) GTEST_SKIP() << "no grep";
    TempDir dir;
    const std::string file = dir.write("prog.c", "int a;\nstatic int b;\n");
    auto pane = TmuxPane::program_reading(dir, 80, 10, "GREP_COLORS= grep --color=always -n static " + file, {});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_row(0, "2:static int b;"));
    const PaneScreen s = pane->capture();
    EXPECT_EQ(s.rows[0][0].fg, 2);  // the line number, green
    EXPECT_EQ(s.rows[0][1].fg, 6);  // the separator, cyan
    EXPECT_EQ(s.rows[0][2].fg, 1);  // the match, bold red
    EXPECT_TRUE(s.rows[0][2].bold);
    EXPECT_EQ(s.rows[0][9].fg, DEFAULT_COLOUR);
}

TEST(TmuxTextView, GitLogOfARepositoryMadeHere) {
    if (tool_missing("git")) GTEST_SKIP() << "no git";
    TempDir dir;
    const std::string repo = dir.path() + "/repo";
    const std::string git = "git -C " + repo + " -c user.name=T -c user.email=t@example.org ";
    ASSERT_EQ(run_command({"sh", "-c", "git init -q " + repo + " && " + git + "commit -q --allow-empty -m 'first \xe2\x80\x94 commit'"}).status, 0);
    auto pane = TmuxPane::program_reading(dir, 80, 12, git + "log --color=always", {});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_text("first \xe2\x80\x94 commit"));
    const PaneScreen s = pane->capture();
    ASSERT_EQ(s.text(0).substr(0, 7), "commit ") << s.dump();
    EXPECT_EQ(s.rows[0][0].fg, 3);  // the hash line, yellow
    EXPECT_EQ(s.rows[0][8].fg, 3);
}

TEST(TmuxTextView, ManPageOverstrike) {
    TempDir dir;
    auto pane = TmuxPane::program_reading(dir, 80, 10, "printf 'N\\bNA\\bAM\\bME\\bE\\n  _\\bl_\\bs lists\\n'", {});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_row(0, "NAME"));
    ASSERT_TRUE(pane->wait_for_row(1, "  ls lists"));
    const PaneScreen s = pane->capture();
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(s.rows[0][static_cast<std::size_t>(c)].bold) << c;
    EXPECT_TRUE(s.rows[1][2].underline);
    EXPECT_TRUE(s.rows[1][3].underline);
    EXPECT_FALSE(s.rows[1][5].underline);
}

// A named file with multi-byte characters opens in the text view by itself.
TEST(TmuxTextView, Utf8ReadmeWithBoxDrawingAndWideCharacters) {
    TempDir dir;
    const std::string file = dir.write("README", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 na\xc3\xafve\n"
                                                 "\xe4\xb8\xad\xe6\x96\x87|end\n");
    auto pane = TmuxPane::program(dir, 60, 8, {file});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_row(0, "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 na\xc3\xafve"));
    ASSERT_TRUE(pane->wait_for_row(1, "\xe4\xb8\xad\xe6\x96\x87|end"));
    pane->keys({"Escape"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

TEST(TmuxTextView, MillionLinesPagedToTheirEnd) {
    TempDir dir;
    ASSERT_EQ(run_command({"sh", "-c", "seq 1 1000000 > " + dir.path() + "/big"}).status, 0);
    auto pane = TmuxPane::program(dir, 80, 25, {"/u", dir.path() + "/big"});
    ASSERT_TRUE(in_text_view(*pane));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_row(23, "1000000"));
    const PaneScreen s = pane->capture();
    EXPECT_EQ(s.trimmed(0), "999977");
    EXPECT_EQ(s.trimmed(24).substr(61), "Line 999977  100%");
    pane->keys({"PPage"});  // 23 rows back: the top row goes to the bottom
    ASSERT_TRUE(pane->wait_for_row(0, "999954"));
    EXPECT_EQ(pane->capture().text(24).substr(61, 12), "Line 999954 ");
}

// A file of 100 lines whose last has no LF, at 80x25 (24 text rows): End
// shows lines 77 to 100.
TEST(TmuxTextView, EndWhenTheLastLineHasNoLf) {
    TempDir dir;
    ASSERT_EQ(run_command({"sh", "-c", "seq 1 100 | head -c -1 > " + dir.path() + "/nolf"}).status, 0);
    auto pane = TmuxPane::program(dir, 80, 25, {"/u", dir.path() + "/nolf"});
    ASSERT_TRUE(in_text_view(*pane));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_row(23, "100"));
    const PaneScreen s = pane->capture();
    EXPECT_EQ(s.trimmed(0), "77");
    EXPECT_EQ(s.trimmed(24).substr(61), "Line 77      100%");
}

// The view each start opens: the automatic rule for named files and for
// standard input, the switches (the later wins, the command line over
// HUEPAGER) and U typed.
TEST(TmuxTextView, WhichViewOpens) {
    TempDir files;
    const std::string ascii = files.write("plain.txt", "plain\n");
    const std::string utf8 = files.write("utf8.txt", "caf\xc3\xa9\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* indicators;
    };
    const Case cases[] = {
        {{ascii}, {}, "Ansi On"},
        {{utf8}, {}, "Text"},
        {{"/u", ascii}, {}, "Text"},
        {{"/u", "/l", utf8}, {}, "Ansi On"},
        {{"/l", "/u", ascii}, {}, "Text"},
        {{"/u", "/w", ascii}, {}, "Ansi On    Art On"},
        {{"/l", utf8}, {"HUEPAGER=/u"}, "Ansi On"},
        {{ascii}, {"HUEPAGER=/u"}, "Text"},
        {{utf8}, {"HUEPAGER=/l"}, "Ansi On"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        for (const std::string& e : c.environment) what += e + " ";
        SCOPED_TRACE(what);
        TempDir dir;
        auto pane = TmuxPane::program(dir, 80, 6, c.args, "tmux-256color", c.environment);
        const std::string wanted = c.indicators;
        ASSERT_TRUE(pane->wait_for("the status row", [&](const PaneScreen& s) {
            return s.height() >= 6 && shows_indicators(s, 5, wanted);
        }));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }
    // Standard input, as "-" or with no name: ASCII is text, PC bytes are not.
    const std::string pc = files.write("art.ans", "\xdb\xdb\xb0 art\r\n");
    const struct {
        std::string command;
        std::vector<std::string> args;
        const char* indicators;
    } piped[] = {
        {"cat " + ascii, {"-"}, "Text"},
        {"cat " + pc, {"-"}, "Ansi On"},
        {"cat " + pc, {}, "Ansi On"},
        {"cat " + pc, {"/u"}, "Text"},
    };
    for (const auto& c : piped) {
        SCOPED_TRACE(c.command);
        TempDir dir;
        auto pane = TmuxPane::program_reading(dir, 80, 6, c.command, c.args);
        const std::string wanted = c.indicators;
        ASSERT_TRUE(pane->wait_for("the status row", [&](const PaneScreen& s) {
            return s.height() >= 6 && shows_indicators(s, 5, wanted);
        }));
        pane->keys({"Escape"});
        EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
    }

    TempDir dir;
    auto pane = TmuxPane::program(dir, 80, 6, {ascii});
    ASSERT_TRUE(pane->wait_for_text("Ansi On"));
    pane->keys({"U"});
    ASSERT_TRUE(in_text_view(*pane));
    pane->keys({"u"});
    ASSERT_TRUE(pane->wait_for_text("Ansi On"));
}

}  // namespace

namespace {

std::string numbered(int from, int to) {
    std::string lines;
    for (int k = from; k <= to; ++k) lines += "row " + std::to_string(k) + "\n";
    return lines;
}

// Piped text still arriving: the first screen as soon as it is there, End
// waits for the rest with "Please wait..." until a key shows what has come,
// and once the input has ended End shows its last screenful.
TEST(TmuxTextView, PipeSeenAsItArrives) {
    TempDir dir;
    dir.write("part1", numbered(1, 30));
    dir.write("part2", numbered(31, 100));
    const std::string wait_for = "while [ ! -e " + dir.path() + "/";
    const std::string input = "(cat " + dir.path() + "/part1; " + wait_for + "go ]; do sleep 0.02; done; cat " +
                              dir.path() + "/part2)";
    auto pane = TmuxPane::program_reading(dir, 80, 12, input, {});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_row(0, "row 1"));
    ASSERT_TRUE(pane->wait_for_row(10, "row 11"));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_text("Please wait..."));
    pane->keys({"x"});
    ASSERT_TRUE(pane->wait_for_row(10, "row 30"));
    EXPECT_EQ(pane->capture().trimmed(0), "row 20");
    dir.write("go", "");
    // Once it has all come the percentage is a share of all of it: row 30
    // ends at byte 201 of 692.
    ASSERT_TRUE(pane->wait_for("the whole input", [](const PaneScreen& s) {
        return s.height() == 12 && s.trimmed(11).size() > 74 && s.trimmed(11).substr(74) == "29%";
    }));
    pane->keys({"End"});
    ASSERT_TRUE(pane->wait_for_row(10, "row 100"));
    EXPECT_EQ(pane->capture().trimmed(0), "row 90");
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// The cells of a row in reverse video as "^", trailing blanks cut.
std::string reversed_cells(const PaneScreen& s, int row) {
    std::string marks;
    for (const PaneCell& cell : s.rows[static_cast<std::size_t>(row)]) marks += cell.reverse ? '^' : ' ';
    marks.erase(marks.find_last_not_of(' ') + 1);
    return marks;
}

// F on `ls -la --color=always`: the line found goes to the top and every
// match on the screen shows in reverse video in its own colours, the
// directory's blue and bold kept; nothing else is reversed, and the marks
// stay on the screen PgUp brings back.
TEST(TmuxTextView, FindMarksEveryMatchOnTheScreen) {
    if (tool_missing("ls")) GTEST_SKIP() << "no ls";
    TempDir dir;
    run_command({"mkdir", dir.path() + "/list", dir.path() + "/list/ctool.d"});
    for (const char* name : {"atool", "btool", "plain", "zebra-tool"}) dir.write(std::string("list/") + name, "x");
    auto pane = TmuxPane::program_reading(dir, 100, 12, "cd " + dir.path() + "/list && LS_COLORS= ls -la --color=always", {});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_text("zebra-tool"));
    pane->keys({"F"});
    pane->type("TOOL");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for("atool at the top", [](const PaneScreen& s) {
        return s.height() == 12 && s.trimmed(0).size() > 5 && s.trimmed(0).substr(s.trimmed(0).size() - 5) == "atool";
    }));
    const PaneScreen s = pane->capture();
    const char* names[] = {"atool", "btool", "ctool.d", "plain", "zebra-tool"};
    for (int row = 0; row < 5; ++row) {
        const std::string text = s.trimmed(row);
        const std::size_t at = text.rfind(names[row]);
        ASSERT_NE(at, std::string::npos) << s.dump();
        const std::size_t tool = text.find("tool", at);
        const std::string want =
            tool == std::string::npos ? "" : std::string(tool, ' ') + "^^^^";
        EXPECT_EQ(reversed_cells(s, row), want) << "row " << row << "\n" << s.dump();
    }
    for (int row = 5; row < 11; ++row) EXPECT_EQ(reversed_cells(s, row), "") << "row " << row << "\n" << s.dump();
    const PaneCell* dir_match = cell_of(s, 2, "tool.d");
    ASSERT_NE(dir_match, nullptr);
    EXPECT_TRUE(dir_match->reverse);
    EXPECT_EQ(dir_match->fg, 4);
    EXPECT_TRUE(dir_match->bold);
    pane->keys({"PPage"});
    ASSERT_TRUE(pane->wait_for("the top again", [](const PaneScreen& s) { return s.trimmed(0).rfind("total", 0) == 0; }));
    const PaneScreen top = pane->capture();
    int marked_rows = 0;
    for (int row = 0; row < 11; ++row) marked_rows += reversed_cells(top, row).empty() ? 0 : 1;
    EXPECT_EQ(marked_rows, 4) << top.dump();
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// The same on the machine's own /usr/bin: every "root" on the screen is in
// reverse video and nothing else is, whatever the listing holds.
TEST(TmuxTextView, FindMarksEveryRootInUsrBin) {
    if (tool_missing("ls") || run_command({"test", "-d", "/usr/bin"}).status != 0) GTEST_SKIP() << "no ls or /usr/bin";
    TempDir dir;
    auto pane = TmuxPane::program_reading(dir, 250, 30, "ls -la --color=always /usr/bin", {});
    ASSERT_TRUE(in_text_view(*pane));
    ASSERT_TRUE(pane->wait_for_text("total"));
    pane->keys({"F"});
    pane->type("root");
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for("a line with root at the top", [](const PaneScreen& s) {
        return s.height() == 30 && s.text(0).find("root") != std::string::npos && !s.rows[0].empty() &&
               std::any_of(s.rows[0].begin(), s.rows[0].end(), [](const PaneCell& c) { return c.reverse; });
    }));
    const PaneScreen s = pane->capture();
    int marked = 0;
    for (int row = 0; row < 29; ++row) {
        const std::string text = s.text(row);
        std::string want(text.size(), ' ');
        for (std::size_t at = text.find("root"); at != std::string::npos; at = text.find("root", at + 1))
            want.replace(at, 4, "^^^^");
        want.erase(want.find_last_not_of(' ') + 1);
        bool ascii = true;
        for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (!ascii) continue;  // a name beyond ASCII: its bytes are not its cells
        EXPECT_EQ(reversed_cells(s, row), want) << "row " << row << "\n" << s.dump();
        marked += want.empty() ? 0 : 1;
    }
    EXPECT_GT(marked, 1) << s.dump();
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

// A CJK word typed into the Find prompt shows there and is found, marked
// on every row that holds it.
TEST(TmuxTextView, CjkWordInTheFindPrompt) {
    TempDir dir;
    const std::string file = dir.write("cjk.txt",
                                       "\xe7\xac\xac\xe4\xb8\x80\xe8\xa1\x8c\n"      // 第一行
                                       "\xe6\xb2\xa1\xe6\x9c\x89\n"                    // 没有
                                       "\xe4\xb8\xad\xe6\x96\x87\xe6\x96\x87\xe5\xad\x97\n"  // 中文文字
                                       "ab \xe4\xb8\xad\xe6\x96\x87\n");                // ab 中文
    auto pane = TmuxPane::program(dir, 80, 10, {file}, "tmux-256color", {"LANG=C.UTF-8"});
    ASSERT_TRUE(in_text_view(*pane));
    pane->keys({"F"});
    pane->type("\xe4\xb8\xad\xe6\x96\x87");
    ASSERT_TRUE(pane->wait_for_text("Find: \xe4\xb8\xad\xe6\x96\x87_"));
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->wait_for_row(0, "\xe4\xb8\xad\xe6\x96\x87\xe6\x96\x87\xe5\xad\x97"));
    const PaneScreen s = pane->capture();
    ASSERT_GE(s.height(), 2);
    // A wide character is one cell of the capture: the marks per character.
    EXPECT_EQ(reversed_cells(s, 0), "^^") << s.dump();
    EXPECT_EQ(reversed_cells(s, 1), "   ^^") << s.dump();
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

}  // namespace

namespace {

// The bytes of moves that scroll the text rows by several rows and mend
// what else changed (a match marked, one no longer), written through a real
// terminal: after each N, Up and Home the pane shows every row and every
// reversed cell as a fresh screen would.
TEST(TmuxTextView, ScrolledScreensMatchFreshOnes) {
    TempDir dir;
    const std::string file = dir.write("keys.txt",
                                       "alpha key one\nbeta\ngamma key and along tail here\ndelta\neps key\nzeta\n"
                                       "eta key theta key iota\nkappa\nlambda\nmu\nnu\nxi\n");
    auto pane = TmuxPane::program(dir, 20, 7, {"/u", file});  // too narrow for the status row's "Text"
    struct Step {
        std::vector<std::string> keys;
        std::vector<std::string> rows;      // the six text rows, trimmed
        std::vector<std::string> reversed;  // their reversed cells
    };
    const std::string k4 = "    ^^^", k6 = "      ^^^", k4_14 = "    ^^^       ^^^";
    const Step steps[] = {
        {{}, {"alpha key one", "beta", "gamma key and along", "tail here", "delta", "eps key"}, {"", "", "", "", "", ""}},
        {{"F", "k", "e", "y", "Enter"},
         {"gamma key and along", "tail here", "delta", "eps key", "zeta", "eta key theta key io"},
         {k6, "", "", k4, "", k4_14}},
        {{"N"}, {"eps key", "zeta", "eta key theta key io", "ta", "kappa", "lambda"}, {k4, "", k4_14, "", "", ""}},
        {{"N"}, {"eta key theta key io", "ta", "kappa", "lambda", "mu", "nu"}, {k4_14, "", "", "", "", ""}},
        {{"Up"}, {"zeta", "eta key theta key io", "ta", "kappa", "lambda", "mu"}, {"", k4_14, "", "", "", ""}},
        {{"Up", "Up"}, {"delta", "eps key", "zeta", "eta key theta key io", "ta", "kappa"}, {"", k4, "", k4_14, "", ""}},
        {{"Down"}, {"eps key", "zeta", "eta key theta key io", "ta", "kappa", "lambda"}, {k4, "", k4_14, "", "", ""}},
        {{"Home"}, {"alpha key one", "beta", "gamma key and along", "tail here", "delta", "eps key"}, {"", "", "", "", "", ""}},
    };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        const Step& step = steps[k];
        for (const std::string& key : step.keys) {
            if (key.size() == 1) {
                pane->type(key);
            } else {
                pane->keys({key});
            }
        }
        ASSERT_TRUE(pane->wait_for("the step's rows", [&](const PaneScreen& s) {
            if (s.height() != 7) return false;
            for (int r = 0; r < 6; ++r)
                if (s.trimmed(r) != step.rows[static_cast<std::size_t>(r)]) return false;
            return true;
        }));
        const PaneScreen s = pane->capture();
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(reversed_cells(s, r), step.reversed[static_cast<std::size_t>(r)]) << "row " << r << "\n" << s.dump();
    }
    pane->keys({"q"});
    EXPECT_EQ(pane->wait_exit(), std::optional<int>(0));
}

}  // namespace
