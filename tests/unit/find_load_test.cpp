// F, N and L in the pager on the memory screen: the prompt's keys, the
// search through the file and the canvas with its bound and highlight, and
// loading another file with Tab completion and the start-up file rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/pager_session.h"

namespace {

// Plays scripted keys through the pager and compares the screens that result. A test queues key
// codes with press, which returns a number, calls run once to play them, and only then reads the
// screen that followed a press with at and that number. The page index and the console are reached
// through the same session, and settings are changed before run. Tests that load files by name sit
// in a scratch working directory, so that the relative names they type resolve there. A message
// such as "..not found!" stays until the next key code, which is why many scripts press a spare x.
const char* const INDICATORS_ON_OFF = "Ansi On    Clrscr Off";

// Adds no Enter, so a test can look at the prompt while it is still open. The cast keeps bytes
// above 127 as codes from 128 to 255 where char is signed.
Codes typed(const std::string& text) {
    Codes codes;
    for (char c : text) codes.push_back(static_cast<uint8_t>(c));
    return codes;
}

// The screen after these keys is the one the finished search leaves: the match at the top, or a
// message that takes the next code.
Codes find(const std::string& text) { return Codes{'F'} + typed(text) + ENTER; }

// numbered_lines with some lines replaced.
std::string lines_with(int n, const std::vector<std::pair<int, std::string>>& replaced) {
    std::string bytes;
    for (int k = 0; k < n; ++k) {
        std::string line = label(k);
        // Line numbers in the list count from 0, while line_number() counts from 1, so a text put
        // at 30 is found at 31. If a number is listed twice the last text wins, and numbers from n
        // up are ignored.
        for (const auto& [at, text] : replaced)
            if (at == k) line = text;
        bytes += line + "\n";
    }
    return bytes;
}

// A scratch folder that is the working directory while the test runs.
class InFolder {
public:
    InFolder() {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/huepager-folder-XXXXXX";
        if (::mkdtemp(name) == nullptr) std::abort();
        path_ = name;
        old_ = std::filesystem::current_path();
        // The working directory belongs to the whole process, so two of these must not overlap
        // unless they nest.
        std::filesystem::current_path(path_);
    }
    ~InFolder() {
        // Goes back first, since removing the folder while still in it would leave the process in
        // a directory that no longer exists.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    // A copy would delete the same folder a second time and reset the working directory early.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    // Creates no folders: the parent of a name like "beta/inner.txt" has to be made with folder()
    // first. The stream closes on return, so the bytes are on file before a session loads it.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out << bytes;
    }
    void folder(const std::string& name) const { std::filesystem::create_directories(path_ / name); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path old_;
};

// The keys must open a prompt and leave it open, because the test follows them with an ESC and
// expects that to close it.
struct PromptCase {
    const char* name;
    Codes keys;
    std::string shown;  // the message area while the prompt is open
};

TEST(FindLoad, PromptKeys) {
    // Eight characters more than the 32 a prompt shows. The find prompt refuses the last eight and
    // keeps characters 0 to 31; the load prompt takes all 40 and shows 8 to 39.
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    const std::vector<PromptCase> cases = {
        {"F opens the find prompt", {'F'}, "Find: _"},
        {"f too", {'f'}, "Find: _"},
        {"N before any search", {'N'}, "Find: _"},
        {"n too", {'n'}, "Find: _"},
        {"L opens the load prompt", {'L'}, "Load: _"},
        {"l too", {'l'}, "Load: _"},
        {"typing", typed("Fab c"), "Find: ab c_"},
        {"Backspace", typed("Fabc") + Codes{8}, "Find: ab_"},
        {"DEL", typed("Fabc") + Codes{127}, "Find: ab_"},
        {"Backspace on nothing", Codes{'F', 8, 8}, "Find: _"},
        {"an extended key is consumed whole", typed("Fa") + DOWN + F7 + typed("b"), "Find: ab_"},
        {"a NUL is an extended key's first code: the code after it goes too", typed("Fa") + Codes{0, 'x'} + typed("b"), "Find: ab_"},
        {"control codes and high bytes are not taken", typed("Fa") + Codes{1, 7, 31, 128, 200, 255} + typed("b"), "Find: ab_"},
        {"Tab in the find prompt does nothing", typed("Fa") + Codes{9} + typed("b"), "Find: ab_"},
        {"the find text stops at 32 characters", Codes{'F'} + typed(forty), "Find: " + forty.substr(0, 32) + "_"},
        {"the load prompt shows the last 32", Codes{'L'} + typed(forty), "Load: " + forty.substr(8) + "_"},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        PagerSession s(numbered_lines(100));
        const std::size_t open = s.press(c.keys);
        const std::size_t cancelled = s.press(ESC);
        s.run();
        const Snapshot& prompt = s.at(open);
        EXPECT_EQ(prompt.status_area(), c.shown);
        EXPECT_EQ(prompt.row_text(24).substr(0, 9), " TEST.ANS");
        EXPECT_EQ(prompt.line_number(), 1);
        EXPECT_FALSE(prompt.redrawn) << "typing redraws only the status row";
        for (int row = 0; row < 24; ++row) ASSERT_EQ(prompt.row(row), label(row));
        EXPECT_EQ(s.at(cancelled).status_area(), INDICATORS_ON_OFF);
        EXPECT_FALSE(s.at(cancelled).redrawn);
        EXPECT_EQ(s.at(cancelled).line_number(), 1);
    }
}

TEST(FindLoad, EnterOnNothingCancels) {
    PagerSession s(numbered_lines(100));
    const std::size_t after_find = s.press(Codes{'F'} + ENTER);
    // Text typed and then deleted counts as nothing, so Enter must not try to load a file with an
    // empty name.
    const std::size_t after_load = s.press(Codes{'L', 'x', 8} + ENTER);
    const std::size_t after_next = s.press(Codes{'N'});  // still no search: the prompt again
    s.press(ESC);
    s.run();
    EXPECT_EQ(s.at(after_find).status_area(), INDICATORS_ON_OFF);
    EXPECT_EQ(s.at(after_load).status_area(), INDICATORS_ON_OFF);
    EXPECT_FALSE(s.at(after_load).redrawn);
    EXPECT_EQ(s.at(after_next).status_area(), "Find: _");
}

// Line 100 is on page 4 (23 lines a page) as its line 8.
TEST(FindLoad, FoundOnALaterPage) {
    PagerSession s(numbered_lines(300));
    const std::size_t found = s.press(find("l00100"));
    const std::size_t next_key = s.press({'x'});
    s.run();
    const Snapshot& f = s.at(found);
    EXPECT_EQ(f.line_number(), 101);
    for (int row = 0; row < 24; ++row) EXPECT_EQ(f.row(row), label(100 + row));
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(s.index->entry[p], p * 23 * 7) << "entry " << p;
    EXPECT_EQ(s.index->entry[6], 0);
    for (int column = 0; column < 6; ++column) EXPECT_EQ(cell_attr(f.at(0, column)), 0x70) << column;
    // The label is 6 characters long, so column 6 is past the end of the text and the highlight
    // must stop before it.
    EXPECT_EQ(cell_attr(f.at(0, 6)), ATTR_BLANK);
    EXPECT_EQ(cell_attr(f.at(1, 0)), ATTR_TEXT);
    EXPECT_EQ(f.status_area(), INDICATORS_ON_OFF);

    // The next key ends the highlight, even one that draws nothing.
    const Snapshot& n = s.at(next_key);
    EXPECT_FALSE(n.redrawn);
    for (int column = 0; column < 6; ++column) EXPECT_EQ(n.at(0, column), make_cell(label(100)[column], ATTR_TEXT));
}

TEST(FindLoad, SearchKeepsTheSidewaysScrollAndStartsBelowTheTopLine) {
    PagerSession s(lines_with(100, {{0, "needle at the top"}, {40, "a needle"}, {41, "needle"}}));
    const std::size_t found = s.press(RIGHT * 2 + find("needle"));
    s.run();
    EXPECT_EQ(s.at(found).line_number(), 41);
    EXPECT_EQ(s.at(found).row(0), "needle");
    for (int column = 0; column < 6; ++column) EXPECT_EQ(cell_attr(s.at(found).at(0, column)), 0x70);
}

TEST(FindLoad, SearchNext) {
    PagerSession s(lines_with(200, {{30, "a Needle"}, {80, "NEEDLE"}}));
    const std::size_t first = s.press(find("needle"));
    const std::size_t second = s.press({'N'});
    const std::size_t none = s.press({'n'});
    const std::size_t dismissed = s.press({'x'});
    s.run();
    EXPECT_EQ(s.at(first).line_number(), 31);
    EXPECT_EQ(cell_attr(s.at(first).at(0, 2)), 0x70);
    EXPECT_EQ(s.at(second).line_number(), 81);
    EXPECT_EQ(s.at(second).status_area(), INDICATORS_ON_OFF);
    EXPECT_EQ(cell_attr(s.at(second).at(0, 0)), 0x70);
    EXPECT_EQ(s.at(none).status_area(), "..not found!");
    EXPECT_EQ(s.at(none).line_number(), 81);
    EXPECT_EQ(s.at(dismissed).status_area(), INDICATORS_ON_OFF);
    EXPECT_EQ(s.at(dismissed).line_number(), 81);
}

TEST(FindLoad, NotFoundAndTheKeyThatDismissesIt) {
    PagerSession s(numbered_lines(100));
    const std::size_t flash = s.press(DOWN * 3 + find("zzz"));
    const std::size_t down = s.press(DOWN);  // the flash takes the 0, the pager the 80
    s.run();
    EXPECT_EQ(s.at(flash).status_area(), "..not found!");
    EXPECT_EQ(s.at(flash).line_number(), 4);
    EXPECT_FALSE(s.at(flash).redrawn);
    EXPECT_EQ(s.at(down).line_number(), 5);
    EXPECT_EQ(s.at(down).status_area(), INDICATORS_ON_OFF);
}

// A line of 1020 x and "needle" reads as 1022 bytes ("x...xne") and then
// "edle": the match would span two lines.
TEST(FindLoad, NoMatchAcrossTheLineSplit) {
    const std::string bytes = "top\n" + std::string(1020, 'x') + "needle\nend\n";
    struct Case {
        const char* text;
        int32_t top;  // 1-based line number, 0 for not found
    } cases[] = {{"needle", 0}, {"edle", 3}, {"xne", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PagerSession s(bytes);
        const std::size_t after = s.press(find(c.text));
        // The message holds the pager until a key comes, so only the case without a match needs
        // one more.
        if (c.top == 0) s.press({'x'});
        s.run();
        if (c.top == 0) {
            EXPECT_EQ(s.at(after).status_area(), "..not found!");
        } else {
            EXPECT_EQ(s.at(after).line_number(), c.top);
        }
    }
}

// At 3 text rows a page is 2 lines: lines 25998 and 25999 are on page
// 12999, the last of the index; line 26000 would be on page 13000.
TEST(FindLoad, TheSearchStopsAtTheLastPageOfTheIndex) {
    struct Case {
        const char* name;
        int needle_at;  // -1 for none
        const char* flash;
        int32_t top;
    } cases[] = {
        {"nothing to find", -1, "File too big..!", 1},
        {"on the last page of the index", 25999, nullptr, 26000},
        {"just past it", 26000, "File too big..!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (int k = 0; k < 26010; ++k) bytes += k == c.needle_at ? "needle\n" : "x\n";
        // The second argument is the number of text rows. A page is one line less than that, as
        // the last line of a page is repeated at the top of the next.
        PagerSession s(bytes, 3);
        const std::size_t after = s.press(find("needle"));
        if (c.flash != nullptr) s.press({'x'});
        s.run();
        EXPECT_EQ(s.at(after).line_number(), c.top);
        if (c.flash != nullptr) {
            EXPECT_EQ(s.at(after).status_area(), c.flash);
            EXPECT_FALSE(s.at(after).redrawn);
        }
        // The lines before the needle are 2 bytes each and a page is 2 lines, so page p starts at
        // byte 4p, up to 51996 for the last entry. The index is filled this far whether or not the
        // search succeeds.
        EXPECT_EQ(s.index->entry[12999], 12999 * 4);
        for (int p : {1, 2, 500, 12998}) EXPECT_EQ(s.index->entry[p], p * 4) << "entry " << p;
    }
}

// 3 MB of lines: the search shows that it runs, and the file shrinks
// while it does.
TEST(FindLoad, LongSearchAnnouncedAndAFileThatShrinksMeanwhile) {
    std::string bytes;
    for (int k = 0; k < 60000; ++k) bytes += std::string(49, 'a' + k % 26) + "\n";
    bytes += "needle\n";
    PagerSession s(bytes);
    const std::size_t flash = s.press(find("needle"));
    const std::size_t dismissed = s.press({'x'});
    const std::size_t home = s.press(HOME);
    std::vector<std::string> shown;
    s.session().console.set_present_observer([&] {
        // Cuts the 14 characters of "Please wait..." out of the status row, which is why the
        // indicators appear below as "Ansi On    Clr".
        shown.push_back(row_trimmed(s.session().console, s.session().settings.text_rows).substr(15, 14));
        if (shown.back() == "Please wait...") {
            // The needle starts at byte 3000000, so cutting the file to 100 bytes in mid-search
            // removes it and the search must end as not found. Two lines of 50 bytes survive,
            // which are the two rows that Home shows at the end.
            ASSERT_EQ(::truncate(s.path().c_str(), 100), 0);
        }
    });
    s.run();
    // The observer holds a reference to `shown`, which is destroyed before the session, so it is
    // taken off while both still exist.
    s.session().console.set_present_observer(nullptr);
    // Loading; the prompt gone as the search starts; the long search.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], "Ansi On    Clr");
    EXPECT_EQ(shown[2], "Please wait...");
    EXPECT_EQ(s.at(flash).status_area(), "..not found!");
    EXPECT_EQ(s.at(dismissed).status_area(), INDICATORS_ON_OFF);
    EXPECT_EQ(s.at(home).row(0), std::string(49, 'a'));
    EXPECT_EQ(s.at(home).row(1), "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(s.at(home).row(2), "");
}

// Canvas row k reads "R0k" and then dots, as one file line that the wrap
// breaks up; row 60 is coloured.
TEST(FindLoad, SearchInTheArtView) {
    std::string bytes;
    for (int k = 0; k < 100; ++k) {
        char row[16];
        std::snprintf(row, sizeof row, "R%03d", k);
        if (k == 60) {
            // The colour codes take no columns: the row is still 4 + 76 = 80 wide, and the rows
            // after it stay lined up.
            bytes += "\x1b[1;33;44mR060\x1b[0m" + std::string(76, '.');
        } else {
            bytes += row + std::string(76, '.');
        }
    }
    PagerSession s(bytes);
    s.session().settings.art_mode = 1;
    const std::size_t found = s.press(find("r050"));
    const std::size_t again = s.press({'n'});
    s.press({'x'});
    const std::size_t coloured_found = s.press(HOME + find("R060"));
    // R000 is on the top row after Home, and the search starts below it, so this text is not found
    // although it is on the screen.
    const std::size_t above = s.press(HOME + find("r000"));
    s.press({'x'});
    s.run();
    EXPECT_EQ(s.at(found).line_number(), 51);
    EXPECT_EQ(s.at(found).row(0).substr(0, 4), "R050");
    for (int column = 0; column < 4; ++column) EXPECT_EQ(cell_attr(s.at(found).at(0, column)), 0x70);
    EXPECT_EQ(cell_attr(s.at(found).at(0, 4)), ATTR_TEXT);
    EXPECT_EQ(s.at(found).status_area(), "Ansi On    Art On");
    EXPECT_EQ(s.at(again).status_area(), "..not found!");
    EXPECT_EQ(s.at(coloured_found).line_number(), 61);
    // The highlight swaps the two halves of a cell's attribute: bright yellow on blue is 0x1E and
    // becomes 0xE1.
    for (int column = 0; column < 4; ++column) EXPECT_EQ(cell_attr(s.at(coloured_found).at(0, column)), 0xE1);
    EXPECT_EQ(cell_attr(s.at(coloured_found).at(0, 4)), ATTR_TEXT);
    EXPECT_EQ(s.at(above).status_area(), "..not found!");
    EXPECT_EQ(s.at(above).line_number(), 1);
}

TEST(FindLoad, LoadAnotherFile) {
    // Declared before the session, so it is destroyed after it and the working directory stays
    // valid for the whole run.
    InFolder folder;
    std::string second;
    for (int k = 0; k < 50; ++k) second += "second " + std::to_string(k) + "\n";
    folder.write("Second file.txt", second);
    PagerSession s(numbered_lines(300), 24, 0, 1);  // ANSI off, clear-screen on
    // End first moves the view far into the old file, so that a position or a last line kept
    // across the load would show up below.
    const std::size_t loaded = s.press(END + Codes{'L'} + typed("Second file.txt") + ENTER);
    const std::size_t paged = s.press(PGDN);
    s.run();
    const Snapshot& l = s.at(loaded);
    EXPECT_EQ(l.row_text(24).substr(0, 15), " SECOND FILE.TX");
    EXPECT_EQ(l.status_area(), s.at(0).status_area()) << "the modes and their indicators as they were";
    EXPECT_EQ(l.status_area(), "Ansi Off    Clrscr On");
    EXPECT_EQ(l.ansi_enabled, 0);
    EXPECT_EQ(l.clrscr_mode, 1);
    EXPECT_EQ(l.line_number(), 1);
    EXPECT_EQ(l.last_line, LAST_LINE_UNKNOWN);
    EXPECT_EQ(l.row(0), "second 0");
    EXPECT_EQ(l.row(23), "second 23");
    // 24 lines of the 50: 10 lines of 9 bytes, 14 of 10 bytes.
    EXPECT_EQ(l.percent(), std::to_string((10 * 9 + 14 * 10) * 100 / second.size()) + "%");
    EXPECT_EQ(s.index->entry[0], 0);
    EXPECT_EQ(s.index->entry[1], 10 * 9 + 13 * 10);
    EXPECT_EQ(s.index->entry[2], 10 * 9 + 36 * 10);  // by the PgDn after the load
    for (int p = 3; p < 14; ++p) EXPECT_EQ(s.index->entry[p], 0) << "entry " << p;
    EXPECT_EQ(s.at(paged).row(0), "second 23");
    EXPECT_EQ(s.at(paged).row(27 - 23), "second 27");
}

TEST(FindLoad, LoadInTheArtViewShowsTheNewArt) {
    InFolder folder;
    // PIC and 77 dots fill the 80 columns, so the wrap alone puts SECOND ROW on the next row.
    folder.write("pic.ans", "\x1b[31mPIC" + std::string(77, '.') + "SECOND ROW");
    PagerSession s(numbered_lines(30));
    s.session().settings.art_mode = 1;
    const std::size_t loaded = s.press(DOWN + Codes{'L'} + typed("pic.ans") + ENTER);
    s.run();
    const Snapshot& l = s.at(loaded);
    EXPECT_EQ(l.status_area(), "Ansi On    Art On");
    EXPECT_EQ(l.row_text(24).substr(0, 8), " PIC.ANS");
    EXPECT_EQ(l.row(0), "PIC" + std::string(77, '.'));
    // ANSI numbers red 1, while in the cell's attribute red is 4.
    EXPECT_EQ(cell_attr(l.at(0, 0)), 0x04);
    EXPECT_EQ(l.row(1), "SECOND ROW");
    EXPECT_EQ(l.line_number(), 1);
}

TEST(FindLoad, LoadRefusals) {
    InFolder folder;
    folder.folder("adir");
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a load that
    // did so before checking the file type would hang the test.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    // With the ">>" in front, the name alone overruns the message area, so the message is cut
    // after 39 characters and its ending never shows.
    const std::string long_name = "a-name-of-fifty-characters-that-is-not-there.txt..";
    struct Case {
        std::string name;
        std::string flash;
    } cases[] = {
        {"missing.txt", ">>missing.txt file not found."},
        {"adir", ">>adir is not a regular file."},
        {"adir/", ">>adir/ is not a regular file."},
        {"fifo", ">>fifo is not a regular file."},
        {long_name, ">>a-name-of-fifty-characters-that-is-no"},
        {"/", ">>/ is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagerSession s(numbered_lines(100));
        const std::size_t flash = s.press(Codes{'L'} + typed(c.name) + ENTER);
        const std::size_t down = s.press(DOWN);
        s.run();
        EXPECT_EQ(s.at(flash).status_area(), c.flash);
        EXPECT_FALSE(s.at(flash).redrawn);
        // The file being viewed stays, and the Down that dismissed the
        // flash moves it.
        EXPECT_EQ(s.at(down).row_text(24).substr(0, 9), " TEST.ANS");
        EXPECT_EQ(s.at(down).row(0), label(1));
        EXPECT_EQ(s.at(down).status_area(), INDICATORS_ON_OFF);
    }
}

// A file that exists but cannot be read counts as not found. Root reads
// anything, so the load runs in a child that has given root up.
TEST(FindLoad, LoadOfAnUnreadableFile) {
    InFolder folder;
    folder.write("locked.txt", "locked\n");
    // mkdtemp makes the folder accessible to its owner only. Without this the child could not
    // enter it after giving up root, and the load would fail because of the folder and not the
    // file.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((folder.path() / "locked.txt").c_str(), 0), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to go first: once setuid has given root up, the process may no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        // The child leaves through _exit, which runs no destructors. The inner block therefore
        // ends the session before that, while the scratch folder is left for the parent to remove.
        int status = 3;
        {
            PagerSession s(numbered_lines(100));
            const std::size_t flash = s.press(Codes{'L'} + typed("locked.txt") + ENTER);
            const std::size_t down = s.press(DOWN);
            s.run();
            // Failures recorded in the child stay in its own memory, so they have to be folded
            // into the exit status for the parent to see them.
            const bool ok = s.at(flash).status_area() == ">>locked.txt file not found." && s.at(down).row(0) == label(1) &&
                            !::testing::Test::HasFailure();
            status = ok ? 0 : 1;
        }
        ::_exit(status);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status means something only after a normal exit. A child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong screen, 2: could not give up root";
}

// A name of 255 bytes, the longest a file may have, and the same file
// loaded again.
TEST(FindLoad, LoadTheLongestNameAndTheSameFileAgain) {
    InFolder folder;
    const std::string longest = std::string(251, 'n') + ".txt";
    folder.write(longest, "the longest name\n");
    PagerSession s(numbered_lines(100));
    // The prompt is full at 255 characters, so "more" must be refused; otherwise the 32 characters
    // shown would end with it, and Enter would look for another name.
    const std::size_t prompt = s.press(Codes{'L'} + typed(longest) + typed("more"));
    const std::size_t loaded = s.press(ENTER);
    const std::size_t again = s.press(Codes{'L'} + typed(longest) + ENTER);
    s.run();
    EXPECT_EQ(s.at(prompt).status_area(), "Load: " + longest.substr(255 - 32) + "_");
    EXPECT_EQ(s.at(loaded).row(0), "the longest name");
    EXPECT_EQ(s.at(loaded).row_text(24).substr(0, 15), " NNNNNNNNNNNNNN");
    EXPECT_EQ(s.at(again).row(0), "the longest name");
    EXPECT_EQ(s.at(again).line_number(), 1);
}

// The second text is what the prompt holds after one Tab. Where both are the same, Tab has to
// leave the text alone.
struct CompletionCase {
    std::string typed;
    std::string completed;
};

TEST(FindLoad, TabCompletion) {
    InFolder folder;
    folder.write("alpha.ans", "alpha\n");
    folder.write("alphabet.txt", "alphabet\n");
    folder.folder("beta");
    folder.write("beta/inner.txt", "inner\n");
    folder.write(".hidden", "hidden\n");
    folder.write("space name.txt", "spaced\n");
    // The target is relative to the link's own folder. Completion follows the link, so "li" gets
    // the slash of a folder.
    std::filesystem::create_directory_symlink("beta", folder.path() / "link");
    folder.folder("big");
    // The names run from n00000 to n09999, so they share "n0" and no more. That is what "big/"
    // completes to, while "big/n1" matches nothing.
    for (int k = 0; k < 10000; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "big/n%05d", k);
        folder.write(name, "");
    }
    // Tab extends the text to the longest beginning that the matching names share. "al" matches
    // alpha.ans and alphabet.txt and becomes "alpha"; "alpha." matches one file and becomes its
    // full name. A single matching folder also gets a slash, so that the next Tab looks inside it.
    const std::vector<CompletionCase> cases = {
        {"al", "alpha"},
        {"alpha.", "alpha.ans"},
        {"b", "b"},  // beta and big
        {"be", "beta/"},
        {"beta/", "beta/inner.txt"},
        {"beta/i", "beta/inner.txt"},
        {"z", "z"},
        {"", ""},
        {".", "."},  // ., .. and .hidden
        {".h", ".hidden"},
        {"..", "../"},
        {"sp", "space name.txt"},
        {"li", "link/"},
        {"nowhere/x", "nowhere/x"},
        {"alpha.ans/", "alpha.ans/"},
        {"big/n0999", "big/n0999"},
        {"big/n09999", "big/n09999"},
        {"big/n1", "big/n1"},
        {"big/", "big/n0"},
    };
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        PagerSession s(numbered_lines(100));
        const std::size_t after = s.press(Codes{'L'} + typed(c.typed) + Codes{9});
        s.press(ESC);
        s.run();
        EXPECT_EQ(s.at(after).status_area(), "Load: " + c.completed + "_");
    }

    // Completed, then loaded: Tab twice into the folder.
    PagerSession s(numbered_lines(100));
    const std::size_t loaded = s.press(Codes{'L', 'b', 'e', 9, 9} + ENTER);
    s.run();
    EXPECT_EQ(s.at(loaded).row(0), "inner");
    // The status row shows the file's own name without the folder it was loaded from.
    EXPECT_EQ(s.at(loaded).row_text(24).substr(0, 10), " INNER.TXT");
}

}  // namespace
