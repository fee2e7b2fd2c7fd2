// The text view's search over a whole file against decoding each line: for
// any bytes and any text, the quick pass must find the same first line that
// line_shows, asked line after line, finds, and hand out the same line
// starts on the way.
//
// Input: byte 0 the text's length in bytes (1 to 12), the next bytes the
// text (UTF-8; what the prompt would not take is left out); the rest is the
// file, written to a memory file so both searches read it as the view does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "common/search_text.h"
#include "text/text_file.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t text_bytes = std::min<std::size_t>(1 + data[0] % 12, size - 1);
    const SearchText text = SearchText::from_utf8(reinterpret_cast<const char*>(data + 1), static_cast<int>(text_bytes));
    if (text.empty()) return 0;
    const uint8_t* file_bytes = data + 1 + text_bytes;
    const std::size_t file_size = size - 1 - text_bytes;
    const int fd = memfd_create("fuzz_text_search", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (::write(fd, file_bytes, file_size) != static_cast<ssize_t>(file_size)) {
        ::close(fd);
        return 0;
    }
    const int64_t length = static_cast<int64_t>(file_size);
    constexpr int64_t EVERY = 3;

    // Line after line, the slow way.
    TextFile slow;
    slow.open(fd, length);
    int64_t want_line = -1, want_offset = -1;
    std::vector<std::pair<int64_t, int64_t>> want_starts;
    int64_t line = 0;
    for (int64_t offset = 0, next = 0; offset < length; offset = next, ++line) {
        if (line_shows(slow, offset, text, next)) {
            want_line = line;
            want_offset = offset;
            break;
        }
        if (line % EVERY == 0) want_starts.push_back({line, offset});
    }

    TextFile quick;
    quick.open(fd, length);
    std::vector<std::pair<int64_t, int64_t>> starts;
    const TextFile::Found found = quick.find_showing(
        0, 0, text, EVERY, [&](int64_t l, int64_t offset) { starts.push_back({l, offset}); }, [](int64_t) {});
    FUZZ_CHECK(found.found == (want_line >= 0));
    if (found.found) {
        FUZZ_CHECK(found.line == want_line);
        FUZZ_CHECK(found.offset == want_offset);
    }
    FUZZ_CHECK(starts == want_starts);
    ::close(fd);
    return 0;
}
