// Builds and compares the hand-written expected screens of the pane tests.
#include "pane_expect.h"

#include <algorithm>
#include <sstream>

namespace {

ExpectedRow filled(ExpectedRow row, uint8_t fill) {
    while (row.size() < VIEW_COLUMNS) row.push_back({U' ', fill});
    // The loop only lengthens a row, so this cut drops cells past column 80 and every row leaves
    // here exactly VIEW_COLUMNS wide.
    row.resize(VIEW_COLUMNS);
    return row;
}

// Through a pointer: picking the table inside the subscript reads it wrongly
// in the sanitizer build (and warns of it as uninitialised).
const int* colours_of(Depth depth) { return depth == Depth::colours256 ? COLOUR_256 : COLOUR_8; }

// COLOUR_8 repeats its first eight entries, so 0x01 and 0x09 both give 4 there and only bold tells
// them apart; with 256 colours a bright one has its own number.
bool bold_of(uint8_t attr, Depth depth) { return depth == Depth::colours8 && (attr & 8) != 0; }

std::string describe(char32_t glyph, int fg, int bg, bool bold) {
    std::ostringstream out;
    out << "'" << utf8(glyph) << "' U+" << std::hex << static_cast<uint32_t>(glyph) << std::dec << " fg " << fg << " bg " << bg
        << (bold ? " bold" : "");
    return out.str();
}

}  // namespace

// The low four bits pick the foreground and the high four the background: 0x3B gives entries 11
// and 3, so 87 on 37 in 256 colours, and 6 on 6 in 8 colours.
int fg_of(uint8_t attr, Depth depth) { return colours_of(depth)[attr % 16]; }
int bg_of(uint8_t attr, Depth depth) { return colours_of(depth)[attr / 16 % 16]; }

// Each byte becomes one cell through glyph_of, so a box corner is written "\xC9"; the same glyph
// in UTF-8 would take three cells.
ExpectedRow row_of(const std::vector<std::pair<std::string, uint8_t>>& segments, uint8_t fill) {
    ExpectedRow row;
    for (const auto& [bytes, attr] : segments)
        for (char c : bytes) row.push_back({glyph_of(c), attr});
    return filled(std::move(row), fill);
}

ExpectedRow status_row(const std::string& name, const std::string& middle, int32_t line, const std::string& percent) {
    std::string text(VIEW_COLUMNS, ' ');
    // Offsets count from 0, and later texts overwrite earlier ones: a middle longer than 46
    // characters loses its end to the line number.
    text.replace(15, middle.size(), middle);
    const std::string line_text = "Line " + std::to_string(line);
    text.replace(61, line_text.size(), line_text);
    text.replace(74, percent.size(), percent);
    ExpectedRow row;
    for (int c = 0; c < VIEW_COLUMNS; ++c) row.push_back({static_cast<char32_t>(text[c]), BLACK_ON_CYAN});
    // Written last, over blanks or whatever is there: 14 characters reach up to the middle text.
    // The subscript is unchecked, so a name may have at most 79.
    for (std::size_t k = 0; k < name.size(); ++k) row[1 + k] = {static_cast<char32_t>(name[k]), LIGHT_CYAN_ON_CYAN};
    return row;
}

testing::AssertionResult row_matches(const PaneScreen& screen, int row, const ExpectedRow& expected, Depth depth) {
    if (row >= screen.height()) return testing::AssertionFailure() << "row " << row << " is not on the screen";
    const auto& cells = screen.rows[row];
    if (cells.size() < expected.size())
        return testing::AssertionFailure() << "row " << row << " has " << cells.size() << " cells: \"" << screen.text(row) << "\"";
    for (std::size_t c = 0; c < expected.size(); ++c) {
        const PaneCell& got = cells[c];
        const Expected& want = expected[c];
        const int fg = fg_of(want.attr, depth);
        const int bg = bg_of(want.attr, depth);
        const bool bold = bold_of(want.attr, depth);
        // A blank shows no foreground and a full block no background, so that side is left out of
        // the comparison; bold counts as part of the foreground.
        const bool foreground_seen = want.glyph != U' ';
        const bool background_seen = want.glyph != U'\u2588';
        if (got.glyph != want.glyph || (foreground_seen && (got.fg != fg || got.bold != bold)) ||
            (background_seen && got.bg != bg))
            return testing::AssertionFailure()
                   << "row " << row << " column " << c << ": want " << describe(want.glyph, fg, bg, bold) << " (attribute 0x"
                   << std::hex << int(want.attr) << std::dec << "), got " << describe(got.glyph, got.fg, got.bg, got.bold)
                   << "; row reads \"" << screen.trimmed(row) << "\"";
    }
    return testing::AssertionSuccess();
}

// Rows that are not listed are not looked at, and an empty list matches any screen.
testing::AssertionResult screen_matches(const PaneScreen& screen, const ExpectedScreen& expected, Depth depth) {
    for (const auto& [row, cells] : expected) {
        testing::AssertionResult r = row_matches(screen, row, cells, depth);
        if (!r) return r;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult wait_for_screen(const TmuxPane& pane, const std::string& what, const ExpectedScreen& expected,
                                         Depth depth) {
    testing::AssertionResult waited =
        pane.wait_for(what, [&](const PaneScreen& s) { return static_cast<bool>(screen_matches(s, expected, depth)); });
    if (waited) return waited;
    // The pane is captured anew here; should it match by now, the first message is empty and only
    // the wait's own remains.
    return testing::AssertionFailure() << screen_matches(pane.capture(), expected, depth).message() << "\n"
                                       << waited.message();
}

ExpectedScreen text_rows_of(const std::vector<std::string>& lines, int first_row) {
    ExpectedScreen screen;
    for (std::size_t k = 0; k < lines.size(); ++k)
        screen.push_back({first_row + static_cast<int>(k), row_of({{lines[k], GREY_ON_BLACK}})});
    return screen;
}

// A row listed in both operands is kept twice and must match both; the second does not replace the
// first.
ExpectedScreen operator+(ExpectedScreen a, const ExpectedScreen& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string line_name(int k) {
    std::string digits = std::to_string(k);
    return "line " + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
}

std::vector<std::string> line_names(int first, int count) {
    std::vector<std::string> names;
    for (int k = first; k < first + count; ++k) names.push_back(line_name(k));
    return names;
}

std::string numbered_lines(int count) {
    std::string text;
    for (const std::string& name : line_names(0, count)) text += name + "\n";
    return text;
}
