// Playback in the pager on the memory screen, over a scripted clock: the
// screen is taken each time it is shown, and every frame while playing must
// be the art view's canvas of the file cut at the bytes due by then (the
// cut file made here, with the same SAUCE record), at the window's place;
// a few frames are also written out by hand. Then the keys of the playing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/pager.h"
#include "art/art_file.h"
#include "support/pager_session.h"
#include "support/scripted_source.h"
#include "support/test_support.h"

namespace {

constexpr int ROWS = 24;  // text rows: the window

// A SAUCE record of character art: file type 1 ANSi, 2 ANSiMation, 4 PCBoard.
std::string sauce(int file_type, int width = 80, int flags = 0) {
    std::string record(128, '\0');
    record.replace(0, 7, "SAUCE00");
    record[94] = 1;
    record[95] = static_cast<char>(file_type);
    record[96] = static_cast<char>(width & 0xFF);
    record[97] = static_cast<char>(width >> 8);
    record[105] = static_cast<char>(flags);
    return "\x1a" + record;
}

struct Shot {
    int64_t at;
    std::vector<ScreenCell> cells;  // text rows and the status row
    std::string status;
    std::string status_area() const {
        std::string s = status.substr(15, 46);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    int line() const { return std::stoi(status.substr(66, 8)); }
    std::string percent() const {
        std::string s = status.substr(74);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    bool playing() const { return status_area().rfind("Play", 0) == 0; }
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < SCREEN_COLS; ++c) s += static_cast<char>(cell_char(cells[static_cast<std::size_t>(r * SCREEN_COLS + c)]));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

// One run of the pager over `bytes` (named `name`), the script's wakes
// played on its clock; the screen as each time it was shown.
std::vector<Shot> play_run(const std::string& bytes, std::vector<ScriptedWake> script, const std::string& name = "t.ans",
                           bool play_switch = false, int baud = 2400) {
    FixtureFile file(bytes);
    auto session = fresh_session(ROWS);
    Settings& settings = session->settings;
    settings.art_mode = 1;
    settings.view_switched = 1;
    settings.play = play_switch ? 1 : 0;
    settings.baud = baud;
    TextConsole& console = session->console;
    ScriptedSource source(std::move(script));
    LineStream stream;
    stream.adopt(::open(file.path().c_str(), O_RDONLY));
    std::unique_ptr<PageIndex, IndexRelease> index(allocate_page_index());
    std::vector<Shot> shots;
    console.install_hooks({[&](const TextConsole& c) {
                               Shot shot{source.now_ms(), {c.cells(), c.cells() + (ROWS + 1) * SCREEN_COLS}, ""};
                               for (int col = 0; col < SCREEN_COLS; ++col)
                                   shot.status += static_cast<char>(cell_char(c.cell_at(ROWS, col)));
                               shots.push_back(std::move(shot));
                           },
                           {},
                           {},
                           {}});
    console.events().set_source(&source);
    try {
        view_file(*session, stream, *index, name);
    } catch (const std::logic_error& e) {
        ADD_FAILURE() << e.what();
    }
    console.remove_hooks();
    return shots;
}

// The art view's canvas of the art's first k bytes, the record kept.
Canvas cut_canvas(const std::string& art, int64_t k, const std::string& record, const std::string& name) {
    FixtureFile cut(art.substr(0, static_cast<std::size_t>(k)) + record);
    const int fd = ::open(cut.path().c_str(), O_RDONLY);
    ArtLoad load;
    load.name = name;
    load.own_colours = true;
    Canvas canvas = *load_canvas(fd, load);
    ::close(fd);
    return canvas;
}

// Each shot while playing shows the cut file's canvas from the window's
// top row, cell for cell, the bytes due `baud` / 10 a second from `start`
// with the pause from `paused_from` to `paused_to` not counted.
void expect_frames_are_cut_files(const std::vector<Shot>& shots, const std::string& art, const std::string& record,
                                 const std::string& name, int baud, int64_t start, int64_t paused_from = -1,
                                 int64_t paused_to = -1) {
    int checked = 0;
    int64_t last_k = -1;
    for (const Shot& shot : shots) {
        if (!shot.playing() || shot.at < start) continue;
        int64_t elapsed = shot.at - start;
        if (paused_from >= 0 && shot.at >= paused_to) elapsed -= paused_to - paused_from;
        const int64_t k = std::min<int64_t>(static_cast<int64_t>(art.size()), elapsed * baud / 10000);
        if (k == last_k) continue;
        last_k = k;
        SCOPED_TRACE("at " + std::to_string(shot.at) + " ms, " + std::to_string(k) + " bytes due");
        const Canvas canvas = cut_canvas(art, k, record, name);
        const int top = shot.line() - 1;
        for (int r = 0; r < ROWS; ++r) {
            for (int c = 0; c < SCREEN_COLS; ++c) {
                const ScreenCell want = top + r < canvas.rows() ? canvas.cell(top + r, c) : make_cell(' ', ATTR_BLANK);
                const ScreenCell got = shot.cells[static_cast<std::size_t>(r * SCREEN_COLS + c)];
                if (cell_char(want) != cell_char(got) || cell_attr(want) != cell_attr(got)) {
                    ADD_FAILURE() << "row " << r << " column " << c << ": want '" << static_cast<char>(cell_char(want))
                                  << "' attr " << int(cell_attr(want)) << ", got '" << static_cast<char>(cell_char(got))
                                  << "' attr " << int(cell_attr(got));
                    return;
                }
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 5) << "frames were checked";
}

// A letter a byte, so a byte drawn twice or skipped shows: 26 rows of 80.
std::string letters(int count) {
    std::string art;
    for (int k = 0; k < count; ++k) art += static_cast<char>('A' + k % 26);
    return art;
}

const Shot* shot_at(const std::vector<Shot>& shots, int64_t at) {
    const Shot* found = nullptr;
    for (const Shot& shot : shots)
        if (shot.at <= at) found = &shot;
    return found;
}

// ANSI art of colours and cursor moves, typed p at 500 ms, 2400 baud.
TEST(Playback, FramesOfAnsiArtAreTheCutFile) {
    std::string art;
    for (int row = 0; row < 30; ++row)
        art += "\x1b[" + std::to_string(31 + row % 7) + ";1m" + letters(70) + "\x1b[0m\x1b[5D<\r\n";
    const std::string record = sauce(1);
    const auto shots = play_run(art + record, {wake_at(500, {'p'}, false), wake_at(40000, {27}, false)});
    expect_frames_are_cut_files(shots, art, record, "t.ans", 2400, 500);
    // Written out: 100 ms after the start 24 bytes are due, the colour
    // sequence's 7 and 17 letters in bright red.
    const Shot* early = shot_at(shots, 600);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->row(0), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(cell_attr(early->cells[0]), 0x0C);
    EXPECT_EQ(early->status_area(), "Play 2400");
    EXPECT_EQ(early->percent(), std::to_string(24 * 100 / art.size()) + "%");
    EXPECT_EQ(early->line(), 1);
}

// At 300 baud a byte every 33 1/3 ms: a frame for each byte, none twice.
TEST(Playback, EveryByteItsFrameAtThreeHundredBaud) {
    const std::string art = letters(40);
    const auto shots = play_run(art, {wake_at(10000, {27}, false)}, "t.ans", true, 300);
    // Written out: the frames at 0, 34, 67, 100 ms.
    const std::vector<std::pair<int64_t, std::string>> want = {{0, ""}, {34, "A"}, {67, "AB"}, {100, "ABC"}, {1000, letters(30)}};
    for (const auto& [at, row] : want) {
        const Shot* shot = shot_at(shots, at);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->row(0), row) << "at " << at << " ms";
    }
    expect_frames_are_cut_files(shots, art, "", "t.ans", 300, 0);
    // Once the 40th byte is drawn (1334 ms) the art view goes on.
    EXPECT_EQ(shots.back().status_area(), "Ansi On    Art On");
    EXPECT_EQ(shots.back().row(0), art);
}

// An ANSiMation that redraws the same screen with ESC[H plays by itself.
TEST(Playback, AnAnimationRedrawingWithCursorHomePlaysByItself) {
    std::string art;
    for (int frame = 0; frame < 8; ++frame) {
        art += "\x1b[H";
        for (int row = 0; row < 5; ++row) art += "\x1b[" + std::to_string(32 + frame % 6) + "m" + std::string(20, static_cast<char>('0' + frame)) + "\r\n";
    }
    const std::string record = sauce(2);
    const auto shots = play_run(art + record, {wake_at(20000, {27}, false)}, "t.ans", false, 9600);
    expect_frames_are_cut_files(shots, art, record, "t.ans", 9600, 0);
    // Written out: the third pass begun at 300 ms (288 bytes: two passes
    // of 138 bytes, ESC[H, a colour and four digits of the third).
    const Shot* mid = shot_at(shots, 300);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->row(0), std::string(4, '2') + std::string(16, '1'));
    EXPECT_EQ(mid->row(1), std::string(20, '1'));
    EXPECT_EQ(cell_attr(mid->cells[0]), 0x01);  // the third pass's 34: blue, PC colour 1
    EXPECT_EQ(cell_attr(mid->cells[4]), 0x06);  // the second pass's 33: yellow, PC brown
}

// Art that runs down past the window and then back up to the top: the
// window follows it down, and up again, never sideways.
TEST(Playback, TheWindowFollowsTheDrawingDownAndUp) {
    std::string art;
    for (int row = 0; row < 60; ++row) art += "row" + std::to_string(row) + "\r\n";  // 6 to 7 bytes a row
    const std::size_t down = art.size();
    art += "\x1b[3;1Hup\x1b[50;1Hdown\x1b[1;1H\x1b[Kx";
    const std::string record = sauce(1);
    const auto shots = play_run(art + record, {wake_at(30000, {27}, false)}, "t.ans", true, 2400);
    expect_frames_are_cut_files(shots, art, record, "t.ans", 2400, 0);
    // Written out: the top row as the drawing goes.
    struct Place {
        int64_t bytes;
        int line;  // the top row + 1
    };
    const Place places[] = {
        {40, 1},                                                 // rows 0 to 5
        {static_cast<int64_t>(down) - 1, 60 - ROWS + 1 - 1 + 1},  // row 59 drawn: the bottom row
        {static_cast<int64_t>(down) + 10, 3},                     // "up" on row 2: the top row
        {static_cast<int64_t>(down) + 20, 50 - ROWS + 1},         // "down" on row 49: the bottom row
        {static_cast<int64_t>(art.size()), 1},                    // row 0 erased and drawn
    };
    for (const Place& p : places) {
        const int64_t at = (p.bytes * 10000 + 2399) / 2400;
        const Shot* shot = shot_at(shots, at + 17);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->line(), p.line) << p.bytes << " bytes";
    }
    EXPECT_EQ(shots.back().status_area(), "Ansi On    Art On");
    EXPECT_EQ(shots.back().line(), 1) << "the art view goes on where the drawing left the window";
}

// PCBoard's codes play as they are drawn.
TEST(Playback, PcboardPlays) {
    std::string art;
    for (int row = 0; row < 20; ++row) art += "@X" + std::string(1, "123456789ABCDEF"[row % 15]) + "Fline " + letters(30) + "\r\n";
    art += "@CLS@@X4Eafter the clear";
    const std::string record = sauce(4);
    const auto shots = play_run(art + record, {wake_at(20000, {27}, false)}, "t.pcb", true, 9600);
    expect_frames_are_cut_files(shots, art, record, "t.pcb", 9600, 0);
    const Shot* first = shot_at(shots, 33);  // 31 bytes: "@X1F", "line " and 22 letters
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->row(0), "line " + letters(22));
    EXPECT_EQ(cell_attr(first->cells[0]), 0x1F);
    EXPECT_EQ(shots.back().row(0), "after the clear");
    EXPECT_EQ(cell_attr(shots.back().cells[0]), 0x4E);
}

// Space stops the clock and starts it again: no byte falls due meanwhile.
TEST(Playback, SpacePausesTheClock) {
    const std::string art = letters(2000);
    const auto shots = play_run(art, {wake_at(1000, {' '}, false), wake_at(3000, {' '}, false), wake_at(4000, {27}, false)},
                                "t.ans", true, 2400);
    const Shot* paused = shot_at(shots, 2999);
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->status_area(), "Pause 2400");
    EXPECT_EQ(paused->percent(), "12%");  // 240 of 2000 bytes
    EXPECT_EQ(paused->row(2), letters(240).substr(160));
    const Shot* after = shot_at(shots, 3999);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->status_area(), "Play 2400");
    expect_frames_are_cut_files(shots, art, "", "t.ans", 2400, 0, 1000, 3000);
    // Paused, the wait has no deadline: the script's next wake is the next sleep's end.
    for (const Shot& shot : shots) {
        if (shot.at > 1000 && shot.at < 3000) ADD_FAILURE() << "a frame while paused, at " << shot.at;
    }
}

