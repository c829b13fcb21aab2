// Evaluation of f and f' in ball arithmetic: its ball copies at each
// precision, the shapes that evaluate in fewer operations than Horner's
// rule, and the dense evaluation.
#include "precise_internal.h"

#include <cmath>

namespace vq {
namespace pdetail {

namespace {

// The shape of f, found once: the recurrence by exact square roots of
// (f - 1) / z, then few terms when t of them cost t (log2 n + 3)
// multiplications, under half of Horner's n.
Shape shape_of(const GaussPoly &f)
{
    Shape sh;
    const slong n = f.degree();
    // Only a real f with constant term 1 can be p_j (and only then is f
    // copied: copies of large integers made on a worker thread would stay in
    // FLINT's cache for that thread).
    if (f.real() && n >= 1 && f.re.p->length > 0 && fmpz_is_one(f.re.p->coeffs)) {
        FmpzPoly g, h;
        fmpz_poly_set(g.p, f.re.p);
        int depth = 1;
        while (fmpz_poly_degree(g.p) > 0 && fmpz_is_one(g.p->coeffs)) {
            fmpz_poly_shift_right(h.p, g.p, 1);
            if (!fmpz_poly_sqrt(g.p, h.p))
                break;
            depth++;
        }
        if (fmpz_poly_is_one(g.p) && depth >= 3) {
            sh.kind = Shape::mandelbrot;
            sh.depth = depth;
            return sh;
        }
    }
    for (slong k = 0; k <= n; k++) {
        bool re = k < f.re.p->length && !fmpz_is_zero(f.re.p->coeffs + k);
        bool im = k < f.im.p->length && !fmpz_is_zero(f.im.p->coeffs + k);
        if (re || im)
            sh.terms.push_back(k);
    }
    double cost = static_cast<double>(sh.terms.size()) * (std::log2(static_cast<double>(n) + 1) + 3);
    if (cost < 0.5 * static_cast<double>(n))
        sh.kind = Shape::sparse;
    return sh;
}

// v = f(z), dv = f'(z) (dv may be null) by f's shape: the recurrence
// p_(j+1) = z p_j^2 + 1, p_(j+1)' = p_j^2 + 2 z p_j p_j', or the nonzero
// terms a_k z^k and k a_k z^(k-1), z^(k-1) from the power before by
// repeated squaring.  Returns false for a dense f (nothing done).
bool eval_shaped(acb_t v, acb_t dv, const BallPoly &P, const acb_t z, long prec)
{
    const Shape &sh = *P.shape;
    if (sh.kind == Shape::dense)
        return false;
    acb_t t, u;
    acb_init(t); acb_init(u);
    if (sh.kind == Shape::mandelbrot) {
        acb_one(v);
        if (dv)
            acb_zero(dv);
        for (int j = 1; j < sh.depth; j++) {
            acb_sqr(t, v, prec); // p_j^2
            if (dv) {
                acb_mul(u, v, dv, prec);
                acb_mul(u, u, z, prec);
                acb_mul_2exp_si(u, u, 1);
                acb_add(dv, t, u, prec);
            }
            acb_mul(v, t, z, prec);
            acb_add_ui(v, v, 1, prec);
        }
    } else {
        acb_t w;
        acb_init(w);
        acb_zero(v);
        if (dv)
            acb_zero(dv);
        slong have = 0; // w = z^(have - 1) once have >= 1
        for (slong k : sh.terms) {
            const acb_struct *a = P.p->coeffs + k;
            if (k == 0) {
                acb_add(v, v, a, prec);
                continue;
            }
            if (have == 0) {
                acb_pow_ui(w, z, static_cast<ulong>(k - 1), prec);
            } else {
                acb_pow_ui(t, z, static_cast<ulong>(k - have), prec);
                acb_mul(w, w, t, prec);
            }
            have = k;
            acb_mul(t, w, a, prec); // a z^(k-1)
            if (dv)
                acb_addmul_si(dv, t, k, prec);
            acb_addmul(v, t, z, prec);
        }
        acb_clear(w);
    }
    acb_clear(t); acb_clear(u);
    return true;
}

// v = f(z) and, unless dv is null, dv = f'(z), as dot products of the
// coefficients with the powers z^0..z^n (pw, n + 1 entries of workspace):
// one product per power, and the sums each rounded once, where Horner's
// rule needs a product and a rounded sum per coefficient for each of f and
// f'.  Below DOT_MAX_BITS that is the faster (bench/precise_eval); above,
// Arb's evaluation is used.  The balls hold the exact values either way.
} // namespace

void eval(acb_t v, acb_t dv, const BallPoly &P, const acb_t z, acb_ptr pw, long prec)
{
    if (eval_shaped(v, dv, P, z, prec))
        return;
    if (prec >= DOT_MAX_BITS) {
        // Past this, Arb's own polynomial evaluation is the faster.
        if (dv)
            acb_poly_evaluate2(v, dv, P.p, z, prec);
        else
            acb_poly_evaluate(v, P.p, z, prec);
        return;
    }
    slong len = P.p->length;
    _acb_vec_set_powers(pw, z, len, prec);
    acb_dot(v, nullptr, 0, P.p->coeffs, 1, pw, 1, len, prec);
    if (dv)
        acb_dot(dv, nullptr, 0, P.dp->coeffs, 1, pw, 1, len - 1, prec);
}

BallPolys::BallPolys(const GaussPoly &f) : f_(f), shape_(shape_of(f)) {}

const BallPoly &BallPolys::at(long prec)
{
    auto &slot = cache_[prec];
    if (!slot) {
        slot = std::make_unique<BallPoly>();
        ball_poly(slot->p, f_, prec);
        acb_poly_derivative(slot->dp, slot->p, prec);
        slot->shape = &shape_;
    }
    return *slot;
}

} // namespace pdetail
} // namespace vq
