"""find_zeros(p, digits=N): zeros to N digits from doubles and from exact
coefficients (int, Fraction, Decimal, str, pairs), checked against mpmath at
higher precision; statuses, errors, pickling; the error without the precise
component."""

import math
import pickle
import warnings
from decimal import Decimal
from fractions import Fraction

import mpmath
import numpy as np
import pytest

import velquorin
from velquorin import PreciseStatus, ZeroKind

needs_precise = pytest.mark.skipif(not velquorin.HAVE_PRECISE,
                                   reason="built without the precise component")


def centre(z):
    return mpmath.mpc(mpmath.mpf(z.re), mpmath.mpf(z.im))


def assert_holds(result, refs, digits):
    """Each reference zero (mpmath, more digits than asked) lies in the disk
    of one entry, widened by the rounding of its centre to `digits` digits,
    and each entry holds as many as its multiplicity; each radius meets the
    digits."""
    with mpmath.workdps(digits + 30):
        counts = [0] * len(result.zeros)
        for w in refs:
            near = [k for k, z in enumerate(result.zeros)
                    if abs(w - centre(z)) <= mpmath.mpf(z.radius)
                    + mpmath.mpf(10) ** (1 - digits) * abs(w)]
            assert len(near) == 1, (w, near)
            counts[near[0]] += 1
        assert counts == [z.multiplicity for z in result.zeros]
        assert all(z.meets_digits for z in result.zeros)
        assert all(mpmath.mpf(z.radius) <= mpmath.mpf(10) ** -digits * abs(centre(z)) * 1.01
                   for z in result.zeros)


def mp_roots(coeffs, dps):
    """mpmath's zeros of exact coefficients (ints, Fractions), at dps."""
    with mpmath.workdps(dps):
        c = [mpmath.mpf(x.numerator) / x.denominator if isinstance(x, Fraction)
             else mpmath.mpf(x) for x in coeffs]
        return mpmath.polyroots(c, maxsteps=500, extraprec=8 * dps)


def wilkinson_ints(n):
    c = [1]
    for k in range(1, n + 1):
        c = [a - k * b for a, b in zip(c + [0], [0] + c)]
    return c


@needs_precise
def test_sqrt2_to_50_digits():
    r = velquorin.find_zeros([1.0, 0.0, -2.0], digits=50)
    assert r.status == PreciseStatus.VERIFIED and r.degree == 2 and r.digits == 50
    with mpmath.workdps(60):
        s = mpmath.sqrt(2)
        assert_holds(r, [s, -s], 50)
        assert sorted(r.values.real) == [-math.sqrt(2), math.sqrt(2)]
        assert sorted(z.re for z in r.zeros) == sorted(
            [mpmath.nstr(s, 50), mpmath.nstr(-s, 50)])


@needs_precise
def test_exact_tenth_differs_from_the_double():
    # z^2 - 1/10 and z^2 - 0.1000000000000000055511151231257827...: the
    # zeros part at the 17th digit.
    exact = velquorin.find_zeros([1, 0, "-0.1"], digits=30)
    rounded = velquorin.find_zeros([1.0, 0.0, -0.1], digits=30)
    with mpmath.workdps(60):
        w = mpmath.sqrt(mpmath.mpf(1) / 10)
        assert_holds(exact, [w, -w], 30)
        v = mpmath.sqrt(mpmath.mpf(0.1))
        assert_holds(rounded, [v, -v], 30)
    assert sorted(z.re for z in exact.zeros) != sorted(z.re for z in rounded.zeros)
    # The same tenth given as a Fraction and as a Decimal.
    for tenth in (Fraction(-1, 10), Decimal("-0.1"), "-1/10", "-1e-1"):
        again = velquorin.find_zeros([1, 0, tenth], digits=30)
        assert [z.re for z in again.zeros] == [z.re for z in exact.zeros]


