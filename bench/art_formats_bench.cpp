// How fast each format's reader makes its canvas from dense art held in
// memory (so only the reading is timed): binary screens and Artworx files
// of plain cells, XBin plain and in runs, iCE Draw with some runs,
// TundraDraw with a colour command every few glyphs (from a few colours,
// and new ones every time over 5,000 rows), PCBoard text with an @X code
// every few glyphs. Each file is about 8 MiB but the second TundraDraw,
// past what the kept rows take at its width only where the format packs
// cells tightly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "art/art_reader.h"

namespace {

constexpr std::size_t BYTES = std::size_t{8} << 20;

struct Random {
    uint32_t seed = 0x2545F491u;
    uint32_t next() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
};

std::string le16(int n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)}; }

// Glyphs of block art in a few attributes, as pairs.
std::string cell_pairs(std::size_t bytes) {
    static const char GLYPHS[] = "\xDB\xDC\xDF\xB0\xB1\xB2 \xDB\xFE.:oO#\xDD\xDE";
    std::string out;
    out.reserve(bytes);
    Random r;
    uint8_t attr = 0x1E;
    while (out.size() + 2 <= bytes) {
        const uint32_t x = r.next();
        if (x % 5 == 0) attr = static_cast<uint8_t>(x >> 8);
        out += GLYPHS[x % 16];
        out += static_cast<char>(attr);
    }
    return out;
}

// Runs as an editor writes them: a cell repeated where the art is flat,
// pairs where it is not.
std::string xbin_runs(int cells) {
    std::string out;
    Random r;
    while (cells > 0) {
        const uint32_t x = r.next();
        const int n = std::min(cells, 1 + static_cast<int>(x % 64));
        switch (x >> 8 & 3) {
        case 0:
            out += static_cast<char>(n - 1);
            for (int i = 0; i < n; ++i) out += "\xDB\x1E";
            break;
        case 1:
            out += static_cast<char>(0x40 | (n - 1));
            out += '\xDB';
            for (int i = 0; i < n; ++i) out += static_cast<char>(i);
            break;
        case 2:
            out += static_cast<char>(0x80 | (n - 1));
            out += '\x1E';
            for (int i = 0; i < n; ++i) out += static_cast<char>(0xB0 + i % 3);
            break;
        default: out += static_cast<char>(0xC0 | (n - 1)); out += "\xB1\x4F";
        }
        cells -= n;
    }
    return out;
}

std::string xbin(int width, int height, int flags, const std::string& cells) {
    return "XBIN\x1A" + le16(width) + le16(height) + '\x10' + static_cast<char>(flags) + cells;
}

std::string ice_draw() {
    std::string cells = cell_pairs(BYTES);
    std::string out;
    out.reserve(cells.size() + 8192);
    out += std::string(
               "\x04"
               "1.4") +
           le16(0) + le16(0) + le16(159) + le16(0);
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        if (i % 512 == 0) out += std::string("\x01\x00\x20\x00\xDB\x1E", 6);  // a run of 32
        out.append(cells, i, 2);
    }
    return out + std::string(4096 + 48, '\0');
}

// Colours from a palette of 32, as an artist's picture has them.
std::string tundra() {
    std::string out = "\x18TUNDRA24";
    out.reserve(BYTES + 16);
    Random r;
    std::string colours[32];
    for (std::string& c : colours) {
        c = '\0';
        for (int k = 0; k < 3; ++k) c += static_cast<char>(r.next());
    }
    while (out.size() < BYTES) {
        const uint32_t x = r.next();
        if (x % 4 == 0) {
            out += '\x06';
            out += '\xDB';
            out += colours[x >> 8 & 31];
            out += colours[x >> 16 & 31];
        } else {
            for (int i = 0; i < 4; ++i) out += "\xDB\xB0\xB1\xB2"[(x >> i) & 3];
        }
    }
    return out;
}

