"""velquorin: the zeros of polynomials with complex coefficients, each with a
proven error radius.

``roots(p)`` takes what numpy.roots takes, returns what it returns and
raises what it raises; ``find_zeros(p)`` gives the whole result: zeros,
radii, cluster sizes, what is proven real and a status, optionally only in
a :class:`Region` and sorted.  ``roots_batch`` and ``find_zeros_batch``
solve many polynomials over threads, with the GIL released
(``find_zeros_batch`` the rows of a 2-D array, into 2-D result arrays), and
``density`` counts the zeros of many polynomials into the pixels of a
window; ``plot`` draws a result (matplotlib), and a result shows itself in
notebooks.
``velquorin.polynomial`` has numpy.polynomial's root finders.  ``find_zeros(p, digits=N)`` gives the
zeros to N digits, from doubles or from exact coefficients (int, Fraction,
Decimal, str), where the module has the precise component (HAVE_PRECISE).
Coefficients come highest power first, as in numpy.
"""

import decimal
import fractions
import numbers
import warnings

import numpy as np

from . import _core
from ._batch import BatchResult, find_zeros_batch
from ._density import density
from ._options import make_options as _options
from ._precise import PreciseResult, PreciseStatus, PreciseZero, ZeroKind
from ._progress import Progress
from ._progress import reporter as _reporter
from ._precise import exact_pairs as _exact_pairs
from ._precise import is_exact_input as _is_exact_input
from ._plot import plot
from ._region import Region
from ._region import region_fields as _region_fields
from ._result import Cluster, Placement, Realness, Result, Status

#: The orders of order= as an enum (the names work too).
Ordering = _core.Ordering

__all__ = ["roots", "roots_batch", "find_zeros", "find_zeros_batch", "BatchResult",
           "density", "plot", "Result", "Cluster", "Status", "Realness", "Placement", "Ordering",
           "Progress",
           "Region", "PreciseResult",
           "PreciseZero", "PreciseStatus", "ZeroKind", "NonFiniteError",
           "DEFAULT_MAX_SWEEPS", "HAVE_PRECISE", "__version__"]

__version__ = _core.__version__

#: True when the module was built with the precise component (FLINT/Arb):
#: find_zeros(p, digits=N) and exact coefficients need it.
HAVE_PRECISE = bool(_core.HAVE_PRECISE)

#: Most simultaneous iteration sweeps of each stage unless asked otherwise.
DEFAULT_MAX_SWEEPS = _core.DEFAULT_MAX_SWEEPS


class NonFiniteError(ValueError, np.linalg.LinAlgError):
    """A coefficient is infinite or NaN.

    A ValueError, and also the numpy.linalg.LinAlgError that numpy.roots
    raises for such input, so that either ``except`` clause catches it.
    """


# What numpy's __array_function__ dispatch raises when numpy.roots is given
# something that is not iterable (None, a number, a 0-d array).
_NOT_ITERABLE = "dispatcher for __array_function__ did not return an iterable"

# The dtypes numpy.linalg solves in; numpy.roots raises TypeError for others
# (float16, longdouble) once there is a root to find.
_LINALG_TYPES = (np.float32, np.float64, np.complex64, np.complex128)


def _prepare(p):
    """numpy.roots's input rules, step by step as numpy 1.24 takes them.
    Returns (None, answer) when the answer needs no solving, else (a, real,
    trailing): the complex128 coefficients with the zeros at both ends
    stripped, whether the input was real, and the number of trailing
    zeros."""
    try:
        iter(p)
    except TypeError:
        raise TypeError(_NOT_ITERABLE) from None
    p = np.atleast_1d(p)
    if p.ndim != 1:
        raise ValueError("Input must be a rank-1 array.")
    nonzero = np.nonzero(np.ravel(p))[0]
    if len(nonzero) == 0:
        return None, np.array([])
    trailing = len(p) - int(nonzero[-1]) - 1
    p = p[int(nonzero[0]):int(nonzero[-1]) + 1]
    if not issubclass(p.dtype.type, (np.floating, np.complexfloating)):
        p = p.astype(float)
    if not np.isfinite(p).all():
        # numpy's eigenvalue routine refuses these too, but not in a constant.
        raise NonFiniteError("Polynomial coefficients must be finite: "
                             "found an infinite or NaN coefficient.")
    if len(p) == 1:
        return None, np.zeros(trailing)
    if p.dtype.type not in _LINALG_TYPES:
        raise TypeError("array type %s is unsupported in linalg" % p.dtype.name)
    a = np.ascontiguousarray(p, dtype=np.complex128)
    if a[0] == 0:
        # A text "0" counts as nonzero above and becomes 0. here; numpy's
        # companion matrix then holds infinities.
        raise np.linalg.LinAlgError("Array must not contain infs or NaNs")
    real = not issubclass(p.dtype.type, np.complexfloating)
    return a, (real, trailing)


