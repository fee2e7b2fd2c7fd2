// A long archive's list on the memory screen: its first screen shows before
// every header is read, the rest comes while the list waits, End and Find
// wait for it, a FILE_ID.DIZ met late still becomes the first row, and a
// list whose headers stop at damage says so and stays usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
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
std::vector<Shot> run_archive(const std::string& path, const std::vector<Codes>& keys, std::vector<Shot>* all = nullptr) {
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
    if (all != nullptr) *all = shots;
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

namespace {

// The size of the unnamed file this process holds open in `folder`, or -1.
long long held_size(const std::string& folder) {
    long long size = -1;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (error || target.rfind(folder + "/", 0) != 0) continue;
        struct stat st;
        if (::stat(fd.path().c_str(), &st) == 0) size = std::max<long long>(size, st.st_size);
    }
    return size;
}

// TMPDIR pointed at a folder of the test's for as long as it lives.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& path) {
        const char* before = std::getenv("TMPDIR");
        had_ = before != nullptr;
        if (had_) before_ = before;
        ::setenv("TMPDIR", path.c_str(), 1);
    }
    ~TemporaryFolder() {
        if (had_) {
            ::setenv("TMPDIR", before_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    bool had_ = false;
    std::string before_;
};

std::string member_lines(int count) {
    std::string text;
    char line[32];
    for (int k = 0; k < count; ++k) {
        std::snprintf(line, sizeof line, "line %07d of the member\n", k);
        text += line;
    }
    return text;
}

}  // namespace

// A member of 5 MiB: its first screen shows with a small part of it kept,
// the rest is unpacked while the view waits, and End shows its last line
// with all of it kept.
TEST(PackLoading, AMemberShowsBeforeItIsWhole) {
    Scratch dir;
    const std::string text = member_lines(200000);  // 27 bytes a line
    make_archive(dir / "big.zip", "zip", {{"note.txt", "a note\n"}, {"big.txt", text}});
    std::filesystem::create_directory(dir / "tmp");
    TemporaryFolder tmp(dir / "tmp");
    const int fd = ::open((dir / "big.zip").c_str(), O_RDONLY | O_CLOEXEC);
    std::unique_ptr<ArchiveScan> rest;
    PackList list(dir / "big.zip", fd, list_pack(fd, rest), std::move(rest));
    auto session = fresh_session(24);
    TextConsole& console = session->console;
    for (const Codes& key : {DOWN, ENTER, Codes{'x'}, END, Codes{'x'}}) for (uint8_t code : key) console.push_key(code);
    std::vector<Shot> shots;
    std::vector<long long> held;
    console.set_key_observer([&] {
        shots.push_back({std::vector<ScreenCell>(console.cells(), console.cells() + 25 * SCREEN_COLS)});
        held.push_back(held_size(dir / "tmp"));
    });
    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index(allocate_page_index());
    view_pack(*session, list, stream, *index);
    // A screen as each code is read: Down and End are two codes each, so
    // the member shows at code 3 and End's screen at code 6.
    ASSERT_GE(shots.size(), 7u);
    EXPECT_EQ(shots[3].row(0), "line 0000000 of the member");
    EXPECT_GT(held[3], 0);
    EXPECT_LT(held[3], static_cast<long long>(text.size()) / 8) << "the member unpacked whole before its first screen";
    EXPECT_EQ(shots[6].row(14), "line 0199999 of the member");
    EXPECT_EQ(shots[6].row(24), " BIG.TXT       Ansi On    Clrscr Off             2/2         Line 199986  100%");
    EXPECT_EQ(held[6], static_cast<long long>(text.size()));
}

// A member larger than a title is read for, its data cut short: the first
// screen shows, and once the unpacking meets the cut the status row says
// so; the list is still there behind it.
TEST(PackLoading, AMemberDamagedFurtherOnSaysSo) {
    Scratch dir;
    const std::string text = member_lines(240000);  // 6 MiB
    make_archive(dir / "cut.zip", "zip-stored", {{"big.txt", text}});
    const std::string whole = read_whole_file(dir / "cut.zip");
    write_whole_file(dir / "cut.zip", whole.substr(0, whole.size() / 2));
    std::vector<Shot> all;
    const std::vector<Shot> s = run_archive(dir / "cut.zip", {ENTER, Codes{'x'}}, &all);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[1].row(0), "line 0000000 of the member");
    // Once the keys are used up the unpacking goes on and meets the cut.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[2].row(24), " BIG.TXT       Damaged member: shown up to the damage.       Line 1       0%");
    EXPECT_EQ(all[2].row(0), "line 0000000 of the member");
}

// A member beyond the size titles are read for, whose name makes it art (a
// binary screen): its first screenful is unpacked, the format seen, and
// then the rest before the art view shows it.
TEST(PackLoading, AMemberThatIsArtIsUnpackedWholeFirst) {
    Scratch dir;
    std::string screen;
    for (int k = 0; k < 160 * 1024 * 40; ++k) screen += k % 2 == 0 ? 'A' : '\x1e';  // 'A' in yellow on blue
    make_archive(dir / "art.zip", "zip", {{"wide.bin", screen}});
    const std::vector<Shot> s = run_archive(dir / "art.zip", {ENTER, Codes{'x'}});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].row(0), std::string(80, 'A'));
    EXPECT_EQ(cell_attr(s[1].cells[0]), 0x1E);
}
