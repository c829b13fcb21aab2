"""velquorin.polynomial against numpy.polynomial: the exact conversion to the
monomial basis, numpy's own examples, the series classes, and the zeros of
high-degree series against closed forms."""

from fractions import Fraction

import mpmath
import numpy as np
import numpy.polynomial as npp
import pytest

import velquorin
from velquorin import polynomial as vp

from helpers import match

# basis name, numpy module, numpy's conversion to the monomial basis, our
# root finder, numpy's root finder, numpy's class
BASES = [
    ("chebyshev", npp.chebyshev.cheb2poly, vp.chebroots, npp.chebyshev.chebroots, npp.Chebyshev),
    ("legendre", npp.legendre.leg2poly, vp.legroots, npp.legendre.legroots, npp.Legendre),
    ("laguerre", npp.laguerre.lag2poly, vp.lagroots, npp.laguerre.lagroots, npp.Laguerre),
    ("hermite", npp.hermite.herm2poly, vp.hermroots, npp.hermite.hermroots, npp.Hermite),
    ("hermite_e", npp.hermite_e.herme2poly, vp.hermeroots, npp.hermite_e.hermeroots,
     npp.HermiteE),
]
IDS = [b[0] for b in BASES]

needs_precise = pytest.mark.skipif(not velquorin.HAVE_PRECISE,
                                   reason="built without the precise component")


@pytest.mark.parametrize("basis, to_poly", [b[:2] for b in BASES], ids=IDS)
def test_monomial_is_exact(basis, to_poly):
    # numpy's own conversion run on Fractions is exact too: the two must
    # agree to the last bit, on coefficients that are not small integers.
    c = np.random.default_rng(4).standard_normal(13)
    want = to_poly(np.array([Fraction(x) for x in c], dtype=object))[::-1]
    assert vp.monomial(c, basis) == list(want)


# numpy's docstring examples (numpy.polynomial's *roots functions), and a
# few more with complex or multiple zeros.
EXAMPLES = [
    ("poly", vp.polyroots, npp.polynomial.polyroots, npp.polynomial.polyfromroots((-1, 0, 1))),
    ("poly complex", vp.polyroots, npp.polynomial.polyroots,
     npp.polynomial.polyfromroots((-1j, 0, 1j))),
    ("poly linear", vp.polyroots, npp.polynomial.polyroots, [3.0, 2.0]),
    ("poly trailing zeros", vp.polyroots, npp.polynomial.polyroots, [2.0, -3, 1, 0, 0]),
    ("cheb", vp.chebroots, npp.chebyshev.chebroots, (-1, 1, -1, 1)),
    ("leg", vp.legroots, npp.legendre.legroots, (1, 2, 3, 4)),
    ("lag", vp.lagroots, npp.laguerre.lagroots, npp.laguerre.lagfromroots([0, 1, 2])),
    ("herm", vp.hermroots, npp.hermite.hermroots, npp.hermite.hermfromroots([-1, 0, 1])),
    ("herme", vp.hermeroots, npp.hermite_e.hermeroots, npp.hermite_e.hermefromroots([-1, 0, 1])),
    ("cheb complex zeros", vp.chebroots, npp.chebyshev.chebroots, (2, 0, 1)),
    ("cheb complex series", vp.chebroots, npp.chebyshev.chebroots, (1j, 2, 0.5 - 1j)),
    ("leg constant", vp.legroots, npp.legendre.legroots, (3.0,)),
    ("lag linear", vp.lagroots, npp.laguerre.lagroots, (1.0, 2.0)),
    ("herm linear", vp.hermroots, npp.hermite.hermroots, (1.0, 2.0)),
]


@pytest.mark.parametrize("ours, theirs, c", [e[1:] for e in EXAMPLES], ids=[e[0] for e in EXAMPLES])
@pytest.mark.parametrize("exact", [None, False])
def test_numpy_examples(ours, theirs, c, exact):
    want = theirs(c)
    got = ours(c) if exact is None or ours is vp.polyroots else ours(c, exact=exact)
    assert got.dtype == want.dtype and got.shape == want.shape
    assert match(got, want) <= 1e-14
    assert list(got) == sorted(got, key=lambda z: (z.real, z.imag))  # numpy's sort


@pytest.mark.parametrize("basis, cls", [(b[0], b[4]) for b in BASES] +
                         [("power", npp.Polynomial)], ids=IDS + ["power"])
def test_series_objects_in_their_domain(basis, cls):
    # roots(s) maps the window's roots to the domain as s.roots() does, and
    # replaces the method.
    s = cls([0.5, -1, 0.25, 1], domain=[1, 5])
    want = s.roots()
    assert match(vp.roots(s), want) <= 1e-13
    try:
        cls.roots = vp.roots
        assert match(s.roots(), want) <= 1e-13
    finally:
        del cls.roots


def test_roots_refuses_what_is_not_a_series():
    with pytest.raises(TypeError, match="numpy.polynomial series"):
        vp.roots([1, 2, 3])


@needs_precise
@pytest.mark.parametrize("n", [30, 120])
def test_chebyshev_zeros_exactly(n):
    # T_n's zeros cos((2k - 1) pi / 2n), by mpmath: the exact route gets
    # each to the last bit, where the double route has lost every digit at
    # n = 120.
    c = np.zeros(n + 1)
    c[-1] = 1
    with mpmath.workdps(30):
        want = sorted(float(mpmath.cos((2 * k - 1) * mpmath.pi / (2 * n)))
                      for k in range(1, n + 1))
    got = vp.chebroots(c)
    assert got.dtype == np.float64
    # The nearest doubles of the 17-digit centres: within half an ulp of the
    # double nearest each zero, so equal to it or one ulp off.
    assert np.max(np.abs(got - want) / np.spacing(np.abs(want))) <= 1


def test_double_route_loses_accuracy_as_documented():
    # A random Chebyshev series of degree 20: its monomial coefficients are
    # not doubles, and rounding them costs digits (about 1e-11 here);
    # numpy's colleague matrix stays near 1e-15.
    c = np.random.default_rng(20).standard_normal(21)
    want = npp.chebyshev.chebroots(c)
    err = match(vp.chebroots(c, exact=False), want)
    assert 1e-14 < err < 1e-8


@pytest.mark.parametrize("c, error", [
    ([[1, 2], [3, 4]], ValueError),
    ([1, np.inf, 2], velquorin.NonFiniteError),
])
def test_bad_series(c, error):
    with pytest.raises(error):
        vp.chebroots(c)
