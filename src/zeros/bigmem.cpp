// bigallocate and bigfree (bigmem.h): a mapping of its own for each array
// of BIGMIN bytes or more on POSIX systems, operator new otherwise.
#include "bigmem.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VQ_BIG_NOMAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_BIG_NOMAP 1
#endif
#endif
#if !defined(VQ_BIG_NOMAP) && (defined(__linux__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#define VQ_BIG_MAP 1
#include <sys/mman.h>
#endif

namespace vq {
namespace detail {

namespace {

// From 1 MB an array is mapped on its own: the rounding to whole pages (4 kB
// here) is then below 0.4 % of it, and a mapping costs two system calls and
// a fault at the first touch of each page, small beside writing that many
// bytes (at degree 10^6: 5.5 million faults against 1.4 million, 8 s more
// of system time in 730 s of CPU).  Below it the heap's own reuse is worth
// keeping.  Huge pages (madvise MADV_HUGEPAGE on the arrays from 4 MB) were
// measured slower at degree 10^6: 113 s against 80 s.
[[maybe_unused]] constexpr std::size_t BIGMIN = std::size_t(1) << 20;

} // namespace

bool bigmaps()
{
#if defined(VQ_BIG_MAP)
    return true;
#else
    return false;
#endif
}

void *bigallocate(std::size_t bytes)
{
#if defined(VQ_BIG_MAP)
    if (bytes >= BIGMIN) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
#endif
    return ::operator new(bytes);
}

void bigfree(void *p, std::size_t bytes) noexcept
{
#if defined(VQ_BIG_MAP)
    if (bytes >= BIGMIN) {
        munmap(p, bytes);
        return;
    }
#else
    (void)bytes;  // every array came from operator new
#endif
    ::operator delete(p);
}

} // namespace detail
} // namespace vq
