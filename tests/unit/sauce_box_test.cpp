// The SAUCE record on the memory screen: the box on S in every view and its
// removal, "No SAUCE record." without one, the title on the art view's
// status row, and B turning iCE colours over. Expected rows are written out
// here byte for byte, code page 437 box lines included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sauce_box.h"
#include "support/pager_session.h"

namespace {

using namespace std::string_literals;

// A record with every field: data type, file type, width and height, flags
// and font name as given; the comment count is that of `comments`.
std::string record(const std::string& title, int data_type, int file_type, int width, int height, int flags,
                   const std::string& font, const std::vector<std::string>& comments = {}) {
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    auto text = [&r](std::size_t at, std::size_t length, const std::string& value) {
        std::string field = value;
        field.resize(length, ' ');
        r.replace(at, length, field);
    };
    text(7, 35, title);
    text(42, 20, "Artist");
    text(62, 20, "The Group");
    text(82, 8, "19950214");
    r[90] = 0x39, r[91] = 0x30;  // 12345 bytes
    r[94] = static_cast<char>(data_type);
    r[95] = static_cast<char>(file_type);
    r[96] = static_cast<char>(width & 0xFF), r[97] = static_cast<char>(width >> 8);
    r[98] = static_cast<char>(height & 0xFF), r[99] = static_cast<char>(height >> 8);
    r[104] = static_cast<char>(comments.size());
    r[105] = static_cast<char>(flags);
    r.replace(106, font.size(), font);
    std::string block;
    if (!comments.empty()) {
        block = "COMNT";
        for (std::string line : comments) {
            line.resize(64, ' ');
            block += line;
        }
    }
    return "\x1a" + block + r;
}

// One row of the box as drawn from column 6 to 73, light grey on blue.
std::string box_row(const std::string& inner) {
    std::string text = inner;
    text.resize(64, ' ');
    return "\xBA " + text + " \xBA";
}
std::string field_row(const std::string& label, const std::string& value) {
    std::string text = label;
    text.resize(12, ' ');
    return box_row(text + value);
}

std::string cells_text(const Snapshot& s, int row, int from, int count) {
    std::string text;
    for (int c = from; c < from + count; ++c) text += static_cast<char>(cell_char(s.at(row, c)));
    return text;
}

// The screens are the same but for the key observer's marker.
bool same_screen(const Snapshot& a, const Snapshot& b) {
    for (std::size_t i = 0; i < a.cells.size(); ++i)
        if (a.cells[i] != b.cells[i] && a.cells[i] != MARKER && b.cells[i] != MARKER) return false;
    return true;
}

constexpr uint8_t BOX = 0x17;  // light grey on blue

TEST(SauceBox, EveryFieldCommentsAndControlBytesThenTheScreenBack) {
    const std::string title = "Dusk\x01\x1b[2J\x07"s;  // control bytes kept as glyphs
    PagerSession s("\x1b[31mRED\x1b[0m line\r\n" +
                   record(title, 1, 1, 80, 25, 1, "IBM VGA 850", {"first comment", "second \x0c comment"}));
    const std::size_t before = s.press({});
    const std::size_t boxed = s.press({'S'});
    const std::size_t closed = s.press(PGDN);  // closes the box and does nothing else
    s.run();
    const Snapshot& box = s.at(boxed);
    // 13 lines and two borders, in the middle of 24 rows.
    const std::vector<std::string> rows = {
        "\xC9" + std::string(29, '\xCD') + " SAUCE " + std::string(30, '\xCD') + "\xBB",
        field_row("Title", title),
        field_row("Author", "Artist"),
        field_row("Group", "The Group"),
        field_row("Date", "1995-02-14"),
        field_row("Format", "ANSI"),
        field_row("Size", "80 x 25"),
        field_row("Font", "IBM VGA 850"),
        field_row("Characters", "code page 850"),
        field_row("iCE colours", "yes"),
        field_row("File size", "12345 bytes"),
        box_row("Comments"),
        box_row("first comment"),
        box_row("second \x0c comment"),
        "\xC8" + std::string(66, '\xCD') + "\xBC",
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = 4 + static_cast<int>(i);
        SCOPED_TRACE(row);
        EXPECT_EQ(cells_text(box, row, 6, 68), rows[i]);
        for (int c = 6; c < 74; ++c) EXPECT_EQ(cell_attr(box.at(row, c)), BOX) << "column " << c;
        EXPECT_EQ(box.at(row, 5), s.at(before).at(row, 5)) << "left of the box";
        EXPECT_EQ(box.at(row, 74), s.at(before).at(row, 74)) << "right of the box";
    }
    EXPECT_EQ(box.row(0), "RED line");
    EXPECT_EQ(box.row(3), "");
    EXPECT_EQ(box.row(19), "");
    EXPECT_TRUE(same_screen(s.at(closed), s.at(before))) << "the key that closed it moved nothing";
}

// An XBin of this size, every cell drawn by runs of one cell repeated.
std::string xbin_runs(int width, int height) {
    std::string art = "XBIN\x1a"s + static_cast<char>(width & 0xFF) + static_cast<char>(width >> 8) +
                      static_cast<char>(height & 0xFF) + static_cast<char>(height >> 8) + "\x10\x04"s;
    for (int left = width * height; left > 0; left -= 64) art += static_cast<char>(0xC0 | (std::min(left, 64) - 1)) + "#\x1E"s;
    return art;
}

struct BoxCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // those that differ from the line view's ANSI record
};

