// The fallback matters where /dev/tty cannot be opened although a person
// sits at a terminal. A standard descriptor opened for writing only cannot
// give keys, so the terminal is then opened again by its name.
#include "terminal/terminal_device.h"

#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

int reopen_read_write(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const char* name = ::ttyname(fd);
    return name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
}

}  // namespace

int open_terminal_device() {
    const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controlling >= 0) {
        if (::isatty(controlling)) return controlling;
        ::close(controlling);
    }
    for (int fd : {2, 1, 0}) {
        if (!::isatty(fd)) continue;
        const int own = reopen_read_write(fd);
        if (own >= 0 && ::isatty(own)) return own;
        if (own >= 0) ::close(own);
    }
    return -1;
}
