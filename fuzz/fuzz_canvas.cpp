// The canvas builder over arbitrary art: the canvas must have a row, every
// kept row must be readable whole, the cell bound must hold, the heap it
// holds must stay within that bound, and the art fed in small pieces must
// leave the same canvas as the art fed whole, exact colours included, with
// the canvas so far halfway the canvas of the art's first half.
//
// Input: bytes 0-1 give the width (1 to 1023), byte 2 bit 0 turns iCE
// colours on and bits 1-7 the size of the pieces (1 to 128 bytes). The rest
// is the art.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "art/ansi_reader.h"

#include "fuzz_support.h"

namespace {

constexpr std::size_t HEADER_BYTES = 3;
// Whole rows compared between the two canvases, so a deep canvas of many
// touched blocks stays quick to check.
constexpr int32_t COMPARED_ROWS = 4000;
// Rows walked one by one; below them, one in 61 (a narrow canvas can have
// millions of rows, and the fuzzer should spend its time on new art).
constexpr int32_t WALKED_ROWS = 200000;

// What a canvas of this width may hold on the heap: the kept cells rounded
// up to whole blocks of 64 rows, the table of blocks, and some slack; with
// exact colours as much again for the cells' colour indices, and the table
// of the colours met (grown by doubling).
std::size_t heap_bound(int width, bool colours) {
    const std::size_t rows = static_cast<std::size_t>(ART_MAX_CELLS / width);
    const std::size_t blocks = rows / 64 + 1;
    const std::size_t cells = blocks * 64 * width * sizeof(ScreenCell) + blocks * sizeof(void*);
    if (!colours) return cells + 64 * 1024;
    const std::size_t indices = blocks * 64 * width * sizeof(uint16_t) + blocks * sizeof(void*);
    return cells + indices + 2 * (ART_MAX_CELL_COLOURS + 1) * sizeof(CellRgb) + 64 * 1024;
}

bool same_colour_rows(const Canvas& a, const Canvas& b, int32_t row) {
    const uint16_t* x = a.colour_row(row);
    const uint16_t* y = b.colour_row(row);
    if (x == nullptr || y == nullptr) return x == y || a.row(row) == nullptr;
    return std::memcmp(x, y, a.width() * sizeof(uint16_t)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    uint8_t header[HEADER_BYTES] = {0, 0, 0};
    std::memcpy(header, data, std::min(size, HEADER_BYTES));
    const std::size_t start = std::min(size, HEADER_BYTES);
    const int width = (header[0] << 8 | header[1]) % ART_MAX_WIDTH + 1;
    const bool ice = (header[2] & 1) != 0;
    const std::size_t piece = static_cast<std::size_t>(header[2] >> 1) + 1;
    const uint8_t* art = data + start;
    const std::size_t length = size - start;

    const std::size_t heap_before = __sanitizer_get_current_allocated_bytes();
    const Canvas whole = build_canvas(art, length, width, ice);
    const std::size_t held = __sanitizer_get_current_allocated_bytes() - heap_before;
    FUZZ_CHECK(held <= heap_bound(width, !whole.cell_colours().empty()));

    FUZZ_CHECK(whole.width() == width);
    FUZZ_CHECK(whole.ice() == ice);
    FUZZ_CHECK(whole.rows() >= 1);
    FUZZ_CHECK(static_cast<int64_t>(whole.rows()) * width <= ART_MAX_CELLS);

    CanvasBuilder builder(width, ice);
    bool ended = false;
    std::size_t at = 0;
    for (; at < length / 2 && !ended; at += std::min(piece, length / 2 - at))
        ended = !builder.feed(art + at, std::min(piece, length / 2 - at));
    if (!ended) {
        const Canvas half = builder.so_far();
        const Canvas first_half = build_canvas(art, at, width, ice);
        FUZZ_CHECK(half.rows() == first_half.rows());
        for (int32_t r = 0; r < std::min(half.rows(), 64); ++r) {
            FUZZ_CHECK(half.cell(r, 0) == first_half.cell(r, 0));
            FUZZ_CHECK(half.cell(r, width - 1) == first_half.cell(r, width - 1));
            FUZZ_CHECK(same_colour_rows(half, first_half, r));
        }
    }
    for (; at < length && !ended; at += piece) ended = !builder.feed(art + at, std::min(piece, length - at));
    const Canvas pieces = builder.finish(false);
    FUZZ_CHECK(pieces.rows() == whole.rows());
    FUZZ_CHECK(pieces.cut() == whole.cut());
    FUZZ_CHECK(pieces.cell_colours() == whole.cell_colours());

    // Every kept row reads whole (ASan stops a row that runs off its block);
    // untouched rows read as undrawn cells.
    int32_t compared = 0;
    for (int32_t r = 0; r < whole.rows(); r += r < WALKED_ROWS ? 1 : 61) {
        const ScreenCell* a = whole.row(r);
        const ScreenCell* b = pieces.row(r);
        if (a == nullptr || b == nullptr) {
            FUZZ_CHECK(whole.cell(r, 0) == pieces.cell(r, 0));
            FUZZ_CHECK(whole.cell(r, width - 1) == pieces.cell(r, width - 1));
            if (a == nullptr) FUZZ_CHECK(whole.cell(r, width - 1) == ART_UNDRAWN);
            continue;
        }
        if (compared++ < COMPARED_ROWS) {
            FUZZ_CHECK(std::memcmp(a, b, width * sizeof(ScreenCell)) == 0);
            FUZZ_CHECK(same_colour_rows(whole, pieces, r));
        }
        else FUZZ_CHECK(a[0] == b[0] && a[width - 1] == b[width - 1]);
    }
    // Outside the canvas: undrawn, never a read off the end.
    FUZZ_CHECK(whole.cell(whole.rows() + 100000, 0) == ART_UNDRAWN);
    FUZZ_CHECK(whole.cell(0, width) == ART_UNDRAWN);
    FUZZ_CHECK(whole.cell(-1, -1) == ART_UNDRAWN);
    return 0;
}
