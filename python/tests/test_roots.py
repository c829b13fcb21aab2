"""velquorin.roots against numpy.roots on this machine: the same dtype and
shape, the same zeros as multisets, the same exceptions."""

import numpy as np
import pytest

import velquorin

from helpers import match

# Inputs whose shape, dtype and degenerate cases must come out as numpy's:
# zeros at either end, nothing left after stripping, the casts.
EDGE_CASES = [
    ("empty list", []),
    ("one zero", [0]),
    ("all zeros", [0.0, 0.0, 0.0]),
    ("constant", [5]),
    ("constant after leading zeros", [0, 0, 3]),
    ("constant with trailing zeros", [2, 0, 0]),
    ("complex constant with a trailing zero", [1j, 0]),
    ("leading and trailing zeros", [0, 1, -3, 2, 0, 0]),
    ("linear", [2, -1]),
    ("integer array", np.array([1, -6, 11, -6], dtype=np.int64)),
    ("int8 array", np.array([1, 0, -4], dtype=np.int8)),
    ("booleans", [True, False, True]),
    ("python ints beyond int64", [10**20, 0, -(10**20)]),
    ("real with complex zeros", [1, 0, 1]),
    ("real with a real and a complex pair", [1, 0, 0, -1]),
    ("complex input, real zeros", [1 + 0j, 0, -1]),
    ("complex coefficients", [1, 2j, -3, 1 - 1j]),
    ("complex with trailing zero", [1j, 2, 0]),
    ("tuple", (1.0, 2.5, -1.0)),
    ("float64 array", np.array([3.2, 2, 1])),
]


@pytest.mark.parametrize("p", [c[1] for c in EDGE_CASES], ids=[c[0] for c in EDGE_CASES])
def test_same_as_numpy(p):
    want = np.roots(p)
    got = velquorin.roots(p)
    assert isinstance(got, np.ndarray)
    assert got.dtype == want.dtype
    assert got.shape == want.shape
    # These are all well conditioned: 1e-14 relative to max(1, |z|).
    assert match(got, want) <= 1e-14


def test_float32_is_solved_in_double():
    # numpy returns float32 for float32 input; velquorin returns float64
    # zeros of the float32 values taken exactly.
    p = np.array([1, -0.1, -2], dtype=np.float32)
    got = velquorin.roots(p)
    assert got.dtype == np.float64
    assert match(got, np.roots(p.astype(np.float64))) <= 1e-15


# Inputs numpy.roots rejects: velquorin.roots must raise the same exception
# type with the same message, as numpy does on this machine (numpy 1.24 on
# Debian 12: TypeError from its dispatch for anything not iterable).
REJECTED = [
    ("2-D", [[1, 2], [1, 3]]),
    ("2-D array", np.ones((3, 4))),
    ("one row", [[1, 0, -1]]),
    ("np.matrix", np.matrix([1.0, 0, -1])),
    ("3-D", np.zeros((2, 2, 2))),
    ("ragged", [[1, 2], [3]]),
    ("None", None),
    ("int", 5),
    ("float", 7.0),
    ("numpy scalar", np.float64(3)),
    ("0-d array", np.array(2.0)),
    ("object", object()),
    ("text", "abc"),
    ("dict", {1: 2}),
    ("complex objects", np.array([1, 1j, 0.5], dtype=object)),
    ("float16", np.array([1, 0, -1], dtype=np.float16)),
    ("long double", np.array([1, 0, -1], dtype=np.longdouble)),
    ("complex long double", np.array([1, 1j], dtype=np.clongdouble)),
    ("text with a leading zero", ["0", "1", "2"]),
]


def _raised(f, p):
    with np.errstate(all="ignore"):
        try:
            f(p)
        except Exception as e:  # noqa: BLE001 -- the exception is the result
            return type(e), str(e)
    return None


@pytest.mark.parametrize("p", [c[1] for c in REJECTED], ids=[c[0] for c in REJECTED])
def test_rejected_as_numpy_rejects(p):
    want = _raised(np.roots, p)
    assert want is not None, "numpy.roots accepts this input here"
    assert _raised(velquorin.roots, p) == want


