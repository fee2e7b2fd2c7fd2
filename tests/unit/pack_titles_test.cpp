// The list's SAUCE titles of members against the bounds that keep the list
// quick: no title for a member above 4 MiB, and at most 8 MiB unpacked per
// screen, the rows past that read at the next screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <vector>

#include "pack/pack_list.h"
#include "support/archive_fixtures.h"

namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

// A SAUCE record laid out by hand: "SAUCE00", title (35), author (20),
// group (20), date (8), file size (4), data type, file type, four type
// infos (8), comment count, flags, filler (22).
std::string sauce_record(const std::string& title) {
    std::string r = "SAUCE00";
    r += title + std::string(35 - title.size(), ' ');
    r += std::string(20, ' ') + std::string(20, ' ') + "19950201";
    r += std::string(4, '\0') + std::string("\x01\x01", 2) + std::string("\x50\x00\x19\x00\x00\x00\x00\x00", 8);
    r += std::string(24, '\0');
    return r;
}

// A member of exactly `size` bytes whose record names `title`.
std::string member_of(std::size_t size, const std::string& title) {
    const std::string record = std::string("\x1a").append(sauce_record(title));
    return std::string(size - record.size(), 'x') + record;
}

std::vector<std::string> titles(const PackList& list) {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < list.size(); ++k) out.push_back(list.entry(k).title);
    return out;
}

}  // namespace

// Sizes either side of 4 MiB: the record of the larger is never unpacked.
TEST(PackTitles, NoTitleAboveFourMiB) {
    Scratch dir;
    make_archive(dir / "big.zip", "zip",
                 {{"exactly.ans", member_of(4 * MIB, "Four MiB")},
                  {"above.ans", member_of(4 * MIB + 1, "One Byte More")},
                  {"small.ans", member_of(1000, "Small")}});
    const int fd = ::open((dir / "big.zip").c_str(), O_RDONLY | O_CLOEXEC);
    PackList list("big.zip", fd, list_archive(fd));
    list.read_titles(0, 3);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"Four MiB", "", "Small"}));
    // Passed over for good: another screen does not try again.
    list.read_titles(0, 3);
    EXPECT_EQ(titles(list)[1], "");
}

// Two members of 4 MiB use the screen's 8 MiB; the third row's title comes
// with the next screen, and the rows read already are not read again.
TEST(PackTitles, EightMiBPerScreen) {
    for (const char* kind : {"zip", "tar.gz"}) {
        SCOPED_TRACE(kind);
        Scratch dir;
        make_archive(dir / "pack", kind,
                     {{"a.ans", member_of(4 * MIB, "First")},
                      {"b.ans", member_of(4 * MIB, "Second")},
                      {"c.ans", member_of(200, "Third")},
                      {"d.ans", member_of(200, "Fourth")}});
        const int fd = ::open((dir / "pack").c_str(), O_RDONLY | O_CLOEXEC);
        PackList list("pack", fd, list_archive(fd));
        list.read_titles(0, 4);
        EXPECT_EQ(titles(list), (std::vector<std::string>{"First", "Second", "", ""}));
        list.read_titles(0, 4);
        EXPECT_EQ(titles(list), (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
    }
}
