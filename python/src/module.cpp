// velquorin._core: the front end vq::find_zeros and vq::find_zeros_batch for
// Python.  Input checks and numpy's conventions live in the package's
// __init__.py; this file converts, solves with the GIL released, and builds
// the NumPy results with the GIL held.
#include "realzeros.h"

#include <velquorin/version.h>
#include <velquorin/zeros.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <complex>
#include <cstddef>
#include <stdexcept>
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

// The options of a call.
//   [in] max_sweeps  most sweeps, 0 or more (else ValueError)
//   [in] threads     threads of a batch, 0 for one per core
vq::options make_options(int max_sweeps, unsigned threads)
{
    if (max_sweeps < 0)
        throw std::invalid_argument("max_sweeps must be 0 or more");
    vq::options opt;
    opt.max_sweeps = max_sweeps;
    opt.threads = threads;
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
// sweeps) that velquorin.Result is made from; needs the GIL.
py::tuple to_tuple(const vq::result &r)
{
    std::vector<long long> cluster(r.cluster.begin(), r.cluster.end());
    return py::make_tuple(static_cast<int>(r.st), to_array(r.zeros),
                          to_array(r.radius), to_array(cluster),
                          r.solver_found, r.sweeps);
}

// The zeros that velquorin.roots returns: those of find_zeros, with the
// imaginary part of each zero of a real polynomial that is proven real set
// to 0.  Bad input has been turned away before; a status without zeros here
// is an internal error.
py::array_t<cplx> to_roots(const vq::result &r)
{
    if (r.st != vq::status::verified && r.st != vq::status::unverified)
        throw std::runtime_error("velquorin: no zeros for a polynomial that passed the checks");
    return to_array(r.zeros);
}

// Drops the imaginary parts of the zeros proven real when every coefficient
// of a is real.
//   [in]     a  the coefficients that r was found for
//   [in,out] r  their result
void snap_if_real(const std::vector<cplx> &a, vq::result &r)
{
    if (vqpy::all_real(a.data(), a.size()))
        vqpy::snap_real_zeros(r);
}

// _core.find_zeros: one polynomial, solved with the GIL released.
py::tuple find_zeros(const coeffs &a, int max_sweeps)
{
    std::vector<cplx> p = to_vector(a);
    vq::options opt = make_options(max_sweeps, 1);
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
                          unsigned threads)
{
    std::vector<std::vector<cplx>> p = to_vectors(polys);
    vq::options opt = make_options(max_sweeps, threads);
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

// _core.roots: the zeros of one polynomial for velquorin.roots.
py::array_t<cplx> roots(const coeffs &a)
{
    std::vector<cplx> p = to_vector(a);
    vq::result r;
    {
        py::gil_scoped_release unlocked;
        r = vq::find_zeros(p);
        snap_if_real(p, r);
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
        for (std::size_t k = 0; k < rs.size(); k++)
            snap_if_real(p[k], rs[k]);
    }
    py::list out;
    for (const vq::result &r : rs)
        out.append(to_roots(r));
    return out;
}

} // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "Compiled core of velquorin; use the package velquorin instead.";
    m.attr("__version__") = VELQUORIN_VERSION_STRING;
    m.attr("DEFAULT_MAX_SWEEPS") = vq::options().max_sweeps;
    m.def("find_zeros", &find_zeros, py::arg("a"), py::arg("max_sweeps"),
          "find_zeros(a, max_sweeps) -> (status, zeros, radius, cluster, solver_found, sweeps)\n"
          "for one complex128 coefficient array, highest power first.");
    m.def("find_zeros_batch", &find_zeros_batch, py::arg("polys"),
          py::arg("max_sweeps"), py::arg("threads"),
          "find_zeros for each array of a list, over threads threads (0: all cores).");
    m.def("roots", &roots, py::arg("a"),
          "The zeros of one polynomial with nonzero leading coefficient and finite\n"
          "coefficients; zeros of a real polynomial proven real have imaginary part 0.");
    m.def("roots_batch", &roots_batch, py::arg("polys"), py::arg("threads"),
          "roots for each array of a list, over threads threads (0: all cores).");
}
