"""velquorin: the zeros of polynomials with complex coefficients, each with a
proven error radius.

``roots(p)`` takes numpy.roots's argument and returns what it returns;
``find_zeros(p)`` gives the whole result: zeros, radii, cluster sizes,
what is proven real and a status, optionally only in a :class:`Region` and
sorted.  ``roots_batch`` and ``find_zeros`` with many polynomials solve them
over threads, with the GIL released; ``find_zeros_batch`` solves the rows
of a 2-D array into 2-D result arrays, and ``density`` counts the zeros of
many polynomials into the pixels of a window.  ``find_zeros(p, digits=N)`` gives the
zeros to N digits, from doubles or from exact coefficients (int, Fraction,
Decimal, str), where the module has the precise component (HAVE_PRECISE).
Coefficients come highest power first, as in numpy.
"""

import decimal
import fractions

import numpy as np

from . import _core
from ._batch import BatchResult, find_zeros_batch
from ._density import density
from ._precise import PreciseResult, PreciseStatus, PreciseZero, ZeroKind
from ._precise import exact_pairs as _exact_pairs
from ._precise import is_exact_input as _is_exact_input
from ._region import Region
from ._region import order_code as _order_code
from ._region import region_fields as _region_fields
from ._result import Placement, Realness, Result, Status

__all__ = ["roots", "roots_batch", "find_zeros", "find_zeros_batch", "BatchResult",
           "density", "Result", "Status",
           "Realness", "Placement", "Region", "PreciseResult", "PreciseZero",
           "PreciseStatus", "ZeroKind", "NonFiniteError", "DEFAULT_MAX_SWEEPS",
           "HAVE_PRECISE", "__version__"]

__version__ = _core.__version__

#: True when the module was built with the precise component (FLINT/Arb):
#: find_zeros(p, digits=N) and exact coefficients need it.
HAVE_PRECISE = bool(_core.HAVE_PRECISE)

#: Most simultaneous iteration sweeps of find_zeros unless asked otherwise.
DEFAULT_MAX_SWEEPS = _core.DEFAULT_MAX_SWEEPS


class NonFiniteError(ValueError, np.linalg.LinAlgError):
    """A coefficient is infinite or NaN.

    A ValueError, and also the numpy.linalg.LinAlgError that numpy.roots
    raises for such input, so that either ``except`` clause catches it.
    """


def _prepare(p):
    """numpy.roots's input rules.  Returns (None, answer) when the answer
    needs no solving, else (a, real, trailing): the complex128 coefficients
    with the zeros at both ends stripped, whether the input was real, and
    the number of trailing zeros."""
    p = np.atleast_1d(p)
    if p.ndim != 1:
        raise ValueError("Input must be a rank-1 array.")
    nonzero = np.flatnonzero(p)
    if nonzero.size == 0:
        return None, np.array([])
    trailing = p.size - 1 - int(nonzero[-1])
    p = p[int(nonzero[0]):int(nonzero[-1]) + 1]
    if not issubclass(p.dtype.type, (np.floating, np.complexfloating)):
        p = p.astype(float)
    real = not issubclass(p.dtype.type, np.complexfloating)
    a = np.ascontiguousarray(p, dtype=np.complex128)
    if not np.isfinite(a).all():
        raise NonFiniteError("Polynomial coefficients must be finite: "
                             "found an infinite or NaN coefficient.")
    if a.size == 1:
        return None, np.zeros(trailing)
    return a, (real, trailing)


def _finish(z, real, trailing):
    if real and not z.imag.any():
        z = z.real.copy()
    return np.concatenate((z, np.zeros(trailing, z.dtype)))