# (name, exact coefficients, reference zeros as a function of dps or a list).
EXACT = [
    # Coefficients past the double range: 10^400 z^2 - 2 10^400.
    ("ints past 1e308", [10**400, 0, -2 * 10**400], lambda: [mpmath.sqrt(2), -mpmath.sqrt(2)]),
    # 3 z^2 - 3 10^-400: zeros +-10^-200, the constant below every double.
    ("fraction below the range", [Fraction(3), 0, Fraction(-3, 10**400)],
     lambda: [mpmath.mpf(10) ** -200, -mpmath.mpf(10) ** -200]),
    # Coefficients up to 30! ~ 2.7e32 round in double; exactly, the zeros
    # are 1, ..., 30.
    ("wilkinson 30 ints", wilkinson_ints(30), lambda: list(range(1, 31))),
    # z^2 - i, the constant as a pair: zeros +-(1 + i)/sqrt(2).
    ("complex pair", [1, 0, ("0", -1)],
     lambda: [(1 + 1j) / mpmath.sqrt(2), -(1 + 1j) / mpmath.sqrt(2)]),
    ("python complex", [1, 0, -1j],
     lambda: [(1 + 1j) / mpmath.sqrt(2), -(1 + 1j) / mpmath.sqrt(2)]),
]


@needs_precise
@pytest.mark.parametrize("p, refs", [c[1:] for c in EXACT], ids=[c[0] for c in EXACT])
def test_exact_families(p, refs):
    r = velquorin.find_zeros(p, digits=30)
    assert r.status == PreciseStatus.VERIFIED
    with mpmath.workdps(60):
        assert_holds(r, refs(), 30)


@needs_precise
def test_wilkinson_30_exact_versus_double():
    c = wilkinson_ints(30)
    assert sorted(z.re for z in velquorin.find_zeros(c, digits=30).zeros) == \
        sorted(str(k) for k in range(1, 31))
    # The rounded coefficients are another polynomial, not solved as exact.
    r = velquorin.find_zeros(np.array(c, dtype=float), digits=30)
    assert sorted(z.re for z in r.zeros) != sorted(str(k) for k in range(1, 31))


@needs_precise
def test_exponential_partial_sum_degree_60():
    # sum z^k / k!, k = 0..60, as Fractions, against mpmath at 60 digits on
    # the integer coefficients 60!/k! (exact at that precision).
    p = [Fraction(1, math.factorial(k)) for k in range(60, -1, -1)]
    r = velquorin.find_zeros(p, digits=30)
    assert r.status == PreciseStatus.VERIFIED and len(r) == 60
    ints = [math.factorial(60) // math.factorial(k) for k in range(60, -1, -1)]
    assert_holds(r, mp_roots(ints, 90), 30)


@needs_precise
@pytest.mark.parametrize("p, status, entries", [
    ([1, -2, 1], PreciseStatus.MULTIPLE, [("1", 2, ZeroKind.MULTIPLE)]),
    ([1, 0, -3, 2], PreciseStatus.MULTIPLE,
     [("-2", 1, ZeroKind.SIMPLE), ("1", 2, ZeroKind.MULTIPLE)]),
    ([1, 0, 0], PreciseStatus.MULTIPLE, [("0", 2, ZeroKind.MULTIPLE)]),
    ([0, 1, 2], PreciseStatus.LEADING_ZERO, []),
    ([], PreciseStatus.LEADING_ZERO, []),
    ([1.0, np.nan], PreciseStatus.NOT_FINITE, []),
    ([1, "one"], PreciseStatus.BAD_COEFFICIENT, []),
    ([1, Decimal("NaN")], PreciseStatus.BAD_COEFFICIENT, []),
])
def test_statuses(p, status, entries):
    r = velquorin.find_zeros(p, digits=20)
    assert r.status == status
    got = sorted((z.re, z.multiplicity, z.kind) for z in r.zeros)
    assert got == entries


@needs_precise
@pytest.mark.parametrize("kwargs, error, match", [
    ({"digits": 0}, ValueError, "digits"),
    ({"digits": 100001}, ValueError, "digits"),
    ({"digits": 2.5}, TypeError, "digits"),
    ({"digits": 20, "max_bits": -1}, ValueError, "max_bits"),
    ({"digits": 20, "region": (0, 1)}, TypeError, "Region"),
    ({"digits": 20, "max_sweeps": 5}, ValueError, "max_sweeps"),
    ({"digits": 20, "order": "sideways"}, ValueError, "order"),
    ({"digits": 20, "threads": -1}, ValueError, "threads"),
])
def test_bad_arguments(kwargs, error, match):
    with pytest.raises(error, match=match):
        velquorin.find_zeros([1, 0, -2], **kwargs)


@pytest.mark.parametrize("p, kwargs, error, match", [
    # Exact text without digits= would be rounded: refused.
    (["1", "0", "-0.1"], {}, TypeError, "digits"),
    ([1, 0, Fraction(-1, 10)], {}, TypeError, "digits"),
    ([[1, Decimal("0.1")], [1, 2]], {}, TypeError, "polynomial 0"),
    (np.ones((2, 3)), {"digits": 20}, ValueError, "one polynomial"),
    ([1, (1, 2, 3)], {"digits": 20}, TypeError, "coefficient 1"),
    ([1, object()], {"digits": 20}, TypeError, "coefficient 1"),
])
def test_bad_input(p, kwargs, error, match):
    if "digits" in kwargs and not velquorin.HAVE_PRECISE:
        pytest.skip("built without the precise component")
    with pytest.raises(error, match=match), warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)  # a batch without digits=
        velquorin.find_zeros(p, **kwargs)


