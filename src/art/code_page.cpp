// The IBM code pages differ from 437 only in bytes 128 to 255, which iconv
// converts one at a time (an undefined byte fails alone). The Amiga set is
// Latin-1 where it has printable characters and blanks elsewhere.
#include "art/code_page.h"

#include <cstring>
#include <iconv.h>
#include <string>

namespace {

constexpr int OTHER_PAGES[] = {737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869};

bool is_other_page(int number) {
    for (const int page : OTHER_PAGES)
        if (page == number) return true;
    return false;
}

// The font name's words, as far as the NUL that ends the field.
std::string_view trimmed(std::string_view font) {
    const std::size_t nul = font.find('\0');
    if (nul != std::string_view::npos) font = font.substr(0, nul);
    while (!font.empty() && font.back() == ' ') font.remove_suffix(1);
    return font;
}

char32_t from_iconv(iconv_t convert, uint8_t byte) {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (iconv(convert, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || out_left != 4)
        return U' ';
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

}  // namespace

int code_page_for_font(std::string_view font) {
    font = trimmed(font);
    if (font.substr(0, 5) == "Amiga") return CODE_PAGE_AMIGA;
    if (font.substr(0, 4) != "IBM ") return CODE_PAGE_437;
    const std::size_t space = font.rfind(' ');
    const std::string_view last = font.substr(space + 1);
    if (space < 4 || last.empty() || last.size() > 3) return CODE_PAGE_437;
    int number = 0;
    for (const char c : last) {
        if (c < '0' || c > '9') return CODE_PAGE_437;
        number = number * 10 + (c - '0');
    }
    return is_other_page(number) ? number : CODE_PAGE_437;
}

std::array<char32_t, 256> code_page_glyphs(int code_page) {
    std::array<char32_t, 256> glyphs{};
    if (code_page == CODE_PAGE_AMIGA) {
        for (int b = 0; b < 256; ++b)
            glyphs[b] = (b >= 32 && b <= 126) || b >= 160 ? static_cast<char32_t>(b) : U' ';
        return glyphs;
    }
    if (!is_other_page(code_page)) return glyphs;
    const std::string name = "CP" + std::to_string(code_page);
    // Without the system's table the code page 437 glyphs are the best left.
    const iconv_t convert = iconv_open("UTF-32LE", name.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1)) return glyphs;
    for (int b = 128; b < 256; ++b) glyphs[b] = from_iconv(convert, static_cast<uint8_t>(b));
    iconv_close(convert);
    return glyphs;
}
