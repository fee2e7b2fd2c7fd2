// The pixel view in the real binary on a pseudo-terminal that answers as a
// Kitty graphics terminal would (or not at all): the one round trip, the
// bands and placements it sends composed into what the terminal would
// show and compared with the export's pixels, and every ending deleting
// the bands. Without the pixel view nothing is asked.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "support/png_read.h"
#include "support/sixel_decode.h"
#include "support/stand_in_kitty.h"
#include "support/test_support.h"

namespace {

const std::string QUERY = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
const std::string KITTY_ANSWER = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
const std::string DELETE_ALL = "\x1b_Ga=d,d=R,x=1000,y=1049575,q=2\x1b\\";
constexpr int ROWS = 25, COLUMNS = 80, CELL_W = 10, CELL_H = 20;

// The binary on a pseudo-terminal of 80 x 25 cells of 10 x 20 pixels.
class PtyRun {
public:
    // `answer`: the query is answered as kitty would, after `typed_first`
    // (keys a person typed meanwhile).
    PtyRun(const std::vector<std::string>& args, bool answer, std::string typed_first = "",
           std::string answer_text = KITTY_ANSWER)
        : answer_(answer), typed_first_(std::move(typed_first)), answer_text_(std::move(answer_text)) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master_);
        ::unlockpt(master_);
        const std::string slave = ::ptsname(master_);
        winsize ws{ROWS, COLUMNS, COLUMNS * CELL_W, ROWS * CELL_H};
        ::ioctl(master_, TIOCSWINSZ, &ws);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const int fd = ::open(slave.c_str(), O_RDWR);
            ::ioctl(fd, TIOCSCTTY, 0);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::setenv("TERM", "xterm-256color", 1);
            ::unsetenv("TMUX");
            ::unsetenv("HUEPAGER");
            std::vector<char*> argv{const_cast<char*>(HUEPAGER_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~PtyRun() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
    }
    // Reads until `text` has come after `from` (10 s at most): false if not.
    bool read_until(const std::string& text, std::size_t from = 0) {
        for (int waits = 0; waits < 1000; ++waits) {
            if (out_.find(text, from) != std::string::npos) return true;
            if (!read_some(10000)) return false;
        }
        return false;
    }
    // The terminal resized to `rows` x `columns` cells of 10 x 20 pixels.
    void resize(int rows, int columns) {
        winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns),
                   static_cast<unsigned short>(columns * CELL_W), static_cast<unsigned short>(rows * CELL_H)};
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    void type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
    // The status once it has ended, everything it wrote read.
    int finish() {
        while (read_some(10000)) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& out() const { return out_; }
    int pid() const { return pid_; }

private:
    bool read_some(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        out_.append(buffer, static_cast<std::size_t>(n));
        if (answer_ && !answered_ && out_.find(QUERY) != std::string::npos) {
            answered_ = true;
            type(typed_first_ + answer_text_);
        }
        return true;
    }
    int master_ = -1;
    pid_t pid_ = -1;
    bool answer_;
    std::string typed_first_;
    std::string answer_text_;
    bool answered_ = false;
    bool ended_ = false;
    std::string out_;
};

using png_read::Picture;
const auto read_png = png_read::read;

// A binary screen of 80 columns and 120 rows of block art, with a record
// that says so (it opens in the art view).
std::string block_art() {
    std::string cells;
    uint32_t seed = 5;
    static const char GLYPHS[] = "\xDB\xDC\xDF\xB0\xB1\xB2 AZgq\xC4\xC5\xFE.:";
    for (int i = 0; i < 80 * 120; ++i) {
        seed = seed * 1103515245 + 12345;
        cells += GLYPHS[(seed >> 16) % 16];
        cells += static_cast<char>(seed >> 24);
    }
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 5;
    record[95] = 40;
    return cells + '\x1A' + record;
}

// The export's pixels of canvas rows `top` on, in the picture area of
// 800 x 480 pixels (24 rows of 20): 30 glyph rows of 16 and 80 columns of 8
// (640 pixels), the rest black.
std::vector<uint32_t> export_window(const Picture& png, int top, int width = 800, int height = 480) {
    std::vector<uint32_t> area(static_cast<std::size_t>(width) * height, 0);
    const int glyph_rows = height / 16;
    for (int y = 0; y < glyph_rows * 16; ++y) {
        const int from_y = top * 16 + y;
        if (from_y >= png.height) break;
        for (int x = 0; x < 640 && x < width; ++x)
            area[static_cast<std::size_t>(y) * width + x] = png.pixels[static_cast<std::size_t>(from_y) * png.width + x];
    }
    return area;
}

int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i] ? 1 : 0;
    return count + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(PixelView, KittySessionShowsTheExportsPixelsAndEndsClean) {
    FixtureFile art(block_art());
    const std::string png = art.path() + ".png";
    {
        PtyRun exporting({"--png", png, art.path()}, false);
        ASSERT_EQ(exporting.finish(), 0);
    }
    const Picture exported = read_png(png);
    ::unlink(png.c_str());
    ASSERT_EQ(exported.width, 640);
    ASSERT_EQ(exported.height, 120 * 16);

    PtyRun run({"/v", art.path()}, true);
    stand_in::StandInKitty kitty(CELL_W, CELL_H, true);
    ASSERT_TRUE(run.read_until("Pix"));
    ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p")));
    // The query once, as the first thing asked.
    EXPECT_EQ(run.out().find(QUERY), run.out().find("\x1b_G"));
    std::size_t seen = run.out().size();
    kitty.feed(run.out());
    EXPECT_EQ(differing(kitty.compose(24, 80), export_window(exported, 0)), 0);

    struct Key {
        const char* name;
        std::string bytes;
        int top;
        bool bands_sent_before;
    };
    // 30 glyph rows fit: PgDn goes 29 down; End shows the last 30 of 120.
    // Bands are 68 rows of 80 columns.
    const Key keys[] = {{"PgDn", "\x1b[6~", 29, true}, {"Down", "\x1b[B", 30, true}, {"Up", "\x1b[A", 29, true},
                        {"End", "\x1b[F", 90, false}, {"Home", "\x1b[H", 0, true}};
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        run.type(key.bytes);
        ASSERT_TRUE(run.read_until("\x1b" "8", seen));
        const std::string sent = run.out().substr(seen);
        seen = run.out().size();
        if (key.bands_sent_before) {
            EXPECT_LT(sent.size(), 200u);
            EXPECT_EQ(sent.find("\x1b_Ga=t"), std::string::npos);
        }
        kitty.feed(sent);
        EXPECT_EQ(differing(kitty.compose(24, 80), export_window(exported, key.top)), 0);
    }
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
    const std::string ending = run.out().substr(seen);
    EXPECT_NE(ending.find(DELETE_ALL), std::string::npos);
    kitty.feed(ending);
    EXPECT_EQ(kitty.images(), 0u);
}

