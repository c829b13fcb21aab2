// PARI's polroots (splitting circle), at its lowest precision of one 64-bit
// word of mantissa.
#include "solvers.h"

#include <pari/pari.h>

namespace {
// PARI's stack: 256 MiB to start with, allowed to grow to 8 GiB (degree
// 1000 needs more than 256 MiB).
constexpr size_t PARISTACK = size_t(1) << 28;
constexpr size_t PARISTACKMAX = size_t(1) << 33;

bool start()
{
    // No signal handlers, and GMP's allocator left alone for the other peers.
    pari_init_opts(PARISTACK, 0, INIT_JMPm | INIT_DFTm | INIT_noINTGMPm);
    paristack_setsize(PARISTACK, PARISTACKMAX);
    return true;
}

// The work of solvepari, on PARI's stack; returns the count of zeros.
long findroots(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    GEN p = cgetg(n + 3, t_POL);
    p[1] = evalsigne(1) | evalvarn(0);
    for (int i = 0; i <= n; i++) {
        double re = cr[n - i], im = ci[n - i]; // PARI: lowest power at index 2
        GEN c;
        if (im == 0)
            c = re == 0 ? gen_0 : dbltor(re);
        else
            c = mkcomplex(re == 0 ? gen_0 : dbltor(re), dbltor(im));
        gel(p, i + 2) = c;
    }
    GEN r = roots(p, DEFAULTPREC);
    long count = lg(r) - 1;
    for (long k = 0; k < count && k < n; k++) {
        GEN z = gel(r, k + 1);
        if (typ(z) == t_COMPLEX) {
            zr[k] = gtodouble(gel(z, 1));
            zi[k] = gtodouble(gel(z, 2));
        } else {
            zr[k] = gtodouble(z);
            zi[k] = 0;
        }
    }
    return count;
}
} // namespace

int solvepari(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    static bool ready = start();
    (void)ready;
    pari_sp av = avma;
    volatile long count = 0;
    // An error inside PARI comes back here; the call then delivers no zeros.
    pari_CATCH(CATCH_ALL) {
        count = 0;
    } pari_TRY {
        count = findroots(cr, ci, n, zr, zi);
    } pari_ENDCATCH;
    set_avma(av);
    return count < n ? static_cast<int>(count) : n;
}
