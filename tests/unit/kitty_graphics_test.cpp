// The pixel view's bytes to the terminal, byte for byte as the Kitty
// graphics protocol and tmux's passthrough write them; the answers told
// apart from keys typed meanwhile; and where each band is placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

#include "pixel/kitty_graphics.h"
#include "support/stand_in_kitty.h"

namespace {

using namespace std::string_literals;

// Compares the builders' output with literal strings and feeds the answer parser a table of byte
// pieces, carrying its unfinished bytes from one call to the next. Transmissions take a longer
// way: chunks_of cuts them into control keys and payloads, and the joined payload is then
// base64-decoded and inflated back to the pixels. Band placement is pure arithmetic, checked from
// a second table of windows and geometries. No terminal is involved, so a changed key order in a
// sequence fails here even where a terminal would accept it.
TEST(Detection, QueryAndAttributesInOneWrite) {
    EXPECT_EQ(detection_query(false), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
    // ESC [ c stays last in both forms: terminals answer in order, so once its answer is in, a
    // graphics or cell size answer still missing will not come.
    EXPECT_EQ(detection_query(true), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c");
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> pieces;  // as they arrive
    std::string keys;                 // what is left, all pieces together
    // Expected flags and sizes after the last piece; a cell size of 0 means none was reported.
    bool attributes, kitty, sixel;
    int cell_width, cell_height;
    std::string held = "";
};
// The size report gives height before width: ESC [6;16;8t is a cell 8 wide and 16 high. Sixel is a
// 4 among the attributes after the first number. ESC [6;5~ starts like a size report and only its
// final byte shows it to be a key, so it must come back whole.
const AnswerCase ANSWER_CASES[] = {
    {"KittyAndSixel", {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c"}, "", true, true, true, 0, 0},
    {"KittyAlone", {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}, "", true, true, false, 0, 0},
    {"QueryRefused", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c"}, "", true, false, false, 0, 0},
    {"AnotherImagesAnswer", {"\x1b_Gi=32;OK\x1b\\\x1b[?62c"}, "", true, false, false, 0, 0},
    {"Vt340Sixel", {"\x1b[?63;1;2;4;6;9;15;22c"}, "", true, false, true, 0, 0},
    {"OldTerminal", {"\x1b[?1;2c"}, "", true, false, false, 0, 0},
    // The first number is the terminal's class, not an attribute.
    {"ClassFourIsNoSixel", {"\x1b[?4;6c"}, "", true, false, false, 0, 0},
    {"CellSize", {"\x1b[6;16;8t\x1b[?62;4c"}, "", true, false, true, 8, 16},
    {"KeysAroundTheAnswers", {"j\x1b[6~", "\x1b_Gi=31;OK\x1b\\q\x1b[?62;4c\x1b[A"}, "j\x1b[6~q\x1b[A", true, true, true, 0, 0},
    {"SplitEverywhere", {"\x1b", "_Gi=3", "1;OK\x1b", "\\\x1b[", "?6", "2;4", "c"}, "", true, true, true, 0, 0},
    {"SplitCellSize", {"\x1b[6", ";16;", "9t"}, "", false, false, false, 9, 16},
    {"NotYetCome", {"x"}, "x", false, false, false, 0, 0},
    {"EscapeAtTheEndIsHeld", {"\x1b"}, "", false, false, false, 0, 0, "\x1b"},
    {"KeysLookingAlike", {"\x1b[6;5~\x1b[?x"}, "\x1b[6;5~\x1b[?x", false, false, false, 0, 0},
};
class Answers : public ::testing::TestWithParam<AnswerCase> {};
TEST_P(Answers, AreTakenOutAndKeysStay) {
    const AnswerCase& c = GetParam();
    TerminalAnswers answers;
    std::string held, keys;
    // held and answers live across the pieces: in SplitEverywhere the lone ESC yields no key and
    // must still be there when "_Gi=3" arrives.
    for (const std::string& piece : c.pieces) keys += take_answers(piece, held, answers);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(answers.attributes, c.attributes);
    EXPECT_EQ(answers.kitty, c.kitty);
    EXPECT_EQ(answers.sixel, c.sixel);
    EXPECT_EQ(answers.cell_width, c.cell_width);
    EXPECT_EQ(answers.cell_height, c.cell_height);
}
INSTANTIATE_TEST_SUITE_P(Detection, Answers, ::testing::ValuesIn(ANSWER_CASES),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

using stand_in::unbase64;

// The chunks of a transmission: their control keys and payloads.
struct Chunk {
    std::string keys, payload;
};
std::vector<Chunk> chunks_of(const std::string& bytes) {
    std::vector<Chunk> chunks;
    std::size_t at = 0;
    while (at < bytes.size()) {
        EXPECT_EQ(bytes.substr(at, 3), "\x1b_G");
        const std::size_t semicolon = bytes.find(';', at);
        const std::size_t end = bytes.find("\x1b\\", at);
        EXPECT_NE(end, std::string::npos);
        // EXPECT_NE does not stop the function, so this break does: with end at npos, end + 2
        // would wrap round to 1 and the loop would go on from there.
        if (semicolon == std::string::npos || end == std::string::npos) break;
        chunks.push_back({bytes.substr(at + 3, semicolon - at - 3), bytes.substr(semicolon + 1, end - semicolon - 1)});
        at = end + 2;
    }
    return chunks;
}

TEST(Kitty, TransmissionIsCompressedPixelsInChunks) {
    constexpr int W = 300, H = 64;  // noise: more than one chunk after compression
    // 57,600 bytes; if zlib saves nothing, that is 76,800 base64 characters, or 19 chunks.
    std::string rgb(W * H * 3, '\0');
    uint32_t seed = 1;
    for (char& c : rgb) {
        seed = seed * 1103515245 + 12345;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after a few steps
        // and would compress well.
        c = static_cast<char>(seed >> 16);
    }
    const std::string bytes = kitty_transmit(1234, reinterpret_cast<const uint8_t*>(rgb.data()), W, H);
    const std::vector<Chunk> chunks = chunks_of(bytes);
    // More than two, so that a first, a middle and a last chunk are all seen; stopping here also
    // keeps front() off an empty vector.
    ASSERT_GT(chunks.size(), 2u);
    EXPECT_EQ(chunks.front().keys, "a=t,f=24,o=z,i=1234,s=300,v=64,q=2,m=1");
    std::string payload;
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        if (k > 0) {
            EXPECT_EQ(chunks[k].keys, k + 1 < chunks.size() ? "m=1" : "m=0");
        }
        if (k + 1 < chunks.size()) {
            // 4096 is a multiple of 4, so no base64 group is split between chunks.
            EXPECT_EQ(chunks[k].payload.size(), 4096u);
        }
        EXPECT_LE(chunks[k].payload.size(), 4096u);
        payload += chunks[k].payload;
    }
    const std::string packed = unbase64(payload);
    std::string unpacked(rgb.size(), '\0');
    // Goes in as the room available and comes back as the bytes written, hence the check against
    // rgb.size() below.
    uLongf length = unpacked.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    EXPECT_EQ(length, rgb.size());
    EXPECT_EQ(unpacked, rgb);
}

TEST(Kitty, SmallImageIsOneChunk) {
    const uint8_t pixel[3] = {0xAA, 0x55, 0x00};
    const std::string bytes = kitty_transmit(1000, pixel, 1, 1);
    const std::vector<Chunk> chunks = chunks_of(bytes);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].keys, "a=t,f=24,o=z,i=1000,s=1,v=1,q=2,m=0");
    EXPECT_EQ(unbase64(chunks[0].payload).substr(0, 1), "\x78");  // a zlib stream
}

TEST(Kitty, PlacementsAndDeletions) {
    // The rectangle is x, y, width, height in image pixels; the last two arguments are offsets
    // inside the cell, and X or Y is left out when 0. C=1 keeps the cursor in place, and q=2 keeps
    // the terminal from answering into the key input.
    EXPECT_EQ(kitty_place(1002, {64, 32, 640, 368}, 0, 0), "\x1b_Ga=p,i=1002,p=1,x=64,y=32,w=640,h=368,C=1,q=2\x1b\\");
    EXPECT_EQ(kitty_place(1003, {0, 0, 8, 16}, 0, 5), "\x1b_Ga=p,i=1003,p=1,x=0,y=0,w=8,h=16,Y=5,C=1,q=2\x1b\\");
    EXPECT_EQ(kitty_place(7, {1, 2, 3, 4}, 6, 5), "\x1b_Ga=p,i=7,p=1,x=1,y=2,w=3,h=4,X=6,Y=5,C=1,q=2\x1b\\");
    EXPECT_EQ(kitty_unplace(1002), "\x1b_Ga=d,d=i,i=1002,q=2\x1b\\");
    EXPECT_EQ(kitty_delete(1002), "\x1b_Ga=d,d=I,i=1002,q=2\x1b\\");
    // Both ends count: 1000 to 1049575 is 1,048,576 image numbers.
    EXPECT_EQ(kitty_delete_all_bands(), "\x1b_Ga=d,d=R,x=1000,y=1049575,q=2\x1b\\");
}

TEST(Tmux, PassthroughDoublesEveryEscape) {
    EXPECT_EQ(tmux_passthrough("\x1b_Ga=d,d=I,i=5\x1b\\"), "\x1bPtmux;\x1b\x1b_Ga=d,d=I,i=5\x1b\x1b\\\x1b\\");
    EXPECT_EQ(tmux_passthrough("\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
}

struct BandCase {
    const char* name;
    Window window;
    // Filled by position: canvas rows and columns, rows per band, glyph width and height in
    // pixels, terminal cell height.
    BandGeometry geometry;
    // Band number, source rectangle in the band's pixels, terminal row, and pixels down within
    // that row.
    std::vector<BandPlacement> placements;
};
// In Doubled, rows 3 to 6 from column 2 give x = 2 * 16 = 32, y = 3 * 32 = 96, width 20 * 16 = 320
// and height 4 * 32 = 128.
const BandCase BAND_CASES[] = {
    // Rows 5 to 24 of 100 in bands of 16: rows 5-15 of band 0, then rows
    // 16-24 (band 1's first 9) 176 pixels down, 8 terminal rows of 20 and 16.
    {"TwoBandsOnCellsOf20", {5, 0, 20, 80}, {100, 80, 16, 8, 16, 20},
     {{0, {0, 80, 640, 176}, 0, 0}, {1, {0, 0, 640, 144}, 8, 16}}},
    {"OneBandWhole", {16, 0, 16, 80}, {100, 80, 16, 8, 16, 16}, {{1, {0, 0, 640, 256}, 0, 0}}},
    {"ThreeBands", {15, 0, 18, 80}, {100, 80, 16, 8, 16, 16},
     {{0, {0, 240, 640, 16}, 0, 0}, {1, {0, 0, 640, 256}, 1, 0}, {2, {0, 0, 640, 16}, 17, 0}}},
    // The canvas ends before the window does: rows 90-95 of band 5, then
    // rows 96-99 of band 6.
    {"CutAtTheCanvasBottom", {90, 0, 25, 80}, {100, 80, 16, 8, 16, 16},
     {{5, {0, 160, 640, 96}, 0, 0}, {6, {0, 0, 640, 64}, 6, 0}}},
    // Sideways: columns 100 on, 60 of the 160 left; 9-pixel cells.
    {"SidewaysNinePixels", {0, 100, 10, 80}, {10, 160, 16, 9, 16, 16}, {{0, {900, 0, 540, 160}, 0, 0}}},
    // Doubled: cells of 16x32.
    {"Doubled", {3, 2, 4, 20}, {50, 80, 8, 16, 32, 17},
     {{0, {32, 96, 320, 128}, 0, 0}}},
    {"WindowPastTheCanvas", {0, 80, 10, 80}, {10, 80, 16, 8, 16, 16}, {}},
};
class Bands : public ::testing::TestWithParam<BandCase> {};
TEST_P(Bands, SourceRectanglesAndScreenRows) {
    const BandCase& c = GetParam();
    // Compares whole lists, so the order from top to bottom counts as well.
    EXPECT_EQ(place_bands(c.window, c.geometry), c.placements);
}
INSTANTIATE_TEST_SUITE_P(Kitty, Bands, ::testing::ValuesIn(BAND_CASES),
                         [](const ::testing::TestParamInfo<BandCase>& info) { return info.param.name; });

TEST(Kitty, CellsFittingAnArea) {
    EXPECT_EQ(cells_fitting(1920, 8), 240);
    // Rounds down: 1919 / 8 is 239.875, and a partly visible cell is not counted.
    EXPECT_EQ(cells_fitting(1919, 8), 239);
    EXPECT_EQ(cells_fitting(7, 8), 1);
    EXPECT_EQ(cells_fitting(0, 16), 1);
    // The result is at least 1, even for a cell size of 0, which must not be divided by.
    EXPECT_EQ(cells_fitting(100, 0), 1);
}

}  // namespace
