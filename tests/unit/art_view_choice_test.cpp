// Which files open in the art view by themselves: every format but ANSI,
// and any file whose SAUCE record says it is character art, a binary screen
// or an XBin. A name that only says ANSI (or nothing) leaves the line view.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "art/file_kind.h"
#include "support/pager_session.h"

namespace {

using namespace std::string_literals;

std::string record(int data_type, int file_type) {
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    r[94] = static_cast<char>(data_type);
    r[95] = static_cast<char>(file_type);
    return "\x1a" + r;
}

struct ArtChoice {
    const char* name;
    std::string bytes;
    const char* file_name;
    bool art;
};

TEST(ArtViewChoice, OpensAsArt) {
    const std::vector<ArtChoice> choices = {
        {"XBin signature under a text name", "XBIN\x1a\x01\x00\x01\x00\x10\x00" "A\x07"s, "notes.txt", true},
        {"TundraDraw signature", "\x18TUNDRA24" "A"s, "x.ans", true},
        {"iCE Draw signature", "\x04" "1.4" + std::string(12, '\0'), "", true},
        {"a signature cut short is text", "XBI", "x.ans", false},
        {"the signature's text later in the file", " XBIN\x1a", "x.ans", false},
        {"plain text", "hello\n", "hello.txt", false},
        {"ANSI by name alone", "\x1b[31mred\n", "x.ANS", false},
        {"an .nfo without a record", "nfo\n", "release.nfo", false},
        {"a binary screen by name", "A\x07", "PIC.BIN", true},
        {"an XBin by name", "A\x07", "pic.xb", true},
        {"Artworx by name", "A\x07", "pic.adf", true},
        {"iCE Draw by name", "A\x07", "pic.Idf", true},
        {"TundraDraw by name", "A\x07", "pic.tnd", true},
        {"PCBoard by name", "@X1Fhi", "pic.pcb", true},
        {"record type 1 (character)", "art" + record(1, 1), "x.txt", true},
        {"record type 1, ASCII", "art" + record(1, 0), "", true},
        {"record type 1, PCBoard", "@X1F" + record(1, 4), "x.txt", true},
        {"record type 5 (binary text)", "A\x07" + record(5, 40), "x.txt", true},
        {"record type 6 (XBin)", "A\x07" + record(6, 0), "x.txt", true},
        {"record type 0 (none)", "art" + record(0, 0), "x.ans", false},
        {"record type 2 (bitmap)", "art" + record(2, 0), "x.ans", false},
        {"record type 8 (executable)", "art" + record(8, 0), "x.ans", false},
        {"a record cut short", "art" + record(1, 1).substr(0, 100), "x.ans", false},
    };
    for (const ArtChoice& c : choices) {
        SCOPED_TRACE(c.name);
        FixtureFile file(c.bytes);
        const int fd = ::open(file.path().c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(opens_as_art(fd, c.file_name), c.art);
        ::close(fd);
    }
}

// In the pager: art opens in the art view without /w; W leaves it for the
// line view, and a plain file opens in the line view.
TEST(ArtViewChoice, ArtOpensInTheArtView) {
    PagerSession art("\x1b[1;33mART" + record(1, 1));
    const std::size_t first = art.press({});
    const std::size_t line = art.press({'W'});
    art.run();
    EXPECT_EQ(art.at(first).art_mode, 1);
    EXPECT_EQ(art.at(first).status_area(), "Ansi On    Art On");
    EXPECT_EQ(art.at(first).at(0, 0), make_cell('A', 0x0E));
    EXPECT_EQ(art.at(line).status_area(), "Ansi On    Clrscr Off");

    PagerSession plain("\x1b[1;33mTEXT\n");
    plain.run();
    EXPECT_EQ(plain.last().art_mode, 0);
    EXPECT_EQ(plain.last().status_area(), "Ansi On    Clrscr Off");
}

}  // namespace

// The record is read once for a file as it stands: asked again it is the
// same; grown (as standard input grows), or another file under the same
// descriptor number, it is read afresh.
TEST(ArtViewChoice, FileKindReadOnceForEachFile) {
    std::string titled = record(1, 1);
    titled.replace(1 + 7, 3, "One");
    const std::string path = ::testing::TempDir() + "huepager_kinds.ans";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string first = "art" + titled;
    ASSERT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    FileKinds kinds;
    EXPECT_EQ(kinds.of(fd, "x.ans").sauce.title, "One");
    EXPECT_EQ(&kinds.of(fd, "x.ans"), &kinds.of(fd, "x.ans"));
    EXPECT_EQ(kinds.of(fd, "x.ans").size, static_cast<int64_t>(first.size()));

    titled.replace(1 + 7, 3, "Two");
    const std::string more = "more" + titled;
    ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    EXPECT_EQ(kinds.of(fd, "x.ans").sauce.title, "Two");
    ::close(fd);

    FixtureFile other("plain text\n");
    fd = ::open(other.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(kinds.of(fd, "x.ans").sauce.present);
    ::close(fd);
    ::unlink(path.c_str());
}
