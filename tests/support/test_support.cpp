#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "ansi/line_renderer.h"
#include "common/settings.h"
#include "console/text_console.h"

void fresh_viewer(int text_rows_wanted) {
    reset_viewer_settings();
    text_rows = static_cast<int16_t>(text_rows_wanted);
    render_state = RenderState{};
    console.reset(text_rows_wanted + 1);
}

FixtureFile::FixtureFile(const std::string& bytes) {
    char name[] = "/tmp/huepager-fixture-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    path_ = name;
}

FixtureFile::~FixtureFile() { ::unlink(path_.c_str()); }

std::string row_text(int row) {
    std::string s(SCREEN_COLS, ' ');
    for (int c = 0; c < SCREEN_COLS; ++c) s[c] = static_cast<char>(cell_char(console.cell_at(row, c)));
    return s;
}

uint8_t attr_at(int row, int column) { return cell_attr(console.cell_at(row, column)); }

std::string row_trimmed(int row) {
    std::string s = row_text(row);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}
