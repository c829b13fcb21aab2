// The per-thread workspace behind detail::workframe: a list of chunks, each
// at least twice the one before, used from the front like a stack.
#include "workspace.h"
#include "zeros_internal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vq {
namespace detail {

namespace {

constexpr std::size_t ALIGN = 32;          // one AVX register
constexpr std::size_t FIRSTCHUNK = 1 << 14; // bytes: a call of degree 100 fits

struct chunk {
    std::unique_ptr<unsigned char[]> mem; // size + ALIGN bytes, aligned within
    std::size_t size;
    unsigned char *base;
};

// A thread's workspace: the chunks, the one in use and how much of it is
// taken, and the number of frames alive.
struct workspace {
    std::vector<chunk> chunks;
    std::size_t at = 0, used = 0;
    int frames = 0;
};

workspace &mine()
{
    thread_local workspace w;
    return w;
}

} // namespace

workframe::workframe()
{
    workspace &w = mine();
    chunk_ = w.at;
    used_ = w.used;
    w.frames++;
}

workframe::~workframe()
{
    workspace &w = mine();
    w.at = chunk_;
    w.used = used_;
    if (--w.frames == 0) {
        // Keep the chunks up to WORKSPACEKEEP bytes in all.
        std::size_t total = 0, keep = 0;
        while (keep < w.chunks.size() && total + w.chunks[keep].size <= WORKSPACEKEEP)
            total += w.chunks[keep++].size;
        w.chunks.resize(keep);
    }
}

void *workframe::bytes(std::size_t size)
{
    workspace &w = mine();
    size = (size + ALIGN - 1) / ALIGN * ALIGN;
    for (;;) {
        if (w.at < w.chunks.size()) {
            chunk &c = w.chunks[w.at];
            if (c.size - w.used >= size) {
                void *p = c.base + w.used;
                w.used += size;
                return p;
            }
            if (w.at + 1 < w.chunks.size()) {
                w.at++;
                w.used = 0;
                continue;
            }
        }
        // A new chunk at the end, large enough and at least twice the last.
        std::size_t want = std::max(size, w.chunks.empty() ? FIRSTCHUNK : 2 * w.chunks.back().size);
        chunk c;
        c.mem.reset(new unsigned char[want + ALIGN]);
        c.size = want;
        std::size_t off = reinterpret_cast<std::size_t>(c.mem.get()) % ALIGN;
        c.base = c.mem.get() + (off ? ALIGN - off : 0);
        w.chunks.push_back(std::move(c));
        w.at = w.chunks.size() - 1;
        w.used = 0;
    }
}

} // namespace detail
} // namespace vq
