// How fast the text view's decoder reads coloured logs: dense lines of the
// kind a program's coloured log holds (a dim time stamp, a coloured level,
// a module name, a message with some UTF-8), decoded line by line into
// cells, laid out into rows, and searched, in MB/s of file bytes. Plain
// ASCII lines beside them show the cost the colour adds, and prose of
// multi-byte characters the cost of UTF-8.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text/row_layout.h"
#include "text/text_decoder.h"
#include "text/text_search.h"

namespace {

constexpr std::size_t BYTES = 16 << 20;

// Every line its own colours, so the SGR reader works on every one.
std::string make_log(bool colour) {
    static const char* const levels[] = {"\x1B[32mINFO\x1B[0m", "\x1B[33mWARN\x1B[0m", "\x1B[1;31mERROR\x1B[0m",
                                         "\x1B[38;5;244mDEBUG\x1B[0m"};
    static const char* const words[] = {"request", "caf\xC3\xA9", "served", "\xE2\x80\x94", "in", "cache", "miss",
                                        "user", "\xE2\x86\x92", "retry", "timeout", "ok"};
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::string log;
    log.reserve(BYTES + 256);
    char stamp[64];
    while (log.size() < BYTES) {
        const uint32_t t = next();
        std::snprintf(stamp, sizeof stamp, "2024-05-%02u %02u:%02u:%02u.%03u", 1 + t % 28, t % 24, t % 60, (t >> 6) % 60, t % 1000);
        if (colour) {
            log += "\x1B[2m";
            log += stamp;
            log += "\x1B[0m ";
            log += levels[next() % 4];
            log += " \x1B[36mhuepager::module\x1B[0m: ";
        } else {
            log += stamp;
            log += " INFO huepager::module: ";
        }
        const int count = 4 + static_cast<int>(next() % 12);
        for (int k = 0; k < count; ++k) {
            log += colour ? words[next() % 12] : "words";
            log += ' ';
        }
        log += "id=" + std::to_string(next()) + "\n";
    }
    return log;
}

// Prose in scripts of two- and three-byte characters, with accents written
// as combining marks: the decoder's multi-byte path on every character.
std::string make_utf8_text() {
    static const char* const words[] = {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // привет
                                        "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xBF\xCF\x82",  // κόσμος
                                        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",                  // 日本語
                                        "e\xCC\x81te\xCC\x81",                                        // été, marks
                                        "\xF0\x9F\x99\x82", "na\xC3\xAFve", "\xE2\x80\x94"};
    uint32_t seed = 7;
    std::string text;
    text.reserve(BYTES + 256);
    while (text.size() < BYTES) {
        const int count = 6 + static_cast<int>((seed = seed * 1664525u + 1013904223u) >> 8) % 10;
        for (int k = 0; k < count; ++k) {
            seed = seed * 1664525u + 1013904223u;
            text += words[(seed >> 8) % 7];
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

const std::string& utf8_file() {
    static const std::string text = make_utf8_text();
    return text;
}

const std::string& log_file(bool colour) {
    static const std::string coloured = make_log(true);
    static const std::string plain = make_log(false);
    return colour ? coloured : plain;
}

// Calls `line(bytes, length)` for each line of the log, its LF included.
template <class Line>
void each_line(const std::string& log, Line&& line) {
    const auto* p = reinterpret_cast<const uint8_t*>(log.data());
    const auto* end = p + log.size();
    while (p < end) {
        const auto* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const auto* next = lf == nullptr ? end : lf + 1;
        line(p, static_cast<std::size_t>(next - p));
        p = next;
    }
}

void decode_bytes(benchmark::State& state, const std::string& log) {
    std::vector<TextCell> cells;
    std::size_t total = 0;
    for (auto _ : state) {
        each_line(log, [&](const uint8_t* line, std::size_t length) {
            cells.clear();
            TextDecoder decoder;
            decoder.feed(line, length, cells);
            decoder.finish(cells);
            total += cells.size();
        });
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}

void decode(benchmark::State& state, bool colour) { decode_bytes(state, log_file(colour)); }
void decode_utf8(benchmark::State& state) { decode_bytes(state, utf8_file()); }

void rows(benchmark::State& state, bool colour) {
    const std::string& log = log_file(colour);
    int64_t total = 0;
    for (auto _ : state) {
        each_line(log, [&](const uint8_t* line, std::size_t length) { total += line_rows(line, length, 80); });
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}

void search(benchmark::State& state, bool colour) {
    const std::string& log = log_file(colour);
    const SearchText text("no-such-word", 12);
    int64_t found = 0;
    for (auto _ : state) {
        each_line(log, [&](const uint8_t* line, std::size_t length) { found += text_line_shows(line, length, text); });
    }
    benchmark::DoNotOptimize(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}

BENCHMARK_CAPTURE(decode, coloured_log, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, plain_log, false)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_utf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rows, coloured_log, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rows, plain_log, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, coloured_log, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, plain_log, false)->Unit(benchmark::kMillisecond);

}  // namespace
