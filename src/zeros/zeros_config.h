// How the front end's kernels are compiled: the FMA clones chosen at load
// time and the inlining that keeps each clone's operations its own.
//
// On x86-64 Linux the evaluation and sweep kernels are also built for
// processors with FMA (and so AVX) instructions and chosen at load time:
// std::fma is then one instruction instead of a library call, and four
// doubles fill one register.  The error-free transformations are exact
// either way and every other operation is the same, so every build gives the
// same bits.  VQ_VECTOR: the compensated evaluation at four points also has
// an AVX version chosen at run time, elementwise the same operations.
// VQ_NO_CLONES builds the plain versions only (CI compares them).  So does
// ThreadSanitizer: the loader runs the resolvers that choose a clone before
// the sanitizer's runtime is set up, and an instrumented resolver crashes
// there.
#ifndef VQ_ZEROS_CONFIG_H
#define VQ_ZEROS_CONFIG_H

#if defined(__SANITIZE_THREAD__)
#define VQ_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VQ_TSAN 1
#endif
#endif
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && \
    !defined(VQ_NO_CLONES) && !defined(VQ_TSAN)
#define VQ_CLONES __attribute__((target_clones("fma", "default")))
#define VQ_VECTOR 1
#define VQ_INLINE inline __attribute__((always_inline))
#elif defined(__EMSCRIPTEN__)
// WebAssembly: no clones, but the kernels inlined all the same; left to
// itself clang calls mulsum and the Horner steps out of line, through memory
// for their error terms, which was a third of the module's time.
#define VQ_CLONES
#define VQ_INLINE inline __attribute__((always_inline))
#else
#define VQ_CLONES
#define VQ_INLINE inline
#endif

#endif
