// A long archive's list on the memory screen: its first screen shows before
// every header is read, the rest comes while the list waits, End and Find
// wait for it, a FILE_ID.DIZ met late still becomes the first row, and a
// list whose headers stop at damage says so and stays usable.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/pager.h"
#include "pack/pack_list.h"
#include "support/archive_fixtures.h"
#include "support/pager_session.h"
#include "support/test_support.h"

namespace {

struct Shot {
    std::vector<ScreenCell> cells;
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < SCREEN_COLS; ++c) s += static_cast<char>(cell_char(cells[static_cast<std::size_t>(r * SCREEN_COLS + c)]));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

// The list of the archive as start-up makes it, run with these keys; the
// screen as the first code of each key is about to be read.
std::vector<Shot> run_archive(const std::string& path, const std::vector<Codes>& keys) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::unique_ptr<ArchiveScan> rest;
    const ArchiveListing listing = list_pack(fd, rest);
    PackList list(path, fd, listing, std::move(rest));
    auto session = fresh_session(24);
    TextConsole& console = session->console;
    std::vector<std::size_t> starts;
    std::size_t codes = 0;
    for (const Codes& key : keys) {
        starts.push_back(codes);
        for (uint8_t code : key) console.push_key(code);
        codes += key.size();
    }
    std::vector<Shot> shots;
    console.set_key_observer([&] { shots.push_back({std::vector<ScreenCell>(console.cells(), console.cells() + 25 * SCREEN_COLS)}); });
    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index(allocate_page_index());
    view_pack(*session, list, stream, *index);
    EXPECT_EQ(console.stray_writes(), 0);
    std::vector<Shot> at_keys;
    for (std::size_t start : starts)
        if (start < shots.size()) at_keys.push_back(shots[start]);
    return at_keys;
}

std::string member(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "m%06d.txt", k);
    return name;
}

}  // namespace

// 100,000 members: the first screen has its rows before the last header is
// read; End waits for them all and shows the last; Enter opens it.
TEST(PackLoading, TheFirstScreenBeforeEveryHeader) {
    Scratch dir;
    make_many_member_zip(dir / "many.zip", 100000);
    const std::vector<Shot> s = run_archive(dir / "many.zip", {END, ENTER, ESC, ESC});
    ASSERT_EQ(s.size(), 4u);
    for (int r = 0; r < 24; ++r) EXPECT_EQ(s[0].row(r), list_row(member(r), "12")) << r;
    EXPECT_EQ(s[0].row(24).find("Entry 1 of 100000"), std::string::npos) << "every header read first: " << s[0].row(24);
    EXPECT_EQ(s[1].row(24), " MANY.ZIP      Entry 100000 of 100000                        Line 99977   100%");
    EXPECT_EQ(s[1].row(23), list_row(member(99999), "12"));
    EXPECT_EQ(s[2].row(0), member(99999));
    EXPECT_EQ(s[3].row(24), " MANY.ZIP      Entry 100000 of 100000                        Line 99977   100%");
}

// A FILE_ID.DIZ past the first screen's headers leads once it is read;
// Find meets a name past them after waiting for them.
TEST(PackLoading, AFileIdMetLateLeadsAndFindWaits) {
    Scratch dir;
    std::vector<FixtureEntry> entries;
    for (int k = 0; k < 4000; ++k) entries.push_back({member(k), "x"});
    entries.push_back({"FILE_ID.DIZ", "the pack\r\n"});
    entries.push_back({"the-last.ans", "last\r\n"});
    make_archive(dir / "late.zip", "zip", entries);
    const std::vector<Shot> s = run_archive(dir / "late.zip", {Codes{'F'}, Codes{'l', 'a', 's', 't', 13}, ESC});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].row(0), list_row(member(0), "1")) << "the first screen before the FILE_ID.DIZ is met";
    EXPECT_EQ(s[2].row(24), " LATE.ZIP      Entry 4002 of 4002                            Line 3979    100%");
    EXPECT_EQ(s[2].row(23), list_row("the-last.ans", "6"));
    EXPECT_EQ(s[2].row(22), list_row(member(3999), "1"));
}

// Headers that stop halfway: the members before the damage are listed,
// the status row says the list is damaged, and the list still moves and
// opens its members.
TEST(PackLoading, HeadersThatStopHalfwayAreMarked) {
    Scratch dir;
    std::vector<FixtureEntry> entries;
    for (int k = 0; k < 3000; ++k) entries.push_back({member(k), member(k) + "\n"});
    make_archive(dir / "cut.tar", "tar", entries);
    const std::string whole = read_whole_file(dir / "cut.tar");
    // Each member is a header block and a data block: 1,500 whole members
    // and half a header.
    write_whole_file(dir / "cut.tar", whole.substr(0, 1500 * 1024 + 256));
    const std::vector<Shot> s = run_archive(dir / "cut.tar", {END, ENTER, ESC, HOME, ESC});
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[1].row(24), " CUT.TAR       Entry 1500 of 1500, damaged                   Line 1477    100%");
    EXPECT_EQ(s[1].row(23), list_row(member(1499), "12"));
    EXPECT_EQ(s[2].row(0), member(1499));
    EXPECT_EQ(s[4].row(0), list_row(member(0), "12"));
}
