// The box is drawn straight into the cells and the text rows under it are
// kept and put back, so closing it costs no file access and the view comes
// back exactly as it was, highlight and all.
#include "app/sauce_box.h"

#include <algorithm>
#include <cstdio>

#include "app/session.h"
#include "art/code_page.h"
#include "common/key_codes.h"

namespace {

constexpr uint8_t ATTR_SAUCE_BOX = 0x17;  // light grey on blue
constexpr int BOX_WIDTH = 68;
constexpr int BOX_LEFT = (SCREEN_COLS - BOX_WIDTH) / 2;
// The two border columns are taken off: 68 - 2 = 66 columns. With PAD on both sides, a line has 64
// columns for its text.
constexpr int INNER = BOX_WIDTH - 2;
constexpr int PAD = 1;  // blank columns either side of the text
constexpr std::size_t LABEL = 12;

// Code page 437's double lines.
constexpr uint8_t TOP_LEFT = 0xC9, TOP_RIGHT = 0xBB, BOTTOM_LEFT = 0xC8, BOTTOM_RIGHT = 0xBC;
constexpr uint8_t ACROSS = 0xCD, DOWNWARD = 0xBA;

// The text of the Format field. A value that matches no case gives an empty string, so the field
// shows blank.
const char* format_name(ArtFormat format) {
    switch (format) {
    case ArtFormat::ansi: return "ANSI";
    case ArtFormat::binary: return "binary screen";
    case ArtFormat::xbin: return "XBin";
    case ArtFormat::artworx: return "Artworx";
    case ArtFormat::ice_draw: return "iCE Draw";
    case ArtFormat::tundra: return "TundraDraw";
    case ArtFormat::pcboard: return "PCBoard";
    }
    return "";
}

// The set the glyphs are drawn from.
std::string character_set(const FileKind& kind) {
    // A font carried by the file itself is tested first, so the record's font name is not
    // consulted then.
    if (kind.own_font) return "own font, shown as code page 437";
    const int code_page = code_page_for_font(kind.sauce.font_name);
    if (code_page == CODE_PAGE_AMIGA) return "Amiga ISO 8859-1";
    return "code page " + std::to_string(code_page);
}

// The resize cuts as well as fills: a longer text loses its end, a shorter one gets spaces, so the
// result is always INNER (66) bytes. show_sauce_box reads that many bytes of each line without
// checking its length, so every line must pass through here.
std::string padded(std::string text) {
    text.resize(static_cast<std::size_t>(INNER - 2 * PAD), ' ');
    return std::string(PAD, ' ') + text + std::string(PAD, ' ');
}

// The label fills 12 columns, which leaves the value 64 - 12 = 52; padded() cuts what goes past
// that.
std::string field(const char* label, const std::string& value) {
    std::string line = label;
    line.resize(LABEL, ' ');
    return padded(line + value);
}

}  // namespace

std::vector<std::string> sauce_box_lines(const FileKind& kind, int rows) {
    const Sauce& s = kind.sauce;
    // The art's own size where its format has one, else the record's.
    char size[48];
    if (kind.art_width > 0)
        std::snprintf(size, sizeof size, "%d x %lld", kind.art_width, static_cast<long long>(kind.art_height));
    else
        std::snprintf(size, sizeof size, "%u x %u", static_cast<unsigned>(s.width_field),
                      static_cast<unsigned>(s.height_field));
    char bytes[32];
    std::snprintf(bytes, sizeof bytes, "%lu bytes", static_cast<unsigned long>(s.file_size));
    std::vector<std::string> lines = {
        field("Title", s.title),
        field("Author", s.author),
        field("Group", s.group),
        field("Date", s.date),
        field("Format", format_name(kind.format)),
        field("Size", size),
        field("Font", s.font_name),
        field("Characters", character_set(kind)),
        field("iCE colours", (s.flags & 1) != 0 ? "yes" : "no"),
        field("File size", bytes),
    };
    const int comments = static_cast<int>(s.comment_lines.size());
    if (comments == 0) return lines;
    lines.push_back(padded("Comments"));
    // Ten fields and the heading make 11 lines, so 22 rows leave room for 11. Eleven comment lines
    // all fit; of 20, ten are shown and the last row says "... 10 more comment lines". With no
    // room the count line is still added, so the result can be longer than `rows`.
    const int room = std::max(0, rows - static_cast<int>(lines.size()));
    const int shown = comments <= room ? comments : std::max(0, room - 1);
    for (int k = 0; k < shown; ++k) lines.push_back(padded(s.comment_lines[static_cast<std::size_t>(k)]));
    if (shown < comments) {
        char more[48];
        std::snprintf(more, sizeof more, "... %d more comment lines", comments - shown);
        lines.push_back(padded(more));
    }
    return lines;
}

bool show_sauce_box(Session& session, const FileKind& kind) {
    if (!kind.sauce.present) return false;
    TextConsole& console = session.console;
    const int text_rows = session.settings.text_rows;
    // Copied before the first cell is drawn, since the box overwrites the cells in place.
    const std::vector<ScreenCell> under(console.cells(), console.cells() + text_rows * SCREEN_COLS);

    // Two rows are held back for the top and bottom borders.
    const std::vector<std::string> lines = sauce_box_lines(kind, text_rows - 2);
    const int height = static_cast<int>(lines.size()) + 2;
    const int top = std::max(0, (text_rows - height) / 2);
    auto put = [&](int row, int column, uint8_t glyph) {
        // On a short screen the fields alone can make the box taller than the text rows. What
        // falls below is dropped, because those cells are not in `under` and could not be put
        // back.
        if (row < text_rows) console.put_cell(row * SCREEN_COLS + column, make_cell(glyph, ATTR_SAUCE_BOX));
    };
    auto border = [&](int row, uint8_t left, uint8_t right) {
        put(row, BOX_LEFT, left);
        for (int c = 1; c < BOX_WIDTH - 1; ++c) put(row, BOX_LEFT + c, ACROSS);
        put(row, BOX_LEFT + BOX_WIDTH - 1, right);
    };
    border(top, TOP_LEFT, TOP_RIGHT);
    static constexpr char HEADING[] = " SAUCE ";
    // sizeof counts the closing zero, hence the - 1: 7 characters start (68 - 7) / 2 = 30 columns
    // into the box. They replace part of the border, so it is drawn first.
    const int heading_at = BOX_LEFT + (BOX_WIDTH - (static_cast<int>(sizeof HEADING) - 1)) / 2;
    for (int k = 0; HEADING[k] != '\0'; ++k) put(top, heading_at + k, static_cast<uint8_t>(HEADING[k]));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = top + 1 + static_cast<int>(i);
        put(row, BOX_LEFT, DOWNWARD);
        for (int c = 0; c < INNER; ++c)
            put(row, BOX_LEFT + 1 + c, static_cast<uint8_t>(lines[i][static_cast<std::size_t>(c)]));
        put(row, BOX_LEFT + BOX_WIDTH - 1, DOWNWARD);
    }
    border(top + height - 1, BOTTOM_LEFT, BOTTOM_RIGHT);

    // An extended key comes as two codes. The second is read too, or the caller would take it for
    // a key of its own.
    if (session.read_code() == key_code::extended) session.read_code();
    for (int i = 0; i < text_rows * SCREEN_COLS; ++i) console.put_cell(i, under[static_cast<std::size_t>(i)]);
    return true;
}