def _finish(z, real, trailing):
    if real and not z.imag.any():
        z = z.real.copy()
    return np.concatenate((z, np.zeros(trailing, z.dtype)))


def roots(p, *, threads=0, order=None):
    """
    Return the roots of a polynomial with coefficients given in p.

    A drop-in for ``numpy.roots``: the values in the rank-1 array `p` are
    the coefficients of::

      p[0] * x**n + p[1] * x**(n-1) + ... + p[n-1]*x + p[n]

    It accepts what numpy.roots accepts and raises what numpy.roots raises
    for anything else; many polynomials go to `roots_batch`.

    Parameters
    ----------
    p : array_like
        Rank-1 array of polynomial coefficients, highest power first.
        Integers, booleans and numeric text are cast to float; float32,
        float64 and complex input are solved in double precision.
    threads : int, optional
        Threads to split the sweeps over, from degree 1000 on; 0 (the
        default) one per core.  The result is the same whatever it is.
    order : None, "none", "real_imag" or "modulus", optional
        None (the default): the order found, the zeros of trailing zero
        coefficients last, as numpy puts them.  "real_imag": by real part,
        then imaginary part; "modulus": by modulus, then real part, then
        imaginary part (the zeros at 0 among them), the same on every build.

    Returns
    -------
    out : ndarray
        The n - (number of leading zeros) roots.  float64 when `p` is real
        and every root is proven real, else complex128.  An all-zero or
        constant `p` gives an empty array.

    Raises
    ------
    TypeError
        As numpy.roots: for None, a number or anything else that is not
        iterable ("dispatcher for __array_function__ did not return an
        iterable"), and for float16 or long double coefficients ("array type
        float128 is unsupported in linalg").
    ValueError
        As numpy.roots: for input that is not rank 1 after atleast_1d, 2-D
        arrays and np.matrix included ("Input must be a rank-1 array."),
        ragged lists, text that is not a number; and for a negative
        `threads` or an unknown `order`.
    NonFiniteError
        (a ValueError and a numpy.linalg.LinAlgError) when a coefficient is
        infinite or NaN.

    See also
    --------
    roots_batch : many polynomials over threads.
    find_zeros : the roots with error radii, cluster sizes and a status.
    numpy.roots

    Notes
    -----
    Simultaneous (Aberth-Ehrlich) iterations polish every zero on the
    coefficients as given.  Each zero gets a radius: the disks
    ``abs(z - root) <= radius`` together hold every zero of the polynomial,
    a group of m overlapping disks exactly m of them; `find_zeros` returns
    them.  For a real `p`, a zero proven real is returned with imaginary
    part exactly 0.

    Differences from numpy.roots (docs/python.md has the table): the order
    of the roots; float32 input gives float64/complex128 roots; an infinite
    or NaN coefficient always raises NonFiniteError, even in a constant;
    coefficients whose ratios overflow are solved.

    Examples
    --------
    >>> import velquorin
    >>> velquorin.roots([1, 0, -1])
    array([ 1., -1.])
    >>> velquorin.roots([1, 0, 1])
    array([0.+1.j, 0.-1.j])
    >>> velquorin.roots([0, 2, -4, 0])
    array([2., 0.])
    >>> velquorin.roots([1, -1, -2], order="real_imag")
    array([-1.,  2.])
    """
    opt = _options(threads=threads, order=order)
    a, rest = _prepare(p)
    if a is None:
        return rest
    real, trailing = rest
    if order is not None and trailing:
        # The zeros at 0 sorted among the others: solved with them.
        a = np.concatenate((a, np.zeros(trailing, a.dtype)))
        trailing = 0
    return _finish(_core.roots(a, opt), real, trailing)


