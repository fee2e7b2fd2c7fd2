// The list model: which entries, in which order, each row as it reads on
// the screen, the moves of the choice and its window, and finding a name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "pack/pack_list.h"
#include "support/archive_fixtures.h"
#include "support/test_support.h"
#include "common/search_text.h"

namespace {

namespace fs = std::filesystem;

// A SAUCE record laid out by hand: "SAUCE00", title (35), author (20),
// group (20), date (8), file size (4), data type, file type, four type
// infos (8), comment count, flags, filler (22).
std::string sauce_record(const std::string& title, const std::string& author) {
    // The fields add up to 128 bytes (7 + 35 + 20 + 20 + 8 + 4 + 2 + 8 + 2 + 22), and the byte
    // counts expected in the tests below rest on that sum. A title over 35 characters or an author
    // over 20 would make the unsigned padding count wrap round, and the string constructor would
    // throw.
    std::string r = "SAUCE00";
    r += title + std::string(35 - title.size(), ' ');
    r += author + std::string(20 - author.size(), ' ');
    r += std::string(20, ' ') + "19950201";
    r += std::string(4, '\0');
    // The lengths are given here and in the next line because a bare literal would end at its
    // first zero byte. The type infos are 16-bit little-endian, so 50 00 19 00 reads as 80 and 25.
    r += std::string("\x01\x01", 2);
    r += std::string("\x50\x00\x19\x00\x00\x00\x00\x00", 8);
    r += std::string(2, '\0') + std::string(22, '\0');
    return r;
}

// Reads a row back as text and checks on the way that each cell carries the attribute asked for,
// blanks included.
std::string row_chars(const PackList& list, std::size_t k, uint8_t attr = 0x07) {
    ScreenCell cells[SCREEN_COLS];
    list.row_cells(k, attr, cells);
    std::string out;
    for (ScreenCell c : cells) {
        out += static_cast<char>(cell_char(c));
        EXPECT_EQ(cell_attr(c), attr);
    }
    // On an all-blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole string goes
    // and the result is empty.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

// Builds a listing with no archive behind it. Each member is 10 bytes long, which is the size the
// width test expects in its rows, and its header number is its place in the names given.
ArchiveListing listing_of(const std::vector<std::string>& names) {
    ArchiveListing listing;
    int32_t header = 0;
    for (const std::string& n : names) listing.members.push_back({n, 10, header++});
    listing.is_archive = true;
    return listing;
}

std::vector<std::string> order(const PackList& list) {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < list.size(); ++k) out.push_back(list.entry(k).name);
    return out;
}

}  // namespace

// Only a base name that is exactly FILE_ID.DIZ in any case counts. The one with the fewest folders
// moves to the front, the earlier one wins a tie, and the other entries keep their order. In the
// second case z/ and w/ both have one folder, so z/ leads and x/y/, though first in the archive,
// does not.
TEST(PackList, FileIdDizLeadsFromTheFewestFolders) {
    const struct {
        std::vector<std::string> members;
        std::vector<std::string> shown;
    } cases[] = {
        {{"a.ans", "art/file_id.diz", "File_Id.Diz", "b.ans", "FILE_ID.DIZ"},
         {"File_Id.Diz", "a.ans", "art/file_id.diz", "b.ans", "FILE_ID.DIZ"}},
        {{"x/y/FILE_ID.DIZ", "a.ans", "z/file_id.diz", "w/FILE_ID.DIZ"},
         {"z/file_id.diz", "x/y/FILE_ID.DIZ", "a.ans", "w/FILE_ID.DIZ"}},
        {{"a.ans", "FILE_ID.DIZ.bak", "MYFILE_ID.DIZ", "b.ans"}, {"a.ans", "FILE_ID.DIZ.bak", "MYFILE_ID.DIZ", "b.ans"}},
        {{"a.ans", "b.ans", "file_id.diz"}, {"file_id.diz", "a.ans", "b.ans"}},
    };
    for (const auto& c : cases) {
        // The descriptor is -1 because ordering needs the names alone and no member is opened.
        PackList list("pack.zip", -1, listing_of(c.members));
        EXPECT_EQ(order(list), c.shown);
        EXPECT_EQ(list.chosen(), 0u);
    }
}

