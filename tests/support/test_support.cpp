/*
 * Builds what a test runs on and reads back what it drew: a session whose memory console is sized
 * from its settings, a fixture file that exists on disk as long as its object does, and console
 * rows turned into strings.
 */
#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

std::unique_ptr<Session> fresh_session(int text_rows_wanted) {
    auto session = std::make_unique<Session>();
    session->settings.text_rows = static_cast<int16_t>(text_rows_wanted);
    // The extra row is the status row under the text: 24 text rows need a console of 25.
    session->console.reset(text_rows_wanted + 1);
    return session;
}

FixtureFile::FixtureFile(const std::string& bytes) {
    char name[] = "/tmp/huepager-fixture-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so each pass goes on from `done`.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    path_ = name;
}

FixtureFile::~FixtureFile() { ::unlink(path_.c_str()); }

std::string row_text(const TextConsole& console, int row) {
    std::string s(SCREEN_COLS, ' ');
    for (int c = 0; c < SCREEN_COLS; ++c) s[c] = static_cast<char>(cell_char(console.cell_at(row, c)));
    return s;
}

uint8_t attr_at(const TextConsole& console, int row, int column) { return cell_attr(console.cell_at(row, column)); }

std::string row_trimmed(const TextConsole& console, int row) {
    std::string s = row_text(console, row);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}
