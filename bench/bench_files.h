// The generated files the scan and search benchmarks read, shared so both
// measure the same bytes and a run of one reuses the files of the other.
//
// HUEPAGER_BENCH_DIR (default /tmp) holds the generated files and
// HUEPAGER_BENCH_MB (default 64) sets their size; the files are kept and
// reused while their size matches, so only the first run pays for them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "view/line_stream.h"
#include "view/page_index.h"

namespace {

// The viewer allocates its stream buffer once, in a fresh process, where
// malloc serves 256 KiB from a new mapping at a page offset of 16. Without
// this, the first freed buffer would raise malloc's mapping threshold and
// the benchmark would get heap buffers at other offsets, which the kernel
// copies into at a different speed.
[[maybe_unused]] const int keep_allocations_as_in_the_viewer = mallopt(M_MMAP_THRESHOLD, 128 * 1024);

enum class Kind { short_lines, long_lines, log_lines };
constexpr int KINDS = 3;

const char* kind_name(Kind kind) {
    static const char* const names[KINDS] = {"short", "long", "log"};
    return names[static_cast<int>(kind)];
}

int64_t wanted_bytes() {
    const char* mb = std::getenv("HUEPAGER_BENCH_MB");
    long n = mb != nullptr ? std::strtol(mb, nullptr, 10) : 0;
    return static_cast<int64_t>(n > 0 ? n : 64) << 20;
}

std::string bench_dir() {
    const char* dir = std::getenv("HUEPAGER_BENCH_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    ::mkdir(path.c_str(), 0777);  // an existing one is fine
    return path;
}

// One line of a server's log: every line has "request served
// path=/api/items/" and a number, so a search for an item named by letters
// nearly matches each of them.
void log_line(std::vector<char>& block, uint32_t (*next)(uint32_t&), uint32_t& seed) {
    static const char* const levels[] = {"INFO ", "INFO ", "INFO ", "DEBUG", "WARN "};
    char line[160];
    const uint32_t ms = next(seed);
    const int n = std::snprintf(line, sizeof line,
                                "2026-12-22 %02u:%02u:%02u.%03u %s [worker-%u] request served path=/api/items/%u "
                                "status=200 bytes=%u ms=%u\n",
                                ms / 3600 % 24, ms / 60 % 60, ms % 60, ms % 1000, levels[next(seed) % 5],
                                next(seed) % 16, next(seed) % 100000, next(seed) % 20000, next(seed) % 300);
    block.insert(block.end(), line, line + n);
}

// Short lines: 0 to 79 letters and spaces, as prose or source would be.
// Long lines: 1021 bytes and an LF, so every line is one full read.
// Log lines: about 110 bytes each, see log_line.
void generate(const std::string& path, Kind kind, int64_t size) {
    std::string tmp = path + ".part";
    FILE* out = std::fopen(tmp.c_str(), "wb");
    if (out == nullptr) {
        std::perror(tmp.c_str());
        std::exit(1);
    }
    uint32_t seed = 12345;
    const auto advance = [](uint32_t& state) {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    auto next = [&seed, advance] { return advance(seed); };
    std::vector<char> block;
    block.reserve(1 << 20);
    int64_t written = 0;
    while (written < size) {
        block.clear();
        while (block.size() < (1u << 20) - 1100) {
            if (kind == Kind::log_lines) {
                log_line(block, advance, seed);
                continue;
            }
            const int length = kind == Kind::short_lines ? static_cast<int>(next() % 80) : 1021;
            for (int i = 0; i < length; ++i) {
                uint32_t r = next() % 32;
                block.push_back(r < 5 ? ' ' : static_cast<char>('a' + r % 26));
            }
            block.push_back('\n');
        }
        const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), size - written));
        if (std::fwrite(block.data(), 1, n, out) != n) {
            std::perror(tmp.c_str());
            std::exit(1);
        }
        written += static_cast<int64_t>(n);
    }
    if (std::fclose(out) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// The file of this kind at the wanted size, made when it is missing.
const std::string& bench_file(Kind kind) {
    static std::string paths[KINDS];
    std::string& path = paths[static_cast<int>(kind)];
    if (!path.empty()) return path;
    const int64_t size = wanted_bytes();
    path = bench_dir() + "/huepager-bench-" + kind_name(kind) + "-" + std::to_string(size >> 20) + "M.txt";
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size != size) generate(path, kind, size);
    return path;
}

int open_or_die(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return fd;
}

// The bytes the End scan covers from page 0 at 24 text rows: the whole
// file, or up to where the index fills. The references measure exactly
// these.
int64_t scan_extent(Kind kind) {
    static int64_t extent[KINDS] = {-1, -1, -1};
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

}  // namespace