TEST(PixelView, EveryEndingDeletesTheBands) {
    FixtureFile art(block_art());
    struct Ending {
        const char* name;
        std::function<void(PtyRun&)> end;
        int status;
    };
    const Ending endings[] = {
        {"Escape", [](PtyRun& run) { run.type("\x1b"); }, 0},
        {"q", [](PtyRun& run) { run.type("q"); }, 0},
        {"SIGTERM", [](PtyRun& run) { ::kill(run.pid(), SIGTERM); }, 128 + SIGTERM},
        {"SIGHUP", [](PtyRun& run) { ::kill(run.pid(), SIGHUP); }, 128 + SIGHUP},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        PtyRun run({"/v", art.path()}, true);
        ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
        ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p")));
        const std::size_t seen = run.out().size();
        ending.end(run);
        EXPECT_EQ(run.finish(), ending.status);
        const std::string after = run.out().substr(seen);
        const std::size_t deleted = after.find(DELETE_ALL);
        EXPECT_NE(deleted, std::string::npos);
        // Nothing is placed after it.
        EXPECT_EQ(after.find("\x1b_Ga=p", deleted == std::string::npos ? 0 : deleted), std::string::npos);
    }
}

// Z doubles every pixel: 50 x 15 glyphs of 16 x 32 fill the 800 x 480
// pixels; z goes back.
TEST(PixelView, ZDoublesEveryPixel) {
    FixtureFile art(block_art());
    const std::string png = art.path() + ".png";
    {
        PtyRun exporting({"--png", png, art.path()}, false);
        ASSERT_EQ(exporting.finish(), 0);
    }
    const Picture exported = read_png(png);
    ::unlink(png.c_str());
    PtyRun run({"/v", art.path()}, true);
    ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p")));
    std::size_t seen = run.out().size();
    run.type("Z");
    ASSERT_TRUE(run.read_until("\x1b_Ga=p", seen));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p", seen)));
    stand_in::StandInKitty kitty(CELL_W, CELL_H, true);
    kitty.feed(run.out());
    std::vector<uint32_t> wanted(800 * 480, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) wanted[static_cast<std::size_t>(y) * 800 + x] = exported.at(x / 2, y / 2);
    EXPECT_EQ(differing(kitty.compose(24, 80), wanted), 0);
    seen = run.out().size();
    run.type("z");
    ASSERT_TRUE(run.read_until("\x1b_Ga=p", seen));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p", seen)));
    kitty.feed(run.out().substr(seen));
    EXPECT_EQ(differing(kitty.compose(24, 80), export_window(exported, 0)), 0);
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
}

