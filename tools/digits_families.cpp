// digits_families: writes the families of exact integer polynomials that
// tools/digits_measure.sh times with `vqroots --exact --digits N` beside
// MPSolve's program, each as DIR/NAME.txt (vqroots' banner layout: the
// degree, then the coefficients from the highest power down) and DIR/NAME.pol
// (MPSolve's layout: from the constant term up).  Every polynomial is built
// exactly in FLINT's integers; families with rational coefficients are
// multiplied by the least common denominator (same zeros).  Not part of the
// build:
//
//   g++ -O2 tools/digits_families.cpp -lflint -lgmp -o B/digits_families
//   B/digits_families DIR
//
// Stand-ins (the outside suite's files are not here): "chromatic" is the
// chromatic polynomial of the complete bipartite graph K_{m,m'}, "elim" the
// resultant in y of two bivariate integer polynomials with small
// pseudo-random coefficients, "kameny" (c z^k - 3)^2 + z^m with c = 10^140,
// "mignotte" z^n - 2 (a z - 1)^2, "roots_of_unity" z^n - 1.
#include <flint/arith.h>
#include <flint/fmpz_mpoly.h>
#include <flint/fmpz_poly.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string dir;

// Writes p (index = power) as NAME.txt and NAME.pol in dir.
void emit(const char *name, const fmpz_poly_t p)
{
    slong n = fmpz_poly_degree(p);
    std::string base = dir + "/" + name;
    FILE *t = std::fopen((base + ".txt").c_str(), "w");
    FILE *m = std::fopen((base + ".pol").c_str(), "w");
    if (!t || !m) {
        std::perror(base.c_str());
        std::exit(1);
    }
    std::fprintf(t, "%ld\n", static_cast<long>(n));
    fmpz_t c;
    fmpz_init(c);
    for (slong k = n; k >= 0; k--) {
        fmpz_poly_get_coeff_fmpz(c, p, k);
        fmpz_fprint(t, c);
        std::fputc('\n', t);
    }
    std::fprintf(m, "Monomial;\nReal;\nInteger;\nDegree = %ld;\n", static_cast<long>(n));
    for (slong k = 0; k <= n; k++) {
        fmpz_poly_get_coeff_fmpz(c, p, k);
        fmpz_fprint(m, c);
        std::fputc('\n', m);
    }
    fmpz_clear(c);
    std::fclose(t);
    std::fclose(m);
    std::printf("%s degree %ld, %ld bits\n", name, static_cast<long>(n),
                static_cast<long>(std::labs(fmpz_poly_max_bits(p))));
}

void mandelbrot(int k, fmpz_poly_t p)
{
    // p_1 = 1, p_(j+1) = z p_j^2 + 1: degree 2^k - 1.
    fmpz_poly_one(p);
    for (int j = 0; j < k; j++) {
        fmpz_poly_sqr(p, p);
        fmpz_poly_shift_left(p, p, 1);
        fmpz_poly_set_coeff_si(p, 0, 1);
    }
}

void wilkinson(slong n, fmpz_poly_t p)
{
    fmpz_poly_t f;
    fmpz_poly_init(f);
    fmpz_poly_one(p);
    for (slong k = 1; k <= n; k++) {
        fmpz_poly_set_coeff_si(f, 1, 1);
        fmpz_poly_set_coeff_si(f, 0, -k);
        fmpz_poly_mul(p, p, f);
    }
    fmpz_poly_clear(f);
}

// sum_{k <= n} p(k) z^k, p(k) the number of partitions of k.
void partitions(slong n, fmpz_poly_t p)
{
    fmpz *v = _fmpz_vec_init(n + 1);
    arith_number_of_partitions_vec(v, n + 1);
    fmpz_poly_zero(p);
    for (slong k = 0; k <= n; k++)
        fmpz_poly_set_coeff_fmpz(p, k, v + k);
    _fmpz_vec_clear(v, n + 1);
}

