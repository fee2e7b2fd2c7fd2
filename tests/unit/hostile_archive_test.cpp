// Hostile archives against the reader and the list: a cabinet that leaves
// libarchive unusable after its first fatal answer (as it is and behind an
// "MZ" head), and a zip of damaged data. Every path that unpacks must end in
// a list or a refusal, never in libarchive's crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "pack/archive.h"
#include "pack/pack_list.h"
#include "support/archive_fixtures.h"

namespace {

const std::string UNNAMED_HEADER_CAB = std::string(HUEPAGER_FIXTURES) + "/unnamed-header.cab";

// The cabinet as it is, and behind the head of a program (an extractor
// that carries its cabinet), near and far from the start.
struct Variant {
    const char* what;
    std::string head;
};

const Variant VARIANTS[] = {
    {"cab", ""},
    {"behind MZ", "MZ" + std::string(62, '\x90')},
    {"behind MZ, 4 KiB in", "MZ" + std::string(4094, '\0')},
};

// A SAUCE record naming only its title, laid out by hand: "SAUCE00", title
// (35), author (20), group (20), date (8), file size (4), data type, file
// type, four type infos (8), comment count, flags, filler (22).
std::string sauce_record(const std::string& title) {
    std::string r = "\x1aSAUCE00" + title + std::string(35 - title.size(), ' ');
    r += std::string(40, ' ') + "19950201" + std::string(4, '\0') + "\x01\x01";
    r += std::string("\x50\x00\x19\x00\x00\x00\x00\x00", 8) + std::string(24, '\0');
    return r;
}

std::string variant_file(const Scratch& dir, const Variant& v) {
    const std::string path = dir / "pack.exe";
    write_whole_file(path, v.head + read_whole_file(UNNAMED_HEADER_CAB));
    return path;
}

}  // namespace

// The header without a name is left out; the two before it are listed with
// their names' bytes and the sizes their headers state.
TEST(HostileArchive, AHeaderWithoutANameIsNoMember) {
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.what);
        Scratch dir;
        const int fd = ::open(variant_file(dir, v).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const ArchiveListing listing = list_archive(fd);
        EXPECT_TRUE(listing.is_archive);
        ASSERT_EQ(listing.members.size(), 2u);
        EXPECT_EQ(listing.members[0].name, "FILE_ID.DIZ");
        EXPECT_EQ(listing.members[0].size, 8);
        EXPECT_EQ(listing.members[1].name, "AB\x07.txt");
        EXPECT_EQ(listing.members[1].size, 4);
        ::close(fd);
    }
}

// Every way the members' data is read: each member alone, the tails of all
// in one pass (the first member's data is a fatal answer), and the list's
// titles. The crash was in the pass that went on after that answer.
TEST(HostileArchive, ReadingTheDataEndsInARefusalOrTheBytes) {
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.what);
        Scratch dir;
        const int fd = ::open(variant_file(dir, v).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const ArchiveListing listing = list_archive(fd);
        ASSERT_EQ(listing.members.size(), 2u);

        const MemberFile first = read_member(fd, listing.members[0]);
        EXPECT_EQ(first.status, MemberStatus::unreadable) << "its data block is invalid";
        for (const ArchiveMember& m : listing.members) {
            const MemberFile got = read_member(fd, m);
            if (got.fd >= 0) ::close(got.fd);
        }

        std::vector<const ArchiveMember*> wanted;
        for (const ArchiveMember& m : listing.members) wanted.push_back(&m);
        std::vector<std::string> tails(wanted.size(), "(none)");
        read_member_tails(fd, wanted, 128, int64_t{1} << 20,
                          [&tails](std::size_t k, const std::string& tail) { tails[k] = tail; });
        EXPECT_EQ(tails[0], "(none)");

        PackList list("pack.exe", fd, listing);  // keeps and closes fd
        list.read_titles(0, list.size());
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list.entry(0).title, "");
        EXPECT_EQ(list.entry(1).title, "");
    }
}

// After the first member's fatal answer a pass must ask this libarchive
// nothing more: going on past the unnamed third header crashes it. A member
// asked for beyond the last header (a listing no longer in step with the
// file) takes a pass there; it finds nothing and ends.
TEST(HostileArchive, APassGoesNoFurtherOnAReaderThatFailed) {
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.what);
        Scratch dir;
        const int fd = ::open(variant_file(dir, v).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const ArchiveListing listing = list_archive(fd);
        ASSERT_EQ(listing.members.size(), 2u);
        const ArchiveMember beyond{"beyond.ans", 10, 3};
        std::vector<std::string> tails(2, "(none)");
        read_member_tails(fd, {&listing.members[0], &beyond}, 128, int64_t{1} << 20,
                          [&tails](std::size_t k, const std::string& tail) { tails[k] = tail; });
        EXPECT_EQ(tails, (std::vector<std::string>{"(none)", "(none)"}));
        ::close(fd);
    }
}

// A member whose data gives a fatal answer ends that pass, not the screen's
// titles: the next row's title is read by a pass of its own.
TEST(HostileArchive, TheRowAfterAFatalMemberGetsItsTitle) {
    Scratch dir;
    std::string text;
    for (int k = 0; k < 3000; ++k) text.append("line ").append(std::to_string(k * 7919 % 10007)).append("\n");
    make_archive(dir / "pack.zip", "zip",
                 {{"broken.ans", text}, {"next.ans", std::string("art").append(sauce_record("Next Piece"))}});
    std::string bytes = read_whole_file(dir / "pack.zip");
    for (std::size_t k = 60; k < 400; ++k) bytes[k] = static_cast<char>(bytes[k] ^ 0x55);  // inside the deflated data
    write_whole_file(dir / "pack.zip", bytes);
    const int fd = ::open((dir / "pack.zip").c_str(), O_RDONLY | O_CLOEXEC);
    const ArchiveListing listing = list_archive(fd);
    ASSERT_EQ(listing.members.size(), 2u);
    EXPECT_EQ(read_member(fd, listing.members[0]).status, MemberStatus::unreadable);
    PackList list("pack.zip", fd, listing);
    list.read_titles(0, 2);
    EXPECT_EQ(list.entry(0).title, "");
    EXPECT_EQ(list.entry(1).title, "Next Piece");
}
