// The archive reader over archives made at run time: which files are
// archives, which entries are members, what a damaged archive still lists,
// and what a member's reader keeps, refuses and never writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "pack/archive.h"
#include "support/archive_fixtures.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Kind = FixtureEntry::Kind;

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

struct Listed {
    std::string name;
    int64_t size;
};

std::vector<Listed> listed(const ArchiveListing& listing) {
    std::vector<Listed> out;
    for (const ArchiveMember& m : listing.members) out.push_back({m.name, m.size});
    return out;
}

void expect_members(const ArchiveListing& listing, const std::vector<Listed>& want) {
    const std::vector<Listed> got = listed(listing);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].name, want[k].name) << "member " << k;
        EXPECT_EQ(got[k].size, want[k].size) << "member " << k;
    }
}

// Every file below `folder`, to show that nothing appeared.
std::set<std::string> files_under(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(e.path().string());
    return out;
}

std::string member_bytes(const MemberFile& file) {
    std::string bytes = read_descriptor(file.fd);
    ::close(file.fd);
    return bytes;
}

// Text that deflate cannot shrink to nothing, so damage lands in real data.
std::string varied_text(int lines, int seed) {
    std::string out;
    unsigned x = static_cast<unsigned>(seed) * 2654435761u + 1;
    for (int k = 0; k < lines; ++k) {
        x = x * 1103515245u + 12345u;
        out += "line " + std::to_string(k) + " of " + std::to_string(x % 100000) + "\n";
    }
    return out;
}

}  // namespace

// Only regular files are members, in the archive's order, with their
// folders in their names, whatever the kind of archive.
TEST(Archive, ListsTheRegularFilesInOrder) {
    const std::vector<FixtureEntry> entries = {
        {"FILE_ID.DIZ", "pack of the month\n"},
        {"art", "", Kind::folder},
        {"art/one.ans", std::string(1234, 'x')},
        {"art/two.ans", ""},
        {"link.ans", "art/one.ans", Kind::symlink},
        {"info.nfo", "n"},
    };
    for (const char* kind : {"zip", "zip-stored", "tar", "tar.gz", "tar.xz"}) {
        SCOPED_TRACE(kind);
        Scratch dir;
        make_archive(dir / "pack", kind, entries);
        OpenFile file(dir / "pack");
        const ArchiveListing listing = list_archive(file.fd());
        EXPECT_TRUE(listing.is_archive);
        EXPECT_FALSE(listing.damaged);
        expect_members(listing, {{"FILE_ID.DIZ", 18}, {"art/one.ans", 1234}, {"art/two.ans", 0}, {"info.nfo", 1}});
        const MemberFile one = read_member(file.fd(), listing.members[1]);
        ASSERT_EQ(one.status, MemberStatus::whole);
        EXPECT_EQ(member_bytes(one), std::string(1234, 'x'));
    }
}

TEST(Archive, AHardLinkIsNoMember) {
    Scratch dir;
    make_archive(dir / "pack.tgz", "tar.gz", {{"a.ans", "aaa"}, {"b.ans", "a.ans", Kind::hardlink}, {"c.ans", "c"}});
    OpenFile file(dir / "pack.tgz");
    expect_members(list_archive(file.fd()), {{"a.ans", 3}, {"c.ans", 1}});
}

// The content decides, never the name; what libarchive does not read as an
// archive (ARJ among them) is a file.
TEST(Archive, FilesThatAreNotArchives) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "Hello, world.\n"},
        {"an empty file", ""},
        {"a zip's signature and then noise", std::string("PK\x03\x04", 4) + std::string(200, '\x7f')},
        {"an end-of-zip record and nothing before it", std::string("PK\x05\x06", 4) + std::string(18, '\0')},
        {"an ARJ header", std::string("\x60\xea\x26\x00\x22\x0b\x01\x02\x10\x00\x02", 11) + std::string(300, 'a')},
        {"ANSI art", "\x1b[1;31mred\x1b[0m\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        write_whole_file(dir / "pack.zip", c.bytes);
        OpenFile file(dir / "pack.zip");
        const ArchiveListing listing = list_archive(file.fd());
        EXPECT_FALSE(listing.is_archive);
        EXPECT_TRUE(listing.members.empty());
    }
}

