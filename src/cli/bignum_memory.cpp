// Running out of memory inside GMP, MPFR, FLINT or Arb (the precise
// component's arithmetic) ends vqroots as running out of memory anywhere
// does: the message "vqroots: out of memory", status 3, no output file
// replaced.  Those libraries abort on a failed allocation and cannot unwind
// a C++ exception, so the allocators below end the program themselves, after
// removing the pending temporaries.
#include "atomic_file.h"
#include "bignum_memory.h"

#include <climits>
#include <gmp.h>
#include <flint/flint.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vqcli {

namespace {

// The status of a run that ran out of memory (docs/vqroots.md).
constexpr int exit_out_of_memory = 3;

[[noreturn]] void out_of_memory()
{
    remove_pending_files();
    static const char text[] = "vqroots: out of memory\n";
    (void)!::write(2, text, sizeof text - 1);
    _exit(exit_out_of_memory);
}

void *checked(void *p)
{
    if (!p)
        out_of_memory();
    return p;
}

void *gmp_alloc(std::size_t n) { return checked(std::malloc(n)); }
void *gmp_realloc(void *p, std::size_t, std::size_t n) { return checked(std::realloc(p, n)); }
void gmp_free(void *p, std::size_t) { std::free(p); }

void *flint_alloc(std::size_t n) { return checked(std::malloc(n)); }
void *flint_calloc(std::size_t n, std::size_t size) { return checked(std::calloc(n, size)); }
void *flint_realloc(void *p, std::size_t n) { return checked(std::realloc(p, n)); }
void flint_free(void *p) { std::free(p); }

} // namespace

void end_on_bignum_exhaustion()
{
    mp_set_memory_functions(gmp_alloc, gmp_realloc, gmp_free);
    __flint_set_memory_functions(flint_alloc, flint_calloc, flint_realloc, flint_free);
}

} // namespace vqcli