def roots(p, *, threads=0):
    """
    Return the roots of a polynomial with coefficients given in p.

    A drop-in for ``numpy.roots``: the values in the rank-1 array `p` are
    the coefficients of::

      p[0] * x**n + p[1] * x**(n-1) + ... + p[n-1]*x + p[n]

    Given many polynomials (a 2-D array, one per row, or a list of them,
    lengths free), it returns ``roots_batch(p, threads=threads)``: a list
    with the roots of each, solved over threads.

    Parameters
    ----------
    p : array_like
        Rank-1 array of polynomial coefficients, highest power first.
        Integers and booleans are cast to float; float32, float64 and
        complex input are solved in double precision.  Or a 2-D array or a
        list of such arrays.
    threads : int, optional
        For many polynomials: threads to solve on, 0 (the default) one per
        core.

    Returns
    -------
    out : ndarray
        The n - (number of leading zeros) roots, in no particular order,
        one 0 at the end for each trailing zero coefficient.  float64 when
        `p` is real and every root is proven real, else complex128.  An
        all-zero or constant `p` gives an empty array.

    Raises
    ------
    ValueError
        When `p` cannot be converted to a rank-1 array (or, for many
        polynomials, to a 2-D array or a list of rank-1 arrays).
    NonFiniteError
        (a ValueError and a numpy.linalg.LinAlgError) when a coefficient is
        infinite or NaN.

    See also
    --------
    find_zeros : the roots with error radii, cluster sizes and a status.
    roots_batch : many polynomials over threads.
    numpy.roots

    Notes
    -----
    Simultaneous (Aberth-Ehrlich) iterations polish every zero on the
    coefficients as given, from starting points of the project's zero
    finder.  Each zero gets a radius: the disks ``abs(z - root) <= radius``
    together hold every zero of the polynomial, a group of m overlapping
    disks exactly m of them.  `find_zeros` returns the radii and a status:
    VERIFIED when every disk holds one simple zero, UNVERIFIED when some
    overlap (multiple or clustered zeros); `roots` returns the zeros in
    both cases.  For a real `p`, a zero whose disk, widened to a disk
    centred on the real axis, meets no other disk is proven real and
    returned with imaginary part 0.

    Differences from numpy.roots: the order of the roots; float32 input
    gives float64/complex128 roots rather than float32/complex64; an
    infinite or NaN coefficient always raises, even in a constant; a scalar
    `p` is taken as a constant (numpy 1.24 raises TypeError).

    Examples
    --------
    >>> import velquorin
    >>> velquorin.roots([1, 0, -1])
    array([ 1., -1.])
    >>> velquorin.roots([1, 0, 1])
    array([0.+1.j, 0.-1.j])
    >>> velquorin.roots([0, 2, -4, 0])
    array([2., 0.])
    >>> velquorin.roots([[1, -3, 2], [1, 0, -4]])
    [array([1., 2.]), array([ 2., -2.])]
    """
    if _is_batch(p):
        return roots_batch(p, threads=threads)
    a, rest = _prepare(p)
    if a is None:
        return rest
    return _finish(_core.roots(a), *rest)


def _threads(threads):
    threads = int(threads)
    if threads < 0:
        raise ValueError("threads must be 0 (all cores) or more")
    return threads


def _rows(polys):
    """The polynomials of a batch: the rows of a 2-D array, or the items of
    a sequence."""
    if isinstance(polys, np.ndarray):
        if polys.ndim != 2:
            raise ValueError("A batch of polynomials must be a 2-D array "
                             "(one polynomial per row) or a sequence of "
                             "rank-1 arrays.")
    return list(polys)


def roots_batch(polys, *, threads=0):
    """
    ``roots`` for many polynomials at once, over threads.

    Parameters
    ----------
    polys : 2-D array_like or sequence of 1-D array_like
        One polynomial per row or item, highest power first; lengths may
        differ between items.
    threads : int, optional
        Threads to solve on; 0 (the default) means one per core.  The GIL
        is released while solving.

    Returns
    -------
    list of ndarray
        ``roots(polys[k])`` for each k, to the bit, whatever `threads` is.

    Raises
    ------
    ValueError, NonFiniteError
        As `roots` does, for the first polynomial that cannot be solved,
        whose index the message gives; nothing is solved then.

    Examples
    --------
    >>> import velquorin
    >>> velquorin.roots_batch([[1, -3, 2], [1, 0, -4], [2, 0]])
    [array([1., 2.]), array([ 2., -2.]), array([0.])]
    """
    threads = _threads(threads)
    rows = _rows(polys)
    out = [None] * len(rows)
    todo, info = [], []
    for k, p in enumerate(rows):
        try:
            a, rest = _prepare(p)
        except ValueError as e:
            raise type(e)("polynomial %d: %s" % (k, e)) from None
        if a is None:
            out[k] = rest
        else:
            todo.append(a)
            info.append((k, rest))
    for z, (k, rest) in zip(_core.roots_batch(todo, threads), info):
        out[k] = _finish(z, *rest)
    return out


