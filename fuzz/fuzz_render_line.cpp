// The line renderer driven the way the page renderer drives it: lines drawn
// one after another, a new screenful whenever a line ends on the bottom row,
// the rows below the last line blanked. Each line lies at the very end of a
// heap block that holds its bytes and its terminator and nothing more, so a
// read past the terminator is an ASan report; a write fence over the status
// row makes any cell written outside the text area a stray write.
//
// Input: byte 0 picks the text rows; byte 1 bit 7 turns ANSI display off, and
// its bits 0-6 with byte 2 give the horizontal scroll (modulo 945). The rest
// is cut into lines after each LF or NUL, and after 1022 bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ansi/line_renderer.h"
#include "app/session.h"
#include "common/types.h"
#include "console/text_console.h"

#include "fuzz_support.h"

namespace {

// The session of the input being run.
Session* session = nullptr;

constexpr std::size_t MAX_LINE_BYTES = 1022;
constexpr int MAX_HSCROLL = 944;
constexpr std::size_t HEADER_BYTES = 3;

// What must hold after every line, whatever the line held.
void check_state() {
    const RenderState& s = session->renderer.state;
    FUZZ_CHECK(session->console.stray_writes() == 0);
    FUZZ_CHECK(s.cursor_x >= 0);
    FUZZ_CHECK(s.saved_x >= 0);
    FUZZ_CHECK(s.saved_y >= 0 && s.saved_y < session->settings.text_rows);
    FUZZ_CHECK(s.intensity == 0 || s.intensity == 1 || s.intensity == 666);
    FUZZ_CHECK(s.foreground >= 0 && s.foreground <= 15);
    FUZZ_CHECK(s.background >= 0 && s.background <= 7);
    // The blink bit is dropped by the attribute code and never made by a colour.
    FUZZ_CHECK(s.saved_attr < 0x80);
    FUZZ_CHECK(s.current_attr < 0x80);
}

// Draws the line data[0..length) with its terminator, or with a NUL added
// when it has none, from a block of exactly that size.
int16_t draw_line(const uint8_t* data, std::size_t length, bool terminated, int16_t hscroll) {
    const std::size_t block_size = terminated ? length : length + 1;
    std::unique_ptr<char[]> block(new char[block_size]);
    std::memcpy(block.get(), data, length);
    if (!terminated) block[length] = '\0';
    return session->renderer.render_line(block.get(), hscroll);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    uint8_t header[HEADER_BYTES] = {0, 0, 0};
    std::memcpy(header, data, std::min(size, HEADER_BYTES));
    std::size_t pos = std::min(size, HEADER_BYTES);

    Session fresh;
    session = &fresh;
    session->settings.text_rows = pick_text_rows(header[0]);
    session->settings.ansi_enabled = (header[1] & 0x80) != 0 ? 0 : 1;
    const auto hscroll = static_cast<int16_t>(((header[1] & 0x7F) << 8 | header[2]) % (MAX_HSCROLL + 1));
    session->console.reset(session->settings.text_rows + 1);
    session->console.set_write_fence(session->settings.text_rows * SCREEN_COLS);

    // Without ANSI display nothing moves the cursor but the lines themselves.
    int16_t plain_row = 0;
    int16_t row = 0;
    session->renderer.state.reset_pending = 1;
    do {
        std::size_t length = 0;
        bool terminated = false;
        while (length < MAX_LINE_BYTES && pos + length < size) {
            const uint8_t b = data[pos + length++];
            if (b == '\n' || b == '\0') {
                terminated = true;
                break;
            }
        }
        row = draw_line(data + pos, length, terminated, hscroll);
        pos += length;

        FUZZ_CHECK(row >= 0 && row < session->settings.text_rows);
        FUZZ_CHECK(session->renderer.state.cursor_y == row + 1);
        if (session->settings.ansi_enabled == 0) FUZZ_CHECK(row == plain_row);
        check_state();
        if (row == session->settings.text_rows - 1) {
            session->renderer.state.reset_pending = 1;
            plain_row = 0;
        } else {
            plain_row = static_cast<int16_t>(row + 1);
        }
    } while (pos < size);

    // The end of the file: the rows below the last line are blanked.
    if (row != session->settings.text_rows - 1) {
        static const char empty_line[] = "\n";
        for (int k = session->settings.text_rows - 1 - row; k > 0; --k) session->renderer.render_line(empty_line, 0);
        check_state();
        for (int r = row + 1; r < session->settings.text_rows; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) FUZZ_CHECK(session->console.cell_at(r, c) == make_cell(' ', ATTR_BLANK));
    }
    for (int i = 0; i < session->settings.text_rows * SCREEN_COLS; ++i) FUZZ_CHECK(cell_attr(session->console.cell(i)) < 0x80);
    return 0;
}
