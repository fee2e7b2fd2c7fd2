// Every art format's reader over arbitrary bytes: the canvas must have a
// row and stay within the cell bound, every kept row must read whole, cell
// colours must index the canvas's table, the heap held must stay within the
// bound's blocks, and the bytes fed in small pieces must leave the same
// canvas as the bytes fed whole, with the canvas so far halfway that of the
// first half (but for iCE Draw, whose cells end where its length says).
// Reducing to the VGA colours must hold too.
//
// Input: byte 0 picks the format (of the 7), byte 1 bit 0 iCE colours by
// hand and bits 1-7 the size of the pieces (1 to 128 bytes); bytes 2-4 are
// the SAUCE record's data type, file type and width (a byte, times 8),
// byte 5 bit 0 says whether there is a record at all. The rest is the art.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "art/art_reader.h"

#include "fuzz_support.h"

namespace {

constexpr std::size_t HEADER_BYTES = 6;
constexpr ArtFormat FORMATS[] = {ArtFormat::ansi,     ArtFormat::binary, ArtFormat::xbin,   ArtFormat::artworx,
                                 ArtFormat::ice_draw, ArtFormat::tundra, ArtFormat::pcboard};
constexpr int32_t COMPARED_ROWS = 2000;

// The kept cells in whole blocks of 64 rows, cell colours beside them, the
// tables of blocks and of colour pairs, the largest font (512 glyphs of 255
// rows), and some slack.
std::size_t heap_bound(int width) {
    const std::size_t rows = static_cast<std::size_t>(ART_MAX_CELLS / width);
    const std::size_t blocks = rows / 64 + 1;
    return blocks * 64 * width * (sizeof(ScreenCell) + sizeof(uint16_t)) + blocks * 2 * sizeof(void*) +
           (ART_MAX_CELL_COLOURS + 1) * sizeof(CellRgb) * 2 + 512 * 255 + 64 * 1024;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    uint8_t header[HEADER_BYTES] = {};
    std::memcpy(header, data, std::min(size, HEADER_BYTES));
    const std::size_t start = std::min(size, HEADER_BYTES);
    ArtSettings settings;
    settings.format = FORMATS[header[0] % 7];
    if ((header[1] & 1) != 0) settings.ice = (header[1] & 2) != 0;
    const std::size_t piece = static_cast<std::size_t>(header[1] >> 1) + 1;
    settings.sauce.present = (header[5] & 1) != 0;
    settings.sauce.data_type = header[2] % 8;
    settings.sauce.file_type = header[3];
    settings.sauce.width_field = static_cast<uint16_t>(header[4] * 8);
    const uint8_t* art = data + start;
    const std::size_t length = size - start;

    const std::size_t heap_before = __sanitizer_get_current_allocated_bytes();
    Canvas whole = read_art(art, length, settings);
    const std::size_t held = __sanitizer_get_current_allocated_bytes() - heap_before;
    const int width = whole.width();
    FUZZ_CHECK(width >= 1 && width <= ART_MAX_FORMAT_WIDTH);
    FUZZ_CHECK(held <= heap_bound(width));
    FUZZ_CHECK(whole.rows() >= 1);
    FUZZ_CHECK(static_cast<int64_t>(whole.rows()) * width <= ART_MAX_CELLS);
    FUZZ_CHECK(whole.format() == settings.format);

    settings.length = static_cast<int64_t>(length);
    const std::unique_ptr<ArtReader> reader = make_art_reader(settings);
    bool ended = false;
    std::size_t at = 0;
    for (; at < length / 2 && !ended; at += std::min(piece, length / 2 - at))
        ended = !reader->feed(art + at, std::min(piece, length / 2 - at));
    if (!ended && settings.format != ArtFormat::ice_draw) {
        const Canvas half = reader->so_far();
        const Canvas first_half = read_art(art, at, settings);
        FUZZ_CHECK(half.width() == first_half.width() && half.rows() == first_half.rows());
        FUZZ_CHECK(half.damaged() == first_half.damaged());
        for (int32_t r = 0; r < std::min(half.rows(), 64); ++r) {
            const ScreenCell* a = half.row(r);
            const ScreenCell* b = first_half.row(r);
            FUZZ_CHECK((a == nullptr) == (b == nullptr));
            if (a != nullptr) FUZZ_CHECK(std::memcmp(a, b, half.width() * sizeof(ScreenCell)) == 0);
        }
    }
    for (; at < length && !ended; at += piece) ended = !reader->feed(art + at, std::min(piece, length - at));
    const Canvas pieces = reader->finish(false);
    FUZZ_CHECK(pieces.width() == width);
    FUZZ_CHECK(pieces.rows() == whole.rows());
    FUZZ_CHECK(pieces.cut() == whole.cut());
    FUZZ_CHECK(pieces.damaged() == whole.damaged());
    FUZZ_CHECK((pieces.palette() == nullptr) == (whole.palette() == nullptr));

    for (int32_t r = 0; r < whole.rows(); r += r < COMPARED_ROWS ? 1 : 97) {
        const ScreenCell* a = whole.row(r);
        const ScreenCell* b = pieces.row(r);
        if (a == nullptr || b == nullptr) {
            FUZZ_CHECK(whole.cell(r, width - 1) == pieces.cell(r, width - 1));
            continue;
        }
        FUZZ_CHECK(std::memcmp(a, b, width * sizeof(ScreenCell)) == 0);
        if (const uint16_t* colours = whole.colour_row(r))
            for (int c = 0; c < width; ++c) FUZZ_CHECK(colours[c] < whole.cell_colours().size());
    }
    FUZZ_CHECK(whole.cell(whole.rows() + 100000, 0) == ART_UNDRAWN);
    FUZZ_CHECK(whole.cell(0, width) == ART_UNDRAWN);

    reduce_to_vga(whole);
    FUZZ_CHECK(whole.palette() == nullptr);
    FUZZ_CHECK(whole.colour_row(0) == nullptr);
    return 0;
}