@needs_precise
@pytest.mark.parametrize("p", [
    [1, -1, -6, 14, -12, 0],                    # z (z + 3) (z - 2) (z^2 - 2z + 2)
    ["1", "-1", "-6", "14", "-12", "0"],        # the same, read exactly
])
def test_order_and_threads(p):
    # Entries by value: 1 - i and 1 + i tie in modulus and real part.
    want = {None: [0, -3, 1 - 1j, 1 + 1j, 2], "real_imag": [-3, 0, 1 - 1j, 1 + 1j, 2],
            "modulus": [0, 1 - 1j, 1 + 1j, 2, -3]}
    for order, values in want.items():
        for threads in (0, 1, 3):
            r = velquorin.find_zeros(p, digits=20, order=order, threads=threads)
            assert [z.value for z in r.zeros] == values, (order, threads)


@needs_precise
def test_region():
    # z (z + 3) (z - 2) (z^2 - 2z + 2), doubles and exact text: the entries
    # that may meet the region, and the zeros counted with multiplicity.
    R = velquorin.Region
    for p in ([1, -1, -6, 14, -12, 0], ["1", "-1", "-6", "14", "-12", "0"]):
        for region, values in ((R.unit_disk(), [0]), (R.disk(1, 1.5), [0, 1 - 1j, 1 + 1j, 2]),
                               (R.real_axis(), [0, -3, 2]), (R.half_plane("right", 1.5), [2])):
            r = velquorin.find_zeros(p, digits=20, region=region)
            assert [z.value for z in r.zeros] == values, (p, region)
            assert all(z.in_region == velquorin.Placement.INSIDE for z in r.zeros)
            assert (r.region_inside, r.region_undecided) == (len(values), 0)
    # A triple zero counts three times; one digit of z^2 - 2 against the
    # circle through the double nearest sqrt 2: both undecided.
    r = velquorin.find_zeros([1, 0.5, -2.25, 1.375, -0.25], digits=20, region=R.unit_disk())
    assert len(r.zeros) == 1 and r.region_inside == 3
    r = velquorin.find_zeros([1, 0, -2], digits=1, region=R.disk(0, 2 ** 0.5))
    assert (r.region_inside, r.region_undecided) == (0, 2)
    assert all(z.in_region == velquorin.Placement.UNDECIDED for z in r.zeros)
    back = pickle.loads(pickle.dumps(r))
    assert (back.region_undecided, back.zeros) == (2, r.zeros)


def test_without_the_precise_component(monkeypatch):
    monkeypatch.setattr(velquorin, "HAVE_PRECISE", False)
    for p in ([1.0, 0.0, -2.0], ["1", "0", "-2"]):
        with pytest.raises(NotImplementedError, match="FLINT/Arb"):
            velquorin.find_zeros(p, digits=30)


@needs_precise
def test_precise_result_pickles_and_reads():
    r = velquorin.find_zeros([1, 0, -3, 2], digits=25)
    back = pickle.loads(pickle.dumps(r))
    assert (back.status, back.digits, back.degree, back.max_bits_used) == \
        (r.status, r.digits, r.degree, r.max_bits_used)
    assert back.zeros == r.zeros and back.status is PreciseStatus.MULTIPLE
    assert np.array_equal(back.values, r.values) and back.multiplicity.sum() == 3
    r = velquorin.find_zeros([1, 0, 1], digits=12)
    text = repr(r)
    assert text.startswith("PreciseResult(status=VERIFIED, digits=12, degree=2, zeros=[")
    for z in r.zeros:
        assert "PreciseZero(%s %s 1i, radius<=%s)" % (z.re, z.im[0] if z.im[0] == "-" else "+",
                                                      z.radius) in text
