// velquorin._core: the front end vq::find_zeros and vq::find_zeros_batch for
// Python, the SVG writer of vqroots, and vq::find_zeros_precise /
// vq::find_zeros_exact where the module is built with the precise component
// (VQPY_HAVE_PRECISE).  numpy's input conventions live in the package's
// __init__.py; the library's policy lives here: the enums are the C++ ones,
// the options are checked once (Options), results go back by name.  Each
// solve copies its input, runs with the GIL released, and builds the result
// with the GIL held.
#include <velquorin/version.h>
#include <velquorin/zeros.h>
#ifdef VQPY_HAVE_PRECISE
#include <velquorin/precise.h>
#endif
#include "cli/output.h" // vqcli::write_svg, the writer vqroots --plot uses

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <climits>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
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

// The name order= takes for each vq::ordering, as Ordering's members too.
const struct {
    const char *name;
    vq::ordering order;
} order_names[] = {
    {"none", vq::ordering::none},
    {"real_imag", vq::ordering::real_imag},
    {"modulus", vq::ordering::modulus},
};

// The ordering of order=: None, a name of order_names, or an Ordering; not
// a bare int, whose meaning a reader could not see.
vq::ordering make_order(const py::object &order)
{
    if (order.is_none())
        return vq::ordering::none;
    if (py::isinstance<vq::ordering>(order))
        return order.cast<vq::ordering>();
    if (py::isinstance<py::str>(order)) {
        const std::string name = order.cast<std::string>();
        for (const auto &n : order_names)
            if (name == n.name)
                return n.order;
    }
    throw py::value_error("order must be None or one of 'none', 'real_imag', 'modulus', not " +
                          py::repr(order).cast<std::string>());
}

// The vq::region of velquorin.Region's fields, by name: shape (a
// RegionShape), center, radius, re_min, re_max, im_min, im_max.  The values
// are not checked here: a region that is not one gives the status
// bad_region, as in C++.
vq::region make_region(const py::dict &f)
{
    vq::region r;
    r.kind = f["shape"].cast<vq::region::shape>();
    r.centre = f["center"].cast<cplx>();
    r.radius = f["radius"].cast<double>();
    r.re_min = f["re_min"].cast<double>();
    r.re_max = f["re_max"].cast<double>();
    r.im_min = f["im_min"].cast<double>();
    r.im_max = f["im_max"].cast<double>();
    return r;
}

