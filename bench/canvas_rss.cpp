// Peak memory of the canvas on hostile files: each file is made once (in
// HUEPAGER_BENCH_DIR, default /tmp; kept while its size matches), then
// loaded with load_canvas in a child process of its own, so each figure is
// that file's peak RSS alone, beside an empty file's for the process itself.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "art/art_file.h"

#include "art_gen.h"

namespace {

constexpr int64_t MIB = int64_t{1} << 20;
// Past the 64 MiB bound unless the first argument gives another size in
// MiB (smaller for a quick pass).
int64_t HOSTILE_BYTES = 72 * MIB;

// Builds a 128-byte SAUCE record for the caller to append after the art. The width is stored low
// byte first: 1023 is 0x3FF, so r[96] gets 0xFF and r[97] gets 0x03. Fields not set here stay NUL.
std::string record(int width, int flags) {
    std::string r(128, '\0');
    std::memcpy(&r[0], "SAUCE00", 7);
    r[94] = 1;  // character
    r[95] = 1;  // ANSi
    r[96] = static_cast<char>(width & 0xFF);
    r[97] = static_cast<char>(width >> 8);
    r[105] = static_cast<char>(flags);
    return r;
}

// `unit` repeated to `bytes`, then `trailer`.
std::string repeated(const std::string& unit, int64_t bytes, const std::string& trailer = "") {
    // Only whole units are added, so no escape sequence is split and the result may fall short of
    // `bytes`: 72 MiB of a 7-byte unit stops at 75497471, one byte under. An empty unit would
    // never end the loop.
    std::string s;
    s.reserve(static_cast<std::size_t>(bytes) + trailer.size());
    while (static_cast<int64_t>(s.size()) + static_cast<int64_t>(unit.size()) <= bytes) s += unit;
    return s + trailer;
}

std::string noise(int64_t bytes) {
    std::string s(static_cast<std::size_t>(bytes), '\0');
    // The xorshift state must not start at zero, or it would stay zero. A fixed seed gives the
    // same noise on every run.
    uint64_t x = 88172645463325252ull;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 24);
        if (c == '\x1A') c = 'x';  // a SUB would end the art at once
    }
    return s;
}

// A positive sparse_size selects the sparse path in make, which never calls `bytes`; otherwise
// `bytes` must hold a callable.
struct Hostile {
    const char* name;
    std::function<std::string()> bytes;  // empty for the sparse file
    int64_t sparse_size;
};

void make(const std::string& path, const Hostile& h) {
    struct stat st;
    if (h.sparse_size > 0) {
        if (::stat(path.c_str(), &st) == 0 && st.st_size == h.sparse_size) return;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Growing the file by ftruncate writes no data: the 5 GiB are a hole that reads as zeros.
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(h.sparse_size)) != 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        ::close(fd);
        return;
    }
    // The content is built even when the file is kept, because its exact size is known only then.
    // The string is gone when make returns, before main forks the child that is measured.
    const std::string bytes = h.bytes();
    if (::stat(path.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == bytes.size()) return;
    FILE* out = std::fopen(path.c_str(), "wb");
    // fclose is checked too, since buffered bytes may fail to reach the disk only there.
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

double now() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 and ends in the usage message. The generators read this
    // global when called, so it must be set before the loop.
    if (argc > 1) HOSTILE_BYTES = std::strtol(argv[1], nullptr, 10) * MIB;
    if (HOSTILE_BYTES <= 0) {
        std::fprintf(stderr, "usage: %s [MiB per file, default 72]\n", argv[0]);
        return 2;
    }
    const char* env = std::getenv("HUEPAGER_BENCH_DIR");
    const std::string dir = env != nullptr && *env != '\0' ? env : "/tmp";
    ::mkdir(dir.c_str(), 0777);

    const std::vector<Hostile> files = {
        {"empty", [] { return std::string(); }, 0},
        {"cursor-down-9999", [] { return repeated("\x1b[9999B", HOSTILE_BYTES); }, 0},
        {"cursor-down-9999-glyph", [] { return repeated("\x1b[9999Bx", HOSTILE_BYTES); }, 0},
        {"home-9999-9999-glyph", [] { return repeated("\x1b[9999;9999Hx", HOSTILE_BYTES); }, 0},
        {"sauce-1023-dense", [] { return dense_art(HOSTILE_BYTES, 1023) + record(1023, 1); }, 0},
        {"sauce-1-glyphs", [] { return std::string(HOSTILE_BYTES, '\xDB') + record(1, 0); }, 0},
        {"glyphs", [] { return std::string(HOSTILE_BYTES, '\xDB'); }, 0},
        {"line-feeds", [] { return std::string(HOSTILE_BYTES, '\n'); }, 0},
        {"noise-no-sub", [] { return noise(HOSTILE_BYTES); }, 0},
        {"sparse-5G", nullptr, int64_t{5} << 30},
    };

    std::printf("%-24s %12s %6s %8s %4s %10s %12s\n", "file", "size", "width", "rows", "cut", "load ms",
                "peak RSS KB");
    for (const Hostile& h : files) {
        std::string path = dir + "/huepager-bench-hostile-" + h.name;
        // With the size in the name, a quick pass and a full one keep separate files.
        if (h.sparse_size == 0) path.append("-").append(std::to_string(HOSTILE_BYTES / MIB)).append("M");
        make(path, h);
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipe_fds[0]);
            const int fd = ::open(path.c_str(), O_RDONLY);
            const double start = now();
            const Canvas canvas = load_canvas(fd);
            const double ms = (now() - start) * 1000;
            char line[128];
            const int n = std::snprintf(line, sizeof line, "%6d %8d %4d %10.1f", canvas.width(), canvas.rows(),
                                        canvas.cut() ? 1 : 0, ms);
            if (::write(pipe_fds[1], line, static_cast<std::size_t>(n)) != n) _exit(1);
            // _exit skips the stdio flush, so table rows still buffered from the parent are not
            // printed twice.
            _exit(0);
        }
        ::close(pipe_fds[1]);
        char line[128] = {};
        // The parent has closed its own write end, so a child that dies without writing gives end
        // of file here and the row says "(failed)". Reading one byte less than the zeroed buffer
        // keeps the text terminated.
        const ssize_t got = ::read(pipe_fds[0], line, sizeof line - 1);
        ::close(pipe_fds[0]);
        int status = 0;
        // wait4 reports this one child's usage; getrusage for all children would carry the largest
        // peak into later rows.
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        struct stat st;
        ::stat(path.c_str(), &st);
        std::printf("%-24s %12lld %s %12ld\n", h.name, static_cast<long long>(st.st_size),
                    got > 0 ? line : "(failed)", usage.ru_maxrss);
    }
    return 0;
}