def _rows(polys, what):
    """The polynomials of a batch: the rows of a 2-D array (an np.matrix
    too), or the items of a sequence; `what` names the function for
    messages."""
    if isinstance(polys, np.ndarray):
        polys = np.asarray(polys)  # an np.matrix's rows become 1-D arrays
        if polys.ndim != 2:
            raise ValueError("%s takes a 2-D array (one polynomial per row) or a "
                             "sequence of rank-1 array_likes, not an array of "
                             "rank %d" % (what, polys.ndim))
        return list(polys)
    try:
        rows = list(polys)
    except TypeError:
        raise TypeError("%s takes a 2-D array or a sequence of polynomials, not %s"
                        % (what, type(polys).__name__)) from None
    for k, q in enumerate(rows):
        if isinstance(q, np.matrix):
            rows[k] = q = np.asarray(q)
        if isinstance(q, (numbers.Number, np.generic)):
            raise ValueError("%s: polynomial %d is a single number; for one polynomial "
                             "call %s" % (what, k, what.replace("_batch", "")))
    return rows


def roots_batch(polys, *, threads=0):
    """
    ``roots`` for many polynomials at once, over threads.

    Parameters
    ----------
    polys : 2-D array_like or sequence of 1-D array_like
        One polynomial per row or item, highest power first; lengths may
        differ between items.  An np.matrix is taken as the 2-D array it is.
    threads : int, optional
        Threads to solve on; 0 (the default) means one per core.  The GIL
        is released while solving.

    Returns
    -------
    list of ndarray
        ``roots(polys[k])`` for each k, to the bit, whatever `threads` is.

    Raises
    ------
    TypeError, ValueError, NonFiniteError
        As `roots` does, for the first polynomial that cannot be solved,
        whose index the message gives ("polynomial 3: ..."); nothing is
        solved then.

    Examples
    --------
    >>> import velquorin
    >>> velquorin.roots_batch([[1, -3, 2], [1, 0, -4], [2, 0]])
    [array([1., 2.]), array([ 2., -2.]), array([0.])]
    """
    opt = _options(threads=threads)
    rows = _rows(polys, "roots_batch")
    out = [None] * len(rows)
    todo, info = [], []
    for k, p in enumerate(rows):
        try:
            a, rest = _prepare(p)
        except (TypeError, ValueError) as e:
            raise type(e)("polynomial %d: %s" % (k, e)) from None
        if a is None:
            out[k] = rest
        else:
            todo.append(a)
            info.append((k, rest))
    for z, (k, rest) in zip(_core.roots_batch(todo, opt), info):
        out[k] = _finish(z, *rest)
    return out


def _is_batch(p):
    """find_zeros's rule: True for a 2-D array (an np.matrix too) or a
    sequence whose items are all sequences: many polynomials, one per row
    or item.  An array of rank 3 or more is refused."""
    if isinstance(p, np.ndarray):
        if p.ndim > 2:
            raise ValueError("Input must be a rank-1 array (one polynomial) "
                             "or a rank-2 array (one polynomial per row).")
        return p.ndim == 2
    if np.isscalar(p):
        return False
    try:
        items = list(p)
    except TypeError:
        return False
    return len(items) > 0 and all(np.ndim(q) >= 1 for q in items)


def _coefficients(p):
    a = np.atleast_1d(np.asarray(p))
    if a.ndim != 1:
        raise ValueError("Input must be a rank-1 array.")
    if not issubclass(a.dtype.type, (np.floating, np.complexfloating)):
        a = a.astype(float)
    return np.ascontiguousarray(a, dtype=np.complex128)


def _exact_only(p):
    """True when a single polynomial p holds a str, Fraction or Decimal
    coefficient, which only digits= reads exactly."""
    if isinstance(p, np.ndarray):
        if p.dtype.kind in "US":
            return True
        if p.dtype.kind != "O":
            return False
        p = p.ravel().tolist()
    elif not isinstance(p, (list, tuple)):
        p = [p]
    exact = (str, fractions.Fraction, decimal.Decimal)
    return any(isinstance(c, exact) or
               (isinstance(c, (list, tuple)) and any(isinstance(x, exact) for x in c))
               for c in p)


