// The export's speed: a binary screen of 160 columns and 2,000 rows of block
// art (25.6 million pixels at 8x16) drawn into one band at a time, and the
// same written as PNG to /dev/null, beside a copy of as many pixel bytes
// in the same run. Pixels a second are the `pixels` counter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <cstring>
#include <string>
#include <vector>

#include "art/art_reader.h"
#include "pixel/kitty_pictures.h"
#include "pixel/pixel_font.h"
#include "pixel/sixel_picture.h"
#include "pixel/png_export.h"

namespace {

constexpr int COLUMNS = 160, ROWS = 2000;

const Canvas& block_art() {
    static const Canvas canvas = [] {
        static const char GLYPHS[] = "\xDB\xDC\xDF\xB0\xB1\xB2 \xDB\xFE.:oO#\xDD\xDE";
        std::string cells;
        uint32_t seed = 0x2545F491u;
        uint8_t attr = 0x1E;
        for (int i = 0; i < COLUMNS * ROWS; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t x = seed >> 8;
            if (x % 5 == 0) attr = static_cast<uint8_t>(x >> 8);
            cells += GLYPHS[x % 16];
            cells += static_cast<char>(attr);
        }
        auto reader = make_pc_screen_reader(COLUMNS, true, false);
        reader->feed(reinterpret_cast<const uint8_t*>(cells.data()), cells.size());
        return reader->finish(false);
    }();
    return canvas;
}

int64_t pixels_of(const PixelPicture& picture) {
    return int64_t{COLUMNS} * picture.cell_width() * ROWS * picture.cell_height();
}

void BM_DrawBands(benchmark::State& state) {
    const Canvas& canvas = block_art();
    const FontResult font = font_for(canvas);
    if (font.font == nullptr) {
        state.SkipWithError(font.error.c_str());
        return;
    }
    const PixelPicture picture(canvas, *font.font, state.range(0) == 9);
    const std::size_t stride = std::size_t{COLUMNS} * picture.cell_width() * 3;
    std::vector<uint8_t> band(stride * picture.cell_height());
    for (auto _ : state) {
        for (int32_t row = 0; row < ROWS; ++row) picture.draw(row, 1, 0, COLUMNS, 1, band.data(), stride);
        benchmark::DoNotOptimize(band.data());
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels_of(picture)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawBands)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_WritePng(benchmark::State& state) {
    const Canvas& canvas = block_art();
    const FontResult font = font_for(canvas);
    if (font.font == nullptr) {
        state.SkipWithError(font.error.c_str());
        return;
    }
    const PixelPicture picture(canvas, *font.font, false);
    for (auto _ : state) {
        std::FILE* out = std::fopen("/dev/null", "wb");
        const std::string error = write_png(picture, out);
        std::fclose(out);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels_of(picture)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

// Kitty: the first screen of a 1 MB binary screen (80 columns, 6,553 rows)
// on a terminal of 100 x 25 cells of 10 x 20 pixels, bands made and sent
// from nothing; then a Down key whose bands were sent before.
const Canvas& megabyte_art() {
    static const Canvas canvas = [] {
        std::string cells;
        uint32_t seed = 7;
        for (int i = 0; i < (1 << 20) / 2; ++i) {
            seed = seed * 1664525u + 1013904223u;
            cells += "\xDB\xDC\xDF\xB0\xB1\xB2 A"[(seed >> 8) % 8];
            cells += static_cast<char>(seed >> 16);
        }
        auto reader = make_pc_screen_reader(80, true, false);
        reader->feed(reinterpret_cast<const uint8_t*>(cells.data()), cells.size());
        return reader->finish(false);
    }();
    return canvas;
}

void BM_KittyFirstScreen(benchmark::State& state) {
    const Canvas& canvas = megabyte_art();
    const FontResult font = font_for(canvas);
    const PixelPicture picture(canvas, *font.font, false);
    std::size_t bytes = 0;
    for (auto _ : state) {
        KittyPictures pictures(picture, false);
        bytes = pictures.show({0, 0, 30, 125}, 1, 0, 20).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KittyFirstScreen)->Unit(benchmark::kMillisecond);

void BM_KittyKeyDown(benchmark::State& state) {
    const Canvas& canvas = megabyte_art();
    const FontResult font = font_for(canvas);
    const PixelPicture picture(canvas, *font.font, false);
    KittyPictures pictures(picture, false);
    pictures.show({0, 0, 30, 125}, 1, 0, 20);
    pictures.show({1, 0, 30, 125}, 1, 0, 20);
    std::size_t bytes = 0;
    int32_t top = 0;
    for (auto _ : state) {
        bytes = pictures.show({top, 0, 30, 125}, 1, 0, 20).size();
        top = 1 - top;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KittyKeyDown)->Unit(benchmark::kMicrosecond);

// Sixel: a screen of 80 x 25 glyphs of block art (640 x 400 pixels) as one
// image; `bytes` is its size. img2sixel's bytes for the same picture are
// measured beside it (the `peer_bytes` counter) when libsixel-bin is
// installed: the picture written as PNG, then `img2sixel` of it.
void BM_SixelScreen(benchmark::State& state) {
    const Canvas& canvas = block_art();
    const FontResult font = font_for(canvas);
    const PixelPicture picture(canvas, *font.font, false);
    constexpr int W = 640, H = 400;
    std::vector<uint8_t> rgb(W * H * 3);
    picture.draw(0, 25, 0, 80, 1, rgb.data(), W * 3);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = sixel_image(rgb.data(), W, H).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    // The peer, once, on the same pixels as a PNG.
    const char* dir = std::getenv("TMPDIR");
    const std::string png = std::string(dir != nullptr ? dir : "/tmp") + "/huepager-bench-sixel.png";
    if (std::FILE* out = std::fopen(png.c_str(), "wb")) {
        png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        png_init_io(p, out);
        png_set_IHDR(p, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(p, info);
        for (int y = 0; y < H; ++y) png_write_row(p, rgb.data() + static_cast<std::size_t>(y) * W * 3);
        png_write_end(p, info);
        png_destroy_write_struct(&p, &info);
        std::fclose(out);
        if (std::FILE* peer = ::popen(("img2sixel " + png + " 2>/dev/null").c_str(), "r")) {
            std::size_t peer_bytes = 0;
            char buffer[65536];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, peer)) > 0;) peer_bytes += n;
            ::pclose(peer);
            if (peer_bytes > 0) state.counters["peer_bytes"] = static_cast<double>(peer_bytes);
        }
        std::remove(png.c_str());
    }
}
BENCHMARK(BM_SixelScreen)->Unit(benchmark::kMillisecond);

// The reference: a band's worth of bytes copied as often as the drawing
// writes one.
void BM_CopyBands(benchmark::State& state) {
    const std::size_t stride = std::size_t{COLUMNS} * 8 * 3;
    std::vector<uint8_t> from(stride * 16, 0x55), to(stride * 16);
    for (auto _ : state) {
        for (int32_t row = 0; row < ROWS; ++row) {
            std::memcpy(to.data(), from.data(), to.size());
            benchmark::DoNotOptimize(to.data());
        }
    }
    state.counters["pixels"] = benchmark::Counter(double{COLUMNS} * 8 * ROWS * 16, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CopyBands)->Unit(benchmark::kMillisecond);

}  // namespace
