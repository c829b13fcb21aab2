// PARI's polroots (splitting circle), at its lowest precision of one 64-bit
// word of mantissa.
#include "solvers.h"

#include <pari/pari.h>

namespace {
// PARI's stack; polroots of degree 1000 at this precision needs far less.
constexpr size_t PARISTACK = size_t(1) << 28;
} // namespace

int solvepari(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    // No signal handlers, and GMP's allocator left alone for the other peers.
    static bool ready = (pari_init_opts(PARISTACK, 0, INIT_JMPm | INIT_DFTm | INIT_noINTGMPm), true);
    (void)ready;
    pari_sp av = avma;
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
    set_avma(av);
    return count < n ? static_cast<int>(count) : n;
}
