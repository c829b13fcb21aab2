// Stage 2 (fixed shift) and stage 3 (variable shift) of the zero search.
#include "solver_internal.h"

#include <cmath>

// fixshiftstage: stage 2, fixlim steps with the shift s held fixed.
//   [in]  fixlim  number of steps, at least 1
//   [out] zr, zi  the trial zero s + t of every step; the zero on success
//   [out] conv    1 when a zero was found, else 0 (set by stage 3)
// On entry shiftr/shifti hold s, hpolyr/hpolyi the H of the earlier stages,
// ndeg >= 2.  When the trial zeros settle (the change of t is below half of
// |s + t| at two tests in a row) stage 3 is tried from there, once per call,
// with H and s saved in hsaver/hsavei and restored after a failure.  Step
// WEAKSKIP makes no test.  After the loop stage 3 runs once more.
// On success pquotr/pquoti are the partial sums of p at the zero, which
// equals shiftr/shifti.
void fixshiftstage(int fixlim, double &zr, double &zi, int &conv)
{
    SolverState &st = vqstate;
    int n = st.ndeg;
    int bol;
    evalquot(n, st.shiftr, st.shifti, st.polyr, st.polyi, st.pquotr, st.pquoti,
             &st.pvalr, &st.pvali);
    bool weakchk = true;
    bool weakprev = false;
    calcstep(&bol);
    for (int j = 1; j <= fixlim; j++) {
        double ostepr = st.stepr;
        double ostepi = st.stepi;
        nexthpoly(bol);
        calcstep(&bol);
        zr = st.shiftr + st.stepr;
        zi = st.shifti + st.stepi;
        if (bol || !weakchk || j == WEAKSKIP)
            continue;
        if (!(cplxmod(st.stepr - ostepr, st.stepi - ostepi) < 0.5 * cplxmod(zr, zi))) {
            weakprev = false;
            continue;
        }
        if (!weakprev) {
            weakprev = true;
            continue;
        }
        // Weak convergence twice in a row: try stage 3 from z.
        for (int k = 0; k < n; k++) {
            st.hsaver[k] = st.hpolyr[k];
            st.hsavei[k] = st.hpolyi[k];
        }
        double ssaver = st.shiftr;
        double ssavei = st.shifti;
        varshiftstage(VARLIM, zr, zi, conv);
        if (conv)
            return;
        // It failed: no more tries in this call; go on from the saved H and s.
        weakchk = false;
        for (int k = 0; k < n; k++) {
            st.hpolyr[k] = st.hsaver[k];
            st.hpolyi[k] = st.hsavei[k];
        }
        st.shiftr = ssaver;
        st.shifti = ssavei;
        evalquot(n, st.shiftr, st.shifti, st.polyr, st.polyi, st.pquotr, st.pquoti,
                 &st.pvalr, &st.pvali);
        calcstep(&bol);
    }
    varshiftstage(VARLIM, zr, zi, conv);
}

// varshiftstage: stage 3, the shift moved to each new trial zero.
//   [in]     varlim  maximum number of iterations
//   [in,out] zr, zi  the starting point; the zero on convergence, untouched
//                    otherwise
//   [out]    conv    1 on convergence, else 0
// Converged when |p(s)| <= 20 errbound(...).  Gives up when |p(s)| grows more
// than tenfold over the previous iterate, or after varlim iterations.  Once
// per call, when |p(s)| stops falling while the relative step is below 0.05,
// the shift is moved off a probable cluster (the cluster escape).  While no
// step has yet been taken (H(s) tiny at every iterate) there is no relative
// step: that counts as not stalled, and the growth test follows.
// Writes shiftr/shifti, pquotr/pquoti, pvalr/pvali, H and the step.
void varshiftstage(int varlim, double &zr, double &zi, int &conv)
{
    SolverState &st = vqstate;
    int n = st.ndeg;
    int bol;
    bool escaped = false;
    bool stepped = false;  // relstp holds a value
    double relstp = 0;
    double omp = 0;
    conv = 0;
    st.shiftr = zr;
    st.shifti = zi;
    for (int i = 1; i <= varlim; i++) {
        evalquot(n, st.shiftr, st.shifti, st.polyr, st.polyi, st.pquotr, st.pquoti,
                 &st.pvalr, &st.pvali);
        double mp = cplxmod(st.pvalr, st.pvali);
        double ms = cplxmod(st.shiftr, st.shifti);
        if (mp <= 20 * errbound(n, st.pquotr, st.pquoti, ms, mp, st.adderr, st.mulerr)) {
            conv = 1;
            zr = st.shiftr;
            zi = st.shifti;
            return;
        }
        if (i == 1) {
            omp = mp;
        } else if (!escaped && mp >= omp && stepped && relstp < 0.05) {
            // Stalled, probably near a cluster of zeros: rotate and scale the
            // shift a little and restart H from there.
            escaped = true;
            double r = std::sqrt(relstp < st.macheps ? st.macheps : relstp);
            double tr = (1 + r) * st.shiftr - r * st.shifti;
            st.shifti = r * st.shiftr + (1 + r) * st.shifti;
            st.shiftr = tr;
            evalquot(n, st.shiftr, st.shifti, st.polyr, st.polyi, st.pquotr,
                     st.pquoti, &st.pvalr, &st.pvali);
            for (int k = 0; k < ESCAPESTEPS; k++) {
                calcstep(&bol);
                nexthpoly(bol);
            }
            omp = st.infin;
        } else {
            if (0.1 * mp > omp)
                return;
            omp = mp;
        }
        // The next iterate.
        calcstep(&bol);
        nexthpoly(bol);
        calcstep(&bol);
        if (!bol) {
            relstp = cplxmod(st.stepr, st.stepi) / cplxmod(st.shiftr, st.shifti);
            stepped = true;
            st.shiftr += st.stepr;
            st.shifti += st.stepi;
        }
    }
}
