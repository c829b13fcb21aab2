// The scratch memory of the front end.  Its temporary arrays are wvec, a
// std::vector whose memory comes, during a call of small degree (a
// smallcall alive on the thread), from the thread's own workspace: a call
// no larger than an earlier one on the same thread then takes nothing from
// the heap.  Outside a smallcall a wvec allocates as a std::vector does.
#ifndef VQ_WORKSPACE_H
#define VQ_WORKSPACE_H

#include <cstddef>
#include <new>
#include <vector>

namespace vq {
namespace detail {

// wsallocate: size bytes, 32-byte aligned, from the workspace while a
// smallcall lives on this thread, else from operator new.  wsfree gives
// back what wsallocate gave: nothing to do for workspace memory (it is
// taken back all at once when the outermost smallcall ends).
void *wsallocate(std::size_t size);
void wsfree(void *p, std::size_t size) noexcept;

template <class T>
struct wsalloc {
    using value_type = T;
    wsalloc() = default;
    template <class U>
    wsalloc(const wsalloc<U> &) noexcept
    {
    }
    T *allocate(std::size_t k) { return static_cast<T *>(wsallocate(k * sizeof(T))); }
    void deallocate(T *p, std::size_t k) noexcept { wsfree(p, k * sizeof(T)); }
    template <class U>
    bool operator==(const wsalloc<U> &) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const wsalloc<U> &) const noexcept
    {
        return false;
    }
};

template <class T>
using wvec = std::vector<T, wsalloc<T>>;

// smallcall: while one lives on a thread, the wvec of that thread take their
// memory from its workspace.  Made by find_zeros for degrees up to SMALLDEG
// only, so that the workspace a thread keeps stays small; everything taken
// during the outermost one is given back to the workspace when it ends (so
// no wvec made during it may outlive it).
class smallcall {
public:
    explicit smallcall(bool on);
    ~smallcall();
    smallcall(const smallcall &) = delete;
    smallcall &operator=(const smallcall &) = delete;

private:
    bool on_;
};

} // namespace detail
} // namespace vq

#endif
