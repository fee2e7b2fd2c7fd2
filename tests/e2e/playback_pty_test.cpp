// The whole program playing on a raw pseudo-terminal, its output read with
// the time each piece came: the art's bytes reach the terminal at the speed,
// a pause costs no CPU, and End shows the last frame no later than the art
// view shows the file's first screen. Wall-clock tests, kept generous for a
// loaded machine where that does not make them meaningless (see each).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long cpu_ticks(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::stol(field);
        if (n == 15) return utime + std::stol(field);
    }
    return -1;
}

// Voluntary and other context switches: each wake-up of a sleeping process.
long switches(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long n = 0;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            n += std::stol(line.substr(line.find(':') + 1));
    return n;
}

class Scratch {
public:
    Scratch() {
        char dir[] = "/tmp/huepager-play-XXXXXX";
        if (::mkdtemp(dir) == nullptr) std::abort();
        dir_ = dir;
    }
    ~Scratch() {
        for (const std::string& f : files_) ::unlink(f.c_str());
        ::rmdir(dir_.c_str());
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files_.push_back(path);
        return path;
    }

private:
    std::string dir_;
    std::vector<std::string> files_;
};

// The program on a pseudo-terminal of 25 x 80; every read kept with its time.
class PtyRun {
public:
    explicit PtyRun(const std::vector<std::string>& args) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        if (slave < 0 || ::ioctl(slave, TIOCSWINSZ, &size) != 0) return;
        std::vector<std::string> argv_text{HUEPAGER_BINARY};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text{"TERM=xterm", "LANG=C.UTF-8"};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "LINES=", 6) != 0 &&
                std::strncmp(*e, "COLUMNS=", 8) != 0 && std::strncmp(*e, "HUEPAGER=", 9) != 0 &&
                std::strncmp(*e, "LANG=", 5) != 0)
                env_text.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        started_ms = now_ms();
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
            if (::dup2(slave, 0) < 0 || ::dup2(slave, 1) < 0 || ::dup2(slave, 2) < 0) _exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ::close(slave);
    }
    ~PtyRun() {
        if (pid_ > 0) {
            send("\x1b");
            const int64_t until = now_ms() + 5000;
            int status = 0;
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (now_ms() > until) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                read_for(20);
            }
        }
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return pid_ > 0; }
    int pid() const { return pid_; }
    void send(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "cannot write to the terminal";
    }
    // Reads what comes for `ms` milliseconds.
    void read_for(int64_t ms) {
        const int64_t until = now_ms() + ms;
        for (int64_t left = ms; left > 0; left = until - now_ms()) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[65536];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            written.append(buffer, static_cast<std::size_t>(n));
            arrivals.push_back({now_ms(), written.size()});
        }
    }
    // Reads until `text` has come (after `from`); its arrival time, or -1.
    int64_t wait_for(const std::string& text, std::size_t from = 0, int64_t limit_ms = 20000) {
        const int64_t until = now_ms() + limit_ms;
        while (now_ms() < until) {
            const std::size_t at = written.find(text, from);
            if (at != std::string::npos) {
                for (const auto& [ms, end] : arrivals)
                    if (end >= at + text.size()) return ms;
            }
            read_for(5);
        }
        return -1;
    }
    // How many of `byte` had come by `ms`.
    long count_by(char byte, int64_t ms) const {
        std::size_t end = 0;
        for (const auto& [at, size] : arrivals)
            if (at <= ms) end = size;
        long n = 0;
        for (std::size_t i = 0; i < end; ++i) n += written[i] == byte;
        return n;
    }

    std::string written;
    std::vector<std::pair<int64_t, std::size_t>> arrivals;  // time, bytes so far
    int64_t started_ms = 0;

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

// 1600 "#" at 1200 baud: 120 a second for 13 1/3 s, one row of the screen
// per 80, never scrolled, so each reaches the terminal once and nothing
// else the program writes holds a "#". Counted over the ten seconds from
// one second after the first came: 1200 within 1% (12, 100 ms of the
// clock, far more than a loaded machine delays a read at both ends).
TEST(PlaybackPty, TenSecondsOfBytesAtTheSpeed) {
    Scratch scratch;
    const std::string path = scratch.file("hashes.ans", std::string(1600, '#'));
    PtyRun run({"--baud", "1200", "/p", path});
    ASSERT_TRUE(run.ok());
    const int64_t first = run.wait_for("#");
    ASSERT_GE(first, 0) << "the playing began";
    run.read_for(first + 11500 - now_ms());
    const long counted = run.count_by('#', first + 11000) - run.count_by('#', first + 1000);
    std::printf("bytes over ten seconds at 1200 baud: %ld (1200 wanted)\n", counted);
    EXPECT_NEAR(counted, 1200, 12);
}

// Paused, the program sleeps: no CPU time, nothing written, and no wake-up
// (a clock left ticking 60 times a second would cost little CPU but 180
// wake-ups here).
TEST(PlaybackPty, PausedItUsesNoCpu) {
    Scratch scratch;
    std::string art;
    for (int k = 0; k < 200000; ++k) art += static_cast<char>('A' + k % 26);
    const std::string path = scratch.file("letters.ans", art);
    PtyRun run({"/p", path});
    ASSERT_TRUE(run.ok());
    ASSERT_GE(run.wait_for("ABC"), 0);
    run.send(" ");
    run.read_for(500);
    const std::size_t written = run.written.size();
    const long before = cpu_ticks(run.pid());
    const long woken_before = switches(run.pid());
    run.read_for(3000);
    const long after = cpu_ticks(run.pid());
    const long woken = switches(run.pid()) - woken_before;
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 1) << "clock ticks of CPU in three seconds paused";
    EXPECT_LE(woken, 3) << "wake-ups in three seconds paused";
    EXPECT_EQ(run.written.size(), written) << "nothing drawn while paused";
    run.send(" ");
    run.read_for(300);
    EXPECT_GT(run.written.size(), written) << "Space goes on";
}

// End from the middle of a 60,000-row piece: the last row shows no later
// than the art view's first screen of the same file took from the start
// (a quarter more and 50 ms allowed for a loaded machine; the start also
// sets up the terminal, which End does not).
TEST(PlaybackPty, EndShowsTheLastFrameAsFastAsTheArtViewsFirstScreen) {
    Scratch scratch;
    std::string art = "FIRST-ROW\r\n";
    for (int row = 1; row < 60000; ++row) art += "\x1b[" + std::to_string(31 + row % 7) + "m" + std::string(70, 'a' + row % 26) + "\r\n";
    art += "THE-LAST-ROW";
    const std::string path = scratch.file("long.ans", art);
    int64_t first_screen = 0;
    {
        PtyRun view({"/w", path});
        ASSERT_TRUE(view.ok());
        const int64_t shown = view.wait_for("FIRST-ROW");
        ASSERT_GE(shown, 0);
        first_screen = shown - view.started_ms;
    }
    PtyRun run({"/p", path});
    ASSERT_TRUE(run.ok());
    ASSERT_GE(run.wait_for("FIRST-ROW"), 0);
    run.read_for(700);
    const std::size_t from = run.written.size();
    const int64_t sent = now_ms();
    run.send("\x1b[F");
    const int64_t shown = run.wait_for("THE-LAST-ROW", from);
    ASSERT_GE(shown, 0) << "End showed the last row";
    const int64_t end_ms = shown - sent;
    std::printf("End: %lld ms; the art view's first screen: %lld ms\n", static_cast<long long>(end_ms),
                static_cast<long long>(first_screen));
    EXPECT_LE(end_ms, first_screen * 5 / 4 + 50);
}

}  // namespace