// Chromatic polynomial of K_{m,r}: sum_k S(m, k) x(x-1)...(x-k+1) (x-k)^r,
// S the Stirling numbers of the second kind (colour the m side with exactly
// k colours, the other side from the remaining x - k).
void chromatic_bipartite(slong m, slong r, fmpz_poly_t p)
{
    fmpz *s = _fmpz_vec_init(m + 1);
    arith_stirling_number_2_vec(s, m, m + 1);
    fmpz_poly_t fall, lin, pw, term;
    fmpz_poly_init(fall); fmpz_poly_init(lin); fmpz_poly_init(pw); fmpz_poly_init(term);
    fmpz_poly_zero(p);
    fmpz_poly_one(fall);
    for (slong k = 1; k <= m; k++) {
        fmpz_poly_set_coeff_si(lin, 1, 1);
        fmpz_poly_set_coeff_si(lin, 0, -(k - 1));
        fmpz_poly_mul(fall, fall, lin);
        fmpz_poly_set_coeff_si(lin, 0, -k);
        fmpz_poly_pow(pw, lin, static_cast<ulong>(r));
        fmpz_poly_mul(term, fall, pw);
        fmpz_poly_scalar_mul_fmpz(term, term, s + k);
        fmpz_poly_add(p, p, term);
    }
    fmpz_poly_clear(fall); fmpz_poly_clear(lin); fmpz_poly_clear(pw); fmpz_poly_clear(term);
    _fmpz_vec_clear(s, m + 1);
}