// The field is ten characters, aligned right. Seven digits still show as bytes; from 10000000 on
// the size is in whole K, rounded down: 10000000 / 1024 = 9765.6 gives 9765K. A size of -1 is
// blank for a member, while the other two states show words in its place.
TEST(PackList, SizeColumn) {
    const struct {
        PackEntry::State state;
        int64_t size;
        const char* shown;
    } cases[] = {
        {PackEntry::State::member, 0, "         0"},
        {PackEntry::State::member, 1234, "      1234"},
        {PackEntry::State::member, 9999999, "   9999999"},
        {PackEntry::State::member, 10000000, "     9765K"},
        {PackEntry::State::member, int64_t{1} << 30, "  1048576K"},
        {PackEntry::State::member, -1, "          "},
        {PackEntry::State::missing, -1, "   missing"},
        {PackEntry::State::not_regular, -1, "not a file"},
    };
    for (const auto& c : cases) {
        PackEntry e;
        e.state = c.state;
        e.size = c.size;
        EXPECT_EQ(size_field(e), c.shown) << c.size;
    }
}

TEST(PackList, SauceTitleAndAuthor) {
    // The art ends with the 0x1A byte, and the record follows directly after it.
    const std::string art = "\x1b[31mart\x1a";
    const struct {
        std::string tail;
        const char* shown;
    } cases[] = {
        {art + sauce_record("Sunrise", "Ansi Artist"), "Sunrise by Ansi Artist"},
        {art + sauce_record("Only A Title", ""), "Only A Title"},
        {art + sauce_record("", "Nameless"), "by Nameless"},
        {art + sauce_record("", ""), ""},
        {art, ""},
        {sauce_record("Exactly A Record", "X").substr(1), ""},
    };
    // The record is looked for in the last 128 bytes of the tail. The last case drops the leading
    // "S", which leaves 127 bytes, too few for a record, so the title is empty.
    for (const auto& c : cases) EXPECT_EQ(sauce_title(c.tail), c.shown);
}

// Names of the command line: in order, the ones that cannot be viewed
// marked, titles read from the files' records, a name too long for columns
// 2 to 31 shown by its end after a "<".
TEST(PackList, RowsOfCommandLineNames) {
    Scratch dir;
    write_whole_file(dir / "a.ans", "plain\n");
    // The size expected below is 132: four bytes of art and 0x1A, then the 128 of the record.
    write_whole_file(dir / "b.ans", "art\x1a" + sauce_record("Night Sky Over The Harbour Lights", "Someone With A Name"));
    fs::create_directory(dir / "folder");
    PackList list({dir / "a.ans", dir / "gone.ans", dir / "folder", dir / "b.ans"});
    ASSERT_EQ(list.size(), 4u);
    // Titles are read in a separate step for a range of entries, so this has to come before the
    // rows are compared.
    list.read_titles(0, 4);
    const std::string a = dir / "a.ans";
    // The name has 30 columns, so a longer one keeps its last 29 characters behind the "<". The
    // scratch folder's path varies in length, hence the rule is worked out here.
    const auto cut = [](const std::string& s) { return s.size() <= 30 ? s : "<" + s.substr(s.size() - 29); };
    EXPECT_EQ(row_chars(list, 0), list_row(cut(a), "6"));
    EXPECT_EQ(row_chars(list, 1), list_row(cut(dir / "gone.ans"), "missing"));
    EXPECT_EQ(row_chars(list, 2), list_row(cut(dir / "folder"), "not a file"));
    // The title column runs out after "by", which cuts off the author. The other attribute, 0x70,
    // shows that the row takes the caller's colour.
    EXPECT_EQ(row_chars(list, 3, 0x70), list_row(cut(dir / "b.ans"), "132", "Night Sky Over The Harbour Lights by"));
}

// Members: folders in the name, bytes as they are (a control byte is a
// cell like any other, shown as its glyph), the title of a member's record.
TEST(PackList, RowsOfMembers) {
    Scratch dir;
    const std::string record = sauce_record("Pack Intro", "Group");
    const std::string long_name = "a-folder-with-a-long-name/and-a-longer-file-name.ans";
    make_archive(dir / "pack.zip", "zip",
                 {{"intro.ans", "\x1b[0mhi\x1a" + record}, {long_name, "x"}, {"ctl\x01\x1b\x07.ans", "y"}});
    const int fd = ::open((dir / "pack.zip").c_str(), O_RDONLY | O_CLOEXEC);
    const ArchiveListing listing = list_archive(fd);
    // The titles come out of the archive through this descriptor, so it has to be open when
    // read_titles runs.
    PackList list("pack.zip", fd, listing);
    list.read_titles(0, 3);
    // The 7 is the art before the record: four bytes of escape sequence, "hi" and 0x1A.
    EXPECT_EQ(row_chars(list, 0), list_row("intro.ans", std::to_string(7 + record.size()), "Pack Intro by Group"));
    EXPECT_EQ(row_chars(list, 1), list_row("<me/and-a-longer-file-name.ans", "1"));
    EXPECT_EQ(row_chars(list, 2), list_row("ctl\x01\x1b\x07.ans", "1"));
}

