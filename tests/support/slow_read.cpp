// Preloaded into the real binary by whole-program tests: reads of a regular
// file past its first 256 KiB take HUEPAGER_SLOW_READ_MS each, so long work
// on a file (the End scan) lasts long enough to be interrupted by hand.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

void pause_if_slow(int fd, off_t offset) {
    const char* ms = std::getenv("HUEPAGER_SLOW_READ_MS");
    struct stat st;
    if (ms == nullptr || offset < (256 << 10) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const long wait_ms = std::strtol(ms, nullptr, 10);
    timespec left = {wait_ms / 1000, wait_ms % 1000 * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

extern "C" {
ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    const int saved_errno = errno;
    pause_if_slow(fd, offset);
    errno = saved_errno;
    return ::syscall(SYS_pread64, fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) { return pread(fd, buffer, count, offset); }
}