// F finds a text: the match's row at the top, its cells in reverse colours
// (yellow on blue becomes blue on yellow); the next key takes the mark off.
TEST(PixelView, SearchMatchInReverseColours) {
    std::string cells;
    for (int row = 0; row < 120; ++row)
        for (int column = 0; column < 80; ++column) {
            const char c = row == 40 && column >= 10 && column < 15 ? "HELLO"[column - 10] : ' ';
            cells += c;
            cells += '\x1E';
        }
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 5;
    record[95] = 40;
    FixtureFile art(cells + '\x1A' + record);
    const std::string png = art.path() + ".png";
    {
        PtyRun exporting({"--png", png, art.path()}, false);
        ASSERT_EQ(exporting.finish(), 0);
    }
    const Picture exported = read_png(png);
    ::unlink(png.c_str());
    PtyRun run({"/v", art.path()}, true);
    ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p")));
    std::size_t seen = run.out().size();
    run.type("F");
    ASSERT_TRUE(run.read_until(":", seen));  // the prompt
    run.type("HELLO\r");
    ASSERT_TRUE(run.read_until("i=1049575,p=1", seen));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("i=1049575,p=1", seen)));
    stand_in::StandInKitty kitty(CELL_W, CELL_H, true);
    kitty.feed(run.out());
    std::vector<uint32_t> wanted = export_window(exported, 40);
    constexpr uint32_t YELLOW = 0xFFFF55, BLUE = 0x0000AA;
    for (int y = 0; y < 16; ++y)
        for (int x = 80; x < 120; ++x) {
            uint32_t& p = wanted[static_cast<std::size_t>(y) * 800 + x];
            p = p == YELLOW ? BLUE : YELLOW;
        }
    EXPECT_EQ(differing(kitty.compose(24, 80), wanted), 0);
    seen = run.out().size();
    run.type("\x1b[B");
    ASSERT_TRUE(run.read_until("\x1b_Ga=d,d=I,i=1049575,q=2\x1b\\", seen));
    kitty.feed(run.out().substr(seen));
    EXPECT_EQ(differing(kitty.compose(24, 80), export_window(exported, 41)), 0);
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
}

