"""velquorin.polynomial: the root finders of numpy.polynomial on velquorin.

``polyroots(c)`` takes the coefficients lowest power first, as
numpy.polynomial.polynomial.polyroots does; ``chebroots``, ``legroots``,
``lagroots``, ``hermroots`` and ``hermeroots`` take a series in the
Chebyshev, Legendre, Laguerre, Hermite and HermiteE bases; ``roots(s)``
takes an instance of numpy.polynomial's classes (Polynomial, Chebyshev, ...)
and can stand in for their ``roots`` method.  Each returns what numpy's
function returns: the roots sorted, float64 when all are real, else
complex128.

A series in another basis is turned into monomial coefficients exactly
(rational arithmetic on Python integers), then solved:

* ``exact=True`` (the default where the precise component is built,
  ``velquorin.HAVE_PRECISE``): the exact coefficients go to the precise
  component, which proves a disk about each zero of the series as given
  (the doubles taken exactly), to 17 digits; the roots are the nearest
  doubles of the centres.  Nothing is lost, but the time grows quickly with
  the degree (about 10 s at degree 500, where numpy takes a fraction of a
  second): the monomial coefficients of a degree-n series carry about n
  bits more than the series, and the precision must follow.
* ``exact=False``: the exact coefficients are rounded once to doubles and
  solved by the double front end.  The monomial basis is ill-conditioned
  for series on [-1, 1]: the error of the zeros grows about like 2**n times
  the unit roundoff (docs/python.md has the figures), so this is good for
  low degrees only.

``monomial(c, basis)`` gives the exact monomial coefficients, highest power
first, as Fractions: ``velquorin.find_zeros(monomial(c, "chebyshev"),
digits=N)`` gives the zeros of the series to N digits with their proven
disks.
"""

import fractions
import math

import numpy as np
from numpy.polynomial import polyutils as pu

from . import _core

__all__ = ["polyroots", "chebroots", "legroots", "lagroots", "hermroots", "hermeroots",
           "roots", "monomial", "BASES"]

#: The bases, by the names monomial() takes.
BASES = ("power", "chebyshev", "legendre", "laguerre", "hermite", "hermite_e")

# The digits asked of the precise component: 17 decimal digits pin every
# double, so the nearest double of each centre is as good as a double can be.
_EXACT_DIGITS = 17


def _numerators(basis, n):
    """The basis polynomials B_0 .. B_n as B_k = N[k] / D[k]: N[k] an object
    array of Python ints, lowest power first, D[k] a positive int.

    Each basis has a three-term recurrence; multiplied through by its
    denominators it runs on integers:
      chebyshev  T_{k+1} = 2x T_k - T_{k-1}                     D_k = 1
      hermite    H_{k+1} = 2x H_k - 2k H_{k-1}                  D_k = 1
      hermite_e  He_{k+1} = x He_k - k He_{k-1}                 D_k = 1
      legendre   (k+1) P_{k+1} = (2k+1) x P_k - k P_{k-1}       D_k = k!
      laguerre   (k+1) L_{k+1} = (2k+1 - x) L_k - k L_{k-1}     D_k = k!
    With D_k = k!, D_{k-1} = D_k / k, so N_{k+1} = (2k+1) x N_k - k^2 N_{k-1}
    (and (2k+1) N_k - x N_k - k^2 N_{k-1} for Laguerre), all integers.
    """
    first = {"power": [0, 1], "chebyshev": [0, 1], "legendre": [0, 1], "laguerre": [1, -1],
             "hermite": [0, 2], "hermite_e": [0, 1]}[basis]
    N = [np.array([1], dtype=object), np.array(first, dtype=object)]
    D = [1, 1]
    for k in range(1, n):
        x_nk = np.concatenate(([0], N[k]))
        nk = np.concatenate((N[k], [0]))
        prev = np.concatenate((N[k - 1], [0, 0]))
        if basis == "power":
            nxt, d = x_nk, 1
        elif basis == "chebyshev":
            nxt, d = 2 * x_nk - prev, 1
        elif basis == "hermite":
            nxt, d = 2 * x_nk - 2 * k * prev, 1
        elif basis == "hermite_e":
            nxt, d = x_nk - k * prev, 1
        elif basis == "legendre":
            nxt, d = (2 * k + 1) * x_nk - k * k * prev, k + 1
        else:  # laguerre
            nxt, d = (2 * k + 1) * nk - x_nk - k * k * prev, k + 1
        N.append(nxt)
        D.append(D[-1] * d)
    return N[:n + 1], D[:n + 1]