// The format and the character set as the box names them.
TEST(SauceBox, FormatAndCharacterSet) {
    const std::vector<BoxCase> cases = {
        {"an Amiga font", "text" + record("", 1, 1, 80, 25, 0, "Amiga Topaz 1"),
         {field_row("Format", "ANSI"), field_row("Font", "Amiga Topaz 1"), field_row("Characters", "Amiga ISO 8859-1"),
          field_row("iCE colours", "no")}},
        {"no font name", "text" + record("", 1, 1, 80, 25, 0, ""),
         {field_row("Format", "ANSI"), field_row("Font", ""), field_row("Characters", "code page 437")}},
        {"an XBin with its own font",
         "XBIN\x1a\x01\x00\x01\x00\x01\x02"s + std::string(256, '\0') + "A\x07" + record("", 6, 0, 1, 1, 0, "IBM VGA"),
         {field_row("Format", "XBin"), field_row("Size", "1 x 1"),
          field_row("Characters", "own font, shown as code page 437")}},
        {"a binary screen by its type", "A\x07" + record("", 5, 40, 0, 0, 0, "IBM VGA"),
         {field_row("Format", "binary screen"), field_row("Size", "80 x 1")}},
        // The art's own size where the record's fields are left 0: the
        // XBin header's, and a binary screen's width from the record's type
        // with the rows its cells fill, the last one as far as it goes.
        {"an XBin of 180 x 44 by its header", xbin_runs(180, 44) + record("", 6, 0, 0, 0, 0, ""),
         {field_row("Format", "XBin"), field_row("Size", "180 x 44")}},
        {"an XBin of 300 x 260 by its header", xbin_runs(300, 260) + record("", 6, 0, 0, 0, 0, ""),
         {field_row("Size", "300 x 260")}},
        {"a binary screen of 400 columns", std::string(2000, '\x1E') + record("", 5, 200, 0, 0, 0, ""),
         {field_row("Format", "binary screen"), field_row("Size", "400 x 3")}},
        {"a binary screen whose type gives no width", std::string(322, '\x1E') + record("", 5, 0, 0, 0, 0, ""),
         {field_row("Format", "binary screen"), field_row("Size", "160 x 2")}},
        {"a binary screen's SUB before the record is no cell", std::string(161, '\x1E') + record("", 5, 40, 0, 0, 0, ""),
         {field_row("Size", "80 x 1")}},
        {"a height past 255", "text" + record("", 1, 1, 80, 300, 0, ""), {field_row("Size", "80 x 300")}},
    };
    for (const BoxCase& t : cases) {
        SCOPED_TRACE(t.name);
        PagerSession s(t.bytes);
        const std::size_t boxed = s.press({'s'});
        s.press({'x'});
        s.run();
        std::vector<std::string> shown;
        for (int row = 0; row < 24; ++row) shown.push_back(cells_text(s.at(boxed), row, 6, 68));
        for (const std::string& line : t.lines)
            EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
    }
}