// The help screen and the SAUCE box take the picture off while they show
// (it would stand over them); after each the terminal shows the same
// pixels, whatever was cleared meanwhile.
TEST(PixelView, HelpAndSauceBoxLeaveThePictureWhole) {
    FixtureFile art(block_art());
    const std::string png = art.path() + ".png";
    {
        PtyRun exporting({"--png", png, art.path()}, false);
        ASSERT_EQ(exporting.finish(), 0);
    }
    const Picture exported = read_png(png);
    ::unlink(png.c_str());
    for (const char* key : {"?", "S"}) {
        SCOPED_TRACE(key);
        PtyRun run({"/v", art.path()}, true);
        ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
        ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p")));
        std::size_t seen = run.out().size();
        run.type(key);
        ASSERT_TRUE(run.read_until("\x1b_Ga=d,d=I", seen));
        const std::size_t taken_off = run.out().find("\x1b_Ga=d,d=I", seen);
        run.type("x");  // closes it
        ASSERT_TRUE(run.read_until("\x1b_Ga=p", taken_off));
        ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p", taken_off)));
        run.type("q");
        EXPECT_EQ(run.finish(), 0);
        // Sent again once, after the key that closed it: never while it showed.
        std::size_t sent = 0;
        for (std::size_t at = taken_off; (at = run.out().find("\x1b_Ga=t", at)) != std::string::npos; ++at) ++sent;
        EXPECT_EQ(sent, 1u);
        // A clear frees every image that is not placed: the stand-in does so too.
        std::string out = run.out().substr(0, run.out().rfind(DELETE_ALL));
        for (std::size_t at = 0; (at = out.find("\x1b[2J", at)) != std::string::npos;)
            out.replace(at, 4, DELETE_ALL);
        stand_in::StandInKitty kitty(CELL_W, CELL_H, true);
        kitty.feed(out);
        EXPECT_EQ(differing(kitty.compose(24, 80), export_window(exported, 0)), 0);
    }
}

// V again leaves the pixel view: every band deleted, the text art view
// drawn, " Pix" gone from the status row.
TEST(PixelView, LeavingDeletesEveryBand) {
    FixtureFile art(block_art());
    PtyRun run({"/v", art.path()}, true);
    ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p")));
    const std::size_t seen = run.out().size();
    run.type("v");
    ASSERT_TRUE(run.read_until("\x1b_Ga=d,d=I", seen));
    stand_in::StandInKitty kitty(CELL_W, CELL_H, true);
    kitty.feed(run.out());
    EXPECT_EQ(kitty.images(), 0u);
    EXPECT_EQ(kitty.placements(), 0u);
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
}

// Ctrl-Z deletes the bands as it gives the terminal back; fg shows them again.
TEST(PixelView, SuspendDeletesAndResumeShowsAgain) {
    FixtureFile art(block_art());
    PtyRun run({"/v", art.path()}, true);
    ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p")));
    std::size_t seen = run.out().size();
    run.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(run.read_until(DELETE_ALL, seen));
    seen = run.out().find(DELETE_ALL, seen) + DELETE_ALL.size();
    ::kill(run.pid(), SIGCONT);
    ASSERT_TRUE(run.read_until("\x1b_Ga=p", seen));
    stand_in::StandInKitty kitty(CELL_W, CELL_H, true);
    kitty.feed(run.out());
    EXPECT_EQ(kitty.placements(), 1u);
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
}

// V on a terminal that never answers: the flash, after the 200 ms, and the
// text art view goes on; a key ends the flash, q the view.
TEST(PixelView, NoAnswerIsAFlashAndTheArtView) {
    FixtureFile art(block_art());
    PtyRun run({art.path()}, false);
    ASSERT_TRUE(run.read_until("Art On"));
    run.type("V");
    ASSERT_TRUE(run.read_until("No pixel graphics on this terminal."));
    EXPECT_EQ(run.out().find("\x1b_Ga=t"), std::string::npos);
    run.type("x");  // the flash's key
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.out().find("\x1b_Ga=p"), std::string::npos);
}

// A terminal that answers the device attributes with 4 and not the Kitty
// query: each screen one sixel image at the top-left, within one step per
// channel of the export; the cells drawn again over it when q ends the view.
TEST(PixelView, SixelScreensAreTheExportWithinOneStep) {
    FixtureFile art(block_art());
    const std::string png = art.path() + ".png";
    {
        PtyRun exporting({"--png", png, art.path()}, false);
        ASSERT_EQ(exporting.finish(), 0);
    }
    const Picture exported = read_png(png);
    ::unlink(png.c_str());
    PtyRun run({"/v", art.path()}, true, "", "\x1b[?62;4;22c");
    const std::string start = "\x1b" "7\x1b[1;1H\x1bP";
    std::size_t seen = 0;
    for (const auto& [key, top] : {std::pair<std::string, int>{"", 0}, {"\x1b[6~", 29}, {"\x1b[B", 30}}) {
        SCOPED_TRACE(top);
        run.type(key);
        ASSERT_TRUE(run.read_until(start, seen));
        const std::size_t at = run.out().find(start, seen);
        ASSERT_TRUE(run.read_until("\x1b\\\x1b" "8", at));
        const std::size_t end = run.out().find("\x1b\\\x1b" "8", at);
        const std::string image = run.out().substr(at + 8, end + 2 - at - 8);
        seen = end;
        // 80 x 30 glyphs: 640 x 480 pixels.
        const sixel_decode::Image decoded = sixel_decode::decode(image, 640, 480);
        EXPECT_TRUE(decoded.valid);
        const std::vector<uint32_t> wanted = export_window(exported, top, 640, 480);
        int off = 0;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            for (int shift : {16, 8, 0})
                off += std::abs(static_cast<int>(wanted[i] >> shift & 0xFF) - static_cast<int>(decoded.pixels[i] >> shift & 0xFF)) > 3;
        EXPECT_EQ(off, 0);
    }
    EXPECT_EQ(run.out().find("\x1b_Ga=t"), std::string::npos);
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
}