TEST(Archive, AGzippedTextIsAFile) {
    Scratch dir;
    write_whole_file(dir / "notes.txt", "just a note\n");
    ASSERT_EQ(std::system(("gzip -n " + (dir / "notes.txt")).c_str()), 0);
    OpenFile file(dir / "notes.txt.gz");
    EXPECT_FALSE(list_archive(file.fd()).is_archive);
}

// Cut in the third member's data: the members whose headers were read are
// listed, the cut one among them, and it cannot be read.
TEST(Archive, TruncatedZipListsTheHeadersBeforeTheCut) {
    Scratch dir;
    const std::string third(10000, 'c');
    make_archive(dir / "pack.zip", "zip-stored", {{"a.ans", "first"}, {"b.ans", "second"}, {"c.ans", third}, {"d.ans", "d"}});
    const std::string whole = read_whole_file(dir / "pack.zip");
    const std::size_t cut = whole.find(third) + 5000;
    write_whole_file(dir / "pack.zip", whole.substr(0, cut));

    OpenFile file(dir / "pack.zip");
    const ArchiveListing listing = list_archive(file.fd());
    EXPECT_TRUE(listing.is_archive);
    EXPECT_TRUE(listing.damaged);
    expect_members(listing, {{"a.ans", 5}, {"b.ans", 6}, {"c.ans", 10000}});
    const MemberFile first = read_member(file.fd(), listing.members[0]);
    ASSERT_EQ(first.status, MemberStatus::whole);
    EXPECT_EQ(member_bytes(first), "first");
    const MemberFile cut_member = read_member(file.fd(), listing.members[2]);
    EXPECT_EQ(cut_member.status, MemberStatus::unreadable);
    EXPECT_EQ(cut_member.fd, -1);
}

TEST(Archive, CutInsideTheFirstHeaderIsAFile) {
    Scratch dir;
    make_archive(dir / "pack.zip", "zip", {{"a-rather-long-name.ans", "first"}});
    write_whole_file(dir / "pack.zip", read_whole_file(dir / "pack.zip").substr(0, 20));
    OpenFile file(dir / "pack.zip");
    EXPECT_FALSE(list_archive(file.fd()).is_archive);
}

// Damaged compressed data, and an encrypted member: each is refused alone,
// and the members beside it still read.
TEST(Archive, MembersThatCannotBeRead) {
    Scratch dir;
    const std::string text = varied_text(3000, 2);
    make_archive(dir / "pack.zip", "zip", {{"a.ans", "fine"}, {"b.ans", text}, {"c.ans", "also fine"}});
    std::string bytes = read_whole_file(dir / "pack.zip");
    const std::size_t second = bytes.find("PK\x03\x04", 4);
    ASSERT_NE(second, std::string::npos);
    for (std::size_t k = 0; k < 16; ++k) bytes[second + 30 + 5 + 200 + k] ^= 0x55;
    write_whole_file(dir / "pack.zip", bytes);
    {
        OpenFile file(dir / "pack.zip");
        const ArchiveListing listing = list_archive(file.fd());
        ASSERT_EQ(listing.members.size(), 3u);
        EXPECT_EQ(read_member(file.fd(), listing.members[1]).status, MemberStatus::unreadable);
        const MemberFile after = read_member(file.fd(), listing.members[2]);
        ASSERT_EQ(after.status, MemberStatus::whole);
        EXPECT_EQ(member_bytes(after), "also fine");
    }

    // Stored data with one byte changed: only its checksum tells.
    make_archive(dir / "stored.zip", "zip-stored", {{"s.ans", "stored member data\n"}});
    std::string stored = read_whole_file(dir / "stored.zip");
    stored[stored.find("member data")] = 'M';
    write_whole_file(dir / "stored.zip", stored);
    {
        OpenFile file(dir / "stored.zip");
        const ArchiveListing listing = list_archive(file.fd());
        ASSERT_EQ(listing.members.size(), 1u);
        EXPECT_EQ(read_member(file.fd(), listing.members[0]).status, MemberStatus::unreadable);
    }

    make_encrypted_zip(dir / "secret.zip", "hidden.ans", "not for you\n");
    OpenFile file(dir / "secret.zip");
    const ArchiveListing listing = list_archive(file.fd());
    expect_members(listing, {{"hidden.ans", 12}});
    EXPECT_EQ(read_member(file.fd(), listing.members[0]).status, MemberStatus::unreadable);
}

