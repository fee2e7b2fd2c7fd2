// Member names beyond ASCII: what the archive reader gives for a zip's name
// flagged UTF-8, a 7z's (UTF-16 inside), and a tar's plain bytes, whatever
// the program's locale; and how the list's code page 437 cells show each
// (the glyph bytes below are the PC's table, written out by hand).
#include <gtest/gtest.h>

#include <clocale>
#include <fcntl.h>
#include <locale.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/search_text.h"
#include "pack/archive.h"
#include "pack/pack_list.h"
#include "support/archive_fixtures.h"

namespace {

struct Case {
    const char* kind;
    std::string stored;  // the name as the fixture writes it
    std::string cells;   // the bytes of the row's name cells
};

// é 0x82, ï 0x8B, ☺ 0x01, Ñ 0xA5, ú 0xA3, Ç 0x80, ½ 0xAB, ░▒▓ 0xB0-0xB2,
// █ 0xDB; the CJK characters have no glyph.
const Case CASES[] = {
    {"zip", "caf\u00e9.ans", "caf\x82.ans"},
    {"zip", "\u00bd \u2591\u2592\u2593\u2588.ans", "\xab \xb0\xb1\xb2\xdb.ans"},
    {"7z", "na\u00efve \u263a \u65e5\u672c.ans", "na\x8bve \x01 ??.ans"},
    {"tar", "\u00d1and\u00fa/\u00c7a.ans", "\xa5" "and\xa3/\x80" "a.ans"},
    // Bytes that are not UTF-8 are the archive's code page 437 already.
    {"tar", "caf\x82.ans", "caf\x82.ans"},
    {"tar", "\xc9\xcd\xbb box.ans", "\xc9\xcd\xbb box.ans"},
};

std::string name_cells(const PackList& list, std::size_t k, std::size_t length) {
    ScreenCell cells[SCREEN_COLS];
    list.row_cells(k, 0x07, cells);
    std::string out;
    for (std::size_t c = 1; c <= length; ++c) out += static_cast<char>(cell_char(cells[c]));
    return out;
}

}  // namespace

// The reader gives each name's stored bytes (UTF-8 for the zip and the 7z),
// each member opens by it, and the program's locale is "C" after as before.
TEST(PackNames, TheReaderGivesNamesBeyondAscii) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.stored);
        Scratch dir;
        make_archive(dir / "pack", c.kind, {{c.stored, "art"}, {"plain.ans", "plain"}});
        const int fd = ::open((dir / "pack").c_str(), O_RDONLY | O_CLOEXEC);
        const ArchiveListing listing = list_archive(fd);
        ASSERT_EQ(listing.members.size(), 2u);
        EXPECT_EQ(listing.members[0].name, c.stored);
        EXPECT_EQ(listing.members[1].name, "plain.ans");
        const MemberFile member = read_member(fd, listing.members[0]);
        ASSERT_EQ(member.status, MemberStatus::whole);
        EXPECT_EQ(read_descriptor(member.fd), "art");
        ::close(member.fd);
        ::close(fd);
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
        EXPECT_EQ(::uselocale(locale_t{}), LC_GLOBAL_LOCALE) << "the thread keeps a locale of its own";
    }
}

// The list's cells: characters as their code page 437 glyphs, "?" where
// there is none, plain bytes as they are; F finds a name by its ASCII.
TEST(PackNames, TheListShowsTheCharacters) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.stored);
        Scratch dir;
        make_archive(dir / "pack", c.kind, {{"first.ans", "1"}, {c.stored, "art"}});
        const int fd = ::open((dir / "pack").c_str(), O_RDONLY | O_CLOEXEC);
        PackList list("pack", fd, list_archive(fd));
        ASSERT_EQ(list.size(), 2u);
        // One cell per character, and a blank after the last.
        EXPECT_EQ(name_cells(list, 1, c.cells.size() + 1), c.cells + " ");
        EXPECT_EQ(list.find(SearchText(".ans", 4)), 1);
    }
}

TEST(PackNames, FindMeetsTheAsciiOfANameBeyondIt) {
    Scratch dir;
    make_archive(dir / "pack.zip", "zip", {{"intro.ans", "1"}, {"caf\u00e9.ans", "2"}, {"na\u00efve.ans", "3"}});
    const int fd = ::open((dir / "pack.zip").c_str(), O_RDONLY | O_CLOEXEC);
    PackList list("pack.zip", fd, list_archive(fd));
    EXPECT_EQ(list.find(SearchText("CAF", 3)), 1);
    EXPECT_EQ(list.find(SearchText("ve.a", 4)), 2);
}
