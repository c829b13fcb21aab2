// precise_compare: vq::find_zeros_precise at 30, 100 and 1000 digits against
// MPSolve (guaranteed digits, goal approximate), PARI's polroots at the same
// precision and Arb's acb_poly_find_roots raised until every ball is isolated
// and accurate to the digits, on the same double polynomials in one run.
//
//     precise_compare [DIGITS...]  >  table.md
//
// Checks, for every polynomial and number of digits, that each reference
// zero (MPSolve at 40 more digits) lies in one of velquorin's disks: within
// the radius plus one unit of the last printed digit of the printed centre,
// as many of them in each disk as its multiplicity (references of a zero of
// multiplicity m are only good to about a 1/m-th of their digits, so within
// 10^-(digits+40)/m of it), and that every radius meets the digits.  Times
// are the least of up to five runs while the total stays under half a
// second, else of one run.  A second table: exact input beyond the double
// range (sum z^k/k! at degree 400, Wilkinson 320, Laguerre 320), against
// MPSolve on the same rationals.
#include <velquorin/precise.h>

#include <acb_poly.h>
#include <gmp.h>
#include <gmpxx.h>
#include <mpfr.h>
#include <mps/mps.h>
#include <pari/pari.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using cplx = std::complex<double>;

struct Poly {
    std::string name;
    std::vector<cplx> a; // highest power first
};

std::vector<cplx> from_roots(const std::vector<cplx> &r)
{
    std::vector<cplx> c{1.0};
    for (cplx x : r) {
        c.push_back(0.0);
        for (std::size_t j = c.size() - 1; j > 0; j--)
            c[j] -= x * c[j - 1];
    }
    return c;
}

std::vector<Poly> corpus()
{
    std::vector<Poly> out;
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : {20, 100, 200}) {
        Poly p{"random " + std::to_string(n), {}};
        for (int k = 0; k <= n; k++)
            p.a.push_back({u(rng), u(rng)});
        out.push_back(p);
    }
    std::vector<cplx> w;
    for (int k = 1; k <= 20; k++)
        w.push_back(k);
    out.push_back({"Wilkinson 20 (rounded)", from_roots(w)});
    {
        std::vector<double> t0{1}, t1{0, 1}; // lowest first; exact in doubles
        for (int k = 1; k < 40; k++) {
            std::vector<double> t2(t1.size() + 1, 0);
            for (std::size_t j = 0; j < t1.size(); j++)
                t2[j + 1] += 2 * t1[j];
            for (std::size_t j = 0; j < t0.size(); j++)
                t2[j] -= t0[j];
            t0 = t1;
            t1 = t2;
        }
        out.push_back({"Chebyshev 40", std::vector<cplx>(t1.rbegin(), t1.rend())});
    }
    for (auto [n, a] : {std::pair<int, int>{20, 4}, {40, 10}}) {
        // z^n - 2 (a z - 1)^2
        Poly p{"Mignotte n=" + std::to_string(n) + " a=" + std::to_string(a),
               std::vector<cplx>(static_cast<std::size_t>(n + 1), 0.0)};
        p.a[0] = 1;
        p.a[n - 2] -= 2.0 * a * a;
        p.a[n - 1] += 4.0 * a;
        p.a[n] -= 2;
        out.push_back(p);
    }
    {
        std::vector<cplx> r;
        for (int k = 1; k <= 10; k++)
            r.push_back(1 + k * 1e-8);
        out.push_back({"cluster 1 + k 1e-8, k=1..10", from_roots(r)});
    }
    {
        std::vector<cplx> r(8, 1.0);
        r.insert(r.end(), 4, -2.0);
        out.push_back({"(z - 1)^8 (z + 2)^4", from_roots(r)});
    }
    return out;
}

double seconds(const std::function<void()> &f)
{
    double best = HUGE_VAL, total = 0;
    for (int k = 0; k < 5 && total < 0.5; k++) {
        auto t = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        best = std::min(best, s);
        total += s;
    }
    return best;
}

long bits_of(int digits) { return static_cast<long>(std::ceil(digits * 3.3219280948873623)) + 8; }

// ---- MPSolve: times, and the references -----------------------------------
struct Ref;
bool mpsolve_run(mps_context *ctx, mps_monomial_poly *mp, int n, long bits, Ref *ref);

