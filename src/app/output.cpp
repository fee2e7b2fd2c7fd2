/*
 * Replaces control characters in file names bound for a terminal, and turns output lost on the way
 * to standard output into exit status 1, which is why the check belongs after the last print.
 */
#include "app/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

std::string without_controls(const std::string& name) {
    std::string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t n = name.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            out += b < 32 || b == 127 ? '?' : static_cast<char>(b);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence stays, unless it is a C1 control (U+0080
        // to U+009F); a byte that starts none is shown as "?".
        std::size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        // A missing or wrong continuation byte sets the length to 0, which also ends the loop.
        // Only the lead byte is then replaced and reading resumes right behind it: E2 41 becomes
        // "?A".
        for (std::size_t k = 1; k < length; ++k)
            if (i + k >= n || (bytes[i + k] & 0xC0) != 0x80) length = 0;
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        if (b == 0xC2 && bytes[i + 1] < 0xA0) {
            out += '?';
        } else {
            out.append(name, i, length);
        }
        i += length;
    }
    return out;
}

std::string name_for_output(const std::string& name) {
    return ::isatty(STDOUT_FILENO) ? without_controls(name) : name;
}

int checked_output_status(int status) {
    // The stream's error flag may come from an earlier write while this flush succeeds and sets no
    // errno; cleared first, errno cannot name an unrelated error, and EIO stands in.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "HUEPAGER: cannot write to standard output: %s\n", std::strerror(error));
    return 1;
}
