// The list view and its keys on the memory screen: the list's rows and
// status row cell by cell, opening entries, stepping with > and <, ESC back
// to the list, q, and what cannot be opened said on the list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/pager.h"
#include "pack/pack_list.h"
#include "support/archive_fixtures.h"
#include "support/pager_session.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Screen {
    std::vector<ScreenCell> cells;
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < SCREEN_COLS; ++c) s += static_cast<char>(cell_char(cells[static_cast<std::size_t>(r * SCREEN_COLS + c)]));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    uint8_t attr(int r, int c) const { return cell_attr(cells[static_cast<std::size_t>(r * SCREEN_COLS + c)]); }
};

// Runs the list with these keys, an ESC or q ending them; the screen as
// the first code of each key is about to be read, and the last screen.
std::vector<Screen> run_pack(PackList& list, const std::vector<Codes>& keys, int rows = 24) {
    auto session = fresh_session(rows);
    TextConsole& console = session->console;
    std::vector<std::size_t> starts;
    std::size_t codes = 0;
    for (const Codes& key : keys) {
        starts.push_back(codes);
        for (uint8_t code : key) console.push_key(code);
        codes += key.size();
    }
    std::vector<Screen> screens;
    console.set_key_observer([&] {
        screens.push_back({std::vector<ScreenCell>(console.cells(), console.cells() + (rows + 1) * SCREEN_COLS)});
    });
    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index(allocate_page_index());
    view_pack(*session, list, stream, *index);
    EXPECT_EQ(console.keys_waiting(), 0u) << "the run ended before its last key";
    EXPECT_EQ(console.stray_writes(), 0);
    EXPECT_FALSE(stream.is_open());
    std::vector<Screen> at_keys;
    for (std::size_t start : starts)
        if (start < screens.size()) at_keys.push_back(screens[start]);
    return at_keys;
}

const Codes Q{'q'}, NEXT{'>'}, PREVIOUS{'<'}, DOT{'.'}, COMMA{','}, X{'x'};

std::unique_ptr<PackList> archive_list(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return std::make_unique<PackList>(path, fd, list_archive(fd));
}

}  // namespace

// The list screen: a row per member (FILE_ID.DIZ first), the chosen one
// reversed, the archive's name, "Entry N of M", the line and percentage.
TEST(PackView, TheListScreen) {
    Scratch dir;
    make_archive(dir / "pack.zip", "zip",
                 {{"one.ans", "first member\n"}, {"FILE_ID.DIZ", "the pack\n"}, {"two.ans", "second member\n"}});
    auto list = archive_list(dir / "pack.zip");
    const std::vector<Screen> s = run_pack(*list, {DOWN, ESC});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].row(0), list_row("FILE_ID.DIZ", "9"));
    EXPECT_EQ(s[0].row(1), list_row("one.ans", "13"));
    EXPECT_EQ(s[0].row(2), list_row("two.ans", "14"));
    EXPECT_EQ(s[0].row(3), "");
    EXPECT_EQ(s[0].row(24), " PACK.ZIP      Entry 1 of 3                                  Line 1       100%");
    for (int c = 0; c < SCREEN_COLS; ++c) {
        EXPECT_EQ(s[0].attr(0, c), 0x70) << c;
        EXPECT_EQ(s[0].attr(1, c), 0x07) << c;
    }
    EXPECT_EQ(s[1].row(24), " PACK.ZIP      Entry 2 of 3                                  Line 1       100%");
    EXPECT_EQ(s[1].attr(0, 5), 0x07);
    EXPECT_EQ(s[1].attr(1, 5), 0x70);
    EXPECT_EQ(s[0].attr(24, 1), 0x3B);
    EXPECT_EQ(s[0].attr(24, 15), 0x30);
}

// The percentage is the entries down to the bottom row of 100; a name is
// found below the chosen entry.
TEST(PackView, PercentageAndFind) {
    std::vector<std::string> names;
    for (int k = 0; k < 100; ++k) names.push_back("/nowhere/m" + std::to_string(k));
    names[0] = "/dev/null";
    names[70] = "/nowhere/the-one.ans";
    PackList list(names);
    const std::vector<Screen> s = run_pack(list, {PGDN, Codes{'F'}, Codes{'o', 'n', 'e', 13}, ESC});
    EXPECT_EQ(s[0].row(24), " (files)       Entry 1 of 100                                Line 1       24%");
    EXPECT_EQ(s[1].row(24), " (files)       Entry 25 of 100                               Line 25      48%");
    const Screen& found = s.back();
    EXPECT_EQ(found.row(24), " (files)       Entry 71 of 100                               Line 48      71%");
    EXPECT_EQ(found.row(23), list_row("/nowhere/the-one.ans", "missing"));
    EXPECT_EQ(found.attr(23, 0), 0x70);
    EXPECT_EQ(s[0].row(0), list_row("/dev/null", "not a file"));
}

