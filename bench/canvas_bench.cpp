// How fast the art becomes a canvas: build_canvas over dense synthetic art
// held in memory (so only the interpretation is timed), at 80 and 1023
// columns, beside plain glyphs with no sequences at all; and load_canvas
// over a file of the same art at the 64 MiB bound, reads included.
//
// HUEPAGER_BENCH_DIR (default /tmp) holds the file for load_canvas; it is
// kept and reused while its size matches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "art/art_file.h"
#include "art/ansi_reader.h"

#include "art_gen.h"

namespace {

const std::string& art_of(std::size_t bytes, int width) {
    static std::string art;
    static std::size_t made_bytes = 0;
    static int made_width = 0;
    if (made_bytes != bytes || made_width != width) {
        art = dense_art(bytes, width);
        made_bytes = bytes;
        made_width = width;
    }
    return art;
}

void run_build(benchmark::State& state, const std::string& art, int width) {
    int32_t rows = 0;
    bool cut = false;
    for (auto _ : state) {
        Canvas canvas = build_canvas(reinterpret_cast<const uint8_t*>(art.data()), art.size(), width, false);
        rows = canvas.rows();
        cut = canvas.cut();
        benchmark::DoNotOptimize(canvas);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(art.size()));
    state.counters["rows"] = rows;
    state.counters["cut"] = cut ? 1 : 0;
    state.counters["bytes_per_cell"] = static_cast<double>(art.size()) / (static_cast<double>(rows) * width);
}

// Dense art of range(0) MiB at range(1) columns.
void build_dense(benchmark::State& state) {
    const int width = static_cast<int>(state.range(1));
    run_build(state, art_of(static_cast<std::size_t>(state.range(0)) << 20, width), width);
}
BENCHMARK(build_dense)->Args({1, 80})->Args({8, 80})->Args({12, 1023})->Args({64, 1023})->Unit(benchmark::kMillisecond);

// 24-bit art of 8 MiB at 80 columns: a new 38;2 or 48;2 colour before
// every few glyphs, each cell keeping its exact colours.
void build_rgb(benchmark::State& state) {
    static std::string art;
    if (art.empty()) {
        uint32_t seed = 1;
        char sequence[40];
        while (art.size() < (static_cast<std::size_t>(8) << 20)) {
            seed = seed * 1103515245 + 12345;
            const unsigned v = seed >> 8;
            std::snprintf(sequence, sizeof sequence, "\x1b[%d;2;%u;%u;%um", (v & 1) != 0 ? 38 : 48, v & 255,
                          v >> 8 & 255, v >> 16 & 255);
            art += sequence;
            art.append(1 + (v >> 3 & 3), '\xDB');
        }
    }
    run_build(state, art, 80);
}
BENCHMARK(build_rgb)->Unit(benchmark::kMillisecond);

// Only glyphs (7 MiB: within the kept rows): the fastest art can be.
void build_glyphs(benchmark::State& state) {
    static const std::string art(static_cast<std::size_t>(7) << 20, '\xDB');
    run_build(state, art, 80);
}
BENCHMARK(build_glyphs)->Unit(benchmark::kMillisecond);

// Floods of clears and erases as wide as ANSI art goes: each clear or
// erase once cost what had been drawn before it.
void build_flood(benchmark::State& state, const char* unit) {
    static std::string art;
    art.clear();
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const std::string u = unit;
    art.reserve(bytes + u.size());
    while (art.size() + u.size() <= bytes) art += u;
    run_build(state, art, 1023);
}
BENCHMARK_CAPTURE(build_flood, clear_glyph, "\x1b[2JX")->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build_flood, erase_row, "\x1b[2K")->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build_flood, erase_end_glyph, "\x1b[KX")->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build_flood, erase_far_right_then_home, "\x1b[1000C\x1b[K\x1b[1;1HX\x1b[1K")
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);

std::string bench_file() {
    const char* dir = std::getenv("HUEPAGER_BENCH_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    ::mkdir(path.c_str(), 0777);  // an existing one is fine
    path += "/huepager-bench-canvas-64M.ans";
    const std::size_t bytes = static_cast<std::size_t>(ART_MAX_BYTES);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == bytes) return path;
    // Wider than 80 so the whole 64 MiB stays within the kept rows.
    const std::string art = dense_art(bytes, 1023).substr(0, bytes);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(art.data(), 1, art.size(), out) != art.size() || std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return path;
}

// The whole file path at the bound: pread in pieces and the builder.
void load_file_64M(benchmark::State& state) {
    const std::string path = bench_file();
    int32_t rows = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        Canvas canvas = load_canvas(fd);
        ::close(fd);
        rows = canvas.rows();
        benchmark::DoNotOptimize(canvas);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ART_MAX_BYTES);
    state.counters["rows"] = rows;
}
BENCHMARK(load_file_64M)->Unit(benchmark::kMillisecond);

}  // namespace
