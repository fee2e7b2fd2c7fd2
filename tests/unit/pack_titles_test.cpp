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

// One screen unpacks at most 8 MiB: the rows past that, and the row whose
// member would cross it, get their titles with the next screen; the rows
// read already are not read again.
TEST(PackTitles, EightMiBPerScreen) {
    const struct {
        const char* what;
        std::vector<std::size_t> sizes;
        std::vector<std::string> first, second;  // the titles after one screen, after two
    } cases[] = {
        {"two members fill it", {4 * MIB, 4 * MIB, 200, 200}, {"T0", "T1", "", ""}, {"T0", "T1", "T2", "T3"}},
        {"the third would cross it", {4 * MIB, 3 * MIB, 3 * MIB, 200}, {"T0", "T1", "", ""}, {"T0", "T1", "T2", "T3"}},
        {"small members", {200, 300, 400, 500}, {"T0", "T1", "T2", "T3"}, {"T0", "T1", "T2", "T3"}},
    };
    for (const auto& c : cases) {
        for (const char* kind : {"zip", "tar.gz"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + kind);
            Scratch dir;
            std::vector<FixtureEntry> entries;
            for (std::size_t k = 0; k < c.sizes.size(); ++k)
                entries.push_back({std::string("m").append(std::to_string(k)).append(".ans"),
                                   member_of(c.sizes[k], std::string("T").append(std::to_string(k)))});
            make_archive(dir / "pack", kind, entries);
            const int fd = ::open((dir / "pack").c_str(), O_RDONLY | O_CLOEXEC);
            PackList list("pack", fd, list_archive(fd));
            list.read_titles(0, 4);
            EXPECT_EQ(titles(list), c.first);
            list.read_titles(0, 4);
            EXPECT_EQ(titles(list), c.second);
        }
    }
}
