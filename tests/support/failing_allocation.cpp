// Preloaded into the real binary by the start-up tests: the one allocation
// of the size in HUEPAGER_FAIL_ALLOCATION fails, so what start-up says
// when memory is missing can be seen without exhausting the machine.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

static bool fails(std::size_t size) {
    const char* wanted = std::getenv("HUEPAGER_FAIL_ALLOCATION");
    if (wanted == nullptr || size != std::strtoull(wanted, nullptr, 10)) return false;
    errno = ENOMEM;
    return true;
}

void* malloc(std::size_t size) { return fails(size) ? nullptr : __libc_malloc(size); }

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return fails(size) ? nullptr : __libc_memalign(alignment, size);
}
}
