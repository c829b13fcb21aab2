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


def test_scalar_is_a_constant():
    # numpy 1.24's dispatch raises TypeError before its own atleast_1d.
    got = velquorin.roots(7.0)
    assert got.dtype == np.float64 and got.shape == (0,)


@pytest.mark.parametrize("p, numpy_error, error, text", [
    (np.zeros((2, 2, 2)), ValueError, ValueError, "Input must be a rank-1 array."),
    ([1, np.inf, 2], np.linalg.LinAlgError, velquorin.NonFiniteError, "finite"),
    ([np.nan, 1, 0], np.linalg.LinAlgError, velquorin.NonFiniteError, "finite"),
    ([1, complex(0, np.inf)], np.linalg.LinAlgError, velquorin.NonFiniteError, "finite"),
    (["a", "b"], ValueError, ValueError, "could not convert"),
], ids=["3-D", "inf", "nan leading", "complex inf", "strings"])
def test_same_exceptions(p, numpy_error, error, text):
    with pytest.raises(numpy_error), np.errstate(invalid="ignore"):
        np.roots(p)
    with pytest.raises(error, match=text) as info:
        velquorin.roots(p)
    # Caught by the clauses written for numpy.roots.
    assert isinstance(info.value, numpy_error)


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