// End and p show the last frame at once and the art view goes on; Home
// plays again; + and - step the speeds.
TEST(Playback, EndShowsTheLastFrameAndStops) {
    std::string art;
    for (int row = 0; row < 40; ++row) art += "line" + std::to_string(row) + "\r\n";
    for (const Codes& key : {END, Codes{'p'}}) {
        const auto shots = play_run(art, {wake_at(100, key, false), wake_at(5000, {0, 72}, false), wake_at(6000, {27}, false)},
                                    "t.ans", true, 2400);
        const Shot* end = shot_at(shots, 100);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->status_area(), "Ansi On    Art On");
        EXPECT_EQ(end->line(), 17) << "the window where the drawing left it: row 39 at the bottom";
        EXPECT_EQ(end->row(0), "line16");
        for (const Shot& shot : shots) {
            if (shot.at > 100 && shot.playing()) ADD_FAILURE() << "playing after End, at " << shot.at;
        }
        const Shot* up = shot_at(shots, 5000);
        EXPECT_EQ(up->line(), 16) << "Up moves the art view";
    }
}

TEST(Playback, HomePlaysAgainAndTheSpeedsStep) {
    const std::string art = letters(20000);
    const auto shots = play_run(art, {wake_at(1000, {'+'}, false), wake_at(2000, {0, 71}, false),
                                      wake_at(2100, {'-', '-'}, false), wake_at(2200, {'-', '-', '-', '-', '-', '-', '-', '-'}, false),
                                      wake_at(2300, {'+'}, false), wake_at(2400, {27}, false)},
                                "t.ans", true, 28800);
    EXPECT_EQ(shot_at(shots, 1500)->status_area(), "Play 38400");
    // 2880 bytes in the first second, 3840 a second after.
    const Shot* faster = shot_at(shots, 1999);
    EXPECT_EQ(faster->percent(), std::to_string((2880 + (faster->at - 1000) * 3840 / 1000) * 100 / 20000) + "%");
    EXPECT_EQ(shot_at(shots, 1000)->percent(), "14%");  // 2880 of 20000
    const Shot* again = shot_at(shots, 2000);
    EXPECT_EQ(again->status_area(), "Play 38400");
    EXPECT_EQ(again->row(0), "") << "from the first byte";
    EXPECT_EQ(shot_at(shots, 2100)->status_area(), "Play 19200");
    EXPECT_EQ(shot_at(shots, 2200)->status_area(), "Play 300") << "- at 300 changes nothing";
    EXPECT_EQ(shot_at(shots, 2300)->status_area(), "Play 1200");
}

