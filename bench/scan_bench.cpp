// How fast the viewer reads a file: the End scan and read_line over
// generated files, each beside a plain read() + memchr line count of the
// same bytes, so one run gives the ratio on this machine whatever its load.
//
// HUEPAGER_BENCH_DIR (default /tmp) holds the generated files and
// HUEPAGER_BENCH_MB (default 64) sets their size; the files are kept and
// reused while their size matches, so only the first run pays for them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench_files.h"
#include "view/line_stream.h"
#include "view/page_index.h"

namespace {

// The bytes the End scan covers from page 0 at 24 text rows: the whole
// file, or up to where the index fills. The reference counts exactly these.
int64_t scan_extent(Kind kind) {
    static int64_t extent[2] = {-1, -1};
    int64_t& e = extent[static_cast<int>(kind)];
    if (e >= 0) return e;
    LineStream stream;
    stream.adopt(open_or_die(bench_file(kind)));
    PageIndex* index = allocate_page_index();
    index_to_end(stream, *index, 0, 24);
    e = stream.tell();
    release_page_index(index);
    return e;
}

void end_scan(benchmark::State& state, Kind kind) {
    LineStream stream;
    stream.adopt(open_or_die(bench_file(kind)));
    PageIndex* index = allocate_page_index();
    EndScan result{};
    int64_t bytes = 0;
    for (auto _ : state) {
        result = index_to_end(stream, *index, 0, 24);
        bytes += stream.tell();
    }
    state.SetBytesProcessed(bytes);
    state.counters["scanned_MB"] = static_cast<double>(scan_extent(kind)) / (1 << 20);
    state.counters["index_full"] = result.index_full ? 1 : 0;
    release_page_index(index);
}

// read_line alone over the same bytes, without the scan's bookkeeping.
void read_lines(benchmark::State& state, Kind kind) {
    const int64_t extent = scan_extent(kind);
    LineStream stream;
    stream.adopt(open_or_die(bench_file(kind)));
    char line_buffer[LINE_BUFFER_SIZE];
    int64_t bytes = 0;
    for (auto _ : state) {
        stream.seek(0);
        while (stream.tell() < extent) {
            read_line(line_buffer, LINE_CAPACITY, stream);
            if (stream.eof()) break;
        }
        benchmark::DoNotOptimize(line_buffer[0]);
        bytes += stream.tell();
    }
    state.SetBytesProcessed(bytes);
}

// The reference: read() of 64 KiB and a memchr line count of the same
// bytes, into a page-aligned buffer so that the kernel's copy runs at its
// best (see refill_cost).
void reference_count(benchmark::State& state, Kind kind) {
    const int64_t extent = scan_extent(kind);
    const int fd = open_or_die(bench_file(kind));
    constexpr std::size_t CHUNK = 64 * 1024;
    char* chunk = static_cast<char*>(std::aligned_alloc(4096, CHUNK));
    int64_t lines = 0;
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        lines = 0;
        int64_t left = extent;
        while (left > 0) {
            ssize_t got = ::read(fd, chunk, static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(CHUNK))));
            if (got <= 0) break;
            left -= got;
            const char* p = chunk;
            const char* end = p + got;
            while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
                ++lines;
                ++p;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * extent);
    state.counters["lines"] = static_cast<double>(lines);
    std::free(chunk);
    ::close(fd);
}

// A pread from the cached file, by size and by where the buffer starts in
// its page: 16 is where malloc puts a 256 KiB buffer, 0 a page-aligned one.
// The file offsets are page-aligned, as the End scan's are from page 0.
// This is what one redraw pays for its refill, and what the End scan pays
// per buffer.
void refill_cost(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::size_t shift = static_cast<std::size_t>(state.range(1));
    const int fd = open_or_die(bench_file(Kind::long_lines));
    void* region = ::mmap(nullptr, size + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    char* buffer = static_cast<char*>(region) + shift;
    const int64_t span = std::min<int64_t>(wanted_bytes(), 256 << 20) / static_cast<int64_t>(size) * static_cast<int64_t>(size);
    int64_t offset = 0;
    for (auto _ : state) {
        ssize_t got = ::pread(fd, buffer, size, offset);
        benchmark::DoNotOptimize(got);
        offset = (offset + static_cast<int64_t>(size)) % span;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    ::munmap(region, size + 4096);
    ::close(fd);
}

BENCHMARK_CAPTURE(end_scan, short, Kind::short_lines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reference_count, short, Kind::short_lines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_lines, short, Kind::short_lines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(end_scan, long, Kind::long_lines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reference_count, long, Kind::long_lines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_lines, long, Kind::long_lines)->Unit(benchmark::kMillisecond);
BENCHMARK(refill_cost)
    ->ArgNames({"bytes", "page_offset"})
    ->ArgsProduct({{16 << 10, 64 << 10, 256 << 10}, {0, 16}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
