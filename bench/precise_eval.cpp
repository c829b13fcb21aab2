// precise_eval: the cost of one evaluation of p and p' for a degree-200
// complex polynomial at 128 to 3400 bits, in Arb balls (powers and
// two dot products, as the precise component does it; and Arb's Horner
// acb_poly_evaluate2) against MPC's point arithmetic by Horner's rule, which
// carries no error bound at all.  The measurement behind the choice of Arb.
//
//     precise_eval  >  table
#include <acb_poly.h>
#include <mpc.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

namespace {

double per_call(const std::function<void()> &f)
{
    int reps = 0;
    auto t0 = std::chrono::steady_clock::now();
    double s = 0;
    do {
        f();
        reps++;
        s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } while (s < 0.3);
    return s / reps;
}

} // namespace

int main()
{
    const int n = 200;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> cr(n + 1), ci(n + 1);
    for (int k = 0; k <= n; k++) {
        cr[k] = u(rng);
        ci[k] = u(rng);
    }
    std::printf("bits  arb-dot-us  arb-horner-us  mpc-horner-us\n");
    for (long bits : {128L, 384L, 768L, 1536L, 3400L}) {
        acb_poly_t p, dp;
        acb_poly_init(p);
        acb_poly_init(dp);
        acb_poly_fit_length(p, n + 1);
        for (int k = 0; k <= n; k++)
            acb_set_d_d(p->coeffs + k, cr[k], ci[k]);
        _acb_poly_set_length(p, n + 1);
        acb_poly_derivative(dp, p, bits);
        acb_t z, v, dv;
        acb_init(z); acb_init(v); acb_init(dv);
        acb_set_d_d(z, 0.7, 0.6);
        acb_ptr pw = _acb_vec_init(n + 1);
        double tdot = per_call([&] {
            _acb_vec_set_powers(pw, z, n + 1, bits);
            acb_dot(v, nullptr, 0, p->coeffs, 1, pw, 1, n + 1, bits);
            acb_dot(dv, nullptr, 0, dp->coeffs, 1, pw, 1, n, bits);
        });
        double thor = per_call([&] { acb_poly_evaluate2(v, dv, p, z, bits); });
        mpc_t c[n + 1], w, y, dy;
        for (int k = 0; k <= n; k++) {
            mpc_init2(c[k], bits);
            mpc_set_d_d(c[k], cr[k], ci[k], MPC_RNDNN);
        }
        mpc_init2(w, bits); mpc_init2(y, bits); mpc_init2(dy, bits);
        mpc_set_d_d(w, 0.7, 0.6, MPC_RNDNN);
        double tmpc = per_call([&] {
            mpc_set(y, c[n], MPC_RNDNN);
            mpc_set_ui(dy, 0, MPC_RNDNN);
            for (int k = n - 1; k >= 0; k--) {
                mpc_fma(dy, dy, w, y, MPC_RNDNN);
                mpc_fma(y, y, w, c[k], MPC_RNDNN);
            }
        });
        std::printf("%4ld  %10.2f  %13.2f  %13.2f\n", bits, 1e6 * tdot, 1e6 * thor, 1e6 * tmpc);
        for (int k = 0; k <= n; k++)
            mpc_clear(c[k]);
        mpc_clear(w); mpc_clear(y); mpc_clear(dy);
        _acb_vec_clear(pw, n + 1);
        acb_clear(z); acb_clear(v); acb_clear(dv);
        acb_poly_clear(p);
        acb_poly_clear(dp);
    }
    return 0;
}