// A new colour every 1 to 4 glyphs, never met before (a gradient's way),
// over 5,000 rows of 80: each command's colours are worked out anew.
std::string tundra_new_colours() {
    std::string out = "\x18TUNDRA24";
    Random r;
    uint32_t colour = 0;
    for (int glyphs = 0; glyphs < 5000 * 80;) {
        const uint32_t x = r.next();
        static const char COMMANDS[] = {'\x02', '\x04', '\x06', '\x06'};
        const char command = COMMANDS[x & 3];
        out += command;
        out += '\xDB';
        for (int k = 0; k < (command == '\x06' ? 2 : 1); ++k) {
            colour += 0x010305;
            out += '\0';
            for (int shift = 16; shift >= 0; shift -= 8) out += static_cast<char>(colour >> shift & 0xFF);
        }
        const int n = std::min(static_cast<int>(x >> 2 & 3), 5000 * 80 - glyphs - 1);
        for (int i = 0; i < n; ++i) out += "\xDB\xB0\xB1\xB2"[(x >> (4 + 2 * i)) & 3];
        glyphs += 1 + n;
    }
    return out;
}

std::string pcboard() {
    std::string out;
    out.reserve(BYTES + 16);
    Random r;
    int column = 0;
    while (out.size() < BYTES) {
        const uint32_t x = r.next();
        out += "@X";
        out += "0123456789ABCDEF"[x % 16];
        out += "0123456789ABCDEF"[(x >> 4) % 16];
        const int n = std::min(79 - column, 1 + static_cast<int>(x >> 8) % 8);
        for (int i = 0; i < n; ++i) out += "\xDB\xB0\xB1\xB2 .:#"[(x >> (12 + i)) & 7];
        column += n;
        if (column == 79) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

void read_format(benchmark::State& state, ArtFormat format, const std::string& art, const Sauce& sauce = {}) {
    ArtSettings settings;
    settings.format = format;
    settings.sauce = sauce;
    int32_t rows = 0;
    bool cut = false;
    bool damaged = false;
    for (auto _ : state) {
        Canvas canvas = read_art(reinterpret_cast<const uint8_t*>(art.data()), art.size(), settings);
        rows = canvas.rows();
        cut = canvas.cut();
        damaged = canvas.damaged();
        benchmark::DoNotOptimize(canvas);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(art.size()));
    state.counters["rows"] = rows;
    state.counters["cut"] = cut ? 1 : 0;
    state.counters["damaged"] = damaged ? 1 : 0;
}

void binary_screen(benchmark::State& state) {
    static const std::string art = cell_pairs(BYTES);
    read_format(state, ArtFormat::binary, art);
}
BENCHMARK(binary_screen)->Unit(benchmark::kMillisecond);

void artworx(benchmark::State& state) {
    static const std::string art = "\x01" + std::string(192 + 4096, '\x10') + cell_pairs(BYTES);
    read_format(state, ArtFormat::artworx, art);
}
BENCHMARK(artworx)->Unit(benchmark::kMillisecond);

void xbin_plain(benchmark::State& state) {
    static const std::string art = xbin(160, 26214, 0, cell_pairs(BYTES));
    read_format(state, ArtFormat::xbin, art);
}
BENCHMARK(xbin_plain)->Unit(benchmark::kMillisecond);

void xbin_compressed(benchmark::State& state) {
    static const std::string art = xbin(160, 40000, 4, xbin_runs(160 * 40000));
    read_format(state, ArtFormat::xbin, art);
}
BENCHMARK(xbin_compressed)->Unit(benchmark::kMillisecond);

void ice_draw_runs(benchmark::State& state) {
    static const std::string art = ice_draw();
    read_format(state, ArtFormat::ice_draw, art);
}
BENCHMARK(ice_draw_runs)->Unit(benchmark::kMillisecond);

void tundra_colours(benchmark::State& state) {
    static const std::string art = tundra();
    read_format(state, ArtFormat::tundra, art);
}
BENCHMARK(tundra_colours)->Unit(benchmark::kMillisecond);

void tundra_new_colours(benchmark::State& state) {
    static const std::string art = tundra_new_colours();
    read_format(state, ArtFormat::tundra, art);
}
BENCHMARK(tundra_new_colours)->Unit(benchmark::kMillisecond);

void pcboard_codes(benchmark::State& state) {
    static const std::string art = pcboard();
    read_format(state, ArtFormat::pcboard, art);
}
BENCHMARK(pcboard_codes)->Unit(benchmark::kMillisecond);

}  // namespace