// The one place the options of a call are checked: _core.Options(...).
//   [in] max_sweeps  most sweeps per stage, 0 or more
//   [in] threads     threads, 0 for one per core; for one polynomial they
//                    split its sweeps from degree 1000 on, for a batch they
//                    share out the polynomials
//   [in] region      velquorin.Region's fields by name, or None: the plane
//   [in] order       see make_order
// Anything out of range is a ValueError naming the option.
vq::options make_options(long long max_sweeps, long long threads, const py::object &region,
                         const py::object &order)
{
    if (max_sweeps < 0 || max_sweeps > INT_MAX)
        throw py::value_error("max_sweeps must be from 0 to " + std::to_string(INT_MAX) +
                              ", not " + std::to_string(max_sweeps));
    if (threads < 0 || threads > UINT_MAX)
        throw py::value_error("threads must be 0 (one per core) or a positive count, not " +
                              std::to_string(threads));
    vq::options opt;
    opt.max_sweeps = static_cast<int>(max_sweeps);
    opt.threads = static_cast<unsigned>(threads);
    if (!region.is_none())
        opt.where = make_region(region.cast<py::dict>());
    opt.order = make_order(order);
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

// A result by the names of velquorin.Result's fields; real and in_region as
// int8 arrays of the enum values, so that they mask like other arrays.
// Needs the GIL.
py::dict to_dict(const vq::result &r)
{
    std::vector<long long> cluster(r.cluster.begin(), r.cluster.end());
    std::vector<signed char> real, in_region;
    for (vq::realness x : r.real)
        real.push_back(static_cast<signed char>(x));
    for (vq::placement x : r.in_region)
        in_region.push_back(static_cast<signed char>(x));
    py::dict d;
    d["status"] = r.st;
    d["zeros"] = to_array(r.zeros);
    d["radius"] = to_array(r.radius);
    d["cluster"] = to_array(cluster);
    d["real"] = to_array(real);
    d["in_region"] = to_array(in_region);
    d["region_inside"] = r.region_inside;
    d["region_undecided"] = r.region_undecided;
    d["sweeps"] = r.sweeps;
    d["solver_found"] = r.solver_found;
    std::vector<long long> cluster_of(r.cluster_of.begin(), r.cluster_of.end());
    d["cluster_of"] = to_array(cluster_of);
    py::list clusters;
    for (const vq::cluster_disk &c : r.clusters)
        clusters.append(py::make_tuple(c.size, c.centre, c.radius));
    d["clusters"] = clusters;
    return d;
}

// The zeros that velquorin.roots returns: those of find_zeros, whose zeros
// of a real polynomial proven real have imaginary part 0.  Bad input has been
// turned away before; a status without zeros here is an internal error.
py::array_t<cplx> to_roots(const vq::result &r)
{
    if (r.st != vq::status::verified && r.st != vq::status::unverified)
        throw std::runtime_error("velquorin: no zeros for a polynomial that passed the checks");
    return to_array(r.zeros);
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

// vq::find_zeros on one polynomial, the GIL released.  With progress (a
// Python callable, else None) called as progress(stage, step, sweeps,
// converged, degree) for each of find_zeros' reports, on this thread with
// the GIL taken for the call; an exception it raises leaves find_zeros
// through the engine (which holds nothing that leaks) and reaches the
// caller as itself.
vq::result solve(const coeffs &a, const vq::options &opt, const py::object &progress = py::none())
{
    std::vector<cplx> p = to_vector(a);
    vq::options o = opt;
    if (!progress.is_none()) {
        o.progress = [](const vq::progress_report &r, void *fn) {
            py::gil_scoped_acquire held;
            (*static_cast<const py::object *>(fn))(r.stage, r.step, r.sweeps, r.converged,
                                                   r.degree);
        };
        o.progress_context = const_cast<py::object *>(&progress);
    }
    py::gil_scoped_release unlocked;
    return vq::find_zeros(p, o);
}

// vq::find_zeros_batch, the GIL released; results in the order of polys.
std::vector<vq::result> solve_batch(const std::vector<coeffs> &polys, const vq::options &opt)
{
    std::vector<std::vector<cplx>> p = to_vectors(polys);
    py::gil_scoped_release unlocked;
    return vq::find_zeros_batch(p, opt);
}

// _core.find_zeros_rows: vq::find_zeros_batch in its struct-of-arrays form
// on the rows of a C-order 2-D array (count polynomials of one size), the
// results written by the solving threads straight into new NumPy arrays,
// with the GIL released; by the names of velquorin.BatchResult's fields:
// status as int32, real and in_region as int8, the counts, cluster and
// cluster_of as int32, the per-zero arrays (cluster_centre and
// cluster_radius among them) of shape (count, size - 1).
py::dict find_zeros_rows(const py::array_t<cplx, py::array::c_style | py::array::forcecast> &a,
                         const vq::options &opt)
{
    if (a.ndim() != 2)
        throw py::value_error("a batch of rows must be a 2-D array");
    const py::ssize_t count = a.shape(0), size = a.shape(1);
    const py::ssize_t degree = size > 0 ? size - 1 : 0;
    static_assert(sizeof(vq::status) == sizeof(std::int32_t), "status is stored as int32");
    static_assert(sizeof(vq::realness) == 1 && sizeof(vq::placement) == 1,
                  "realness and placement are stored as int8");
    py::array_t<std::int32_t> st(count), returned(count), inside(count), undecided(count),
        sweeps(count);
    py::array_t<cplx> zeros({count, degree});
    py::array_t<double> radius({count, degree});
    py::array_t<std::int32_t> cluster({count, degree});
    py::array_t<std::int8_t> real({count, degree}), in_region({count, degree});
    py::array_t<std::int32_t> cluster_of({count, degree});
    py::array_t<cplx> cluster_centre({count, degree});
    py::array_t<double> cluster_radius({count, degree});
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
    out.cluster_of = cluster_of.mutable_data();
    out.cluster_centre = cluster_centre.mutable_data();
    out.cluster_radius = cluster_radius.mutable_data();
    const cplx *p = a.data();
    {
        py::gil_scoped_release unlocked;
        vq::find_zeros_batch(p, static_cast<std::size_t>(count), static_cast<std::size_t>(size),
                             out, opt);
    }
    py::dict d;
    d["status"] = st;
    d["returned"] = returned;
    d["zeros"] = zeros;
    d["radius"] = radius;
    d["cluster"] = cluster;
    d["real"] = real;
    d["in_region"] = in_region;
    d["region_inside"] = inside;
    d["region_undecided"] = undecided;
    d["sweeps"] = sweeps;
    d["cluster_of"] = cluster_of;
    d["cluster_centre"] = cluster_centre;
    d["cluster_radius"] = cluster_radius;
    return d;
}

// _core.svg: the drawing vqroots --plot makes of one result.
//   [in] zeros, radius, cluster  the result's arrays, one entry per zero
//   [in] label                   the title says "Zeros of <label>"
std::string svg(const coeffs &zeros, const std::vector<double> &radius,
                const std::vector<int> &cluster, const std::string &label)
{
    vqcli::solved s{nullptr, label, vq::result(), {}, std::nullopt};
    s.result.zeros = to_vector(zeros);
    if (radius.size() != s.result.zeros.size() || cluster.size() != s.result.zeros.size())
        throw py::value_error("zeros, radius and cluster must have the same length");
    s.result.radius = radius;
    s.result.cluster = cluster;
    for (std::size_t k = 0; k < s.result.zeros.size(); k++)
        s.shown.push_back(k);
    return vqcli::write_svg({s});
}

#ifdef VQPY_HAVE_PRECISE
// The options of a precise call: digits in [1, 100000] (else ValueError),
// the precision cap in bits, 0 for the default, never negative, the order
// (make_order), the threads of the double start (as make_options's) and the
// region (velquorin.Region's fields by name, or None: the plane).
vq::precise_options make_precise_options(int digits, long max_bits, const py::object &order,
                                         long long threads, const py::object &region)
{
    if (digits < 1 || digits > 100000)
        throw py::value_error("digits must be from 1 to 100000");
    if (max_bits < 0)
        throw py::value_error("max_bits must be 0 (the default) or more");
    if (threads < 0 || threads > UINT_MAX)
        throw py::value_error("threads must be 0 (one per core) or a positive count, not " +
                              std::to_string(threads));
    vq::precise_options opt;
    opt.digits = digits;
    opt.max_bits = max_bits;
    opt.order = make_order(order);
    opt.threads = static_cast<unsigned>(threads);
    if (!region.is_none())
        opt.where = make_region(region.cast<py::dict>());
    return opt;
}

// A precise result by the names of velquorin.PreciseResult's fields, each
// zero by the names of PreciseZero's; needs the GIL.
py::dict to_precise_dict(const vq::precise_result &r)
{
    py::list zeros;
    for (const vq::precise_zero &z : r.zeros) {
        py::dict e;
        e["re"] = z.re;
        e["im"] = z.im;
        e["value"] = z.value;
        e["radius"] = z.radius;
        e["radius_d"] = z.radius_d;
        e["multiplicity"] = z.multiplicity;
        e["kind"] = z.kind;
        e["meets_digits"] = z.meets_digits;
        e["in_region"] = static_cast<int>(z.in_region);
        zeros.append(e);
    }
    py::dict d;
    d["status"] = r.st;
    d["degree"] = r.degree;
    d["max_bits_used"] = r.max_bits_used;
    d["region_inside"] = r.region_inside;
    d["region_undecided"] = r.region_undecided;
    d["zeros"] = zeros;
    return d;
}

// _core.find_zeros_precise: the doubles of a taken as exact, solved to
// `digits` digits with the GIL released.
py::dict find_zeros_precise(const coeffs &a, int digits, long max_bits, const py::object &order,
                            long long threads, const py::object &region)
{
    std::vector<cplx> p = to_vector(a);
    vq::precise_options opt = make_precise_options(digits, max_bits, order, threads, region);
    vq::precise_result r;
    {
        py::gil_scoped_release unlocked;
        r = vq::find_zeros_precise(p, opt);
    }
    return to_precise_dict(r);
}

// _core.find_zeros_exact: exact coefficients given as (re, im) text pairs,
// highest power first, solved to `digits` digits with the GIL released.
py::dict find_zeros_exact(const std::vector<std::pair<std::string, std::string>> &a,
                          int digits, long max_bits, const py::object &order, long long threads,
                          const py::object &region)
{
    std::vector<vq::exact_coefficient> p;
    p.reserve(a.size());
    for (const auto &c : a)
        p.push_back(vq::exact_coefficient{c.first, c.second});
    vq::precise_options opt = make_precise_options(digits, max_bits, order, threads, region);
    vq::precise_result r;
    {
        py::gil_scoped_release unlocked;
        r = vq::find_zeros_exact(p, opt);
    }
    return to_precise_dict(r);
}
#endif

} // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "Compiled core of velquorin; use the package velquorin instead.";
    m.attr("__version__") = VELQUORIN_VERSION_STRING;
    m.attr("DEFAULT_MAX_SWEEPS") = vq::options().max_sweeps;

    // The enums of <velquorin/zeros.h>, with the C++ values; arithmetic, so
    // that they compare with the int8 arrays of a result.  vq::status is
    // the outcome of the precise entries too (PreciseStatus in Python is
    // the same enum).
    py::enum_<vq::status>(m, "Status", py::arithmetic(),
                          "Outcome of find_zeros (vq::status).")
        .value("VERIFIED", vq::status::verified,
               "Every zero found, each in a disk holding exactly one zero, a simple one.")
        .value("UNVERIFIED", vq::status::unverified,
               "Every zero found, but some disks overlap: a multiple zero or a cluster; a "
               "group of m overlapping disks still holds exactly m zeros.")
        .value("LEADING_ZERO", vq::status::leading_zero,
               "No coefficients, or the first one is 0: no zeros.")
        .value("NOT_FINITE", vq::status::not_finite,
               "A coefficient has an infinite or NaN part: no zeros.")
        .value("BAD_REGION", vq::status::bad_region,
               "The region asked for is not one: no zeros.")
        .value("MULTIPLE", vq::status::multiple,
               "find_zeros(p, digits=N): as VERIFIED, but some zeros are multiple, each one "
               "entry of proven multiplicity.")
        .value("CLUSTER", vq::status::cluster,
               "find_zeros(p, digits=N): some zeros not told apart or not narrowed to the "
               "digits up to the cap.")
        .value("BAD_COEFFICIENT", vq::status::bad_coefficient,
               "find_zeros(p, digits=N): an exact coefficient is not a number: no zeros.");
    py::enum_<vq::realness>(m, "Realness", py::arithmetic(),
                            "What is proven about the imaginary part of a zero (Result.real).")
        .value("UNDECIDED", vq::realness::undecided,
               "Its group of disks meets the real axis and nothing more is proven.")
        .value("REAL", vq::realness::real,
               "Its disk holds exactly one zero and that zero is real (imaginary part 0).")
        .value("NONREAL", vq::realness::nonreal,
               "Its disk and every disk of its group miss the real axis.");
    py::enum_<vq::placement>(m, "Placement", py::arithmetic(),
                             "Whether a returned zero lies in the region (Result.in_region).")
        .value("UNDECIDED", vq::placement::undecided,
               "Its group has disks inside and outside, or one across the boundary.")
        .value("INSIDE", vq::placement::inside,
               "Its disk and every disk of its group lie in the region.");
    py::enum_<vq::ordering>(m, "Ordering", py::arithmetic(),
                            "The orders of order= (vq::ordering); the names work too.")
        .value("NONE", vq::ordering::none, "As found: the zeros at the origin first.")
        .value("REAL_IMAG", vq::ordering::real_imag, "By real part, then imaginary part.")
        .value("MODULUS", vq::ordering::modulus, "By modulus, then real, then imaginary part.");
    py::enum_<vq::region::shape>(m, "RegionShape", "The kinds of velquorin.Region.")
        .value("PLANE", vq::region::shape::plane)
        .value("REAL_AXIS", vq::region::shape::real_axis)
        .value("DISK", vq::region::shape::disk)
        .value("RECT", vq::region::shape::rectangle);

    py::class_<vq::options>(m, "Options",
                            "The options of a solve, checked once when made (ValueError).")
        .def(py::init(&make_options), py::kw_only(), py::arg("max_sweeps"),
             py::arg("threads"), py::arg("region") = py::none(), py::arg("order") = py::none())
        .def_readonly("max_sweeps", &vq::options::max_sweeps)
        .def_readonly("threads", &vq::options::threads)
        .def_readonly("order", &vq::options::order);

    m.def("find_zeros",
          [](const coeffs &a, const vq::options &opt, const py::object &progress) {
              return to_dict(solve(a, opt, progress));
          },
          py::arg("a"), py::arg("options"), py::arg("progress") = py::none(),
          "The fields of a velquorin.Result, by name, for one complex128 coefficient array,\n"
          "highest power first; progress, if not None, is called as\n"
          "progress(stage, step, sweeps, converged, degree) as the solve goes.");
    m.def("find_zeros_batch",
          [](const std::vector<coeffs> &polys, const vq::options &opt) {
              py::list out;
              for (const vq::result &r : solve_batch(polys, opt))
                  out.append(to_dict(r));
              return out;
          },
          py::arg("polys"), py::arg("options"),
          "find_zeros for each array of a list, shared out over options.threads threads.");
    m.def("find_zeros_rows", &find_zeros_rows, py::arg("a"), py::arg("options"),
          "find_zeros for each row of a 2-D complex128 array, the results as 2-D arrays,\n"
          "by the names of velquorin.BatchResult's fields.");
    m.def("roots",
          [](const coeffs &a, const vq::options &opt) { return to_roots(solve(a, opt)); },
          py::arg("a"), py::arg("options"),
          "The zeros of one polynomial with nonzero leading coefficient and finite\n"
          "coefficients; zeros of a real polynomial proven real have imaginary part 0.");
    m.def("roots_batch",
          [](const std::vector<coeffs> &polys, const vq::options &opt) {
              py::list out;
              for (const vq::result &r : solve_batch(polys, opt))
                  out.append(to_roots(r));
              return out;
          },
          py::arg("polys"), py::arg("options"),
          "roots for each array of a list, shared out over options.threads threads.");
    m.def("svg", &svg, py::arg("zeros"), py::arg("radius"), py::arg("cluster"),
          py::arg("label"), "The SVG drawing vqroots --plot makes of one result.");
#ifdef VQPY_HAVE_PRECISE
    m.attr("HAVE_PRECISE") = true;
    py::enum_<vq::zero_kind>(m, "ZeroKind", py::arithmetic(),
                             "What one PreciseZero stands for (vq::zero_kind).")
        .value("SIMPLE", vq::zero_kind::simple, "One simple zero in the disk.")
        .value("MULTIPLE", vq::zero_kind::multiple,
               "One zero of exactly `multiplicity` in the disk.")
        .value("CLUSTER", vq::zero_kind::cluster,
               "`multiplicity` zeros not told apart, or a simple zero whose disk did not "
               "shrink to the digits.");
    m.def("find_zeros_precise", &find_zeros_precise, py::arg("a"), py::arg("digits"),
          py::arg("max_bits"), py::arg("order") = py::none(), py::arg("threads") = 0,
          py::arg("region") = py::none(),
          "The fields of a velquorin.PreciseResult, by name, for one complex128\n"
          "coefficient array taken as exact.");
    m.def("find_zeros_exact", &find_zeros_exact, py::arg("a"), py::arg("digits"),
          py::arg("max_bits"), py::arg("order") = py::none(), py::arg("threads") = 0,
          py::arg("region") = py::none(),
          "find_zeros_precise for a list of (re, im) text pairs read exactly.");
#else
    m.attr("HAVE_PRECISE") = false;
#endif
}