// A resize takes the pictures off, works out the glyphs that fit again and
// places them anew: 36 glyph rows in 29 rows of 20 pixels.
TEST(PixelView, ResizeDrawsAgain) {
    FixtureFile art(block_art());
    const std::string png = art.path() + ".png";
    {
        PtyRun exporting({"--png", png, art.path()}, false);
        ASSERT_EQ(exporting.finish(), 0);
    }
    const Picture exported = read_png(png);
    ::unlink(png.c_str());
    PtyRun run({"/v", art.path()}, true);
    stand_in::StandInKitty kitty(CELL_W, CELL_H, true);
    ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p")));
    run.type("\x1b[6~");
    std::size_t seen = run.out().size();
    ASSERT_TRUE(run.read_until("\x1b" "8", seen));
    seen = run.out().size();
    run.resize(30, 100);
    ASSERT_TRUE(run.read_until("\x1b_Ga=p", seen));
    ASSERT_TRUE(run.read_until("\x1b" "8", run.out().find("\x1b_Ga=p", seen)));
    kitty.feed(run.out());
    EXPECT_EQ(differing(kitty.compose(29, 100), export_window(exported, 29, 1000, 580)), 0);
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
}

// A key typed while the program waits for the answers stays a key: PgDn
// pressed before the answer pages the pixel view.
TEST(PixelView, KeysTypedDuringTheWaitStayKeys) {
    FixtureFile art(block_art());
    PtyRun run({"/v", art.path()}, true, "\x1b[6~");
    ASSERT_TRUE(run.read_until("\x1b_Ga=p"));
    // The first screen, then the second placed 29 rows down.
    ASSERT_TRUE(run.read_until("y=464", run.out().find("\x1b_Ga=p")));
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
}

// An answer that comes after the wait is read and dropped, never keys (its
// ESC would end the view): V asks no more and flashes again.
TEST(PixelView, LateAnswerIsDropped) {
    FixtureFile art(block_art());
    PtyRun run({art.path()}, false);
    ASSERT_TRUE(run.read_until("Art On"));
    run.type("V");
    ASSERT_TRUE(run.read_until("No pixel graphics on this terminal."));
    const std::size_t first = run.out().find("No pixel graphics on this terminal.");
    run.type(KITTY_ANSWER);
    run.type("x");  // the flash's key
    ASSERT_TRUE(run.read_until("Art On", first));
    run.type("V");
    ASSERT_TRUE(run.read_until("No pixel graphics on this terminal.", first + 1));
    run.type("x");
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.out().find(QUERY, run.out().find(QUERY) + 1), std::string::npos) << "asked twice";
}

// The art view, its keys and the line view never ask the terminal anything.
TEST(PixelView, NoQueryOutsideThePixelView) {
    FixtureFile art(block_art());
    PtyRun run({art.path()}, true);
    ASSERT_TRUE(run.read_until("Art On"));
    const std::size_t seen = run.out().size();
    run.type("\x1b[6~");
    ASSERT_TRUE(run.read_until("\x1b[", seen));
    run.type("W");  // the line view
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.out().find("\x1b_G"), std::string::npos);
    EXPECT_EQ(run.out().find("\x1b[c"), std::string::npos);
    EXPECT_EQ(run.out().find("\x1b[16t"), std::string::npos);
}

}  // namespace
