// The sweeps' kernels for small degrees: the free sweeps' loop (sweeprange
// in sweep.cpp, through correct and the groups' pair sums) compiled once for
// each degree up to SMALLSWEEP, with the degree a constant.  The pair sums'
// blocks of four, plain Horner's steps and the padding masks then unroll into
// straight code and the degree's multiples fold into constants; the
// operations and their order are those of the general loop, so every bit is
// the same.  At degree 10 a call takes some 4 % fewer instructions; each
// degree's copy is some 20 kB of code a clone (docs/speed.md, "Sixth step").
#ifndef VQ_SWEEPSMALL_H
#define VQ_SWEEPSMALL_H

#include "zeros_config.h"
#include "zeros_internal.h"

#include <type_traits>
#include <utility>

// Where the copies are built: g++ (with or without its clones) and every
// build without clones.  Not clang++ with clones, which makes no clones of a
// function template (its copies would run without FMA, slower than the
// general loop's FMA clone), and not WebAssembly, whose module would grow by
// their code for a gain measured natively only.
#if defined(__EMSCRIPTEN__) || (defined(VQ_VECTOR) && defined(__clang__))
#define VQ_SMALLSWEEPS 0
#else
#define VQ_SMALLSWEEPS 1
#endif

namespace vq {
namespace detail {

// bydegree(n, f): f(std::integral_constant<int, n>()) and true where
// 1 <= n <= SMALLSWEEP; false, f not called, for any other n.
template <class F, int... K>
VQ_INLINE bool bydegreeof(int n, F &f, std::integer_sequence<int, K...>)
{
    return ((n == K + 1 && (f(std::integral_constant<int, K + 1>()), true)) || ...);
}

template <class F>
VQ_INLINE bool bydegree(int n, F &&f)
{
    return bydegreeof(n, f, std::make_integer_sequence<int, SMALLSWEEP>());
}

} // namespace detail
} // namespace vq

#endif
