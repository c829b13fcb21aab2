// The per-thread workspace behind wvec: arrays handed out during a smallcall
// never overlap and keep what was written to them, also when a call takes
// more than the chunk in use (a new chunk is made mid-call) and across
// nested smallcalls; memory from outside a smallcall is freed to the heap.
// Run under AddressSanitizer (check 30) the poisoning catches reads past an
// array's end as well.  A bigvec keeps what was written through growth and
// moves, and where it maps its large arrays the memory of one leaves the
// process when it is freed, also after the heap has taken to keeping
// blocks of that size.
#include "bigmem.h"
#include "workspace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>
#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

using vq::detail::smallcall;
using vq::detail::wvec;

// fill: a pattern unique to array k.
void fill(wvec<std::uint64_t> &v, std::uint64_t k)
{
    for (std::size_t i = 0; i < v.size(); i++)
        v[i] = (k << 32) | i;
}

// intact: v still holds the pattern of array k.
bool intact(const wvec<std::uint64_t> &v, std::uint64_t k)
{
    for (std::size_t i = 0; i < v.size(); i++)
        if (v[i] != ((k << 32) | i))
            return false;
    return true;
}

// One call's worth of arrays of the given lengths (in 8-byte words), some
// freed early and some grown (a vector's reallocation frees its old block),
// all filled and checked at the end; returns the number intact.
int onecall(const std::vector<std::size_t> &lengths, bool nested)
{
    smallcall call(true);
    std::vector<wvec<std::uint64_t>> arrays;
    arrays.reserve(lengths.size());
    for (std::size_t k = 0; k < lengths.size(); k++) {
        arrays.emplace_back(lengths[k]);
        fill(arrays.back(), k);
        if (k % 5 == 2) {
            arrays[k - 1] = wvec<std::uint64_t>(); // freed mid-call
            arrays[k].resize(3 * lengths[k] + 7);  // grown: the old block freed
            fill(arrays[k], k);
        }
        if (nested && k == lengths.size() / 2) {
            smallcall inner(true); // shares the outer call's workspace
            wvec<std::uint64_t> t(lengths[k]);
            fill(t, 999);
            EXPECT_TRUE(intact(t, 999));
        }
    }
    int ok = 0;
    for (std::size_t k = 0; k < arrays.size(); k++)
        ok += intact(arrays[k], k);
    return ok;
}

TEST(Workspace, ArraysStayApartAcrossChunks)
{
    // Lengths in words: a few small ones, then enough to pass the first
    // chunk (32 KiB) several times over, so that new chunks are made while
    // arrays of the old one are alive; then the same again, which now fits.
    std::vector<std::size_t> small = {1, 11, 65, 3, 200};
    std::vector<std::size_t> large;
    for (int k = 0; k < 40; k++)
        large.push_back(static_cast<std::size_t>(100 + 37 * k));
    const struct {
        const char *name;
        const std::vector<std::size_t> &lengths;
        bool nested;
    } rows[] = {
        {"small", small, false},
        {"past the first chunk", large, false},
        {"past the first chunk, nested", large, true},
        {"small after large", small, true},
    };
    for (int round = 0; round < 2; round++)
        for (const auto &r : rows) {
            SCOPED_TRACE(r.name);
            const int want = static_cast<int>(r.lengths.size());
            // Arrays emptied mid-call hold nothing and count as intact.
            EXPECT_EQ(onecall(r.lengths, r.nested), want);
        }
}

TEST(Workspace, OutsideACallFromTheHeap)
{
    // Made before a call and freed inside it, then one made and freed
    // outside any call: both go back to the heap (AddressSanitizer and
    // valgrind report a free of workspace memory or a leak).
    wvec<std::uint64_t> before(1000);
    fill(before, 1);
    {
        smallcall call(true);
        wvec<std::uint64_t> inside(10);
        fill(inside, 2);
        EXPECT_TRUE(intact(before, 1));
        before = wvec<std::uint64_t>();
        EXPECT_TRUE(intact(inside, 2));
    }
    wvec<std::uint64_t> after(50);
    fill(after, 3);
    EXPECT_TRUE(intact(after, 3));
    smallcall off(false); // a call of large degree: the heap as usual
    wvec<std::uint64_t> big(5000);
    fill(big, 4);
    EXPECT_TRUE(intact(big, 4));
}

// The resident bytes of this process (Linux), or -1.
long long resident()
{
#if defined(__linux__)
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    long pages = 0, res = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &res);
    std::fclose(f);
    return got == 2 ? static_cast<long long>(res) * sysconf(_SC_PAGESIZE) : -1;
#else
    return -1;
#endif
}

TEST(BigVec, KeepsItsValuesAndGivesLargeArraysBack)
{
    using vq::detail::bigvec;
    // Sizes below, at and above the 1 MB from which an array is mapped,
    // grown past their capacity (a copy into a new block, the old freed)
    // and moved.
    for (std::size_t words : {std::size_t(1000), std::size_t(131072), std::size_t(300000)}) {
        SCOPED_TRACE(words);
        bigvec<std::uint64_t> v(words);
        for (std::size_t i = 0; i < words; i++)
            v[i] = i * 2654435761u;
        v.resize(3 * words + 1, 7);
        bigvec<std::uint64_t> w(std::move(v));
        bool same = w.size() == 3 * words + 1 && w.back() == 7;
        for (std::size_t i = 0; i < words; i++)
            same = same && w[i] == i * 2654435761u;
        EXPECT_TRUE(same);
        vq::detail::release(w);
        EXPECT_EQ(w.capacity(), 0u);
    }
    if (!vq::detail::bigmaps() || resident() < 0)
        GTEST_SKIP() << "large arrays come from the heap in this build";
    // A heap block of 30 MB made and freed: glibc then keeps freed blocks
    // of up to that size for reuse, resident, instead of unmapping them.
    {
        std::vector<char> raise(30u << 20, 1);
        EXPECT_EQ(raise[12345], 1);
    }
    const std::size_t words = std::size_t(2) << 20; // 16 MB
    bigvec<std::uint64_t> v(words, 1);
    const long long filled = resident();
    EXPECT_EQ(v[words / 2], 1u);
    vq::detail::release(v);
    const long long freed = resident();
    EXPECT_GE(filled - freed, static_cast<long long>(words * 8) - (1 << 20));
}

} // namespace
