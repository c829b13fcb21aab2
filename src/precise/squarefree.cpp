// Squarefree factors with their multiplicities: FLINT's for a real
// polynomial; for a Gaussian-integer one, a test modulo a prime and, where
// it finds a repeated factor, the factors over Q(i) rebuilt from their images
// modulo primes and checked exactly.
#include "precise_internal.h"

#include <flint/fmpq_poly.h>
#include <flint/fmpz_poly_factor.h>
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>
#include <flint/ulong_extras.h>

#include <map>

namespace vq {
namespace pdetail {

namespace {

// A polynomial over Q(i): re + i im.
struct QiPoly {
    fmpq_poly_t re, im;
    QiPoly() { fmpq_poly_init(re); fmpq_poly_init(im); }
    ~QiPoly() { fmpq_poly_clear(re); fmpq_poly_clear(im); }
    QiPoly(const QiPoly &) = delete;
    QiPoly &operator=(const QiPoly &) = delete;
};

// out = a b over Q(i) (out may be a or b).
void qi_mul(QiPoly &out, const QiPoly &a, const QiPoly &b)
{
    fmpq_poly_t rr, ii, ri, ir;
    fmpq_poly_init(rr); fmpq_poly_init(ii); fmpq_poly_init(ri); fmpq_poly_init(ir);
    fmpq_poly_mul(rr, a.re, b.re);
    fmpq_poly_mul(ii, a.im, b.im);
    fmpq_poly_mul(ri, a.re, b.im);
    fmpq_poly_mul(ir, a.im, b.re);
    fmpq_poly_sub(out.re, rr, ii);
    fmpq_poly_add(out.im, ri, ir);
    fmpq_poly_clear(rr); fmpq_poly_clear(ii); fmpq_poly_clear(ri); fmpq_poly_clear(ir);
}

// The image of p under i -> s modulo the prime q, made monic (p's leading
// coefficient must not vanish there).  Returns false when it does.
bool image(nmod_poly_t out, const GaussPoly &p, ulong s, ulong q)
{
    nmod_poly_t a, b;
    nmod_poly_init(a, q);
    nmod_poly_init(b, q);
    fmpz_poly_get_nmod_poly(a, p.re.p);
    fmpz_poly_get_nmod_poly(b, p.im.p);
    nmod_poly_scalar_mul_nmod(b, b, s);
    nmod_poly_add(out, a, b);
    nmod_poly_clear(a);
    nmod_poly_clear(b);
    if (nmod_poly_degree(out) != p.degree())
        return false;
    nmod_poly_make_monic(out, out);
    return true;
}

// The squarefree factorization of the monic f modulo its prime, as the
// product of the factors of each multiplicity: e -> F_e.
std::map<long, std::vector<ulong>> by_multiplicity(const nmod_poly_t f)
{
    nmod_poly_factor_t fac;
    nmod_poly_factor_init(fac);
    nmod_poly_factor_squarefree(fac, f);
    std::map<long, std::vector<ulong>> out;
    nmod_poly_t prod;
    nmod_poly_init_mod(prod, f->mod);
    std::map<long, bool> seen;
    for (slong k = 0; k < fac->num; k++) {
        long e = static_cast<long>(fac->exp[k]);
        std::vector<ulong> &c = out[e];
        if (c.empty()) {
            nmod_poly_set(prod, fac->p + k);
        } else {
            nmod_poly_t t;
            nmod_poly_init_mod(t, f->mod);
            for (std::size_t j = 0; j < c.size(); j++)
                nmod_poly_set_coeff_ui(t, static_cast<slong>(j), c[j]);
            nmod_poly_mul(prod, t, fac->p + k);
            nmod_poly_clear(t);
        }
        c.assign(static_cast<std::size_t>(nmod_poly_length(prod)), 0);
        for (slong j = 0; j < nmod_poly_length(prod); j++)
            c[static_cast<std::size_t>(j)] = nmod_poly_get_coeff_ui(prod, j);
    }
    nmod_poly_clear(prod);
    nmod_poly_factor_clear(fac);
    return out;
}

// The pattern of a factorization: multiplicity -> degree of F_e.
std::map<long, std::size_t> pattern(const std::map<long, std::vector<ulong>> &f)
{
    std::map<long, std::size_t> out;
    for (const auto &e : f)
        out[e.first] = e.second.size() - 1;
    return out;
}

} // namespace

// Squarefree factors of a Gaussian-integer polynomial p of degree n >= 2.
// Modulo a prime q = 1 (mod 4) with s^2 = -1 (mod q) not dividing p's
// leading coefficient, i -> s and i -> -s are the two maps of Z[i] onto
// Z/q, and a factor g^2 of p over Q(i) maps to a square factor of each
// image of the same degree: so an image without repeated factors proves p
// squarefree.  Otherwise the factors F_e of each multiplicity e (monic, over
// Q(i)) are rebuilt: a coefficient a + b i of F_e has the images a + s b and
// a - s b, which give a and b modulo q; these are combined over primes
// (Chinese remainders), read back as fractions, and the result is accepted
// only when c prod_e F_e^e equals p exactly (c its leading coefficient) and
// the factors' images modulo a prime are squarefree and pairwise coprime
// (then so are the factors: a common or repeated factor over Q(i) would
// show in the images).  Each zero of F_e is then a zero of p of
// multiplicity exactly e.  Returns p whole when that does not succeed
// within SQUAREFREE_PRIMES primes.
std::vector<Factor> squarefree_gaussian(const GaussPoly &p)
{
    std::vector<Factor> whole(1);
    whole[0].f = p;
    const slong n = p.degree();
    ulong q = UWORD(1) << 61;
    // Residues of a and b for each coefficient of each F_e, and their modulus.
    std::map<long, std::size_t> want;
    std::size_t want_total = 0;
    std::map<long, std::vector<std::pair<fmpz *, fmpz *>>> res;
    fmpz_t mod;
    fmpz_init(mod);
    fmpz_one(mod);
    std::vector<Factor> out;
    nmod_poly_t f1, f2;
    std::vector<fmpz *> owned;
    auto fresh = [&]() {
        fmpz *x = _fmpz_vec_init(1);
        owned.push_back(x);
        return x;
    };
    for (int tries = 0; tries < SQUAREFREE_PRIMES && out.empty(); tries++) {
        do
            q = n_nextprime(q, 1);
        while (q % 4 != 1);
        ulong s = n_sqrtmod(q - 1, q);
        nmod_poly_init(f1, q);
        nmod_poly_init(f2, q);
        bool ok = image(f1, p, s, q) && image(f2, p, q - s, q);
        if (ok) {
            auto m1 = by_multiplicity(f1), m2 = by_multiplicity(f2);
            auto pat = pattern(m1);
            if (tries == 0 || want.empty()) {
                if (pat.size() == 1 && pat.begin()->first == 1) {
                    // Squarefree modulo q: squarefree.
                    nmod_poly_clear(f1);
                    nmod_poly_clear(f2);
                    break;
                }
            }
            std::size_t total = 0;
            for (const auto &e : pat)
                total += e.second;
            ok = pattern(m2) == pat;
            if (ok && total > want_total) {
                // A larger squarefree part: the earlier primes were bad.
                want = pat;
                want_total = total;
                res.clear();
                fmpz_one(mod);
            }
            if (ok && pat == want) {
                const ulong qinv = n_preinvert_limb(q);
                const ulong inv2 = n_invmod(2, q), inv2s = n_invmod(n_mulmod2_preinv(2, s, q, qinv), q);
                for (const auto &e : m1) {
                    const std::vector<ulong> &u = e.second, &v = m2[e.first];
                    auto &r = res[e.first];
                    if (r.empty())
                        for (std::size_t j = 0; j < u.size(); j++)
                            r.push_back({fresh(), fresh()});
                    for (std::size_t j = 0; j < u.size(); j++) {
                        ulong a = n_mulmod2_preinv(n_addmod(u[j], v[j], q), inv2, q, qinv);
                        ulong b = n_mulmod2_preinv(n_submod(u[j], v[j], q), inv2s, q, qinv);
                        fmpz_CRT_ui(r[j].first, r[j].first, mod, a, q, 0);
                        fmpz_CRT_ui(r[j].second, r[j].second, mod, b, q, 0);
                    }
                }
                fmpz_mul_ui(mod, mod, q);
                // Read back and check.
                std::vector<Factor> cand;
                QiPoly prod;
                fmpq_poly_one(prod.re);
                bool good = true;
                fmpq_t c;
                fmpq_init(c);
                for (auto it = res.begin(); it != res.end() && good; ++it) {
                    QiPoly fe;
                    for (std::size_t j = 0; j < it->second.size() && good; j++) {
                        good = fmpq_reconstruct_fmpz(c, it->second[j].first, mod);
                        fmpq_poly_set_coeff_fmpq(fe.re, static_cast<slong>(j), c);
                        good = good && fmpq_reconstruct_fmpz(c, it->second[j].second, mod);
                        fmpq_poly_set_coeff_fmpq(fe.im, static_cast<slong>(j), c);
                    }
                    if (!good)
                        break;
                    for (long k = 0; k < it->first; k++)
                        qi_mul(prod, prod, fe);
                    cand.emplace_back();
                    cand.back().mult = static_cast<int>(it->first);
                    slong len = std::max(fmpq_poly_length(fe.re), fmpq_poly_length(fe.im));
                    std::vector<Fmpq> re(static_cast<std::size_t>(len)), im(static_cast<std::size_t>(len));
                    for (slong j = 0; j < len; j++) {
                        fmpq_poly_get_coeff_fmpq(re[static_cast<std::size_t>(j)].q, fe.re, j);
                        fmpq_poly_get_coeff_fmpq(im[static_cast<std::size_t>(j)].q, fe.im, j);
                    }
                    gauss_from_rationals(re, im, cand.back().f);
                }
                fmpq_clear(c);
                if (good) {
                    // c prod == p, with c = p's leading coefficient.
                    QiPoly lead, pp;
                    fmpz_t t;
                    fmpz_init(t);
                    fmpz_poly_get_coeff_fmpz(t, p.re.p, n);
                    fmpq_poly_set_coeff_fmpz(lead.re, 0, t);
                    fmpz_poly_get_coeff_fmpz(t, p.im.p, n);
                    fmpq_poly_set_coeff_fmpz(lead.im, 0, t);
                    fmpz_clear(t);
                    qi_mul(prod, prod, lead);
                    fmpq_poly_set_fmpz_poly(pp.re, p.re.p);
                    fmpq_poly_set_fmpz_poly(pp.im, p.im.p);
                    if (fmpq_poly_equal(prod.re, pp.re) && fmpq_poly_equal(prod.im, pp.im))
                        out = std::move(cand);
                }
            }
        }
        nmod_poly_clear(f1);
        nmod_poly_clear(f2);
    }
    for (fmpz *x : owned)
        _fmpz_vec_clear(x, 1);
    fmpz_clear(mod);
    return out.empty() ? whole : out;
}

std::vector<Factor> squarefree(const GaussPoly &p)
{
    std::vector<Factor> out;
    if (p.degree() <= 1) {
        out.emplace_back();
        out.back().f = p;
        return out;
    }
    if (!p.real())
        return squarefree_gaussian(p);
    fmpz_poly_factor_t fac;
    fmpz_poly_factor_init(fac);
    fmpz_poly_factor_squarefree(fac, p.re.p);
    for (slong k = 0; k < fac->num; k++) {
        out.emplace_back();
        fmpz_poly_set(out.back().f.re.p, fac->p + k);
        out.back().mult = static_cast<int>(fac->exp[k]);
    }
    fmpz_poly_factor_clear(fac);
    return out;
}

} // namespace pdetail
} // namespace vq