struct Ref {
    std::vector<std::pair<mpfr_ptr, mpfr_ptr>> z;
    ~Ref()
    {
        for (auto &p : z) {
            mpfr_clear(p.first);
            mpfr_clear(p.second);
            delete p.first;
            delete p.second;
        }
    }
};

// MPSolve on exact rational coefficients q[0] (the highest power) to q[n],
// real parts only.
bool mpsolve_q(const std::vector<mpq_class> &q, long bits, Ref *ref)
{
    int n = static_cast<int>(q.size()) - 1;
    mps_context *ctx = mps_context_new();
    mps_monomial_poly *mp = mps_monomial_poly_new(ctx, n);
    mpq_t zero;
    mpq_init(zero);
    mpq_t c;
    mpq_init(c);
    for (int i = 0; i <= n; i++) {
        mpq_set(c, q[n - i].get_mpq_t());
        mps_monomial_poly_set_coefficient_q(ctx, mp, i, c, zero);
    }
    mpq_clear(c);
    mpq_clear(zero);
    return mpsolve_run(ctx, mp, n, bits, ref);
}

bool mpsolve(const Poly &p, long bits, Ref *ref)
{
    int n = static_cast<int>(p.a.size()) - 1;
    mps_context *ctx = mps_context_new();
    mps_monomial_poly *mp = mps_monomial_poly_new(ctx, n);
    mpq_t re, im;
    mpq_init(re);
    mpq_init(im);
    for (int i = 0; i <= n; i++) {
        mpq_set_d(re, p.a[n - i].real()); // the doubles, exactly
        mpq_set_d(im, p.a[n - i].imag());
        mps_monomial_poly_set_coefficient_q(ctx, mp, i, re, im);
    }
    mpq_clear(re);
    mpq_clear(im);
    return mpsolve_run(ctx, mp, n, bits, ref);
}

bool mpsolve_run(mps_context *ctx, mps_monomial_poly *mp, int n, long bits, Ref *ref)
{
    mps_context_set_input_poly(ctx, MPS_POLYNOMIAL(mp));
    mps_context_set_output_prec(ctx, bits);
    mps_context_set_output_goal(ctx, MPS_OUTPUT_GOAL_APPROXIMATE);
    mps_mpsolve(ctx);
    bool ok = !mps_context_has_errors(ctx);
    if (ok && ref) {
        mpc_t *roots = nullptr;
        rdpe_t *radii = nullptr;
        mps_context_get_roots_m(ctx, &roots, &radii);
        for (int k = 0; k < n; k++) {
            auto *a = new __mpfr_struct, *b = new __mpfr_struct;
            mpfr_init2(a, bits + 64);
            mpfr_init2(b, bits + 64);
            mpfr_set_f(a, mpc_Re(roots[k]), MPFR_RNDN);
            mpfr_set_f(b, mpc_Im(roots[k]), MPFR_RNDN);
            ref->z.push_back({a, b});
            mpc_clear(roots[k]);
        }
        std::free(roots);
        std::free(radii);
    }
    mps_monomial_poly_free(ctx, MPS_POLYNOMIAL(mp));
    mps_context_free(ctx);
    return ok;
}

// ---- PARI -------------------------------------------------------------------
void pari_start()
{
    pari_init_opts(size_t(1) << 28, 0, INIT_JMPm | INIT_DFTm | INIT_noINTGMPm);
    paristack_setsize(size_t(1) << 28, size_t(1) << 33);
}

bool pari(const Poly &p, long bits)
{
    int n = static_cast<int>(p.a.size()) - 1;
    pari_sp av = avma;
    volatile bool ok = true;
    pari_CATCH(CATCH_ALL) {
        ok = false;
    } pari_TRY {
        GEN q = cgetg(n + 3, t_POL);
        q[1] = evalsigne(1) | evalvarn(0);
        for (int i = 0; i <= n; i++) {
            double r = p.a[n - i].real(), m = p.a[n - i].imag();
            GEN c = m == 0 ? (r == 0 ? gen_0 : dbltor(r))
                           : mkcomplex(r == 0 ? gen_0 : dbltor(r), dbltor(m));
            gel(q, i + 2) = c;
        }
        GEN z = roots(q, nbits2prec(bits));
        ok = lg(z) - 1 == n;
    } pari_ENDCATCH;
    set_avma(av);
    return ok;
}