// The window is 24 rows high and both numbers count from 0. The window moves only as far as it
// must: 25 times Down puts the choice at 25 and the top at 25 - 23 = 2. A page moves both by 24,
// held within the list, so the last top is 100 - 24 = 76.
TEST(PackList, MovesOfTheChoiceAndTheWindow) {
    std::vector<std::string> names;
    for (int k = 0; k < 100; ++k) names.push_back(std::string("m").append(std::to_string(k)));
    enum Move { up, down, pgup, pgdn, home, end };
    const struct {
        const char* what;
        std::vector<Move> moves;
        std::size_t chosen, top;
    } cases[] = {
        {"start", {}, 0, 0},
        {"Up at the top", {up}, 0, 0},
        {"Down", {down, down}, 2, 0},
        {"Down past the window", std::vector<Move>(25, down), 25, 2},
        {"PgDn", {pgdn}, 24, 24},
        {"PgDn, Down", {pgdn, down}, 25, 24},
        {"PgDn to the end", {pgdn, pgdn, pgdn, pgdn, pgdn}, 99, 76},
        {"End", {end}, 99, 76},
        {"End, Up", {end, up}, 98, 76},
        {"End, PgUp", {end, pgup}, 75, 52},
        {"End, Home", {end, home}, 0, 0},
        {"Down at the end", {end, down}, 99, 76},
        {"PgUp near the top", {down, down, down, pgup}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, so that no choice or window carries over from the one before.
        PackList list("pack.zip", -1, listing_of(names));
        for (Move m : c.moves) {
            switch (m) {
            case up: list.line_up(24); break;
            case down: list.line_down(24); break;
            case pgup: list.page_up(24); break;
            case pgdn: list.page_down(24); break;
            case home: list.home(24); break;
            case end: list.end(24); break;
            }
        }
        EXPECT_EQ(list.chosen(), c.chosen);
        EXPECT_EQ(list.top(), c.top);
    }
    PackList list("pack.zip", -1, listing_of(names));
    // choose takes an index from 0, while the texts count from 1.
    list.choose(40, 24);
    EXPECT_EQ(list.entry_field(), "Entry 41 of 100");
    EXPECT_EQ(list.position(), "41/100");
}

// The search ignores case, starts at the entry after the chosen one and does not wrap round; -1
// means no match. With entry 1 chosen, its own match is passed over and entry 3 is found.
TEST(PackList, FindsANameAfterTheChosenOne) {
    PackList list("pack.zip", -1, listing_of({"intro.ans", "art/Sunrise.ans", "logo.ans", "more/sunrise2.ans"}));
    EXPECT_EQ(list.find(SearchText("SUNRISE", 7)), 1);
    list.choose(1, 24);
    EXPECT_EQ(list.find(SearchText("sunrise", 7)), 3);
    list.choose(3, 24);
    EXPECT_EQ(list.find(SearchText("sunrise", 7)), -1);
    EXPECT_EQ(list.find(SearchText("art/", 4)), -1) << "only after the chosen entry";
}

// The row at the terminal's width W: the name in 2 to W - 49, shown by its
// end after a "<" when longer; the size ending at W - 38. Rows written out
// by hand for each width (a terminal narrower than 80 gets 80).
TEST(PackList, RowsAtTheTerminalsWidth) {
    // The first name has 58 characters. Width 80 gives it 30 columns and width 100 gives 50, so
    // both cut it; width 120 gives 70 and it fits whole.
    PackList list("pack.zip", -1, listing_of({"Block to the Future/Luciano-OB-first-piece-of-the-pack.ans", "short.ans"}));
    const struct {
        int width;
        std::size_t entry;
        const char* row;  // trailing blanks cut
    } cases[] = {
        {80, 0, " <B-first-piece-of-the-pack.ans         10"},
        {60, 0, " <B-first-piece-of-the-pack.ans         10"},
        {100, 0, " <the Future/Luciano-OB-first-piece-of-the-pack.ans         10"},
        {120, 0, " Block to the Future/Luciano-OB-first-piece-of-the-pack.ans                     10"},
        {120, 1, " short.ans                                                                      10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // row_cells fills 80 cells even when told 60, so the buffer must not be smaller than that.
        std::vector<ScreenCell> cells(static_cast<std::size_t>(std::max(c.width, 80)));
        list.row_cells(c.entry, 0x07, cells.data(), c.width);
        std::string row;
        for (ScreenCell cell : cells) row += static_cast<char>(cell_char(cell));
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, c.row);
    }
}
