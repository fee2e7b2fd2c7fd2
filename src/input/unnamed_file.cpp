// O_TMPFILE makes the file without a name at all; where the file system
// does not support it, a named file is unlinked at once, with the signals
// that end the program held back until it has no name.
#include "input/unnamed_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

int unnamed_file_the_old_way(const std::string& directory) {
    std::string pattern = directory + "/huepager-XXXXXX";
    sigset_t block, old;
    sigemptyset(&block);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&block, s);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    const int saved_errno = errno;
    if (fd >= 0) ::unlink(pattern.c_str());
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = saved_errno;
    return fd;
}

}  // namespace

std::string temporary_directory() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

int open_unnamed_file(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : unnamed_file_the_old_way(directory);
}