def _is_batch(p):
    """True for a 2-D array or a sequence whose items are sequences: many
    polynomials, one per row or item.  An array of rank 3 or more is
    refused."""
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


def _find_zeros_precise(p, digits, max_bits):
    if not HAVE_PRECISE:
        raise NotImplementedError(
            "velquorin was built without its precise component, which needs "
            "FLINT/Arb (Debian: libflint-arb-dev, libflint-dev, libmpfr-dev): "
            "digits= and exact coefficients are not available")
    if isinstance(digits, bool) or int(digits) != digits:
        raise TypeError("digits must be an integer")
    digits, max_bits = int(digits), int(max_bits)
    if _is_exact_input(p):
        t = _core.find_zeros_exact(_exact_pairs(p), digits, max_bits)
    else:
        a = np.atleast_1d(np.asarray(p))
        if a.ndim != 1:
            raise ValueError("with digits=, p must be one polynomial: a rank-1 "
                             "sequence of coefficients")
        t = _core.find_zeros_precise(np.ascontiguousarray(a, dtype=np.complex128),
                                     digits, max_bits)
    return PreciseResult._from_core(t, digits)


def find_zeros(p, *, max_sweeps=DEFAULT_MAX_SWEEPS, threads=0, region=None,
               order=None, digits=None, max_bits=0):
    """
    Every zero of a polynomial, each with a proven error radius.

    Parameters
    ----------
    p : array_like
        Coefficients, highest power first: ``p[0] * x**n + ... + p[n]``.
        Unlike `roots`, leading zeros are not stripped (the status is then
        LEADING_ZERO) and non-finite coefficients give the status
        NOT_FINITE rather than an exception.  A 2-D array (one polynomial
        per row) or a sequence of 1-D array_likes is a batch.  With
        `digits`, one polynomial whose coefficients may also be exact (see
        below).
    max_sweeps : int, optional
        Most simultaneous iteration sweeps over the zeros that have not
        converged yet (default DEFAULT_MAX_SWEEPS = 100).
    threads : int, optional
        For a batch, the threads to solve on; 0 (the default) means one per
        core.  The GIL is released while solving.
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
        a pair ``(re, im)`` of those.  Not with a batch, `region` or
        `order`.
    max_bits : int, optional
        With `digits`: the highest working precision in bits; 0 (the
        default) lets it grow with the digits and the coefficients.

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
        `threads`, an unknown `order`, `digits` out of range, or `digits`
        with a batch, `region` or `order`.
    TypeError
        For a `region` that is not a Region; for str, Fraction or Decimal
        coefficients without `digits` (only `digits` reads them exactly).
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
    """
    if digits is not None:
        if threads != 0 or max_sweeps != DEFAULT_MAX_SWEEPS:
            raise ValueError("threads and max_sweeps do not apply with digits=")
        if region is not None or order is not None:
            raise ValueError("region and order do not apply with digits=")
        if _is_batch(p) and not _is_exact_input(p):
            raise ValueError("with digits=, p must be one polynomial: a rank-1 "
                             "sequence of coefficients")
        return _find_zeros_precise(p, digits, max_bits)
    max_sweeps = int(max_sweeps)
    if max_sweeps < 0:
        raise ValueError("max_sweeps must be 0 or more")
    threads = _threads(threads)
    where = _region_fields(region)
    how = _order_code(order)
    if _is_batch(p):
        rows = []
        for k, q in enumerate(_rows(p)):
            if _exact_only(q):
                raise TypeError("polynomial %d: str, Fraction and Decimal "
                                "coefficients are read exactly only with digits=" % k)
            try:
                rows.append(_coefficients(q))
            except ValueError as e:
                raise ValueError("polynomial %d: %s" % (k, e)) from None
        return [Result._from_core(t)
                for t in _core.find_zeros_batch(rows, max_sweeps, threads, where, how)]
    if _exact_only(p):
        raise TypeError("str, Fraction and Decimal coefficients are read exactly "
                        "only with digits=N")
    return Result._from_core(_core.find_zeros(_coefficients(p), max_sweeps, where, how))
