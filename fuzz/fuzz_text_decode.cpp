// The text view's decoder, layout and search on any bytes. Checks that no
// raw control byte or non-scalar ever lands in a cell, that the cells stay
// within two per byte (the bound on what a line can cost) with at most a
// few marks on a character, that where the reads of the file end changes
// nothing, and that rows fit the screen.
//
// Input: byte 0 gives the screen width (1 to 256), byte 1 the window column
// (0 half the time) and byte 2 the size of the pieces fed (1 to 256); byte 3
// the search text's length (1 to 8), the next bytes the text (made
// printable); the rest, up to its first LF, is the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text/row_layout.h"
#include "text/text_decoder.h"
#include "text/text_search.h"

#include "fuzz_support.h"

namespace {

constexpr std::size_t HEADER_BYTES = 4;

bool shown_scalar(const TextCell& cell) {
    const char32_t ch = cell.ch;
    if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) return false;
    return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

std::vector<TextCell> decode(const uint8_t* line, std::size_t length, std::size_t piece) {
    std::vector<TextCell> cells;
    TextDecoder decoder;
    std::size_t at = 0;
    while (at < length && !decoder.ended()) at += decoder.feed(line + at, std::min(piece, length - at), cells);
    decoder.finish(cells);
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < HEADER_BYTES) return 0;
    const int width = 1 + data[0];
    const int64_t window = data[1] < 128 ? 0 : data[1] - 127;
    const std::size_t piece = 1 + data[2];
    const std::size_t text_length = 1 + data[3] % 8;
    if (size < HEADER_BYTES + text_length) return 0;
    std::string text;
    for (std::size_t k = 0; k < text_length; ++k) text += static_cast<char>(32 + data[HEADER_BYTES + k] % 95);
    const uint8_t* line = data + HEADER_BYTES + text_length;
    std::size_t length = size - HEADER_BYTES - text_length;
    const auto* lf = static_cast<const uint8_t*>(std::memchr(line, '\n', length));
    if (lf != nullptr) length = static_cast<std::size_t>(lf - line) + 1;

    std::vector<TextCell> cells = decode(line, length, length + 1);
    FUZZ_CHECK(cells.size() <= 2 * length);
    int marks = 0;  // in a row after the last character
    for (const TextCell& cell : cells) {
        FUZZ_CHECK(shown_scalar(cell));
        FUZZ_CHECK(cell.width <= 2);
        FUZZ_CHECK(!cell.tab || cell.width == 0);
        marks = cell.width == 0 && !cell.tab ? marks + 1 : 0;
        FUZZ_CHECK(marks <= TextDecoder::MARKS_KEPT);
    }
    FUZZ_CHECK(decode(line, length, piece) == cells);

    int64_t rows = 0;
    auto check_row = [&](const std::vector<TextCell>& row) {
        ++rows;
        int columns = 0;
        for (const TextCell& cell : row) {
            FUZZ_CHECK(!cell.tab);
            FUZZ_CHECK(shown_scalar(cell));
            columns += cell.width;
        }
        FUZZ_CHECK(columns <= width);
        // A row never starts with a mark: it has no character to join.
        FUZZ_CHECK(row.empty() || row.front().width > 0);
    };
    RowLayout layout(width, window);
    layout.place(cells.data(), cells.size(), check_row);
    layout.finish(check_row);
    if (window == 0) FUZZ_CHECK(rows == line_rows(line, length, width));
    if (window > 0) FUZZ_CHECK(rows == 1);

    const SearchText search(text.data(), static_cast<int>(text.size()));
    FUZZ_CHECK(text_line_shows(line, length, search) == mark_matches(cells, search));
    return 0;
}
