// How fast the text view's decoder reads coloured logs: dense lines of the
// kind a program's coloured log holds (a dim time stamp, a coloured level,
// a module name, a message with some UTF-8), decoded line by line into
// cells, laid out into rows, and searched, in MB/s of file bytes. Plain
// ASCII lines beside them show the cost the colour adds.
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

void decode(benchmark::State& state, bool colour) {
    const std::string& log = log_file(colour);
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
BENCHMARK_CAPTURE(rows, coloured_log, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rows, plain_log, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, coloured_log, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, plain_log, false)->Unit(benchmark::kMillisecond);

}  // namespace
