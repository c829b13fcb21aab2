// The workframe memory of the front end: each thread keeps the blocks its
// calls used, so that a call no larger than an earlier one on the same
// thread takes nothing from the heap.
#ifndef VQ_WORKSPACE_H
#define VQ_WORKSPACE_H

#include <cstddef>
#include <new>
#include <type_traits>

namespace vq {
namespace detail {

// workframe: arrays taken from the calling thread's workspace for as long as
// this object lives; frames nest in stack order (a frame made while another
// lives on the same thread must end first, as automatic objects do).
//   take<T>(k)  k uninitialised T (trivial types only), 32-byte aligned,
//               valid until the frame ends; throws std::bad_alloc when the
//               workspace must grow and cannot
// The outermost frame of a thread, when it ends, gives back to the heap
// what the workspace holds beyond WORKSPACEKEEP bytes, so that one call of
// high degree does not pin its memory to the thread.
class workframe {
public:
    workframe();
    ~workframe();
    workframe(const workframe &) = delete;
    workframe &operator=(const workframe &) = delete;

    template <class T>
    T *take(std::size_t k)
    {
        static_assert(std::is_trivially_copyable<T>::value &&
                          std::is_trivially_destructible<T>::value,
                      "workframe holds trivial types only");
        return static_cast<T *>(bytes(k * sizeof(T)));
    }

private:
    void *bytes(std::size_t size);
    std::size_t chunk_, used_; // where this frame began
};

} // namespace detail
} // namespace vq

#endif
