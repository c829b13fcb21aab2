// velquorin._core: the front end vq::find_zeros and vq::find_zeros_batch for
// Python, and vq::find_zeros_precise / vq::find_zeros_exact where the module
// is built with the precise component (VQPY_HAVE_PRECISE).  Input checks and
// numpy's conventions live in the package's __init__.py; this file converts,
// solves with the GIL released, and builds the results with the GIL held.
#include <velquorin/version.h>
#include <velquorin/zeros.h>
#ifdef VQPY_HAVE_PRECISE
#include <velquorin/precise.h>
#endif

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using cplx = std::complex<double>;
using coeffs = py::array_t<cplx, py::array::c_style | py::array::forcecast>;

// Copies one rank-1 coefficient array (highest power first) into a vector.
//   [in] a   the coefficients, converted to complex128 by pybind11
std::vector<cplx> to_vector(const coeffs &a)
{
    if (a.ndim() != 1)
        throw std::invalid_argument("coefficients must be a rank-1 array");
    const cplx *p = a.data();
    return std::vector<cplx>(p, p + a.shape(0));
}

// A region as velquorin.Region passes it: (shape, centre, radius, re_min,
// re_max, im_min, im_max), shape the value of vq::region::shape (0 plane,
// 1 real axis, 2 disk, 3 rectangle).  The values are not checked here: a
// region that is not one gives the status bad_region.
using region_fields = std::tuple<int, cplx, double, double, double, double, double>;

// The vq::region of a region_fields; an unknown shape is a ValueError.
vq::region make_region(const region_fields &s)
{
    vq::region r;
    switch (std::get<0>(s)) {
    case 0: r.kind = vq::region::shape::plane; break;
    case 1: r.kind = vq::region::shape::real_axis; break;
    case 2: r.kind = vq::region::shape::disk; break;
    case 3: r.kind = vq::region::shape::rectangle; break;
    default: throw std::invalid_argument("unknown region shape");
    }
    r.centre = std::get<1>(s);
    r.radius = std::get<2>(s);
    r.re_min = std::get<3>(s);
    r.re_max = std::get<4>(s);
    r.im_min = std::get<5>(s);
    r.im_max = std::get<6>(s);
    return r;
}

// The options of a call.
//   [in] max_sweeps  most sweeps, 0 or more (else ValueError)
//   [in] threads     threads of a batch, 0 for one per core
//   [in] where       the region of the zeros returned
//   [in] order       0 as found, 1 by real then imaginary part, 2 by modulus
//                    (vq::ordering); anything else is a ValueError
vq::options make_options(int max_sweeps, unsigned threads,
                         const region_fields &where = region_fields(0, 0, 0, -HUGE_VAL, HUGE_VAL,
                                                                -HUGE_VAL, HUGE_VAL),
                         int order = 0)
{
    if (max_sweeps < 0)
        throw std::invalid_argument("max_sweeps must be 0 or more");
    if (order < 0 || order > 2)
        throw std::invalid_argument("unknown order");
    vq::options opt;
    opt.max_sweeps = max_sweeps;
    opt.threads = threads;
    opt.where = make_region(where);
    opt.order = static_cast<vq::ordering>(order);
    return opt;
}

// A new 1-D NumPy array holding a copy of v; needs the GIL.
template <class T>
py::array_t<T> to_array(const std::vector<T> &v)
{
    py::array_t<T> out(static_cast<py::ssize_t>(v.size()));
    T *dst = out.mutable_data();
    for (std::size_t k = 0; k < v.size(); k++)
        dst[k] = v[k];
    return out;
}

// A result as the tuple (status code, zeros, radius, cluster, solver_found,
// sweeps, real, in_region, region_inside, region_undecided) that
// velquorin.Result is made from, real and in_region as int8 arrays of the
// enum values; needs the GIL.
py::tuple to_tuple(const vq::result &r)
{
    std::vector<long long> cluster(r.cluster.begin(), r.cluster.end());
    std::vector<signed char> real, in_region;
    for (vq::realness x : r.real)
        real.push_back(static_cast<signed char>(x));
    for (vq::placement x : r.in_region)
        in_region.push_back(static_cast<signed char>(x));
    return py::make_tuple(static_cast<int>(r.st), to_array(r.zeros),
                          to_array(r.radius), to_array(cluster),
                          r.solver_found, r.sweeps, to_array(real),
                          to_array(in_region), r.region_inside,
                          r.region_undecided);
}

// The zeros that velquorin.roots returns: those of find_zeros, whose zeros
// of a real polynomial proven real have imaginary part 0.  Bad input has been turned away before; a status without zeros here
// is an internal error.
py::array_t<cplx> to_roots(const vq::result &r)
{
    if (r.st != vq::status::verified && r.st != vq::status::unverified)
        throw std::runtime_error("velquorin: no zeros for a polynomial that passed the checks");
    return to_array(r.zeros);
}

