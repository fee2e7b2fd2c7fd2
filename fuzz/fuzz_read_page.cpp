// The line reader, the End scan and the page renderer over one file made of
// the input, checked against a plain model of how the file falls into lines:
// each line read_line stores, each entry index_to_end records, and what each
// drawing leaves in the index, in last_line and on the screen.
//
// Input: byte 0 picks the text rows, byte 1 where a second reading pass
// starts (as a fraction of the file), then four views of four bytes each:
// the page, line_in_page (bits 0-5; bit 7 turns ANSI display off, bit 6 the
// clear-screen mode on) and the horizontal scroll (two bytes, modulo 945).
// The rest is the file.
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/session.h"
#include "common/types.h"
#include "console/text_console.h"
#include "view/line_stream.h"
#include "view/page_index.h"
#include "view/page_renderer.h"

#include "fuzz_support.h"

namespace {

// The session of the input being run.
Session* session = nullptr;

constexpr std::size_t VIEWS = 4;
constexpr std::size_t HEADER_BYTES = 2 + 4 * VIEWS;
constexpr int MAX_HSCROLL = 944;
constexpr int64_t MAX_LINE_BYTES = LINE_CAPACITY - 1;
constexpr uint8_t UNTOUCHED = 0xA5;          // fills the line buffer before a read
constexpr int64_t NOT_RECORDED = -1;          // a page entry no drawing has written
constexpr int32_t NOT_REACHED = INT32_MIN;    // last_line of a drawing that ended full

struct File {
    const uint8_t* bytes;
    int64_t size;
};

// One read from `from` as the stream must behave: up to and including an
// LF, or 1022 bytes, or the rest; the end-of-file indicator only when the
// read wanted one more byte and found none.
struct Piece {
    int64_t length;
    bool eof;
};

Piece model_read(const File& file, int64_t from) {
    int64_t n = 0;
    while (n < MAX_LINE_BYTES && from + n < file.size) {
        if (file.bytes[from + n++] == '\n') return {n, false};
    }
    return {n, n < MAX_LINE_BYTES};
}

// Where every line of the file ends (the stream's position after reading
// it), from the top to the read that meets the end of the file.
std::vector<int64_t> model_line_ends(const File& file) {
    std::vector<int64_t> ends;
    int64_t at = 0;
    for (;;) {
        const Piece piece = model_read(file, at);
        at += piece.length;
        ends.push_back(at);
        if (piece.eof) return ends;
    }
}

int64_t line_start(const std::vector<int64_t>& ends, std::size_t line) { return line == 0 ? 0 : ends[line - 1]; }

// One read_line, compared byte for byte with the model; returns the eof flag.
bool checked_read(LineStream& stream, const File& file) {
    char buffer[LINE_BUFFER_SIZE];
    std::memset(buffer, UNTOUCHED, sizeof buffer);
    const int64_t from = stream.tell();
    read_line(buffer, LINE_CAPACITY, stream);
    const Piece want = model_read(file, from);
    FUZZ_CHECK(stream.tell() == from + want.length);
    FUZZ_CHECK(stream.eof() == want.eof);

    char expected[LINE_BUFFER_SIZE];
    std::memset(expected, UNTOUCHED, sizeof expected);
    if (want.length > 0) {
        const auto length = static_cast<std::size_t>(want.length);
        std::memcpy(expected, file.bytes + from, length);
        expected[length] = '\0';
        // A CR just before the line's last byte becomes its LF; the line is
        // taken up to its first NUL for this.
        const std::size_t seen = strnlen(expected, length);
        if (seen >= 2 && expected[seen - 2] == '\r') {
            expected[seen - 2] = '\n';
            expected[seen - 1] = '\0';
        }
    }
    FUZZ_CHECK(std::memcmp(buffer, expected, sizeof buffer) == 0);
    return stream.eof();
}

// Reads from `from` to the end of the file; the position ends at the size.
void read_to_end(LineStream& stream, const File& file, int64_t from) {
    stream.seek(from);
    FUZZ_CHECK(!stream.eof() && stream.tell() == from);
    while (!checked_read(stream, file)) {
    }
    FUZZ_CHECK(stream.tell() == file.size);
    // A read at the end stores nothing and leaves the position alone.
    FUZZ_CHECK(checked_read(stream, file));
}

struct Model {
    File file;
    std::vector<int64_t> ends;
    int page_lines;
    std::size_t lines() const { return ends.size(); }
    // Entry `page` holds the true offset of the page's first line.
    bool entry_is_true(const PageIndex& index, int page) const {
        const auto first = static_cast<std::size_t>(page) * static_cast<std::size_t>(page_lines);
        return first < lines() && index.entry[page] == line_start(ends, first);
    }
};

// Every screenful: nothing written off the screen, a status row of status
// attributes only, blank rows below the end of the file, and the next
// page's entry, when recorded, at a line's end. With ANSI display off no
// line moves the cursor, so from a true entry the model gives the rest.
void checked_drawing(LineStream& stream, PageIndex& index, const Model& m, int16_t page, int16_t line_in_page,
                     int16_t hscroll) {
    const int rows = session->settings.text_rows;
    const int32_t top = static_cast<int32_t>(page) * m.page_lines + line_in_page;
    const bool has_next = page + 1 < PAGE_SLOTS;
    const bool from_true_entry = m.entry_is_true(index, page);
    const int64_t old_next = has_next ? index.entry[page + 1] : 0;
    if (has_next) index.entry[page + 1] = NOT_RECORDED;
    session->settings.last_line = NOT_REACHED;

    render_page(session->page_target(), stream, index, page, line_in_page, hscroll);

    FUZZ_CHECK(session->console.stray_writes() == 0);
    FUZZ_CHECK(stream.tell() >= 0 && stream.tell() <= m.file.size);
    for (int c = 0; c < SCREEN_COLS; ++c) {
        const uint8_t attr = cell_attr(session->console.cell_at(rows, c));
        FUZZ_CHECK(attr == ATTR_STATUS || attr == ATTR_STATUS_NAME);
    }
    if (session->settings.last_line != NOT_REACHED) {
        FUZZ_CHECK(session->settings.last_line >= top && session->settings.last_line <= top + rows - 2);
        FUZZ_CHECK(stream.eof() && stream.tell() == m.file.size);
        for (int r = session->settings.last_line - top + 1; r < rows; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) FUZZ_CHECK(session->console.cell_at(r, c) == make_cell(' ', ATTR_BLANK));
    }
    const int64_t next = has_next ? index.entry[page + 1] : NOT_RECORDED;
    if (next != NOT_RECORDED) FUZZ_CHECK(std::binary_search(m.ends.begin(), m.ends.end(), next));

    if (session->settings.ansi_enabled == 0 && from_true_entry) {
        const auto lines = static_cast<int64_t>(m.lines());
        // Lines drawn: from the top line to the end of the file or a full
        // screen; one empty line when the skipped lines used up the file.
        const int64_t drawn = top >= lines ? 1 : std::min<int64_t>(lines - top, rows);
        FUZZ_CHECK(session->settings.last_line == (drawn < rows ? static_cast<int32_t>(top + drawn - 1) : NOT_REACHED));
        const int record_row = rows - 2 - line_in_page;
        if (has_next) {
            int64_t want = NOT_RECORDED;
            if (record_row < drawn)
                want = top >= lines ? m.file.size : m.ends[static_cast<std::size_t>(top + record_row)];
            FUZZ_CHECK(next == want);
        }
    }
    if (has_next && next == NOT_RECORDED) index.entry[page + 1] = old_next;
}

int known_pages(const EndScan& scan) { return scan.index_full ? PAGE_SLOTS : scan.last_page + 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    uint8_t header[HEADER_BYTES] = {};
    std::memcpy(header, data, std::min(size, HEADER_BYTES));
    const std::size_t skip = std::min(size, HEADER_BYTES);
    const File file{data + skip, static_cast<int64_t>(size - skip)};

    Session fresh;
    session = &fresh;
    session->settings.text_rows = pick_text_rows(header[0]);
    session->console.reset(session->settings.text_rows + 1);

    const int fd = memfd_create("huepager-fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    for (int64_t done = 0; done < file.size;) {
        const ssize_t n = ::write(fd, file.bytes + done, static_cast<std::size_t>(file.size - done));
        FUZZ_CHECK(n > 0);
        done += n;
    }
    LineStream stream;
    stream.adopt(fd);

    const Model m{file, model_line_ends(file), session->settings.text_rows - 1};
    read_to_end(stream, file, 0);
    read_to_end(stream, file, file.size * header[1] / 255);

    StatusLine& status = session->status;
    status.set_name("FUZZ.ANS");
    PageIndex* index = allocate_page_index();
    FUZZ_CHECK(index != nullptr);

    // The view starts as the pager starts it: size from the end, page 0.
    index->entry[0] = 0;
    stream.seek_end();
    FUZZ_CHECK(stream.tell() == file.size);
    status.set_size(stream.tell());
    checked_drawing(stream, *index, m, 0, 0, 0);

    const EndScan scan = index_to_end(stream, *index, 0, session->settings.text_rows);
    const auto last = static_cast<int64_t>(m.lines()) - 1;
    FUZZ_CHECK(scan.index_full == (last >= static_cast<int64_t>(PAGE_SLOTS - 1) * m.page_lines));
    if (!scan.index_full) FUZZ_CHECK(scan.last_page == last / m.page_lines);
    for (int p = 0; p < known_pages(scan); ++p) FUZZ_CHECK(m.entry_is_true(*index, p));

    int16_t max_page = 0;
    for (std::size_t v = 0; v < VIEWS; ++v) {
        const uint8_t* view = header + 2 + 4 * v;
        const auto page = static_cast<int16_t>(view[0] == 0xFF ? PAGE_SLOTS - 1
                                                                : std::min(view[0] % (known_pages(scan) + 1), PAGE_SLOTS - 1));
        const auto line_in_page = static_cast<int16_t>((view[1] & 0x3F) % m.page_lines);
        const auto hscroll = static_cast<int16_t>((view[2] << 8 | view[3]) % (MAX_HSCROLL + 1));
        session->settings.ansi_enabled = (view[1] & 0x80) != 0 ? 0 : 1;
        session->settings.clrscr_mode = (view[1] & 0x40) != 0 ? 1 : 0;
        checked_drawing(stream, *index, m, page, line_in_page, hscroll);
        max_page = std::max(max_page, page);
    }

    // End from the furthest page seen, as the pager asks for it.
    const bool start_is_true = m.entry_is_true(*index, max_page);
    const EndScan again = index_to_end(stream, *index, max_page, session->settings.text_rows);
    FUZZ_CHECK(again.index_full || (again.last_page >= max_page && again.last_page <= PAGE_SLOTS - 2));
    if (start_is_true) {
        FUZZ_CHECK(again.index_full == scan.index_full);
        if (!again.index_full) FUZZ_CHECK(again.last_page == scan.last_page);
    }

    release_page_index(index);
    session = nullptr;
    return 0;
}