// ---- Arb --------------------------------------------------------------------
// acb_poly_find_roots at bits + 32, doubled (up to 16 times the bits) until
// every ball is isolated and has the bits asked; false if never.
bool arb(const Poly &p, long bits)
{
    slong n = static_cast<slong>(p.a.size()) - 1;
    acb_poly_t q;
    acb_poly_init2(q, n + 1);
    for (slong i = 0; i <= n; i++)
        acb_set_d_d(q->coeffs + i, p.a[n - i].real(), p.a[n - i].imag());
    _acb_poly_set_length(q, n + 1);
    acb_ptr r = _acb_vec_init(n);
    bool ok = false;
    for (long prec = bits + 32; prec <= 16 * bits + 512 && !ok; prec *= 2) {
        slong isolated = acb_poly_find_roots(r, q, prec == bits + 32 ? nullptr : r, 0, prec);
        ok = isolated == n;
        for (slong k = 0; k < n && ok; k++)
            ok = acb_rel_accuracy_bits(r + k) >= bits;
    }
    _acb_vec_clear(r, n);
    acb_poly_clear(q);
    return ok;
}

// ---- checks -----------------------------------------------------------------
// Every reference zero in exactly one disk, as many in each as its
// multiplicity (see the head of the file for the tolerances).
bool all_in_disks(const vq::precise_result &res, const Ref &ref, int digits, long refbits)
{
    std::vector<int> used(ref.z.size(), 0);
    mpfr_t a, b, d, mod, tol;
    mpfr_inits2(refbits + 64, a, b, d, mod, tol, (mpfr_ptr) nullptr);
    bool ok = true;
    for (const vq::precise_zero &z : res.zeros) {
        mpfr_set_str(a, z.re.c_str(), 10, MPFR_RNDN);
        mpfr_set_str(b, z.im.c_str(), 10, MPFR_RNDN);
        int hits = 0;
        for (std::size_t k = 0; k < ref.z.size(); k++) {
            mpfr_hypot(mod, ref.z[k].first, ref.z[k].second, MPFR_RNDN);
            mpfr_sub(d, a, ref.z[k].first, MPFR_RNDN);
            mpfr_sub(tol, b, ref.z[k].second, MPFR_RNDN);
            mpfr_hypot(d, d, tol, MPFR_RNDN);
            // one unit of the last digit plus the radius
            mpfr_set_ui(tol, 10, MPFR_RNDN);
            mpfr_pow_si(tol, tol, 1 - digits, MPFR_RNDN);
            mpfr_mul(tol, tol, mod, MPFR_RNDN);
            mpfr_t r;
            mpfr_init2(r, 64);
            mpfr_set_str(r, z.radius.c_str(), 10, MPFR_RNDU);
            mpfr_add(tol, tol, r, MPFR_RNDN);
            mpfr_clear(r);
            if (z.multiplicity > 1) {
                double e = -(static_cast<double>(refbits) * 0.30103) / z.multiplicity + 1;
                mpfr_t m;
                mpfr_init2(m, 64);
                mpfr_set_d(m, std::pow(10.0, e), MPFR_RNDN);
                mpfr_mul(m, m, mod, MPFR_RNDN);
                mpfr_max(tol, tol, m, MPFR_RNDN);
                mpfr_clear(m);
            }
            if (mpfr_lessequal_p(d, tol)) {
                hits++;
                used[k]++;
            }
        }
        ok = ok && hits == z.multiplicity;
    }
    for (int u : used)
        ok = ok && u == 1;
    mpfr_clears(a, b, d, mod, tol, (mpfr_ptr) nullptr);
    return ok;
}

