/*
 * Filters names bound for a terminal, and turns a failed write to standard output into status 1, a
 * check that covers only what was printed before it.
 */
#include "app/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/utf8_decode.h"

std::string without_controls(const std::string& name) {
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const std::size_t n = name.size();
    for (std::size_t i = 0; i < n;) {
        const Utf8Step step = utf8_step(bytes + i, n - i);
        if (step.kind != Utf8Step::Kind::scalar) {
            out.append(step.length, '?');  // every byte of it
        } else if (step.scalar < 32 || (step.scalar >= 127 && step.scalar <= 0x9F)) {
            // A scalar gives one mark whatever its length: U+009B, the bytes C2 9B, becomes a
            // single "?".
            out += '?';
        } else {
            out.append(name, i, step.length);
        }
        i += step.length;
    }
    return out;
}

std::string name_for_output(const std::string& name) {
    return ::isatty(STDOUT_FILENO) ? without_controls(name) : name;
}

int checked_output_status(int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    // The error flag may stem from an earlier write while this flush succeeds and leaves errno at
    // 0; EIO then serves as the reason.
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "HUEPAGER: cannot write to standard output: %s\n", std::strerror(error));
    return 1;
}
