// The per-thread workspace behind wvec: a list of chunks, each at least
// twice the one before, taken from the front and given back all at once.
#include "workspace.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

// Under AddressSanitizer the parts of the workspace not handed out are
// poisoned, so that reading or writing past an array taken from it is
// caught as it is past an array from the heap.
#if defined(__SANITIZE_ADDRESS__)
#define VQ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_ASAN 1
#endif
#endif
#if defined(VQ_ASAN)
#include <sanitizer/asan_interface.h>
#define VQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VQ_POISON(p, n) ((void)(p), (void)(n))
#define VQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vq {
namespace detail {

namespace {

constexpr std::size_t ALIGN = 32;            // one AVX register
// Added to every block: arrays packed back to back fall at strides that
// alias in the first-level cache (measured at degree 20: a fifth slower than
// with the heap's layout, and as fast again with this gap).
constexpr std::size_t SKEW = 96;
constexpr std::size_t FIRSTCHUNK = 1 << 15;  // bytes: a call of degree 32 fits

struct chunk {
    std::unique_ptr<unsigned char[]> mem; // size + ALIGN bytes
    unsigned char *base;                  // aligned, size bytes from here
    std::size_t size;
};

// A thread's workspace: its chunks, the one in use, how much of it is
// taken, and the smallcalls alive.
struct workspace {
    std::vector<chunk> chunks;
    std::size_t at = 0, used = 0;
    int depth = 0;
};

#if !defined(_WIN32)

// mine: this thread's workspace, made on its first use and freed, chunks
// and all, when the thread ends; never null.  made: the same (on Windows
// it differs, and gives null to a thread that has no workspace yet).
workspace *mine()
{
    thread_local workspace w;
    return &w;
}

workspace *made()
{
    return mine();
}

// The chunk in use while a smallcall lives on this thread: the next free
// byte and the chunk's first and end bytes; all null otherwise.  Plain
// pointers, constant-initialised and with no destructor, so that reading
// them takes no guard or wrapper call as the workspace's thread_local does:
// wsallocate and wsfree serve from them alone whatever fits in the chunk in
// use (every array of a call at degree 10 but the first call's; about 30
// instructions less per array than through made(), measured with
// callgrind), and fall back to the workspace for the rest.  w.used is not
// kept up to date while they serve; fastsync writes it back.
thread_local unsigned char *fastnext = nullptr;
thread_local unsigned char *fastbase = nullptr;
thread_local unsigned char *fastend = nullptr;
constexpr bool FASTPATH = true;

#else

// On Windows the workspace is no thread_local: MinGW-w64 emulates thread
// storage, and at thread exit frees a thread_local's storage before the
// thread's list of destructors runs, so that its destructor reads freed
// memory (and frees what it finds there).  It lives instead in a
// fiber-local slot, whose callback the system calls when the thread (or
// fiber) ends, with the value the slot holds: it touches nothing else.

// release: the slot's callback, frees a workspace.
void WINAPI release(void *w)
{
    delete static_cast<workspace *>(w);
}

// slot: the process's fiber-local slot for workspaces, taken on first use
// (FLS_OUT_OF_INDEXES if the system has none left).
DWORD slot()
{
    static const DWORD s = FlsAlloc(release);
    return s;
}

// made: this thread's workspace, or null if it has none yet.
workspace *made()
{
    const DWORD s = slot();
    return s == FLS_OUT_OF_INDEXES ? nullptr : static_cast<workspace *>(FlsGetValue(s));
}

// mine: this thread's workspace, made on first use; null if it cannot be
// made (no memory, no slot), and the caller then does without.
workspace *mine()
{
    if (workspace *w = made())
        return w;
    const DWORD s = slot();
    if (s == FLS_OUT_OF_INDEXES)
        return nullptr;
    workspace *w = new (std::nothrow) workspace;
    if (w && !FlsSetValue(s, w)) {
        delete w;
        w = nullptr;
    }
    return w;
}

// No fast path on Windows: the workspace is reached through its slot only.
unsigned char *fastnext = nullptr, *fastbase = nullptr, *fastend = nullptr;
constexpr bool FASTPATH = false;

#endif

// fastsync: w.used from fastnext, while the fast path serves chunk w.at.
void fastsync(workspace &w)
{
    if (FASTPATH && fastbase)
        w.used = static_cast<std::size_t>(fastnext - fastbase);
}

// fastset: the fast path onto chunk w.at from w.used on (or off: none).
void fastset(workspace &w, bool on)
{
    if (!FASTPATH)
        return;
    if (!on || w.at >= w.chunks.size()) {
        fastnext = fastbase = fastend = nullptr;
        return;
    }
    chunk &c = w.chunks[w.at];
    fastbase = c.base;
    fastnext = c.base + w.used;
    fastend = c.base + c.size;
}

} // namespace

smallcall::smallcall(bool on) : on_(on)
{
    if (!on_)
        return;
    if (workspace *w = mine()) {
        if (w->depth++ == 0)
            fastset(*w, true);
    } else
        on_ = false; // without a workspace the call's arrays come from the heap
}

smallcall::~smallcall()
{
    if (!on_)
        return;
    workspace &w = *made();
    if (--w.depth == 0) {
        w.at = 0;
        w.used = 0;
        fastset(w, false);
        for (chunk &c : w.chunks)
            VQ_POISON(c.base, c.size);
    }
}

void *wsallocate(std::size_t size)
{
    const std::size_t asked = size;
    const std::size_t full = (size + ALIGN - 1) / ALIGN * ALIGN + SKEW;
    // The fast path: the block in the chunk in use, as the loop below would
    // place it (fastnext is where w.used points).
    if (FASTPATH && fastnext && static_cast<std::size_t>(fastend - fastnext) >= full) {
        void *p = fastnext;
        fastnext += full;
        VQ_UNPOISON(p, asked);
        return p;
    }
    workspace *const ws = made();
    if (!ws || ws->depth == 0)
        return ::operator new(size);
    workspace &w = *ws;
    size = full;
    fastsync(w);
    for (;;) {
        if (w.at < w.chunks.size()) {
            chunk &c = w.chunks[w.at];
            if (c.size - w.used >= size) {
                void *p = c.base + w.used;
                w.used += size;
                fastset(w, true);
                VQ_UNPOISON(p, asked);
                return p;
            }
            if (w.at + 1 < w.chunks.size()) {
                w.at++;
                w.used = 0;
                continue;
            }
        }
        // A new chunk at the end, large enough and at least twice the last.
        const std::size_t want =
            std::max(size, w.chunks.empty() ? FIRSTCHUNK : 2 * w.chunks.back().size);
        chunk c;
        c.mem.reset(new unsigned char[want + ALIGN]);
        const std::uintptr_t off = reinterpret_cast<std::uintptr_t>(c.mem.get()) % ALIGN;
        c.base = c.mem.get() + (off ? ALIGN - off : 0);
        c.size = want;
        VQ_POISON(c.base, c.size);
        w.chunks.push_back(std::move(c));
        w.at = w.chunks.size() - 1;
        w.used = 0;
    }
}

void wsfree(void *p, std::size_t) noexcept
{
    if (!p)
        return;
    const unsigned char *q = static_cast<const unsigned char *>(p);
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(q);
    if (FASTPATH && a >= reinterpret_cast<std::uintptr_t>(fastbase) &&
        a < reinterpret_cast<std::uintptr_t>(fastend))
        return; // in the chunk in use (both null outside a smallcall)
    const workspace *const w = made();
    if (w) {
        for (const chunk &c : w->chunks)
            if (q >= c.base && q < c.base + c.size)
                return;
    }
    ::operator delete(p);
}

} // namespace detail
} // namespace vq