const char *status_name(vq::status s)
{
    switch (s) {
    case vq::status::verified: return "verified";
    case vq::status::multiple: return "multiple";
    case vq::status::cluster: return "cluster";
    default: return "failed";
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> digits;
    for (int k = 1; k < argc; k++)
        digits.push_back(std::atoi(argv[k]));
    if (digits.empty())
        digits = {30, 100, 1000};
    pari_start();
    std::printf("| polynomial | digits | velquorin s | status | entries | in disks | radii meet | "
                "MPSolve s | PARI s | Arb s | MPSolve / vq | PARI / vq | Arb / vq |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    int failures = 0;
    for (int d : digits) {
        for (const Poly &p : corpus()) {
            long bits = bits_of(d);
            vq::precise_options o;
            o.digits = d;
            vq::precise_result res;
            double tv = seconds([&] { res = vq::find_zeros_precise(p.a, o); });
            Ref ref;
            long refbits = bits_of(d + 40);
            bool have_ref = mpsolve(p, refbits, &ref);
            bool in = have_ref && all_in_disks(res, ref, d, refbits);
            bool meet = true;
            for (const vq::precise_zero &z : res.zeros)
                meet = meet && z.meets_digits;
            bool okm = true, okp = true, oka = true;
            double tm = seconds([&] { okm = mpsolve(p, bits, nullptr); });
            double tp = seconds([&] { okp = pari(p, bits); });
            double ta = seconds([&] { oka = arb(p, bits); });
            failures += !(in && meet);
            auto cell = [](double t, bool ok) {
                char buf[64];
                std::snprintf(buf, sizeof buf, ok ? "%.4g" : "(%.4g, failed)", t);
                return std::string(buf);
            };
            std::printf("| %s | %d | %.4g | %s | %zu | %s | %s | %s | %s | %s | %.3g | %.3g | %.3g |\n",
                        p.name.c_str(), d, tv, status_name(res.st), res.zeros.size(),
                        have_ref ? (in ? "yes" : "NO") : "no reference", meet ? "yes" : "NO",
                        cell(tm, okm).c_str(), cell(tp, okp).c_str(), cell(ta, oka).c_str(),
                        tm / tv, tp / tv, ta / tv);
            std::fflush(stdout);
        }
    }
    // Exact input whose coefficients leave the double range, at the first
    // number of digits asked: velquorin from the text, MPSolve from the same
    // rationals (PARI and Arb are not run on these).
    {
        int d = digits[0];
        std::printf("\n| exact polynomial | digits | velquorin s | status | in disks | radii meet | "
                    "MPSolve s | MPSolve / vq |\n|---|---|---|---|---|---|---|---|\n");
        std::vector<std::pair<std::string, std::vector<mpq_class>>> hard;
        {
            std::vector<mpq_class> q; // sum_k z^k / k!, n = 400, highest first
            mpz_class f = 1;
            std::vector<mpq_class> low;
            for (int k = 0; k <= 400; k++) {
                if (k > 0)
                    f *= k;
                low.push_back(mpq_class(1, f));
            }
            hard.push_back({"sum z^k/k!, n=400", std::vector<mpq_class>(low.rbegin(), low.rend())});
        }
        {
            std::vector<mpq_class> c{1};
            for (int k = 1; k <= 320; k++) {
                c.push_back(0);
                for (std::size_t j = c.size() - 1; j > 0; j--)
                    c[j] -= k * c[j - 1];
            }
            hard.push_back({"Wilkinson 320", c});
        }
        {
            std::vector<mpq_class> c; // L_320(z) = sum_k (-1)^k C(320, k) z^k / k!
            for (int k = 320; k >= 0; k--) {
                mpz_class b, f;
                mpz_bin_uiui(b.get_mpz_t(), 320, static_cast<unsigned long>(k));
                mpz_fac_ui(f.get_mpz_t(), static_cast<unsigned long>(k));
                mpq_class q(b, f);
                q.canonicalize();
                c.push_back(k % 2 ? -q : q);
            }
            hard.push_back({"Laguerre 320", c});
        }
        for (const auto &h : hard) {
            std::vector<vq::exact_coefficient> e;
            for (const mpq_class &q : h.second)
                e.push_back({q.get_str(), ""});
            vq::precise_options o;
            o.digits = d;
            vq::precise_result res;
            double tv = seconds([&] { res = vq::find_zeros_exact(e, o); });
            Ref ref;
            long refbits = bits_of(d + 40);
            bool have_ref = mpsolve_q(h.second, refbits, &ref);
            bool in = have_ref && all_in_disks(res, ref, d, refbits);
            bool meet = true;
            for (const vq::precise_zero &z : res.zeros)
                meet = meet && z.meets_digits;
            bool okm = true;
            double tm = seconds([&] { okm = mpsolve_q(h.second, bits_of(d), nullptr); });
            failures += !(in && meet);
            std::printf("| %s | %d | %.4g | %s | %s | %s | %.4g%s | %.3g |\n", h.first.c_str(), d, tv,
                        status_name(res.st), have_ref ? (in ? "yes" : "NO") : "no reference",
                        meet ? "yes" : "NO", tm, okm ? "" : " (failed)", tm / tv);
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "precise_compare: %d polynomial(s) with a zero outside its disk or a "
                         "radius too wide\n", failures);
    return failures == 0 ? 0 : 1;
}