TEST(Playback, SixtyFramesASecondAtMostAndMax) {
    const std::string art = letters(200000);
    const auto shots = play_run(art, {wake_at(1000, {'+'}, false), wake_at(1010, {'+'}, false), wake_at(30000, {27}, false)},
                                "t.ans", true, 115200);
    std::vector<int64_t> frames;
    for (const Shot& shot : shots)
        if (shot.playing() && shot.at < 1000 && (frames.empty() || frames.back() != shot.at)) frames.push_back(shot.at);
    EXPECT_LE(frames.size(), 60u);
    EXPECT_GE(frames.size(), 58u);
    EXPECT_EQ(shot_at(shots, 1005)->status_area(), "Play Max");
    EXPECT_EQ(shot_at(shots, 1015)->status_area(), "Play Max") << "+ at Max changes nothing";
    // 11520 bytes by 1000 ms, then 16 KiB a frame: done within ten frames.
    EXPECT_EQ(shot_at(shots, 1200)->status_area(), "Ansi On    Art On");
}

// A key with no meaning in the playing stops it and acts: PgDn pages the art view.
TEST(Playback, AnyOtherKeyStopsAndActs) {
    std::string art;
    for (int row = 0; row < 60; ++row) art += "line" + std::to_string(row) + "\r\n";
    const auto shots = play_run(art, {wake_at(100, {0, 81}, false), wake_at(1000, {27}, false)}, "t.ans", true, 2400);
    const Shot* paged = shot_at(shots, 100);
    EXPECT_EQ(paged->status_area(), "Ansi On    Art On");
    // The drawing left row 59 at the bottom, top row 36; PgDn: 23 rows on.
    EXPECT_EQ(paged->line(), 60);
}