// A gigabyte of zeros in a small zip: no more than the limit is ever kept.
TEST(Archive, ABombIsKeptToTheLimit) {
    Scratch dir;
    const int64_t gigabyte = int64_t{1} << 30;
    make_zero_bomb_zip(dir / "bomb.zip", "zeros.ans", gigabyte);
    EXPECT_LT(fs::file_size(dir / "bomb.zip"), 8u << 20);
    OpenFile file(dir / "bomb.zip");
    const ArchiveListing listing = list_archive(file.fd());
    expect_members(listing, {{"zeros.ans", gigabyte}});
    TmpdirFor tmpdir(dir.path());
    const MemberFile kept = read_member(file.fd(), listing.members[0]);
    ASSERT_EQ(kept.status, MemberStatus::cut);
    EXPECT_EQ(::lseek(kept.fd, 0, SEEK_END), int64_t{256} << 20);
    ::close(kept.fd);
}

// The member reader stops at its limit exactly: a member of the limit's size
// is whole, one byte more is cut.
TEST(Archive, TheLimitIsExact) {
    Scratch dir;
    make_archive(dir / "pack.tar", "tar", {{"ten.ans", "0123456789"}, {"eleven.ans", "0123456789A"}});
    OpenFile file(dir / "pack.tar");
    const ArchiveListing listing = list_archive(file.fd());
    const MemberFile ten = read_member(file.fd(), listing.members[0], 10);
    ASSERT_EQ(ten.status, MemberStatus::whole);
    EXPECT_EQ(member_bytes(ten), "0123456789");
    const MemberFile eleven = read_member(file.fd(), listing.members[1], 10);
    ASSERT_EQ(eleven.status, MemberStatus::cut);
    EXPECT_EQ(member_bytes(eleven), "0123456789");
}

// Names are only names: a long one, one of control bytes, one that climbs
// out of its folder. Reading them writes nothing anywhere but the unnamed
// temporary file.
TEST(Archive, HostileNamesAreOnlyNames) {
    const std::string long_name = std::string(3990, 'n') + "/long.ans";
    const std::string control_name = std::string("bell\x07\x1b[2J\x1b]0;x\x07.ans");
    for (const char* kind : {"zip", "tar.gz"}) {
        SCOPED_TRACE(kind);
        Scratch dir;
        Scratch spool;
        fs::create_directory(dir / "inside");
        make_archive(dir / "inside/pack", kind,
                     {{long_name, "L"}, {control_name, "C"}, {"../climbed.ans", "U"}, {"/etc/absolute.ans", "A"}});
        const std::set<std::string> before = files_under(dir.path());
        // Run from inside, so a name that climbs would land in the folder.
        const fs::path cwd = fs::current_path();
        fs::current_path(dir / "inside");
        TmpdirFor tmpdir(spool.path());

        OpenFile file(dir / "inside/pack");
        const ArchiveListing listing = list_archive(file.fd());
        ASSERT_EQ(listing.members.size(), 4u);
        EXPECT_EQ(listing.members[0].name, long_name);
        EXPECT_EQ(listing.members[1].name, control_name);
        EXPECT_EQ(listing.members[2].name, "../climbed.ans");
        const std::string want[] = {"L", "C", "U", "A"};
        for (std::size_t k = 0; k < 4; ++k) {
            const MemberFile got = read_member(file.fd(), listing.members[k]);
            ASSERT_EQ(got.status, MemberStatus::whole);
            EXPECT_TRUE(fs::is_empty(spool.path())) << "the temporary file has a name";
            EXPECT_EQ(member_bytes(got), want[k]);
        }
        fs::current_path(cwd);
        EXPECT_EQ(files_under(dir.path()), before);
        EXPECT_FALSE(fs::exists("/etc/absolute.ans"));
    }
}

