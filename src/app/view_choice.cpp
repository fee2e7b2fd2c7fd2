// The automatic rule reads at most the first 64 KiB, and takes the SAUCE
// record as read when the file was opened, so it costs the same for a file
// of any size.
#include "app/view_choice.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "art/file_kind.h"
#include "art/sauce.h"
#include "common/utf8_decode.h"

Utf8Check check_utf8(const uint8_t* bytes, std::size_t length, bool whole) {
    Utf8Check check;
    std::size_t k = 0;
    while (k < length) {
        if (bytes[k] < 0x80) {
            ++k;
            continue;
        }
        const Utf8Step step = utf8_step(bytes + k, length - k);
        if (step.kind == Utf8Step::Kind::cut) {
            if (whole) check.valid = false;
            return check;
        }
        if (step.kind == Utf8Step::Kind::invalid) {
            check.valid = false;
            return check;
        }
        check.multibyte = true;
        k += step.length;
    }
    return check;
}

bool moves_cursor(const uint8_t* bytes, std::size_t length) {
    for (std::size_t k = 0; k + 1 < length; ++k) {
        if (bytes[k] != 0x1B || bytes[k + 1] != '[') continue;
        std::size_t at = k + 2;
        while (at < length && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;  // parameters
        while (at < length && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;  // intermediates
        if (at == length) return false;  // cut at the end: it says nothing
        switch (bytes[at]) {
        case 'A': case 'B': case 'C': case 'D': case 'H': case 'f': case 'J': case 's': case 'u': return true;
        default: break;
        }
        k = at - 1;  // the final byte, or the byte that ended the sequence, is looked at again
    }
    return false;
}

ViewKind choose_view(ViewSwitch requested, const FileHead& head) {
    switch (requested) {
    case ViewSwitch::line: return ViewKind::line;
    case ViewSwitch::art: case ViewSwitch::play: case ViewSwitch::pixels: return ViewKind::art;
    case ViewSwitch::text: return ViewKind::text;
    case ViewSwitch::none: break;
    }
    if (head.has_sauce) return ViewKind::line;
    const Utf8Check utf8 = check_utf8(head.bytes.data(), head.bytes.size(), head.whole);
    if (!utf8.valid) return ViewKind::line;
    // Art drawn with cursor moves keeps the line view, where the moves are drawn.
    if (moves_cursor(head.bytes.data(), head.bytes.size())) return ViewKind::line;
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
