// Widths from wcwidth under a UTF-8 locale of our own (newlocale and a
// brief uselocale), so the process's locale, and with it every printf of
// the rest of the program, stays as start-up left it.
#include "text/char_width.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

namespace {

constexpr char32_t LAST_SCALAR = 0x10FFFF;
constexpr int BLOCK = 256;
constexpr int BLOCKS = (LAST_SCALAR + 1) / BLOCK;

bool is_utf8(locale_t locale) {
    const char* codeset = nl_langinfo_l(CODESET, locale);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// C.UTF-8 is on every Debian system; the user's own locale is the fallback
// where it is not, if that one is UTF-8.
locale_t utf8_locale() {
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", ""}) {
            locale_t candidate = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
            if (candidate == static_cast<locale_t>(nullptr)) continue;
            if (is_utf8(candidate)) return candidate;
            freelocale(candidate);
        }
        return static_cast<locale_t>(nullptr);
    }();
    return locale;
}

// Width + 1 for every scalar of a block once that block is filled. The
// viewer decodes on one thread, so the fill needs no lock.
uint8_t widths[BLOCKS][BLOCK];
bool filled[BLOCKS];

int guessed_width(char32_t ch) {
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return -1;
    return 1;
}

void fill(int block) {
    const char32_t first = static_cast<char32_t>(block) * BLOCK;
    const locale_t locale = utf8_locale();
    if (locale == static_cast<locale_t>(nullptr)) {
        for (int k = 0; k < BLOCK; ++k) widths[block][k] = static_cast<uint8_t>(guessed_width(first + k) + 1);
    } else {
        const locale_t previous = uselocale(locale);
        for (int k = 0; k < BLOCK; ++k) {
            const int width = wcwidth(static_cast<wchar_t>(first + k));
            widths[block][k] = static_cast<uint8_t>((width < 0 ? -1 : width > 2 ? 2 : width) + 1);
        }
        uselocale(previous);
    }
    filled[block] = true;
}

}  // namespace

int char_width(char32_t ch) {
    if (ch > LAST_SCALAR) return -1;
    const int block = static_cast<int>(ch / BLOCK);
    if (!filled[block]) fill(block);
    return widths[block][ch % BLOCK] - 1;
}

bool char_widths_known() { return utf8_locale() != static_cast<locale_t>(nullptr); }
