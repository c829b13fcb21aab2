// Large arrays whose memory goes back to the system when they are freed.
// The C library's heap keeps a freed block for later use where it came from
// its own pool, and glibc sends blocks of up to 32 MB there once blocks
// that large have been freed: at degree 10^6 the arrays of a few MB that
// each sweep makes and frees (the circles' kept values among the
// temporaries) left some 300 to 550 MB of freed memory resident.  A bigvec
// of at least BIGMIN bytes is mapped on its own instead, and unmapped when
// freed; a smaller one, and every one on a system without mmap or under
// AddressSanitizer (which checks the heap's blocks only), comes from
// operator new as a std::vector's does.
#ifndef VQ_BIGMEM_H
#define VQ_BIGMEM_H

#include <cstddef>
#include <vector>

namespace vq {
namespace detail {

// bigallocate: bytes of memory (aligned for any type), from its own mapping
// where that is how big arrays are made here; throws std::bad_alloc when
// there is none.  bigfree gives back what bigallocate gave, with the same
// byte count.
void *bigallocate(std::size_t bytes);
void bigfree(void *p, std::size_t bytes) noexcept;

// bigmaps: whether arrays of BIGMIN (1 MB) or more are mapped on their own
// in this build (POSIX, not under AddressSanitizer).
bool bigmaps();

template <class T>
struct bigalloc {
    using value_type = T;
    bigalloc() = default;
    template <class U>
    bigalloc(const bigalloc<U> &) noexcept
    {
    }
    T *allocate(std::size_t k) { return static_cast<T *>(bigallocate(k * sizeof(T))); }
    void deallocate(T *p, std::size_t k) noexcept { bigfree(p, k * sizeof(T)); }
    template <class U>
    bool operator==(const bigalloc<U> &) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const bigalloc<U> &) const noexcept
    {
        return false;
    }
};

template <class T>
using bigvec = std::vector<T, bigalloc<T>>;

// release: empties v and gives its memory back (clear keeps the capacity).
template <class V>
void release(V &v)
{
    V().swap(v);
}

} // namespace detail
} // namespace vq

#endif
