// A pager session on the memory screen, driven by queued key codes. The
// console's key observer takes a snapshot of the screen each time the pager
// is about to read a code, and then puts a marker into the text area: a
// snapshot that still shows the marker tells that nothing redrew the text
// since the previous code.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/pager.h"
#include "app/session.h"
#include "support/test_support.h"
#include "view/line_stream.h"
#include "view/page_index.h"


using Codes = std::vector<uint8_t>;

inline Codes operator+(Codes a, const Codes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Codes operator*(const Codes& key, int times) {
    Codes all;
    for (int k = 0; k < times; ++k) all = all + key;
    return all;
}

inline const Codes ENTER{13}, ESC{27}, SPACE{32};
inline const Codes HOME{0, 71}, UP{0, 72}, PGUP{0, 73}, LEFT{0, 75}, RIGHT{0, 77}, END{0, 79}, DOWN{0, 80}, PGDN{0, 81};
inline const Codes F7{0, 65}, F9{0, 67};

inline std::string label(int k) {
    char text[16];
    std::snprintf(text, sizeof text, "L%05d", k);
    return text;
}

// Lines L00000 ... each with an LF, so the empty line after the last one
// is the file's last line.
inline std::string numbered_lines(int n) {
    std::string bytes;
    for (int k = 0; k < n; ++k) bytes += label(k) + "\n";
    return bytes;
}

inline constexpr ScreenCell MARKER = make_cell(0xFE, 0x4F);

struct Snapshot {
    std::vector<ScreenCell> cells;
    int text_rows;
    int32_t last_line;
    int16_t ansi_enabled;
    int16_t clrscr_mode;
    bool redrawn;
    int16_t art_mode;

    ScreenCell at(int row, int column) const { return cells[static_cast<std::size_t>(row * SCREEN_COLS + column)]; }
    std::string row_text(int row) const {
        std::string s(SCREEN_COLS, ' ');
        for (int c = 0; c < SCREEN_COLS; ++c)
            if (at(row, c) != MARKER) s[static_cast<std::size_t>(c)] = static_cast<char>(cell_char(at(row, c)));
        return s;
    }
    std::string row(int r) const {
        std::string s = row_text(r);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // Columns 16 to 61 of the status row: a message or the indicators.
    std::string status_area() const {
        std::string s = row_text(text_rows).substr(15, 46);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    int32_t line_number() const { return std::stoi(row_text(text_rows).substr(66, 8)); }
    std::string percent() const {
        std::string s = row_text(text_rows).substr(74);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

struct IndexRelease {
    void operator()(PageIndex* index) const { release_page_index(index); }
};

// One view of a fixture file, set up as start-up sets it up.
class PagerSession {
public:
    explicit PagerSession(const std::string& bytes, int rows = 24, int16_t ansi = 1, int16_t clrscr = 0)
        : session_(fresh_session(rows)), file_(bytes) {
        session_->settings.ansi_enabled = ansi;
        session_->settings.clrscr_mode = clrscr;
        stream.adopt(::open(file_.path().c_str(), O_RDONLY));
        EXPECT_TRUE(stream.is_open());
        index.reset(allocate_page_index());
        session_->status.set_name("test.ans");
        session_->status.set_ansi(ansi != 0 ? 1 : 0);
        session_->status.set_clrscr(clrscr != 0 ? 1 : 0);
    }
    PagerSession(const PagerSession&) = delete;
    PagerSession& operator=(const PagerSession&) = delete;

    // Queues the codes; the result is the number of the snapshot taken
    // when the pager next reads a code, after their command.
    std::size_t press(const Codes& codes) {
        keys_ = keys_ + codes;
        return keys_.size();
    }

    void run() {
        TextConsole& console = session_->console;
        const Settings& settings = session_->settings;
        for (uint8_t code : keys_) console.push_key(code);
        const int text_rows = settings.text_rows;
        const int marker_index = (text_rows - 1) * SCREEN_COLS + SCREEN_COLS - 1;
        console.set_key_observer([this, &console, &settings, text_rows, marker_index] {
            Snapshot s{std::vector<ScreenCell>(console.cells(), console.cells() + (text_rows + 1) * SCREEN_COLS),
                       text_rows, settings.last_line, settings.ansi_enabled, settings.clrscr_mode,
                       console.cell(marker_index) != MARKER, settings.art_mode};
            snapshots_.push_back(std::move(s));
            if (on_read) on_read(snapshots_.size() - 1);
            console.put_cell(marker_index, MARKER);
        });
        view_file(*session_, stream, *index);
        console.set_key_observer(nullptr);
        EXPECT_EQ(console.keys_waiting(), 0u);
        EXPECT_EQ(snapshots_.size(), keys_.size() + 1) << "every code read once, then the ESC that ends the queue";
        EXPECT_EQ(console.stray_writes(), 0);
    }

    const Snapshot& at(std::size_t n) const { return snapshots_.at(n); }
    const Snapshot& last() const { return snapshots_.back(); }
    const std::string& path() const { return file_.path(); }
    Session& session() { return *session_; }

    // Runs at each code read, after its snapshot: changes to the file or
    // the index between commands.
    std::function<void(std::size_t)> on_read;
    LineStream stream;
    std::unique_ptr<PageIndex, IndexRelease> index;

private:
    std::unique_ptr<Session> session_;
    FixtureFile file_;
    Codes keys_;
    std::vector<Snapshot> snapshots_;
};
