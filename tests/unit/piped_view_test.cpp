// Piped standard input under the pager, over a scripted wait: the copy is
// read as far as the view needs and 1 MiB beyond, and past that the wait
// does not watch the pipe at all; what arrives while the view shows all
// there was is drawn at once; the first screen comes shortly after the
// first bytes; End and a search read on; the percentage waits for the end.
// The screens are read off the memory console each time it is shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/pager.h"
#include "support/pager_session.h"
#include "support/scripted_source.h"
#include "support/test_support.h"

namespace {

constexpr int64_t MiB = 1 << 20;

// One screen as shown, on the source's clock: the text rows and the status
// row as 80 characters each, whichever screen mode drew them.
struct Frame {
    int64_t at = 0;
    std::vector<std::string> rows;
    std::string status;
};

// A status row laid out by hand: the name from column 1, the message or
// indicators from 15, "Line N" from 61, the percentage from 74.
std::string status_of(const std::string& name, const std::string& middle, int line, const std::string& percent) {
    std::string row(80, ' ');
    row.replace(1, name.size(), name);
    row.replace(15, middle.size(), middle);
    const std::string line_text = "Line " + std::to_string(line);
    row.replace(61, line_text.size(), line_text);
    row.replace(74, percent.size(), percent);
    return row;
}

std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// A file as the input's far end: always readable, so a scripted wake that
// says input has come finds it there, as a writer that never stops would.
struct EndlessLike {
    explicit EndlessLike(const std::string& bytes) : file(bytes), fd(::open(file.path().c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~EndlessLike() { ::close(fd); }
    FixtureFile file;
    int fd;
};

class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) std::abort();
    }
    ~Pipe() {
        close_writer();
        ::close(fds_[0]);
    }
    int reader() const { return fds_[0]; }
    void write(const std::string& bytes) const {
        if (::write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    }
    void close_writer() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

std::string scratch_dir() {
    char name[] = "/tmp/huepager-piped-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    return name;
}

// A session on an 80x25 terminal viewing `input_fd` through the spool, as
// start-up sets it up, with every shown screen kept.
class PipedRig {
public:
    PipedRig(int input_fd, std::vector<ScriptedWake> script, int16_t text_mode)
        : session_(fresh_session(24)), source_(std::move(script)) {
        Session& s = *session_;
        s.console.set_terminal_size(25, 80);
        s.settings.text_mode = text_mode;
        s.status.set_name("(STDIN)");
        s.status.set_ansi(1);
        EXPECT_TRUE(s.spool.open(input_fd));
        EXPECT_TRUE(stream.adopt(s.spool.reader()));
        index.reset(allocate_page_index());
        s.console.install_hooks({[this](const TextConsole& c) { frames.push_back(frame_of(c)); }, {}, {}, {}});
        s.console.events().set_source(&source_);
        s.spool.keep_while_waiting(s.console);
    }
    ~PipedRig() {
        session_->console.remove_hooks();
        std::filesystem::remove_all(dir_);
    }

    // Start-up's part for a pipe, then the view until ESC.
    void run() {
        Session& s = *session_;
        try {
            s.status.set_message("Please wait. Loading...");
            s.console.present();
            s.spool.wait_for_first_screen(s.console, 24, 20);
            view_file(s, stream, *index);
        } catch (const std::logic_error& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // The last screen shown at `at` or before it.
    const Frame& at(int64_t time) const {
        const Frame* found = nullptr;
        for (const Frame& f : frames)
            if (f.at <= time) found = &f;
        if (found == nullptr) throw std::logic_error("nothing shown by then");
        return *found;
    }

    Session& session() { return *session_; }
    ScriptedSource& source() { return source_; }
    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index;
    std::vector<Frame> frames;

private:
    Frame frame_of(const TextConsole& c) {
        Frame f;
        f.at = source_.now_ms();
        const bool text = c.screen_mode() == ScreenMode::text;
        for (int r = 0; r < 24; ++r) {
            std::string row;
            for (int col = 0; col < 80; ++col)
                row += static_cast<char>(text ? c.text_cell(r, col).ch : cell_char(c.cell_at(r, col)));
            f.rows.push_back(row);
        }
        for (int col = 0; col < 80; ++col) f.status += static_cast<char>(cell_char(c.cell_at(24, col)));
        return f;
    }

    const std::string dir_ = scratch_dir();
    const TmpdirFor tmpdir_{dir_};
    std::unique_ptr<Session> session_;
    ScriptedSource source_;
};

// `(echo first line; sleep; echo second) | huepager`: "Please wait.
// Loading..." only until the first bytes have settled (20 ms), then the
// first line on its own; "second" drawn the moment it comes, no key
// pressed; the percentage blank until the writer has closed the pipe.
TEST(PipedView, ASlowPipesFirstLineAtOnceAndTheRestAsItComes) {
    struct Case {
        const char* view;
        int16_t text_mode;
        const char* fields;
    };
    const Case cases[] = {{"the line view", 0, "Ansi On    Clrscr Off"}, {"the text view", 1, "Text"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Pipe pipe;
        Pipe* p = &pipe;
        PipedRig rig(pipe.reader(),
                     {input_at(5, [p] { p->write("first line\n"); }), input_at(6000, [p] { p->write("second\n"); }),
                      input_at(7000, [p] { p->close_writer(); }), wake_at(8000, {27}, false)},
                     c.text_mode);
        rig.run();

        const std::string blank(80, ' ');
        const Frame& loading = rig.at(24);
        EXPECT_EQ(loading.status, status_of("(STDIN)", "Please wait. Loading...", 1, "")) << "until the bytes settle";
        EXPECT_EQ(loading.rows[0], blank);

        const Frame& first = rig.at(25);
        EXPECT_EQ(first.rows[0], padded("first line"));
        for (int r = 1; r < 24; ++r) EXPECT_EQ(first.rows[r], blank) << "row " << r;
        EXPECT_EQ(first.status, status_of("(STDIN)", c.fields, 1, "")) << "no percentage while the input goes on";
        EXPECT_EQ(rig.at(5999).rows[1], blank);

        const Frame& second = rig.at(6000);
        EXPECT_EQ(second.rows[0], padded("first line"));
        EXPECT_EQ(second.rows[1], padded("second"));
        EXPECT_EQ(second.rows[2], blank);
        EXPECT_EQ(second.status, status_of("(STDIN)", c.fields, 1, ""));

        const Frame& ended = rig.at(7000);
        EXPECT_EQ(ended.rows[1], padded("second"));
        EXPECT_EQ(ended.status, status_of("(STDIN)", c.fields, 1, "100%")) << "the percentage once it has ended";
    }
}

// Lines of 79 "y" that never end (3 MiB stand in for them), one screen
// row each: the copy holds what the first screen shows and 1 MiB more,
// and every sleep after that leaves the pipe out; a move reads on by what
// it shows more; End reads to the end with "Please wait..." shown.
TEST(PipedView, AnEndlessWriterIsReadNoFurtherThanTheViewNeedsAndAMebibyte) {
    struct Case {
        const char* view;
        int16_t text_mode;
        Codes move;
        int64_t shown_after_move;  // bytes of "y\n" up to the bottom row after the move
    };
    const Case cases[] = {
        {"the line view, PgDn to lines 24 to 47", 0, PGDN, 47 * 80},
        {"the text view, Down to lines 2 to 25", 1, DOWN, 25 * 80},
    };
    const std::string line = std::string(79, 'y') + "\n";
    std::string ys;
    for (int k = 0; k < 39322; ++k) ys += line;  // 3,145,760 bytes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const EndlessLike input(ys);
        // The first screen's wait reads 64 KiB; 16 reads more reach 1 MiB
        // past the 1,920 bytes it shows; the rest of the wakes find the
        // pipe unwatched, until the move.
        std::vector<ScriptedWake> script;
        int64_t t = 1;
        for (int k = 0; k < 30; ++k) script.push_back(wake_at(t++, {}, true));
        script.push_back(wake_at(100, c.move, false));
        for (int k = 0; k < 10; ++k) script.push_back(wake_at(200 + k, {}, true));
        script.push_back(wake_at(300, END, false));
        for (int k = 0; k < 80; ++k) script.push_back(wake_at(400 + k, {}, true));
        script.push_back(wake_at(1000, {27}, false));
        PipedRig rig(input.fd, script, c.text_mode);
        InputSpool& spool = rig.session().spool;
        std::vector<int64_t> sizes;  // the copy's size at each code read (an extended key is two)
        rig.session().console.set_key_observer([&] { sizes.push_back(spool.size()); });
        rig.run();

        ASSERT_EQ(sizes.size(), 5u);
        EXPECT_EQ(sizes[0], 24 * 80 + MiB) << "at the first screen";
        EXPECT_EQ(sizes[2], c.shown_after_move + MiB) << "after the move";
        EXPECT_EQ(sizes[4], 3145760) << "after End";
        const std::vector<int>& watched = rig.source().input_fds;
        ASSERT_GE(watched.size(), 31u);
        for (std::size_t k = 18; k < 30; ++k) EXPECT_EQ(watched[k], -1) << "sleep " << k << " watched the pipe";
        EXPECT_EQ(rig.at(300).status.substr(15, 14), "Please wait...");
        EXPECT_EQ(rig.frames.back().status.substr(74, 4), "100%");
        EXPECT_EQ(rig.frames.back().rows[0], padded(line.substr(0, 79)));
    }
}

// A search in the line view reads on past what has come, a step at a
// time, and finds a line 3 MB in; a key while it waits for more stops it
// where it is: the view stays, no "..not found!", the key does no more.
TEST(PipedView, TheLineViewsSearchReadsOnUntilFoundOrStopped) {
    const std::string line = std::string(999, 'y') + "\n";
    std::string ys;
    for (int k = 0; k < 3146; ++k) ys += line;
    const Codes find_needle{'F', 'n', 'e', 'e', 'd', 'l', 'e', 13};
    struct Case {
        const char* what;
        bool stopped;  // a key comes while the search waits
    };
    for (const Case c : {Case{"found 3 MiB in", false}, Case{"stopped by a key", true}}) {
        SCOPED_TRACE(c.what);
        const EndlessLike input(ys + "the needle\n" + ys);
        std::vector<ScriptedWake> script;
        for (int k = 0; k < 20; ++k) script.push_back(wake_at(1 + k, {}, true));
        script.push_back(wake_at(100, find_needle, false));
        const int reads = c.stopped ? 3 : 60;
        for (int k = 0; k < reads; ++k) script.push_back(wake_at(200 + k, {}, true));
        if (c.stopped) script.push_back(wake_at(300, {'x'}, false));
        script.push_back(wake_at(1000, {27}, false));
        PipedRig rig(input.fd, script, 0);
        rig.run();

        const Frame& last = rig.frames.back();
        if (c.stopped) {
            EXPECT_EQ(last.rows[0], line.substr(0, 80));
            EXPECT_EQ(last.status, status_of("(STDIN)", "Ansi On    Clrscr Off", 1, ""));
            for (const Frame& f : rig.frames) EXPECT_NE(f.status.substr(15, 12), "..not found!");
        } else {
            EXPECT_EQ(last.rows[0], padded("the needle"));
            EXPECT_EQ(last.rows[1], line.substr(0, 80));
            EXPECT_EQ(last.status, status_of("(STDIN)", "Ansi On    Clrscr Off", 3147, ""));
        }
        EXPECT_EQ(rig.session().console.keys_waiting(), 0u);
    }
}

// The text view's search reads on the same way: "the needle" 3 MB down
// is found, and N finds the next one 3 MB further; a key while it waits
// stops it where it is (the view stays, no "..not found!", the key does
// no more); a text that is not there is "..not found!" only once the
// input has ended, all of it looked at.
TEST(PipedView, TheTextViewsSearchReadsOnUntilFoundOrStopped) {
    const std::string line = std::string(79, 'y') + "\n";  // one screen row
    std::string ys;
    for (int k = 0; k < 39322; ++k) ys += line;  // 3,145,760 bytes
    const Codes find_needle{'F', 'n', 'e', 'e', 'd', 'l', 'e', 13};
    const Codes search_next{'N'};
    const std::string not_found = "..not found!";
    const std::string y_row = padded(line.substr(0, 79));

    {
        SCOPED_TRACE("found 3 MiB in, and N 3 MiB further");
        const EndlessLike input(ys + "the needle\n" + ys + "the needle again\n" + ys);
        std::vector<ScriptedWake> script;
        for (int k = 0; k < 20; ++k) script.push_back(wake_at(1 + k, {}, true));
        script.push_back(wake_at(100, find_needle, false));
        for (int k = 0; k < 80; ++k) script.push_back(wake_at(200 + k, {}, true));
        script.push_back(wake_at(400, search_next, false));
        for (int k = 0; k < 80; ++k) script.push_back(wake_at(500 + k, {}, true));
        script.push_back(wake_at(1000, {27}, false));
        PipedRig rig(input.fd, script, 1);
        rig.run();

        EXPECT_EQ(rig.at(150).status.substr(15, 14), "Please wait...") << "while F waits for more";
        const Frame& found = rig.at(399);
        EXPECT_EQ(found.rows[0], padded("the needle"));
        EXPECT_EQ(found.rows[1], y_row);
        EXPECT_EQ(found.status, status_of("(STDIN)", "Text", 39323, ""));
        EXPECT_EQ(rig.at(450).status.substr(15, 14), "Please wait...") << "while N waits for more";
        const Frame& again = rig.frames.back();
        EXPECT_EQ(again.rows[0], padded("the needle again"));
        EXPECT_EQ(again.rows[1], y_row);
        EXPECT_EQ(again.status, status_of("(STDIN)", "Text", 78646, ""));
        for (const Frame& f : rig.frames) EXPECT_NE(f.status.substr(15, 12), not_found);
        EXPECT_EQ(rig.session().console.keys_waiting(), 0u);
    }
    {
        SCOPED_TRACE("stopped by a key");
        const EndlessLike input(ys + "the needle\n" + ys);
        std::vector<ScriptedWake> script;
        for (int k = 0; k < 20; ++k) script.push_back(wake_at(1 + k, {}, true));
        script.push_back(wake_at(100, find_needle, false));
        for (int k = 0; k < 3; ++k) script.push_back(wake_at(200 + k, {}, true));
        script.push_back(wake_at(300, DOWN, false));  // stops the wait, and does not move
        script.push_back(wake_at(1000, {27}, false));
        PipedRig rig(input.fd, script, 1);
        rig.run();

        EXPECT_EQ(rig.at(250).status.substr(15, 14), "Please wait...");
        const Frame& last = rig.frames.back();
        EXPECT_EQ(last.rows[0], y_row);
        EXPECT_EQ(last.status, status_of("(STDIN)", "Text", 1, ""));
        for (const Frame& f : rig.frames) EXPECT_NE(f.status.substr(15, 12), not_found);
        EXPECT_EQ(rig.session().console.keys_waiting(), 0u);
    }
    {
        SCOPED_TRACE("not found after the end");
        const EndlessLike input(ys);
        std::vector<ScriptedWake> script;
        for (int k = 0; k < 20; ++k) script.push_back(wake_at(1 + k, {}, true));
        script.push_back(wake_at(100, find_needle, false));
        for (int k = 0; k < 80; ++k) script.push_back(wake_at(200 + k, {}, true));
        script.push_back(wake_at(1000, {27}, false));  // read by "..not found!"
        script.push_back(wake_at(1001, {27}, false));
        PipedRig rig(input.fd, script, 1);
        InputSpool& spool = rig.session().spool;
        std::vector<std::pair<bool, int64_t>> at_read;  // ended and size at each code read
        rig.session().console.set_key_observer([&] { at_read.push_back({spool.ended(), spool.size()}); });
        rig.run();

        ASSERT_EQ(at_read.size(), 10u);
        EXPECT_EQ(at_read[8], std::make_pair(true, int64_t{3145760})) << "when \"..not found!\" waits for its key";
        bool told = false;
        for (const Frame& f : rig.frames) told = told || f.status.substr(15, 12) == not_found;
        EXPECT_TRUE(told);
        const Frame& last = rig.frames.back();
        EXPECT_EQ(last.rows[0], y_row);
        EXPECT_EQ(last.status.substr(61, 6), "Line 1");
    }
}

// The text view's search over lines that come in pieces: a line still
// arriving when the search looked at it is looked at again whole, and
// while the top line is still arriving the search starts after it.
TEST(PipedView, TheTextViewsSearchLooksAgainAtALineThatWasStillArriving) {
    struct Case {
        const char* what;
        const char* first;   // before F
        const char* second;  // while the search waits
        int line;            // found at the top
        const char* row0;
    };
    const Case cases[] = {
        {"the match cut where the pipe paused", "first line\nthe nee", "dle\nafter\n", 2, "the needle"},
        {"the top line cut", "top line with a needle", " goes on\nthe needle\n", 2, "the needle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe pipe;
        Pipe* p = &pipe;
        const std::string first = c.first, second = c.second;
        PipedRig rig(pipe.reader(),
                     {input_at(5, [p, first] { p->write(first); }),
                      wake_at(100, {'F', 'n', 'e', 'e', 'd', 'l', 'e', 13}, false),
                      input_at(200, [p, second] { p->write(second); }), input_at(300, [p] { p->close_writer(); }),
                      wake_at(1000, {27}, false)},
                     1);
        rig.run();

        EXPECT_EQ(rig.at(250).status.substr(15, 14), "Please wait...");
        const Frame& last = rig.frames.back();
        EXPECT_EQ(last.rows[0], padded(c.row0));
        EXPECT_EQ(last.status.substr(61, 7), "Line " + std::to_string(c.line) + " ");
    }
}

}  // namespace
