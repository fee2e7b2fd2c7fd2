// The search's matcher against the rule written out byte by byte. The line
// lies at the very end of a heap block that holds its bytes and its NUL and
// nothing more, so the vector loads' reach past the line is an ASan report.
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

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool shows_by_the_rule(const std::string& line, const std::string& text, bool ansi) {
    std::string shown;
    for (std::size_t i = 0; i < line.size() && line[i] != '\n';) {
        const char c = line[i];
        if (ansi && c == 1) {
            if (i + 1 >= line.size() || line[i + 1] == '\n') break;
            i += 2;
        } else if (ansi && c == 27 && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < line.size() && (is_digit(line[j]) || line[j] == ';')) ++j;
            const bool final_byte = j < line.size() && std::strchr("ABCDHfJmsu", line[j]) != nullptr;
            i = final_byte ? j + 1 : i + 1;
        } else {
            shown += c;
            ++i;
        }
    }
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return lower(shown).find(lower(text)) != std::string::npos;
}

}  // namespace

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
    return 0;
}