def _find_zeros_precise(p, digits, max_bits, order=None, threads=0, region=None):
    if not HAVE_PRECISE:
        raise NotImplementedError(
            "velquorin was built without its precise component, which needs "
            "FLINT/Arb (Debian: libflint-arb-dev, libflint-dev, libmpfr-dev): "
            "digits= and exact coefficients are not available")
    if isinstance(digits, bool) or int(digits) != digits:
        raise TypeError("digits must be an integer")
    digits, max_bits = int(digits), int(max_bits)
    region = _region_fields(region)
    if _is_exact_input(p):
        t = _core.find_zeros_exact(_exact_pairs(p), digits, max_bits, order, threads, region)
    else:
        a = np.atleast_1d(np.asarray(p))
        if a.ndim != 1:
            raise ValueError("with digits=, p must be one polynomial: a rank-1 "
                             "sequence of coefficients")
        t = _core.find_zeros_precise(np.ascontiguousarray(a, dtype=np.complex128),
                                     digits, max_bits, order, threads, region)
    return PreciseResult._from_core(t, digits)


def find_zeros(p, *, max_sweeps=DEFAULT_MAX_SWEEPS, threads=0, region=None,
               order=None, digits=None, max_bits=0, progress=None):
    """
    Every zero of a polynomial, each with a proven error radius.

    Parameters
    ----------
    p : array_like
        Coefficients, highest power first: ``p[0] * x**n + ... + p[n]``.
        Unlike `roots`, leading zeros are not stripped (the status is then
        LEADING_ZERO) and non-finite coefficients give the status
        NOT_FINITE rather than an exception.  A 2-D array (one polynomial
        per row; an np.matrix too) or a sequence of 1-D array_likes is
        still a batch, with a DeprecationWarning: call find_zeros_batch
        on a 2-D array, or find_zeros on each polynomial.  With
        `digits`, one polynomial whose coefficients may also be exact (see
        below).
    max_sweeps : int, optional
        Most simultaneous iteration sweeps of each stage over the zeros that
        have not converged yet (default DEFAULT_MAX_SWEEPS = 100); the
        fall-back stage has max_sweeps + n / 4, and ``sweeps`` counts all.
    threads : int, optional
        Threads to split the sweeps over from degree 1000 on; 0 (the
        default) means one per core.  The GIL is released while solving.
    region : Region or None, optional
        Return only the zeros that may lie in this closed region (see
        :class:`Region`): those proven inside and those undecided; the
        counts ``region_inside`` and ``region_undecided`` bound the number
        of zeros in it.  None (the default) is the whole plane.
    order : None, "none", "real_imag" or "modulus", optional
        Sort the zeros by real part then imaginary part, or by modulus then
        real then imaginary part; ties keep the order found, the same on
        every build.  None or "none" (the default): as found.
    digits : int, optional
        Solve to this many significant decimal digits (1 to 100000) and
        return a :class:`PreciseResult`; needs HAVE_PRECISE.  Float and
        complex coefficients are taken as the exact doubles they are;
        ``int``, ``fractions.Fraction``, ``decimal.Decimal`` and ``str``
        coefficients are read exactly ("0.1" is one tenth, "7/3" a
        fraction, ints of any size), and a complex one is a ``complex`` or
        a pair ``(re, im)`` of those.  `order` orders the entries by
        their values, `threads` bounds the threads of the double start and
        `region` keeps the entries that may meet it; not with a batch,
        `max_sweeps` or `progress`.
    max_bits : int, optional
        With `digits`: the highest working precision in bits; 0 (the
        default) lets it grow with the digits and the coefficients.
    progress : callable or None, optional
        Called as ``progress(report)`` with a :class:`Progress` (stage,
        step, sweeps, converged, degree) as each stage begins and, in the
        stages of sweeps, before every sweep and after the last: between
        sweeps, on the calling thread, with the GIL held for the call (the
        solve itself runs without it).  The results are the same bits with
        or without it.  An exception it raises (KeyboardInterrupt too, which
        Python delivers while it runs) ends the solve and propagates; no
        result is returned.  One polynomial without `digits` only.

    Returns
    -------
    Result, list of Result for a batch, or PreciseResult with `digits`
        ``result.zeros``, ``result.radius``, ``result.cluster``,
        ``result.real`` (NumPy arrays) and ``result.status`` (a
        :class:`Status`):

        * radius: ``abs(z - zeros[k]) <= radius[k]`` is a disk about each
          computed zero.  The disks together hold every zero of the
          polynomial whose coefficients are the given doubles, and a
          connected group of m overlapping disks holds exactly m zeros,
          counted with multiplicity.
        * cluster: the number of disks in the group of disk k; 1 means its
          disk holds exactly one zero, a simple one.
        * real: the :class:`Realness` of each zero.  Real coefficients give
          zeros in exact conjugate pairs, and a zero proven REAL has
          imaginary part exactly 0.
        * status: VERIFIED (every disk alone), UNVERIFIED (some disks
          overlap: multiple zeros or clusters), LEADING_ZERO (no
          coefficients, or p[0] == 0), NOT_FINITE (an inf or NaN
          coefficient) or BAD_REGION (`region` is not one); the last three
          come with no zeros.

        The results are the same bits for any `threads`, and pickle.

    Raises
    ------
    ValueError
        For input of more than two dimensions, a negative `max_sweeps` or
        `threads`, an unknown `order`, `digits` out of range, `digits`
        with a batch, `max_sweeps` or `progress`, or `progress` with a
        batch.
    TypeError
        For a `region` that is not a Region; for str, Fraction or Decimal
        coefficients without `digits` (only `digits` reads them exactly);
        for a `progress` that is not callable.
    NotImplementedError
        For `digits` where the module was built without the precise
        component (HAVE_PRECISE False).

    Examples
    --------
    >>> import velquorin
    >>> r = velquorin.find_zeros([1, -3, 2])
    >>> r.status
    <Status.VERIFIED: 0>
    >>> r.zeros.real
    array([1., 2.])
    >>> r.radius < 1e-30
    array([ True,  True])
    >>> velquorin.find_zeros([1, -2, 1]).cluster
    array([2, 2])
    >>> r = velquorin.find_zeros([1, 0, 0, -8], order="real_imag")
    >>> [velquorin.Realness(x).name for x in r.real]
    ['NONREAL', 'NONREAL', 'REAL']
    >>> r = velquorin.find_zeros([1, -3, 2], region=velquorin.Region.unit_disk())
    >>> r.zeros.real, r.region_inside, r.region_undecided
    (array([1.]), 0, 1)
    >>> seen = []
    >>> r = velquorin.find_zeros([1, 0, 0, -1], progress=seen.append)
    >>> seen[0].stage, seen[-1].stage, seen[-1].sweeps == r.sweeps
    ('starting points', 'order', True)
    """
    tell = None if progress is None else _reporter(progress)
    if digits is not None:
        if max_sweeps != DEFAULT_MAX_SWEEPS or progress is not None:
            raise ValueError("max_sweeps and progress do not apply with digits=")
        if _is_batch(p) and not _is_exact_input(p):
            raise ValueError("with digits=, p must be one polynomial: a rank-1 "
                             "sequence of coefficients")
        return _find_zeros_precise(p, digits, max_bits, order, threads, region)
    opt = _options(max_sweeps, threads, region, order)
    if _is_batch(p):
        if progress is not None:
            raise ValueError("progress= applies to one polynomial, not a batch")
        warnings.warn("find_zeros on many polynomials is deprecated: call "
                      "find_zeros_batch on a 2-D array, or find_zeros on each "
                      "polynomial", DeprecationWarning, stacklevel=2)
        return _find_zeros_rows(p, opt, region, "find_zeros")
    if _exact_only(p):
        raise TypeError("str, Fraction and Decimal coefficients are read exactly "
                        "only with digits=N")
    return Result(region=region, **_core.find_zeros(_coefficients(p), opt, tell))


def _find_zeros_rows(polys, opt, region, what):
    rows = []
    for k, q in enumerate(_rows(polys, what)):
        if _exact_only(q):
            raise TypeError("polynomial %d: str, Fraction and Decimal "
                            "coefficients are read exactly only with digits=" % k)
        try:
            rows.append(_coefficients(q))
        except (TypeError, ValueError) as e:
            raise type(e)("polynomial %d: %s" % (k, e)) from None
    return [Result(region=region, **f) for f in _core.find_zeros_batch(rows, opt)]