// Enter opens the chosen member, with its place in the list on the status
// row; ESC comes back with it still chosen; > and < step without the list.
TEST(PackView, OpenStepAndGoBack) {
    Scratch dir;
    make_archive(dir / "pack.tar.gz", "tar.gz",
                 {{"art/one.ans", "first member\n"}, {"art/two.ans", "second member\n"}, {"three.ans", "third\n"}});
    auto list = archive_list(dir / "pack.tar.gz");
    const std::vector<Screen> s =
        run_pack(*list, {DOWN, ENTER, NEXT, NEXT, X, PREVIOUS, COMMA, COMMA, X, DOT, ESC, UP, ENTER, Q});
    // Each screen as the key below it is read: 0 the list, 1 after Down,
    // 2 two.ans, 3 three.ans, 4 the flash, 5 after the key it took, 6
    // two.ans, 7 one.ans, 8 the flash, 9 after its key, 10 two.ans, 11 the
    // list, 12 Up changes nothing there, 13 one.ans again.
    EXPECT_EQ(s[2].row(0), "second member");
    EXPECT_EQ(s[2].row(24), " TWO.ANS       Ansi On    Clrscr Off             2/3         Line 1       100%");
    EXPECT_EQ(s[2].attr(24, 49), 0x30);
    EXPECT_EQ(s[3].row(0), "third");
    EXPECT_EQ(s[4].row(24), " THREE.ANS     No next file.                     3/3         Line 1       100%");
    EXPECT_EQ(s[5].row(24), " THREE.ANS     Ansi On    Clrscr Off             3/3         Line 1       100%");
    EXPECT_EQ(s[6].row(0), "second member");
    EXPECT_EQ(s[7].row(0), "first member");
    EXPECT_EQ(s[8].row(24), " ONE.ANS       No previous file.                 1/3         Line 1       100%");
    EXPECT_EQ(s[9].row(0), "first member") << "the flash's key is used up";
    EXPECT_EQ(s[10].row(0), "second member");
    EXPECT_EQ(s[11].row(1), list_row("art/two.ans", "14"));
    EXPECT_EQ(s[11].attr(1, 0), 0x70) << "the entry last shown is chosen";
    EXPECT_EQ(s[11].row(24), " PACK.TAR.GZ   Entry 2 of 3                                  Line 1       100%");
    EXPECT_EQ(s[12].attr(0, 0), 0x70);
    EXPECT_EQ(s[13].row(0), "first member");
    EXPECT_EQ(s.size(), 14u) << "q left from the file";
}

// What cannot be opened is said on the list, with that entry chosen: a
// damaged member, an encrypted one, a name that is missing or no file.
TEST(PackView, RefusalsOnTheList) {
    Scratch dir;
    make_encrypted_zip(dir / "secret.zip", "hidden.ans", "not for you\n");
    auto secret = archive_list(dir / "secret.zip");
    const std::vector<Screen> s = run_pack(*secret, {ENTER, SPACE, ESC});
    EXPECT_EQ(s[1].row(24), " SECRET.ZIP    Cannot read this member.                      Line 1       100%");
    EXPECT_EQ(s[1].row(0), list_row("hidden.ans", "12"));
    EXPECT_EQ(s[2].row(24), " SECRET.ZIP    Entry 1 of 1                                  Line 1       100%");

    write_whole_file(dir / "a.ans", "file a\n");
    fs::create_directory(dir / "folder");
    PackList names({dir / "a.ans", dir / "gone.ans", dir / "folder"});
    const std::vector<Screen> t = run_pack(names, {ENTER, NEXT, SPACE, DOWN, ENTER, SPACE, Q});
    EXPECT_EQ(t[1].row(0), "file a");
    EXPECT_EQ(t[1].row(24).substr(0, 14), " A.ANS        ");
    EXPECT_EQ(t[2].row(24).substr(15, 15), ">>" + (dir / "gone.ans").substr(0, 13));
    EXPECT_EQ(t[2].attr(1, 0), 0x70);
    EXPECT_EQ(t[3].row(24).substr(15, 14), "Entry 2 of 3  ");
    EXPECT_EQ(t[4].row(24).substr(15, 14), "Entry 3 of 3  ");
    EXPECT_EQ(t[5].row(24).substr(15, 2), ">>");
}

// An archive among the command line's names opens as a list of its own;
// ESC from it goes back to the names, and ESC there leaves.
TEST(PackView, AnArchiveAmongTheNames) {
    Scratch dir;
    make_archive(dir / "inner.zip", "zip", {{"deep.ans", "deep member\n"}});
    write_whole_file(dir / "plain.ans", "plain file\n");
    PackList names({dir / "plain.ans", dir / "inner.zip"});
    const std::vector<Screen> s = run_pack(names, {DOWN, ENTER, ENTER, ESC, ESC, ESC});
    EXPECT_EQ(s[2].row(0), list_row("deep.ans", "12"));
    EXPECT_EQ(s[2].row(24), " INNER.ZIP     Entry 1 of 1                                  Line 1       100%");
    EXPECT_EQ(s[3].row(0), "deep member");
    EXPECT_EQ(s[3].row(24).substr(0, 14), " DEEP.ANS     ");
    EXPECT_EQ(s[4].row(24), " INNER.ZIP     Entry 1 of 1                                  Line 1       100%");
    EXPECT_EQ(s[5].row(24), " (files)       Entry 2 of 2                                  Line 1       100%");
    EXPECT_EQ(s.size(), 6u);
}

// Without a list, q does nothing and > and < only say there is no other file.
TEST(PackView, ASingleFileHasNoOtherFile) {
    PagerSession s("just one file\n");
    const std::size_t next = s.press(NEXT);
    const std::size_t after = s.press(Codes{'x'});
    const std::size_t previous = s.press(COMMA);
    s.press(Codes{'x'});
    s.run();
    EXPECT_EQ(s.at(next).status_area(), "No next file.");
    EXPECT_EQ(s.at(after).status_area(), "Ansi On    Clrscr Off");
    EXPECT_EQ(s.at(previous).status_area(), "No previous file.");
    EXPECT_EQ(s.last().row(0), "just one file");
}
