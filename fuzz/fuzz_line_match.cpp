// The search's matcher against the rule written out byte by byte. The line
// lies at the very end of a heap block that holds its bytes and its NUL and
// nothing more, so the vector loads' reach past the line is an ASan report.
// The same bytes, up to 8 KiB of them with every LF, are also the lines
// ahead of a search: none of the lines it would pass unread may show the
// text.
//
// Input: byte 0 bit 0 turns ANSI display off; byte 1 gives the text's
// length (1 to 32), the next that many bytes the text (made printable);
// the rest, up to 1022 bytes, its first NUL and its first LF, is the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "view/line_match.h"

#include "fuzz_support.h"
#include "support/shown_text_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool ansi = (data[0] & 1) == 0;
    const std::size_t text_length = 1 + data[1] % 32;
    if (size < 2 + text_length) return 0;
    std::string text;
    for (std::size_t k = 0; k < text_length; ++k) text += static_cast<char>(32 + data[2 + k] % 95);
    const uint8_t* line_bytes = data + 2 + text_length;
    std::size_t length = std::min<std::size_t>(size - 2 - text_length, 1022);
    const void* nul = std::memchr(line_bytes, 0, length);
    if (nul != nullptr) length = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - line_bytes);
    // A line as the reader gives it: an LF is its last byte.
    const void* lf = std::memchr(line_bytes, '\n', length);
    if (lf != nullptr) length = static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - line_bytes) + 1;

    std::unique_ptr<char[]> block(new char[length + 1]);
    std::memcpy(block.get(), line_bytes, length);
    block[length] = '\0';
    const SearchText search(text.data(), static_cast<int>(text.size()));
    FUZZ_CHECK(search.length() == static_cast<int>(text.size()));
    FUZZ_CHECK(line_shows(block.get(), length, search, ansi) == shows_by_the_rule(std::string(block.get(), length), text, ansi));

    // The lines ahead, in a block that holds them and nothing more.
    const std::size_t ahead_length = std::min<std::size_t>(size - 2 - text_length, 8192);
    std::unique_ptr<char[]> ahead(new char[ahead_length]);
    std::memcpy(ahead.get(), line_bytes, ahead_length);
    const std::size_t passed = lines_without(ahead.get(), ahead_length, search, ansi);
    FUZZ_CHECK(passed <= ahead_length);
    FUZZ_CHECK(passed == 0 || ahead[passed - 1] == '\n');
    // The reader's lines: up to an LF, or 1022 bytes of a longer line.
    for (std::size_t at = 0; at < passed;) {
        const void* lf = std::memchr(ahead.get() + at, '\n', std::min<std::size_t>(passed - at, 1022));
        const std::size_t end = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - ahead.get()) + 1 : at + 1022;
        FUZZ_CHECK(!shows_by_the_rule(std::string(ahead.get() + at, end - at), text, ansi));
        at = end;
    }
    return 0;
}
