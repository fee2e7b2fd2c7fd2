// Preloaded into the real binary by whole-program tests: a disk of
// HUEPAGER_SMALL_DISK="TOTAL FREE" bytes, whose free space shrinks as the
// measured file grows, so filling a disk needs neither root nor a mount.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

constexpr unsigned long BLOCK = 4096;

}  // namespace

extern "C" {
int fstatvfs(int fd, struct statvfs* out) {
    const char* disk = std::getenv("HUEPAGER_SMALL_DISK");
    long long total = 0, free_at_start = 0;
    struct stat st;
    if (disk == nullptr || std::sscanf(disk, "%lld %lld", &total, &free_at_start) != 2 || ::fstat(fd, &st) != 0) {
        using Real = int (*)(int, struct statvfs*);
        static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fstatvfs"));
        return real(fd, out);
    }
    const long long free_now = free_at_start > st.st_size ? free_at_start - st.st_size : 0;
    std::memset(out, 0, sizeof *out);
    out->f_bsize = out->f_frsize = BLOCK;
    out->f_blocks = static_cast<fsblkcnt_t>(total) / BLOCK;
    out->f_bfree = out->f_bavail = static_cast<fsblkcnt_t>(free_now) / BLOCK;
    out->f_namemax = 255;
    return 0;
}

int fstatvfs64(int fd, struct statvfs64* out) { return fstatvfs(fd, reinterpret_cast<struct statvfs*>(out)); }
}