def test_text_numbers_are_read_as_numpy_reads_them():
    assert match(velquorin.roots(["1", "0", "-1"]), [1, -1]) == 0


def test_scipy_signal_tf2zpk_fails_as_with_numpy(monkeypatch):
    # scipy divides each row of a 2-D numerator by its first entry before
    # calling roots: a rank-1 check is all that keeps a wrong answer out.
    signal = pytest.importorskip("scipy.signal")
    b, a = [[1, 2], [1, 3]], [1, 5, 6]
    with pytest.raises(ValueError) as numpy_error:
        signal.tf2zpk(b, a)
    monkeypatch.setattr(np, "roots", velquorin.roots)
    with pytest.raises(ValueError) as ours:
        signal.tf2zpk(b, a)
    assert str(ours.value) == str(numpy_error.value) == "Input must be a rank-1 array."
    # One numerator is solved as numpy solves it.
    z, p, k = signal.tf2zpk([1, 2], a)
    assert match(z, [-2]) == 0 and match(p, [-2, -3]) <= 1e-15 and k == 1


@pytest.mark.parametrize("order, key", [
    ("real_imag", lambda z: (z.real, z.imag)),
    ("modulus", lambda z: (abs(z), z.real, z.imag)),
])
def test_order(order, key):
    # The zeros at 0 of trailing zero coefficients are sorted among the
    # others; None keeps numpy's place for them, last.
    p = np.poly([2, -1, 1j, -1j, 0.5])
    p = np.concatenate((p, [0, 0]))
    got = velquorin.roots(p, order=order)
    assert list(got) == sorted(got, key=key)
    assert match(got, np.roots(p)) <= 1e-14
    assert list(velquorin.roots(p)[-2:]) == [0, 0]
    with pytest.raises(ValueError, match="order must be None or one of"):
        velquorin.roots(p, order="size")


def test_non_finite_constant_raises():
    # numpy returns [] for a lone inf; a non-finite coefficient is refused
    # wherever it is.
    for p in ([np.inf], [np.nan, 0]):
        with pytest.raises(ValueError, match="finite"):
            velquorin.roots(p)


def well_conditioned(rng):
    """Random real and complex polynomials whose zeros numpy.roots finds to
    near working precision: random coefficients of degree up to 40 (zeros
    near the unit circle) and products of a few well-separated zeros."""
    for n in (3, 8, 20, 40):
        yield rng.standard_normal(n + 1)
        yield rng.standard_normal(n + 1) + 1j * rng.standard_normal(n + 1)
    yield np.poly([0.5, -2, 3 + 1j, 3 - 1j])
    yield np.poly([1e-3, 1, 1e3])


def test_zeros_match_numpy_on_random_polynomials():
    rng = np.random.default_rng(11)
    for p in well_conditioned(rng):
        want, got = np.roots(p), velquorin.roots(p)
        # Tolerance: numpy's backward-stable eigenvalues on these are good
        # to about 1e-12 relative; 1e-10 leaves room and still catches any
        # wrong or missing zero.
        assert match(got, want) <= 1e-10, p


def test_proven_real_zeros_have_zero_imaginary_part():
    # x^3 - 1: the zero 1 is proven real, the pair is not real.
    z = velquorin.roots([1, 0, 0, -1])
    assert z.dtype == np.complex128
    real = z[z.imag == 0]
    assert real.shape == (1,) and abs(real[0] - 1) <= 1e-15
    # Twelve real zeros of a Chebyshev polynomial: a float64 array.
    t12 = np.polynomial.chebyshev.cheb2poly([0] * 12 + [1])[::-1]
    z = velquorin.roots(t12)
    assert z.dtype == np.float64 and z.shape == (12,)
    want = np.cos((2 * np.arange(12) + 1) * np.pi / 24)
    assert match(z, want) <= 1e-14
