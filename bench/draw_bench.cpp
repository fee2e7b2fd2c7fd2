// How fast a screenful is made and shown: render_line and render_page of a
// dense colour art screen on the memory console, and the terminal backend
// presenting changed screens. The backend takes the controlling terminal,
// so the benchmarks run in a child whose controlling terminal is a fresh
// pseudo-terminal; the parent drains it and counts what was written, and
// the presenting benchmarks report those bytes per screen.
//
// HUEPAGER_BENCH_DIR (default /tmp) holds the generated art and text files.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <new>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/session.h"
#include "terminal/terminal.h"
#include "view/line_stream.h"
#include "view/page_index.h"
#include "view/page_renderer.h"

namespace {

constexpr int ART_LINES = 400;
constexpr int PLAIN_LINES = 2000;

std::string bench_dir() {
    const char* dir = std::getenv("HUEPAGER_BENCH_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    ::mkdir(path.c_str(), 0777);  // an existing one is fine
    return path;
}

uint32_t lcg(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Dense art: every one of the 80 cells has its own colour sequence and a
// block glyph, so no two neighbours share an attribute and every line down
// changes every cell.
std::string dense_art_line(uint32_t& seed) {
    static const unsigned char glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE};
    std::string line;
    int last_fg = -1;
    for (int column = 0; column < SCREEN_COLS; ++column) {
        int fg, bg;
        do {
            fg = static_cast<int>(lcg(seed) % 8);
            bg = static_cast<int>(lcg(seed) % 8);
        } while (fg == bg || fg == last_fg);
        last_fg = fg;
        line += "\033[";
        line += static_cast<char>('0' + lcg(seed) % 2);
        line += ";3";
        line += static_cast<char>('0' + fg);
        line += ";4";
        line += static_cast<char>('0' + bg);
        line += 'm';
        line += static_cast<char>(glyphs[lcg(seed) % sizeof glyphs]);
    }
    line += "\033[0m\n";
    return line;
}

std::string plain_line(uint32_t& seed) {
    std::string line;
    const int length = 40 + static_cast<int>(lcg(seed) % 40);
    for (int i = 0; i < length; ++i) {
        uint32_t r = lcg(seed) % 32;
        line += r < 5 ? ' ' : static_cast<char>('a' + r % 26);
    }
    line += '\n';
    return line;
}

std::string make_file(const char* name, std::string (*line)(uint32_t&), int lines) {
    const std::string path = bench_dir() + "/" + name;
    uint32_t seed = 4242;
    std::string text;
    for (int i = 0; i < lines; ++i) text += line(seed);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return path;
}

const std::string& art_file() {
    static const std::string path = make_file("huepager-bench-art.ans", dense_art_line, ART_LINES);
    return path;
}

const std::string& plain_file() {
    static const std::string path = make_file("huepager-bench-plain.txt", plain_line, PLAIN_LINES);
    return path;
}

// Bytes this process has read from files so far.
int64_t bytes_read_so_far() {
    FILE* io = std::fopen("/proc/self/io", "r");
    if (io == nullptr) return 0;
    long long rchar = 0;
    char key[32];
    long long value;
    while (std::fscanf(io, "%31s %lld", key, &value) == 2)
        if (std::strcmp(key, "rchar:") == 0) rchar = value;
    std::fclose(io);
    return rchar;
}

// A viewer as start-up leaves it: settings, a memory console of rows + 1
// rows, a status line and an index filled to the end of the file.
struct Viewer {
    Session session;
    TextConsole& console = session.console;
    LineStream stream;
    PageIndex* index = nullptr;

    Viewer(const std::string& path, int16_t rows) {
        session.settings.text_rows = rows;
        console.reset(rows + 1);
        console.hide_cursor();
        session.status.set_name("BENCH.ANS");
        session.status.set_ansi(1);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        stream.adopt(fd);
        stream.seek_end();
        session.status.set_size(stream.tell());
        index = allocate_page_index();
        index_to_end(stream, *index, 0, rows);
    }
    ~Viewer() { release_page_index(index); }
    // Draws the screen whose top row shows line `top`, as the pager would.
    void draw(int32_t top) {
        const int text_rows = session.settings.text_rows;
        render_page(session.page_target(), stream, *index, static_cast<int16_t>(top / (text_rows - 1)),
                    static_cast<int16_t>(top % (text_rows - 1)), 0);
    }
};

void bm_render_line(benchmark::State& state, bool art) {
    Session session;
    uint32_t seed = 4242;
    const std::string line = art ? dense_art_line(seed) : plain_line(seed);
    for (auto _ : state) {
        session.renderer.state.reset_pending = 1;
        benchmark::DoNotOptimize(session.renderer.render_line(line.c_str(), 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

// One redraw per iteration, each one line further down, as Down keys make
// them; file_bytes_per_redraw is what the stream reads from the file for it.
void bm_render_page(benchmark::State& state, bool art) {
    const int16_t rows = static_cast<int16_t>(state.range(0) - 1);
    Viewer viewer(art ? art_file() : plain_file(), rows);
    int32_t top = 0;
    const int64_t before = bytes_read_so_far();
    for (auto _ : state) {
        viewer.draw(top);
        top = (top + 1) % 200;
    }
    const int64_t read = bytes_read_so_far() - before;
    state.counters["file_bytes_per_redraw"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
}

// The presenting side: a Terminal attached to the child's pseudo-terminal,
// and a counter of the bytes the parent has drained from it.
Terminal* terminal = nullptr;
int tty_slave = -1;
std::atomic<uint64_t>* tty_bytes = nullptr;

// The drained count once the terminal has gone quiet.
uint64_t settled_tty_bytes() {
    uint64_t last = tty_bytes->load();
    for (int quiet = 0, rounds = 0; quiet < 3 && rounds < 200; ++rounds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        uint64_t now = tty_bytes->load();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

// The terminal size the next presentation uses; the resize reaches the
// backend as SIGWINCH, as it would from a terminal window.
void use_terminal_rows(int rows) {
    if (terminal->rows() == rows) return;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = SCREEN_COLS;
    ::ioctl(tty_slave, TIOCSWINSZ, &ws);
    TextConsole blank;
    blank.reset(rows);
    blank.hide_cursor();
    terminal->present(blank);
}

// Screens of the file from top line 0 on, `step` lines apart, drawn by the
// real renderers and kept as they would stand in the console's memory.
std::vector<std::unique_ptr<TextConsole>> frames(const std::string& path, int rows, int step, int count) {
    Viewer viewer(path, static_cast<int16_t>(rows - 1));
    std::vector<std::unique_ptr<TextConsole>> out;
    for (int k = 0; k < count; ++k) {
        viewer.draw(k * step);
        auto frame = std::make_unique<TextConsole>();
        frame->reset(rows);
        frame->hide_cursor();
        for (int i = 0; i < rows * SCREEN_COLS; ++i) frame->put_cell(i, viewer.console.cell(i));
        out.push_back(std::move(frame));
    }
    return out;
}

enum class Change { none, status_row, one_line, one_page };

// Presents a sequence of screens that go forth and back, so each step is
// the same kind of change (one line, one page, the status row, nothing).
void bm_present(benchmark::State& state, Change change) {
    if (terminal == nullptr) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    const int step = change == Change::one_line ? 1 : rows - 2;
    auto screens = frames(art_file(), rows, change == Change::none || change == Change::status_row ? 0 : step, 8);
    if (change == Change::status_row) {
        for (int k = 0; k < 8; ++k) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", 100 + k);
            screens[k]->set_attr(ATTR_STATUS);
            screens[k]->move_cursor(67, rows);
            screens[k]->write_string(text);
        }
    }
    use_terminal_rows(rows);
    terminal->present(*screens[0]);
    const uint64_t before = settled_tty_bytes();
    int k = 0, direction = 1;
    for (auto _ : state) {
        if (k + direction < 0 || k + direction >= static_cast<int>(screens.size())) direction = -direction;
        k += direction;
        terminal->present(*screens[k]);
    }
    const uint64_t written = settled_tty_bytes() - before;
    state.counters["tty_bytes_per_screen"] = benchmark::Counter(static_cast<double>(written), benchmark::Counter::kAvgIterations);
}

// The program's whole work for one Down key: the redraw and presenting it.
void bm_down_key(benchmark::State& state, bool art) {
    if (terminal == nullptr) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    use_terminal_rows(rows);
    Viewer viewer(art ? art_file() : plain_file(), static_cast<int16_t>(rows - 1));
    int32_t top = 0;
    viewer.draw(top);
    terminal->present(viewer.console);
    const uint64_t before = settled_tty_bytes();
    int direction = 1;
    for (auto _ : state) {
        if (top + direction < 0 || top + direction > 150) direction = -direction;
        top += direction;
        viewer.draw(top);
        terminal->present(viewer.console);
    }
    const uint64_t written = settled_tty_bytes() - before;
    state.counters["tty_bytes_per_key"] = benchmark::Counter(static_cast<double>(written), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(bm_render_line, art, true);
BENCHMARK_CAPTURE(bm_render_line, plain, false);
BENCHMARK_CAPTURE(bm_render_page, art, true)->Arg(25)->Arg(50);
BENCHMARK_CAPTURE(bm_render_page, plain, false)->Arg(25)->Arg(50);
BENCHMARK_CAPTURE(bm_present, unchanged, Change::none)->Arg(25)->Arg(50);
BENCHMARK_CAPTURE(bm_present, status_row, Change::status_row)->Arg(25)->Arg(50);
BENCHMARK_CAPTURE(bm_present, one_line, Change::one_line)->Arg(25)->Arg(50);
BENCHMARK_CAPTURE(bm_present, one_page, Change::one_page)->Arg(25)->Arg(50);
BENCHMARK_CAPTURE(bm_down_key, art, true)->Arg(25)->Arg(50);
BENCHMARK_CAPTURE(bm_down_key, plain, false)->Arg(25)->Arg(50);

// The child: a new session whose controlling terminal is the pty slave.
int run_on_pty(const char* slave_name) {
    ::setsid();
    tty_slave = ::open(slave_name, O_RDWR | O_CLOEXEC);
    if (tty_slave >= 0) ::ioctl(tty_slave, TIOCSCTTY, 0);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    static Terminal attached;
    if (tty_slave >= 0 && attached.attach() == AttachResult::attached) terminal = &attached;
    else std::fprintf(stderr, "draw_bench: could not take the pseudo-terminal; presenting is skipped\n");
    benchmark::RunSpecifiedBenchmarks();
    if (terminal != nullptr) terminal->detach();
    benchmark::Shutdown();
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The stream buffer from a new mapping, as in the viewer's own process
    // (see the scan benchmark).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    art_file();
    plain_file();

    tty_bytes = static_cast<std::atomic<uint64_t>*>(
        ::mmap(nullptr, sizeof(std::atomic<uint64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty_bytes == MAP_FAILED || master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        tty_bytes = nullptr;
        std::fprintf(stderr, "draw_bench: no pseudo-terminal; presenting is skipped\n");
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    new (tty_bytes) std::atomic<uint64_t>(0);
    const std::string slave_name = ::ptsname(master);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = SCREEN_COLS;
    ::ioctl(master, TIOCSWINSZ, &ws);
    // Held open here too, so the master never sees a hang-up between the
    // child's opening and closing of the slave.
    int keep_open = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);

    std::fflush(stdout);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        if (keep_open >= 0) ::close(keep_open);
        std::_Exit(run_on_pty(slave_name.c_str()));
    }
    int status = 0;
    char buffer[65536];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 20) > 0 && (fd.revents & POLLIN) != 0) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) tty_bytes->fetch_add(static_cast<uint64_t>(n));
            continue;
        }
        if (::waitpid(child, &status, WNOHANG) == child) break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