TEST(Archive, AHundredThousandMembers) {
    Scratch dir;
    make_many_member_zip(dir / "many.zip", 100000);
    OpenFile file(dir / "many.zip");
    const ArchiveListing listing = list_archive(file.fd());
    ASSERT_EQ(listing.members.size(), 100000u);
    EXPECT_EQ(listing.members[99999].name, "m099999.txt");
    const MemberFile last = read_member(file.fd(), listing.members[99999]);
    ASSERT_EQ(last.status, MemberStatus::whole);
    EXPECT_EQ(member_bytes(last), "m099999.txt\n");
}

// An archive inside the archive is a member like any other: its bytes.
TEST(Archive, AnArchiveInsideIsAMember) {
    Scratch dir;
    make_archive(dir / "inner.zip", "zip", {{"deep.ans", "deep"}});
    const std::string inner = read_whole_file(dir / "inner.zip");
    make_archive(dir / "outer.tar.gz", "tar.gz", {{"inner.zip", inner}, {"top.ans", "top"}});
    OpenFile file(dir / "outer.tar.gz");
    const ArchiveListing listing = list_archive(file.fd());
    expect_members(listing, {{"inner.zip", static_cast<int64_t>(inner.size())}, {"top.ans", 3}});
    const MemberFile got = read_member(file.fd(), listing.members[0]);
    ASSERT_EQ(got.status, MemberStatus::whole);
    EXPECT_EQ(member_bytes(got), inner);
}

// The tails of the members asked for, in one pass, in any order asked.
TEST(Archive, TailsOfTheMembersAskedFor) {
    Scratch dir;
    make_archive(dir / "pack.zip", "zip",
                 {{"a.ans", varied_text(500, 1) + "END-A"}, {"b.ans", "short"}, {"c.ans", varied_text(20, 3) + "END-C"},
                  {"d.ans", std::string(100, 'd')}});
    OpenFile file(dir / "pack.zip");
    const ArchiveListing listing = list_archive(file.fd());
    const std::vector<const ArchiveMember*> wanted = {&listing.members[2], &listing.members[0], &listing.members[1],
                                                      &listing.members[3]};
    std::vector<std::string> tails(wanted.size(), "(none)");
    read_member_tails(file.fd(), wanted, 5, 1000, [&tails](std::size_t k, const std::string& tail) { tails[k] = tail; });
    EXPECT_EQ(tails[0], "END-C");
    EXPECT_EQ(tails[1], "(none)") << "longer than the limit";
    EXPECT_EQ(tails[2], "short");
    EXPECT_EQ(tails[3], "ddddd");
}

// The headers read a batch at a time, other passes over the same file
// between the batches (a member, the tails of others): every member comes,
// in order, and nothing reads as damage.
TEST(Archive, AScanInBatchesWithOtherPassesBetween) {
    Scratch dir;
    make_many_member_zip(dir / "many.zip", 5000);
    OpenFile file(dir / "many.zip");
    std::unique_ptr<ArchiveScan> rest;
    ArchiveListing listing = list_archive_start(file.fd(), 1000, rest);
    ASSERT_NE(rest, nullptr);
    EXPECT_GE(listing.members.size(), 1000u);
    EXPECT_LT(listing.members.size(), 5000u);
    std::vector<const ArchiveMember*> first_rows;
    for (std::size_t k = 0; k < 24; ++k) first_rows.push_back(&listing.members[k]);
    std::size_t tails = 0;
    read_member_tails(file.fd(), first_rows, 128, int64_t{4} << 20, [&](std::size_t, const std::string&) { ++tails; });
    EXPECT_EQ(tails, 24u);
    while (true) {
        const MemberFile some = read_member(file.fd(), listing.members[listing.members.size() / 2]);
        ASSERT_EQ(some.status, MemberStatus::whole);
        ::close(some.fd);
        if (!rest->read(listing.members, 700)) break;
    }
    EXPECT_FALSE(rest->damaged());
    ASSERT_EQ(listing.members.size(), 5000u);
    for (int k = 0; k < 5000; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "m%06d.txt", k);
        ASSERT_EQ(listing.members[static_cast<std::size_t>(k)].name, name);
        ASSERT_EQ(listing.members[static_cast<std::size_t>(k)].header, k);
    }
}
