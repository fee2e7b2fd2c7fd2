// How fast the search reads a file, beside the End scan over the same
// generated files in the same run, so the ratio holds whatever the load of
// the machine. A search that finds nothing reads as far as the End scan:
// to the end of the file or of the index's reach.
//
// Two texts: one with a character the files never hold, so each line is
// turned away by one pass; and one of letters only, whose rarest letter
// is in nearly every line, so every line is also compared closely.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_files.h"
#include "common/settings.h"
#include "view/line_match.h"
#include "view/line_search.h"
#include "view/line_stream.h"
#include "view/page_index.h"

namespace {

void end_scan(benchmark::State& state, Kind kind) {
    LineStream stream;
    stream.adopt(open_or_die(bench_file(kind)));
    PageIndex* index = allocate_page_index();
    int64_t bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index_to_end(stream, *index, 0, 24));
        bytes += stream.tell();
    }
    state.SetBytesProcessed(bytes);
    release_page_index(index);
}

void search(benchmark::State& state, Kind kind, const char* wanted) {
    const Settings settings;  // 24 text rows, ANSI on
    const SearchText text(wanted, static_cast<int>(std::string(wanted).size()));
    LineStream stream;
    stream.adopt(open_or_die(bench_file(kind)));
    PageIndex* index = allocate_page_index();
    SearchResult result{};
    int64_t bytes = 0;
    for (auto _ : state) {
        result = search_lines(settings, stream, *index, 0, 0, text, nullptr);
        bytes += stream.tell();
    }
    state.SetBytesProcessed(bytes);
    state.counters["scanned_MB"] = static_cast<double>(stream.tell()) / (1 << 20);
    state.counters["index_full"] = result.kind == SearchResult::Kind::index_full ? 1 : 0;
    release_page_index(index);
}

BENCHMARK_CAPTURE(end_scan, long, Kind::long_lines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, long_absent_character, Kind::long_lines, "no-such-word")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, long_letters, Kind::long_lines, "huepagerq")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(end_scan, short, Kind::short_lines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, short_absent_character, Kind::short_lines, "no-such-word")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, short_letters, Kind::short_lines, "huepagerq")->Unit(benchmark::kMillisecond);

}  // namespace
