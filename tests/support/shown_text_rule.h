// What a line shows and whether a text is in it, written out the plain way
// byte by byte, for the matcher's test and its fuzzer to check it against.
#pragma once

#include <string>

// With ANSI display on, control sequences (ESC "[", digits and ";", one of
// the renderer's final bytes) and attribute codes (byte 1 and the next) are
// left out; the line ends at its LF or first NUL. Letters fold to one case.
inline bool shows_by_the_rule(const std::string& line, const std::string& text, bool ansi) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string shown;
    for (std::size_t i = 0; i < line.size() && line[i] != '\n' && line[i] != '\0';) {
        const char c = line[i];
        if (ansi && c == 1) {
            if (i + 1 >= line.size() || line[i + 1] == '\n' || line[i + 1] == '\0') break;
            i += 2;
        } else if (ansi && c == 27 && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < line.size() && (is_digit(line[j]) || line[j] == ';')) ++j;
            const bool final_byte = j < line.size() && std::string("ABCDHfJmsu").find(line[j]) != std::string::npos;
            i = final_byte ? j + 1 : i + 1;
        } else {
            shown += c;
            ++i;
        }
    }
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return lower(shown).find(lower(text)) != std::string::npos;
}