// Res_y(f, g) of two dense bivariate polynomials of total degrees df, dg with
// coefficients in [-9, 9] from a fixed linear congruential sequence: degree
// df dg in x.
void elimination(slong df, slong dg, unsigned seed, fmpz_poly_t p)
{
    const char *vars[] = {"x", "y"};
    fmpz_mpoly_ctx_t ctx;
    fmpz_mpoly_ctx_init(ctx, 2, ORD_LEX);
    fmpz_mpoly_t f, g, r;
    fmpz_mpoly_init(f, ctx); fmpz_mpoly_init(g, ctx); fmpz_mpoly_init(r, ctx);
    unsigned long long st = seed;
    auto next = [&]() {
        st = st * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<long>((st >> 33) % 19) - 9;
    };
    fmpz_mpoly_struct *both[2] = {f, g};
    slong degs[2] = {df, dg};
    for (int h = 0; h < 2; h++)
        for (slong i = 0; i <= degs[h]; i++)
            for (slong j = 0; i + j <= degs[h]; j++) {
                long c = next();
                if (i + j == degs[h] && c == 0)
                    c = 1; // keep the total degree
                ulong e[2] = {static_cast<ulong>(i), static_cast<ulong>(j)};
                fmpz_mpoly_set_coeff_si_ui(both[h], c, e, ctx);
            }
    if (!fmpz_mpoly_resultant(r, f, g, 1, ctx)) {
        std::fprintf(stderr, "resultant failed\n");
        std::exit(1);
    }
    // r is in x alone.
    fmpz_poly_zero(p);
    fmpz_t c;
    fmpz_init(c);
    for (slong t = 0; t < fmpz_mpoly_length(r, ctx); t++) {
        ulong e[2];
        fmpz_mpoly_get_term_exp_ui(e, r, t, ctx);
        fmpz_mpoly_get_term_coeff_fmpz(c, r, t, ctx);
        fmpz_poly_set_coeff_fmpz(p, static_cast<slong>(e[0]), c);
    }
    fmpz_clear(c);
    (void)vars;
    fmpz_mpoly_clear(f, ctx); fmpz_mpoly_clear(g, ctx); fmpz_mpoly_clear(r, ctx);
    fmpz_mpoly_ctx_clear(ctx);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: digits_families DIR\n");
        return 2;
    }
    dir = argv[1];
    fmpz_poly_t p;
    fmpz_poly_init(p);
    char name[64];
    for (slong n : {160, 320}) {
        fmpz_poly_chebyshev_t(p, static_cast<ulong>(n));
        std::snprintf(name, sizeof name, "chebyshev%ld", static_cast<long>(n));
        emit(name, p);
        // 2^n P_n has integer coefficients (FLINT's legendre_p is rational).
        fmpq_poly_t q;
        fmpq_poly_init(q);
        fmpq_poly_legendre_p(q, static_cast<ulong>(n));
        fmpq_poly_get_numerator(p, q);
        fmpq_poly_clear(q);
        std::snprintf(name, sizeof name, "legendre%ld", static_cast<long>(n));
        emit(name, p);
        fmpz_poly_hermite_h(p, static_cast<ulong>(n));
        std::snprintf(name, sizeof name, "hermite%ld", static_cast<long>(n));
        emit(name, p);
        // n! L_n has integer coefficients.
        fmpq_poly_init(q);
        fmpq_poly_laguerre_l(q, static_cast<ulong>(n));
        fmpq_poly_get_numerator(p, q);
        fmpq_poly_clear(q);
        std::snprintf(name, sizeof name, "laguerre%ld", static_cast<long>(n));
        emit(name, p);
        wilkinson(n, p);
        std::snprintf(name, sizeof name, "wilkinson%ld", static_cast<long>(n));
        emit(name, p);
    }
    for (int k : {9, 10, 11, 12}) {
        mandelbrot(k, p);
        std::snprintf(name, sizeof name, "mandelbrot%d", (1 << k) - 1);
        emit(name, p);
    }
    {
        // z^500 - 2 (10 z - 1)^2
        fmpz_poly_zero(p);
        fmpz_poly_set_coeff_si(p, 500, 1);
        fmpz_poly_set_coeff_si(p, 2, -200);
        fmpz_poly_set_coeff_si(p, 1, 40);
        fmpz_poly_set_coeff_si(p, 0, -2);
        emit("mignotte500", p);
    }
    for (slong n : {800, 1600}) {
        fmpz_poly_zero(p);
        fmpz_poly_set_coeff_si(p, n, 1);
        fmpz_poly_set_coeff_si(p, 0, -1);
        std::snprintf(name, sizeof name, "roots_of_unity%ld", static_cast<long>(n));
        emit(name, p);
    }
    for (slong n : {800, 1600, 3200, 6400}) {
        partitions(n, p);
        std::snprintf(name, sizeof name, "partitions%ld", static_cast<long>(n));
        emit(name, p);
    }
    {
        // (c z^k - 3)^2 + z^m, c = 10^140.
        struct { slong k, m; } km[] = {{3, 7}, {4, 9}, {3, 9}};
        fmpz_t c, t;
        fmpz_init(c); fmpz_init(t);
        fmpz_set_ui(c, 10);
        fmpz_pow_ui(c, c, 140);
        for (auto e : km) {
            fmpz_poly_zero(p);
            fmpz_poly_set_coeff_si(p, 0, 9);
            fmpz_mul_si(t, c, -6);
            fmpz_poly_set_coeff_fmpz(p, e.k, t);
            fmpz_mul(t, c, c);
            fmpz_poly_set_coeff_fmpz(p, 2 * e.k, t);
            fmpz_poly_set_coeff_si(p, e.m, 1);
            std::snprintf(name, sizeof name, "kameny%ld_%ld", static_cast<long>(e.k),
                          static_cast<long>(e.m));
            emit(name, p);
        }
        fmpz_clear(c); fmpz_clear(t);
    }
    for (auto mr : {std::pair<slong, slong>{42, 42}, {85, 85}, {170, 170}, {341, 342}}) {
        chromatic_bipartite(mr.first, mr.second, p);
        std::snprintf(name, sizeof name, "chromatic%ld", static_cast<long>(mr.first + mr.second));
        emit(name, p);
    }
    struct { slong df, dg; unsigned seed; } el[] = {{16, 10, 1}, {16, 16, 2}, {16, 20, 3}};
    for (auto e : el) {
        elimination(e.df, e.dg, e.seed, p);
        std::snprintf(name, sizeof name, "elim%ld", static_cast<long>(fmpz_poly_degree(p)));
        emit(name, p);
    }
    fmpz_poly_clear(p);
    return 0;
}