def _exact_monomial(c, basis):
    """(A, den): the monomial coefficients of the series c (lowest first) as
    A[j] / den, A an object array of ints lowest power first, den > 0.  The
    coefficients of c are taken as the exact numbers they are."""
    fr = [fractions.Fraction(x) for x in c]
    n = len(fr) - 1
    N, D = _numerators(basis, n)
    lcm = 1
    for f in fr:
        lcm = lcm * f.denominator // math.gcd(lcm, f.denominator)
    den = D[n] * lcm
    A = np.zeros(n + 1, dtype=object)
    for k, f in enumerate(fr):
        if f:
            # f N_k / D_k over den = D_n lcm: times (D_n / D_k) (lcm / f.den),
            # both whole (D_k divides D_n).
            A[:k + 1] += (f.numerator * (D[n] // D[k]) * (lcm // f.denominator)) * N[k]
    return A, den


def _real_parts(c):
    """The real and imaginary parts of the series c as exact numbers: floats
    of a float or complex array, Fractions and ints of an object array."""
    c = np.asarray(c)
    if c.dtype.kind == "c":
        return [float(x) for x in c.real], [float(x) for x in c.imag]
    if c.dtype.kind == "O":
        re, im = [], []
        for x in c:
            if isinstance(x, complex):
                re.append(x.real)
                im.append(x.imag)
            else:
                re.append(x)
                im.append(0)
        return re, im
    return [float(x) if c.dtype.kind == "f" else int(x) for x in c], [0] * len(c)


def monomial(c, basis="chebyshev"):
    """
    The monomial coefficients of a series, exactly.

    Parameters
    ----------
    c : array_like
        The series' coefficients, lowest degree first (numpy.polynomial's
        order); floats taken as the exact numbers they are, ints and
        Fractions as they are, complex values as their two parts.
    basis : str
        One of BASES: "power", "chebyshev", "legendre", "laguerre",
        "hermite" (physicists'), "hermite_e" (probabilists').

    Returns
    -------
    list
        The coefficients highest power first, as ``velquorin.find_zeros``
        takes them: Fractions, or (re, im) pairs of Fractions for a complex
        series.

    Examples
    --------
    >>> from velquorin.polynomial import monomial
    >>> [str(a) for a in monomial([0, 0, 0, 1], "legendre")]    # P_3
    ['5/2', '0', '-3/2', '0']
    """
    if basis not in BASES:
        raise ValueError("basis must be one of %s, not %r" % (", ".join(BASES), basis))
    [c] = pu.as_series([c], trim=False)
    re, im = _real_parts(c)
    A, den = _exact_monomial(re, basis)
    out = [fractions.Fraction(a, den) for a in A[::-1]]
    if any(im):
        B, den_i = _exact_monomial(im, basis)
        out = [(r, fractions.Fraction(b, den_i)) for r, b in zip(out, B[::-1])]
    return out


def _as_double(f):
    """The double nearest the Fraction f (correctly rounded: Python divides
    ints to nearest), or +-inf beyond the range."""
    try:
        return float(f)
    except OverflowError:
        return math.copysign(math.inf, f)


def _double_route(coeffs):
    """The zeros of exact monomial coefficients (highest first, Fractions or
    pairs), rounded once to doubles after scaling the variable by a power of
    2 (exact) so that the first and last nonzero coefficients are of one
    size; solved by the double front end."""
    pairs = [c if isinstance(c, tuple) else (c, fractions.Fraction(0)) for c in coeffs]
    mags = [abs(r) + abs(i) for r, i in pairs]
    n = len(pairs) - 1
    low = max(k for k in range(n + 1) if mags[k])  # the lowest nonzero power
    trailing = n - low
    m = 0
    if low > 0:
        # z = 2^m y with 2^(m n') |a_top| ~ |a_low|: the zeros' geometric mean
        # near 1, which keeps the rounded coefficients in range.
        m = round((math.log2(mags[low]) - math.log2(mags[0])) / low)
    scaled = [(r * fractions.Fraction(2) ** (m * (low - k)),
               i * fractions.Fraction(2) ** (m * (low - k))) for k, (r, i) in enumerate(pairs[:low + 1])]
    # And every coefficient by one power of 2, the largest near 1.
    top = max(abs(r) + abs(i) for r, i in scaled)
    e = top.denominator.bit_length() - top.numerator.bit_length()
    scaled = [(r * fractions.Fraction(2) ** e, i * fractions.Fraction(2) ** e) for r, i in scaled]
    a = np.array([complex(_as_double(r), _as_double(i)) for r, i in scaled])
    real = not any(i for _, i in scaled)
    if real:
        a = a.real
    from . import roots as _roots
    z = _roots(a) * 2.0 ** m if len(a) > 1 else np.array([])
    return np.concatenate((z, np.zeros(trailing, z.dtype)))


def _exact_route(coeffs):
    """The zeros of exact monomial coefficients by the precise component:
    centres to 17 digits in proven disks, each listed as often as its
    multiplicity."""
    from . import find_zeros
    r = find_zeros(coeffs, digits=_EXACT_DIGITS)
    z = np.array([zk.value for zk in r.zeros for _ in range(zk.multiplicity)],
                 dtype=np.complex128)
    if not z.imag.any():
        z = z.real.copy()
    return z


def _basis_roots(c, basis, exact):
    """numpy.polynomial's <basis>roots on velquorin: its input rules, its
    sorted output and dtype."""
    [c] = pu.as_series([c])
    if len(c) < 2:
        return np.array([], dtype=c.dtype)
    if len(c) == 2 and basis != "laguerre" and basis != "hermite":
        # numpy's rule for a linear series, -c[0]/c[1], holds where B_1 = x.
        return np.array([-c[0] / c[1]])
    if exact is None:
        exact = bool(_core.HAVE_PRECISE) and basis != "power"
    if exact and not _core.HAVE_PRECISE:
        raise NotImplementedError("exact=True needs the precise component (FLINT/Arb), "
                                  "which this build lacks")
    if not np.isfinite(np.asarray(c, dtype=np.complex128)).all():
        from . import NonFiniteError
        raise NonFiniteError("Series coefficients must be finite: found an infinite or "
                             "NaN coefficient.")
    coeffs = monomial(c, basis)
    z = _exact_route(coeffs) if exact else _double_route(coeffs)
    if np.iscomplexobj(c) and not np.iscomplexobj(z):
        z = z.astype(np.complex128)
    return np.sort(z)


def polyroots(c, *, threads=0):
    """
    The roots of a power series, lowest power first: a drop-in for
    numpy.polynomial.polynomial.polyroots.

    Parameters
    ----------
    c : 1-D array_like
        ``c[0] + c[1] x + ... + c[n] x**n``; trailing zeros are trimmed.
    threads : int, optional
        As for velquorin.roots.

    Returns
    -------
    ndarray
        The roots sorted as numpy sorts them (real part, then imaginary
        part); float64 when all are real, else complex128.

    Examples
    --------
    >>> from velquorin.polynomial import polyroots
    >>> polyroots([-1, 0, 1])
    array([-1.,  1.])
    >>> polyroots([2, -3, 1])
    array([1., 2.])
    """
    [c] = pu.as_series([c])
    if len(c) < 2:
        return np.array([], dtype=c.dtype)
    if len(c) == 2:
        return np.array([-c[0] / c[1]])
    from . import roots as _roots
    z = _roots(c[::-1], threads=threads)
    if np.iscomplexobj(c) and not np.iscomplexobj(z):
        z = z.astype(np.complex128)
    return np.sort(z)


def _make(basis, numpy_name):
    def f(c, *, exact=None):
        return _basis_roots(c, basis, exact)
    f.__name__ = f.__qualname__ = numpy_name
    f.__doc__ = """
    The roots of a %(basis)s series: a drop-in for numpy.polynomial's %(name)s.

    Parameters
    ----------
    c : 1-D array_like
        The series' coefficients, lowest degree first; trailing zeros are
        trimmed.
    exact : bool or None, optional
        True: solve the exact monomial form with the precise component,
        every root correct to the last bit wanted, proven (the default
        where velquorin.HAVE_PRECISE); False: round the exact monomial form
        once to doubles, fast but only good at low degree (see the module's
        doc).

    Returns
    -------
    ndarray
        The roots sorted as numpy sorts them; float64 when all are real,
        else complex128.
    """ % {"basis": basis.replace("_e", "E").capitalize(), "name": numpy_name}
    return f


chebroots = _make("chebyshev", "chebroots")
legroots = _make("legendre", "legroots")
lagroots = _make("laguerre", "lagroots")
hermroots = _make("hermite", "hermroots")
hermeroots = _make("hermite_e", "hermeroots")

# numpy.polynomial's classes by the basis of their series.
_CLASS_BASES = {"Polynomial": "power", "Chebyshev": "chebyshev", "Legendre": "legendre",
                "Laguerre": "laguerre", "Hermite": "hermite", "HermiteE": "hermite_e"}


def roots(series, **options):
    """
    The roots of a numpy.polynomial series object, in its domain: what its
    ``roots()`` method returns, found by velquorin.

    Parameters
    ----------
    series : numpy.polynomial.Polynomial, Chebyshev, Legendre, Laguerre,
             Hermite or HermiteE
    **options
        ``threads`` for a Polynomial, ``exact`` for the other bases.

    Returns
    -------
    ndarray
        The roots of the series' window mapped to its domain, as numpy's
        method maps them.

    Notes
    -----
    It takes the series as its first argument, so that it can replace the
    method for the whole program::

        numpy.polynomial.Polynomial.roots = velquorin.polynomial.roots

    Examples
    --------
    >>> from numpy.polynomial import Polynomial
    >>> from velquorin.polynomial import roots
    >>> roots(Polynomial([-2, 0, 1], domain=[0, 2]))   # x = 1 +- sqrt(2)
    array([-0.41421356,  2.41421356])
    """
    basis = None
    for cls in type(series).__mro__:
        basis = _CLASS_BASES.get(cls.__name__)
        if basis is not None and cls.__module__.startswith("numpy.polynomial"):
            break
        basis = None
    if basis is None:
        raise TypeError("roots takes a numpy.polynomial series (Polynomial, Chebyshev, "
                        "Legendre, Laguerre, Hermite, HermiteE), not %s"
                        % type(series).__name__)
    if basis == "power":
        z = polyroots(series.coef, **options)
    else:
        z = _basis_roots(series.coef, basis, options.pop("exact", None))
        if options:
            raise TypeError("unexpected options %s" % ", ".join(sorted(options)))
    return pu.mapdomain(z, series.window, series.domain)

