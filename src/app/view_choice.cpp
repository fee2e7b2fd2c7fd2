// The automatic rule reads at most the first 64 KiB, and takes the SAUCE
// record as read when the file was opened, so it costs the same for a file
// of any size.
#include "app/view_choice.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "art/file_kind.h"

Utf8Check check_utf8(const uint8_t* bytes, std::size_t length, bool whole) {
    Utf8Check check;
    std::size_t k = 0;
    while (k < length) {
        const uint8_t b = bytes[k];
        if (b < 0x80) {
            ++k;
            continue;
        }
        int need;
        char32_t lowest;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            lowest = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            lowest = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            lowest = 0x10000;
        } else {
            check.valid = false;  // a continuation byte, an overlong lead (C0, C1), F5 to FF
            return check;
        }
        char32_t scalar = b & (0x3F >> need);
        for (int i = 1; i <= need; ++i) {
            if (k + i >= length) {
                if (whole) check.valid = false;
                return check;
            }
            const uint8_t c = bytes[k + i];
            if ((c & 0xC0) != 0x80) {
                check.valid = false;
                return check;
            }
            scalar = scalar << 6 | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode's end.
        if (scalar < lowest || (scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
            check.valid = false;
            return check;
        }
        check.multibyte = true;
        k += static_cast<std::size_t>(need) + 1;
    }
    return check;
}

ViewKind choose_view(ViewSwitch requested, const FileHead& head) {
    switch (requested) {
    case ViewSwitch::line: return ViewKind::line;
    case ViewSwitch::art: return ViewKind::art;
    case ViewSwitch::text: return ViewKind::text;
    case ViewSwitch::none: break;
    }
    if (head.has_sauce) return ViewKind::line;
    const Utf8Check utf8 = check_utf8(head.bytes.data(), head.bytes.size(), head.whole);
    if (!utf8.valid) return ViewKind::line;
    // Pure ASCII files keep opening in the line view; piped tool output,
    // mostly ASCII with colours, opens as text.
    return head.standard_input || utf8.multibyte ? ViewKind::text : ViewKind::line;
}

FileHead read_head(int fd, bool standard_input, bool complete, bool has_sauce) {
    FileHead head;
    head.standard_input = standard_input;
    struct stat st;
    const int64_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    head.bytes.resize(static_cast<std::size_t>(std::min<int64_t>(size, HEAD_BYTES)));
    head.bytes.resize(read_file_at(fd, head.bytes.data(), head.bytes.size(), 0));
    head.whole = complete && static_cast<int64_t>(head.bytes.size()) == size;
    head.has_sauce = complete && has_sauce;
    return head;
}