// Each format by its own name, the file's kind found as the pager finds it:
// by the name's extension, the signature or the record's file type.
TEST(SauceBox, FormatNames) {
    const struct {
        const char* name;
        std::string bytes;
        const char* format;
    } cases[] = {
        {"piece.adf", "\x01" + std::string(192 + 4096, '\0') + "A\x07" + record("", 1, 0, 80, 1, 0, ""), "Artworx"},
        {"piece.idf", "\x04" "1.4"s + std::string(8, '\0') + "A\x07" + std::string(4096 + 48, '\0') +
                          record("", 1, 0, 80, 1, 0, ""),
         "iCE Draw"},
        {"piece.tnd", "\x18TUNDRA24A" + record("", 1, 8, 80, 1, 0, ""), "TundraDraw"},
        {"tundra.ans", "\x18TUNDRA24A" + record("", 1, 1, 80, 1, 0, ""), "TundraDraw"},
        {"piece.pcb", "@X1FA" + record("", 1, 4, 80, 1, 0, ""), "PCBoard"},
        {"pcboard.txt", "@X1FA" + record("", 1, 4, 80, 1, 0, ""), "PCBoard"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        FixtureFile file(t.bytes);
        const int fd = ::open(file.path().c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const FileKind kind = read_file_kind(fd, t.name);
        ::close(fd);
        const std::vector<std::string> lines = sauce_box_lines(kind, 22);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ("\xBA" + lines[4] + "\xBA", field_row("Format", t.format));
    }
}

// More comment lines than rows: as many as fit and a count of the rest.
TEST(SauceBox, CommentsPastTheScreen) {
    std::vector<std::string> comments;
    for (int k = 0; k < 30; ++k) comments.push_back("comment " + std::to_string(k));
    PagerSession s("art" + record("", 1, 1, 80, 25, 0, "", comments));
    const std::size_t boxed = s.press({'S'});
    s.press({'x'});
    s.run();
    const Snapshot& box = s.at(boxed);
    EXPECT_EQ(cells_text(box, 0, 6, 68).substr(0, 1), "\xC9");
    EXPECT_EQ(cells_text(box, 11, 6, 68), box_row("Comments"));
    EXPECT_EQ(cells_text(box, 12, 6, 68), box_row("comment 0"));
    EXPECT_EQ(cells_text(box, 21, 6, 68), box_row("comment 9"));
    EXPECT_EQ(cells_text(box, 22, 6, 68), box_row("... 20 more comment lines"));
    EXPECT_EQ(cells_text(box, 23, 6, 68).substr(0, 1), "\xC8");
}

TEST(SauceBox, NoRecordFlashes) {
    PagerSession s("plain text\n");
    const std::size_t before = s.press({});
    const std::size_t flashed = s.press({'S'});
    const std::size_t after = s.press({'x'});
    s.run();
    EXPECT_EQ(s.at(flashed).status_area(), "No SAUCE record.");
    EXPECT_EQ(s.at(after).status_area(), "Ansi On    Clrscr Off");
    EXPECT_TRUE(same_screen(s.at(after), s.at(before)));
}

// In the art view the record's title, cut to 14 columns, stands in place
// of the name; the line view shows the name.
TEST(SauceBox, TitleOnTheArtViewsStatusRow) {
    PagerSession s("art" + record("A very long title indeed", 1, 1, 80, 25, 0, ""));
    const std::size_t art = s.press({});
    const std::size_t line = s.press({'W'});
    const std::size_t back = s.press({'W'});
    s.run();
    EXPECT_EQ(s.at(art).row_text(24).substr(0, 16), " A very long tiA");
    EXPECT_EQ(cell_attr(s.at(art).at(24, 1)), ATTR_STATUS_NAME);
    EXPECT_EQ(s.at(line).row_text(24).substr(0, 16), " TEST.ANS      A");
    EXPECT_EQ(s.at(back).row_text(24).substr(0, 16), " A very long tiA");
}

// Blink on blue, on 30 rows of a multi-page picture: B turns iCE colours
// on (a bright blue background, bit 7) and off again, where the view is.
TEST(SauceBox, BTurnsIceColoursOverInPlace) {
    std::string bytes;
    for (int k = 0; k < 30; ++k) bytes += "\x1b[5;44mX" + std::to_string(k) + "\x1b[0m\r\n";
    PagerSession s(bytes);
    s.session().settings.art_mode = 1;
    const std::size_t paged = s.press(PGDN);
    const std::size_t on = s.press({'B'});
    const std::size_t off = s.press({'b'});
    const std::size_t after_w = s.press({'W', 'W', 'B'});
    s.run();
    EXPECT_EQ(s.at(paged).at(0, 0), make_cell('X', 0x17));
    EXPECT_EQ(s.at(paged).status_area(), "Ansi On    Art On");
    EXPECT_EQ(s.at(on).at(0, 0), make_cell('X', 0x97));
    EXPECT_EQ(s.at(on).at(0, 1), make_cell('2', 0x97));
    EXPECT_EQ(s.at(on).line_number(), 24);
    EXPECT_EQ(s.at(on).status_area(), "Ansi On    Art On iCE");
    EXPECT_EQ(s.at(off).at(0, 0), make_cell('X', 0x17));
    EXPECT_EQ(s.at(off).status_area(), "Ansi On    Art On");
    EXPECT_EQ(s.at(after_w).at(0, 0), make_cell('X', 0x97));
}

// A record's iCE flag shows " iCE"; B turns it off. On an XBin, whose
// backgrounds take all 16 whatever, B changes nothing and " iCE" shows.
TEST(SauceBox, BOnARecordsIceAndOnAnXBin) {
    PagerSession flagged("\x1b[5;41mX" + record("", 1, 1, 80, 25, 1, ""));
    const std::size_t flag_on = flagged.press({});
    const std::size_t turned_off = flagged.press({'B'});
    flagged.run();
    EXPECT_EQ(flagged.at(flag_on).at(0, 0), make_cell('X', 0xC7));
    EXPECT_EQ(flagged.at(flag_on).status_area(), "Ansi On    Art On iCE");
    EXPECT_EQ(flagged.at(turned_off).at(0, 0), make_cell('X', 0x47));
    EXPECT_EQ(flagged.at(turned_off).status_area(), "Ansi On    Art On");

    PagerSession xbin("XBIN\x1a\x02\x00\x01\x00\x10\x00"s + "A\x9F" + "B\x1E");
    const std::size_t shown = xbin.press({});
    const std::size_t pressed = xbin.press({'B'});
    xbin.run();
    EXPECT_EQ(xbin.at(shown).at(0, 0), make_cell('A', 0x9F));
    EXPECT_EQ(xbin.at(shown).status_area(), "Ansi On    Art On iCE");
    EXPECT_EQ(xbin.at(pressed).at(0, 0), make_cell('A', 0x9F));
    EXPECT_EQ(xbin.at(pressed).status_area(), "Ansi On    Art On iCE");
    EXPECT_FALSE(xbin.at(pressed).redrawn);
}

// B in the line view changes nothing.
TEST(SauceBox, BInTheLineView) {
    PagerSession s("\x1b[5;44mX\n");
    const std::size_t before = s.press({});
    const std::size_t pressed = s.press({'B'});
    s.run();
    EXPECT_EQ(s.at(pressed).art_mode, 0);
    EXPECT_FALSE(s.at(pressed).redrawn);
    EXPECT_EQ(s.at(pressed).status_area(), s.at(before).status_area());
}

}  // namespace