// _core.find_zeros: one polynomial, solved with the GIL released.
py::tuple find_zeros(const coeffs &a, int max_sweeps, const region_fields &where,
                     int order)
{
    std::vector<cplx> p = to_vector(a);
    vq::options opt = make_options(max_sweeps, 1, where, order);
    vq::result r;
    {
        py::gil_scoped_release unlocked;
        r = vq::find_zeros(p, opt);
    }
    return to_tuple(r);
}

// Copies of every coefficient array of a batch, made with the GIL held.
std::vector<std::vector<cplx>> to_vectors(const std::vector<coeffs> &polys)
{
    std::vector<std::vector<cplx>> out;
    out.reserve(polys.size());
    for (const coeffs &a : polys)
        out.push_back(to_vector(a));
    return out;
}

// _core.find_zeros_batch: vq::find_zeros_batch with the GIL released; the
// tuples in the order of polys.
py::list find_zeros_batch(const std::vector<coeffs> &polys, int max_sweeps,
                          unsigned threads, const region_fields &where, int order)
{
    std::vector<std::vector<cplx>> p = to_vectors(polys);
    vq::options opt = make_options(max_sweeps, threads, where, order);
    std::vector<vq::result> rs;
    {
        py::gil_scoped_release unlocked;
        rs = vq::find_zeros_batch(p, opt);
    }
    py::list out;
    for (const vq::result &r : rs)
        out.append(to_tuple(r));
    return out;
}

// _core.find_zeros_rows: vq::find_zeros_batch in its struct-of-arrays form
// on the rows of a C-order 2-D array (count polynomials of one size), the
// results written by the solving threads straight into new NumPy arrays,
// with the GIL released: the tuple (status, returned, zeros, radius,
// cluster, real, in_region, region_inside, region_undecided, sweeps) that
// velquorin.BatchResult is made from; status, real and in_region as int8,
// the counts and cluster as int32, the per-zero arrays of shape
// (count, size - 1).
py::tuple find_zeros_rows(const py::array_t<cplx, py::array::c_style | py::array::forcecast> &a,
                          int max_sweeps, unsigned threads, const region_fields &where,
                          int order)
{
    if (a.ndim() != 2)
        throw std::invalid_argument("a batch of rows must be a 2-D array");
    const py::ssize_t count = a.shape(0), size = a.shape(1);
    const py::ssize_t degree = size > 0 ? size - 1 : 0;
    vq::options opt = make_options(max_sweeps, threads, where, order);
    static_assert(sizeof(vq::status) == sizeof(std::int32_t), "status is stored as int32");
    static_assert(sizeof(vq::realness) == 1 && sizeof(vq::placement) == 1,
                  "realness and placement are stored as int8");
    py::array_t<std::int32_t> st(count), returned(count), inside(count), undecided(count),
        sweeps(count);
    py::array_t<cplx> zeros({count, degree});
    py::array_t<double> radius({count, degree});
    py::array_t<std::int32_t> cluster({count, degree});
    py::array_t<std::int8_t> real({count, degree}), in_region({count, degree});
    vq::batch_arrays out;
    out.st = reinterpret_cast<vq::status *>(st.mutable_data());
    out.returned = returned.mutable_data();
    out.zeros = zeros.mutable_data();
    out.radius = radius.mutable_data();
    out.cluster = cluster.mutable_data();
    out.real = reinterpret_cast<vq::realness *>(real.mutable_data());
    out.in_region = reinterpret_cast<vq::placement *>(in_region.mutable_data());
    out.region_inside = inside.mutable_data();
    out.region_undecided = undecided.mutable_data();
    out.sweeps = sweeps.mutable_data();
    const cplx *p = a.data();
    {
        py::gil_scoped_release unlocked;
        vq::find_zeros_batch(p, static_cast<std::size_t>(count), static_cast<std::size_t>(size),
                             out, opt);
    }
    return py::make_tuple(st, returned, zeros, radius, cluster, real, in_region, inside,
                          undecided, sweeps);
}

// _core.roots: the zeros of one polynomial for velquorin.roots.
py::array_t<cplx> roots(const coeffs &a)
{
    std::vector<cplx> p = to_vector(a);
    vq::result r;
    {
        py::gil_scoped_release unlocked;
        r = vq::find_zeros(p);
    }
    return to_roots(r);
}

// _core.roots_batch: roots for each polynomial, over a pool of threads.
py::list roots_batch(const std::vector<coeffs> &polys, unsigned threads)
{
    std::vector<std::vector<cplx>> p = to_vectors(polys);
    vq::options opt = make_options(vq::options().max_sweeps, threads);
    std::vector<vq::result> rs;
    {
        py::gil_scoped_release unlocked;
        rs = vq::find_zeros_batch(p, opt);
    }
    py::list out;
    for (const vq::result &r : rs)
        out.append(to_roots(r));
    return out;
}