// An ANSiMation loaded with L plays as it opens; a plain ANSI file does not.
TEST(Playback, AnAnimationLoadedWithLPlays) {
    std::string art;
    for (int row = 0; row < 30; ++row) art += "frame row " + std::to_string(row) + "\r\n";
    FixtureFile animation(art + sauce(2));
    Codes load{'L'};
    for (char c : animation.path()) load.push_back(static_cast<uint8_t>(c));
    load.push_back(13);
    const auto shots = play_run("plain text\n", {wake_at(100, load, false), wake_at(5000, {27}, false)}, "t.ans", false, 2400);
    const Shot* loaded = shot_at(shots, 1100);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->status_area(), "Play 2400");
    EXPECT_EQ(loaded->row(0), "frame row 0") << "240 bytes drawn by a second after";
    EXPECT_EQ(shot_at(shots, 99)->status_area(), "Ansi On    Art On") << "the first file did not play";
}

// A SUB ends the art and the playing: the bytes after it never show, and
// the percentage is of the bytes before it.
TEST(Playback, ASubEndsThePlaying) {
    const std::string art = letters(100);
    const auto shots = play_run(art + "\x1a" + letters(300), {wake_at(10000, {27}, false)}, "t.ans", true, 2400);
    const Shot* half = shot_at(shots, 215);  // the frame of 200 ms: 48 bytes (the next at 216 ms)
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->percent(), "48%");
    EXPECT_EQ(half->row(0), letters(48));
    const Shot* done = shot_at(shots, 9999);
    EXPECT_EQ(done->status_area(), "Ansi On    Art On") << "the art view once the 100th byte is drawn";
    EXPECT_EQ(done->row(0), letters(80));
    EXPECT_EQ(done->row(1), letters(100).substr(80));
    EXPECT_EQ(done->row(2), "");
}

// Only ANSI and PCBoard play.
TEST(Playback, OtherFormatsHaveNothingToPlay) {
    std::string bin;
    for (int k = 0; k < 160 * 3; ++k) bin += {'x', '\x1e'};
    const auto shots = play_run(bin, {wake_at(100, {'q'}, false), wake_at(200, {27}, false)}, "t.bin", true, 2400);
    bool told = false;
    for (const Shot& shot : shots) told = told || shot.status_area() == "Nothing to play.";
    EXPECT_TRUE(told);
    EXPECT_EQ(shots.back().status_area(), "Ansi On    Art On");
}

}  // namespace
