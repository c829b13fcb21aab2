// The per-thread workspace behind wvec: arrays handed out during a smallcall
// never overlap and keep what was written to them, also when a call takes
// more than the chunk in use (a new chunk is made mid-call) and across
// nested smallcalls; memory from outside a smallcall is freed to the heap.
// Run under AddressSanitizer (check 30) the poisoning catches reads past an
// array's end as well.
#include "workspace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

} // namespace