#ifdef VQPY_HAVE_PRECISE
// The options of a precise call: digits in [1, 100000] (else ValueError) and
// the precision cap in bits, 0 for the default, never negative.
vq::precise_options make_precise_options(int digits, long max_bits)
{
    if (digits < 1 || digits > 100000)
        throw std::invalid_argument("digits must be from 1 to 100000");
    if (max_bits < 0)
        throw std::invalid_argument("max_bits must be 0 (the default) or more");
    vq::precise_options opt;
    opt.digits = digits;
    opt.max_bits = max_bits;
    return opt;
}

// A precise result as the tuple (status code, degree, max_bits_used, zeros)
// that velquorin.PreciseResult is made from, each zero the tuple (re, im,
// value, radius, radius_d, multiplicity, kind code, meets_digits); needs the
// GIL.
py::tuple to_precise_tuple(const vq::precise_result &r)
{
    py::list zeros;
    for (const vq::precise_zero &z : r.zeros)
        zeros.append(py::make_tuple(z.re, z.im, z.value, z.radius, z.radius_d,
                                    z.multiplicity, static_cast<int>(z.kind),
                                    z.meets_digits));
    return py::make_tuple(static_cast<int>(r.st), r.degree, r.max_bits_used, zeros);
}

// _core.find_zeros_precise: the doubles of a taken as exact, solved to
// `digits` digits with the GIL released.
py::tuple find_zeros_precise(const coeffs &a, int digits, long max_bits)
{
    std::vector<cplx> p = to_vector(a);
    vq::precise_options opt = make_precise_options(digits, max_bits);
    vq::precise_result r;
    {
        py::gil_scoped_release unlocked;
        r = vq::find_zeros_precise(p, opt);
    }
    return to_precise_tuple(r);
}

// _core.find_zeros_exact: exact coefficients given as (re, im) text pairs,
// highest power first, solved to `digits` digits with the GIL released.
py::tuple find_zeros_exact(const std::vector<std::pair<std::string, std::string>> &a,
                           int digits, long max_bits)
{
    std::vector<vq::exact_coefficient> p;
    p.reserve(a.size());
    for (const auto &c : a)
        p.push_back(vq::exact_coefficient{c.first, c.second});
    vq::precise_options opt = make_precise_options(digits, max_bits);
    vq::precise_result r;
    {
        py::gil_scoped_release unlocked;
        r = vq::find_zeros_exact(p, opt);
    }
    return to_precise_tuple(r);
}
#endif

} // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "Compiled core of velquorin; use the package velquorin instead.";
    m.attr("__version__") = VELQUORIN_VERSION_STRING;
    m.attr("DEFAULT_MAX_SWEEPS") = vq::options().max_sweeps;
    m.def("find_zeros", &find_zeros, py::arg("a"), py::arg("max_sweeps"),
          py::arg("where"), py::arg("order"),
          "find_zeros(a, max_sweeps, where, order) -> (status, zeros, radius, cluster,\n"
          "solver_found, sweeps, real, in_region, region_inside, region_undecided)\n"
          "for one complex128 coefficient array, highest power first.");
    m.def("find_zeros_batch", &find_zeros_batch, py::arg("polys"),
          py::arg("max_sweeps"), py::arg("threads"), py::arg("where"), py::arg("order"),
          "find_zeros for each array of a list, over threads threads (0: all cores).");
    m.def("find_zeros_rows", &find_zeros_rows, py::arg("a"), py::arg("max_sweeps"),
          py::arg("threads"), py::arg("where"), py::arg("order"),
          "find_zeros for each row of a 2-D complex128 array, results as 2-D arrays:\n"
          "(status, returned, zeros, radius, cluster, real, in_region, region_inside,\n"
          "region_undecided, sweeps).");
    m.def("roots", &roots, py::arg("a"),
          "The zeros of one polynomial with nonzero leading coefficient and finite\n"
          "coefficients; zeros of a real polynomial proven real have imaginary part 0.");
    m.def("roots_batch", &roots_batch, py::arg("polys"), py::arg("threads"),
          "roots for each array of a list, over threads threads (0: all cores).");
#ifdef VQPY_HAVE_PRECISE
    m.attr("HAVE_PRECISE") = true;
    m.def("find_zeros_precise", &find_zeros_precise, py::arg("a"), py::arg("digits"),
          py::arg("max_bits"),
          "find_zeros_precise(a, digits, max_bits) -> (status, degree, max_bits_used, zeros)\n"
          "for one complex128 coefficient array taken as exact.");
    m.def("find_zeros_exact", &find_zeros_exact, py::arg("a"), py::arg("digits"),
          py::arg("max_bits"),
          "find_zeros_exact(a, digits, max_bits) for a list of (re, im) text pairs.");
#else
    m.attr("HAVE_PRECISE") = false;
#endif
}
