"""Batches: the same bits as one call per polynomial, whatever the number of
threads, from 2-D arrays and ragged lists, and from a Python thread pool."""

from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import velquorin


def same(a, b):
    return a.dtype == b.dtype and a.shape == b.shape and np.array_equal(a, b)


def mixed_batch():
    """Ragged: random real and complex polynomials of degrees 1 to 60, with
    a constant, an all-zero row, leading and trailing zeros among them."""
    rng = np.random.default_rng(7)
    polys = []
    for n in list(range(1, 12)) + [30, 60]:
        polys.append(rng.standard_normal(n + 1))
        polys.append(rng.standard_normal(n + 1) + 1j * rng.standard_normal(n + 1))
    polys += [[3.0], [0.0, 0.0], [0, 0, 1, -2, 0], np.array([1, 0, -9], dtype=np.int32)]
    return polys


@pytest.mark.parametrize("threads", [1, 3, 0])
def test_roots_batch_is_one_by_one(threads):
    polys = mixed_batch()
    got = velquorin.roots_batch(polys, threads=threads)
    assert len(got) == len(polys)
    for k, p in enumerate(polys):
        assert same(got[k], velquorin.roots(p)), k


@pytest.mark.parametrize("threads", [1, 4])
def test_find_zeros_of_many_is_deprecated_and_one_by_one(threads):
    # The old spelling still works for this release, ragged lists included,
    # each result the bits of a call on its own.
    polys = mixed_batch()
    with pytest.warns(DeprecationWarning, match="find_zeros_batch"):
        got = velquorin.find_zeros(polys, threads=threads)
    assert isinstance(got, list) and len(got) == len(polys)
    for k, p in enumerate(polys):
        assert got[k] == velquorin.find_zeros(p), k


def test_matrix_is_a_2d_array():
    # An np.matrix is the 2-D array it is: rows, not one polynomial.
    m = np.matrix([[1.0, -3, 2], [1, 0, -4]])
    a = np.asarray(m)
    assert all(same(x, y) for x, y in zip(velquorin.roots_batch(m), velquorin.roots_batch(a)))
    bm, ba = velquorin.find_zeros_batch(m), velquorin.find_zeros_batch(a)
    assert all(bm[k] == ba[k] for k in range(len(a)))
    assert velquorin.find_zeros_batch(np.matrix([1.0, 0, -1]))[0] == velquorin.find_zeros([1, 0, -1])


def test_rows_of_a_2d_array():
    rng = np.random.default_rng(2)
    rows = rng.standard_normal((50, 9))
    rows[3, :2] = 0  # leading zeros: a row of lower degree
    got = velquorin.roots_batch(rows, threads=2)
    assert all(same(g, velquorin.roots(r)) for g, r in zip(got, rows))
    assert got[3].shape == (6,)
    results = velquorin.find_zeros_batch(rows, threads=2)
    assert [results[k].status for k in range(4)] == [velquorin.Status.VERIFIED] * 3 + [
        velquorin.Status.LEADING_ZERO]


def test_python_threads_give_the_same_bits():
    # The GIL is released while solving; calls from a pool of Python
    # threads must not disturb each other.
    polys = [p for p in mixed_batch() if np.ndim(p) == 1] * 4
    serial = [velquorin.roots(p) for p in polys]
    with ThreadPoolExecutor(max_workers=6) as pool:
        parallel = list(pool.map(velquorin.roots, polys))
    assert all(same(a, b) for a, b in zip(serial, parallel))


@pytest.mark.parametrize("batch, error, text", [
    ([[1, 2], [1, np.nan]], velquorin.NonFiniteError, "polynomial 1: .*finite"),
    ([[1, 2], [[1, 2]]], ValueError, "polynomial 1: Input must be a rank-1 array."),
    (np.ones((2, 2, 2)), ValueError, "2-D array"),
    ([1, 0, -1], ValueError, "polynomial 0 is a single number; for one polynomial call roots"),
    ([[1, 2], None], TypeError, "polynomial 1: dispatcher"),
    (None, TypeError, "sequence of polynomials"),
])
def test_batch_errors_name_the_polynomial(batch, error, text):
    with pytest.raises(error, match=text):
        velquorin.roots_batch(batch)


def test_find_zeros_of_many_error_names_the_polynomial():
    # A non-finite row is a status there, a row of the wrong rank an error.
    with pytest.warns(DeprecationWarning):
        with pytest.raises(ValueError, match="polynomial 2: Input must be a rank-1 array."):
            velquorin.find_zeros([[1, 2], [1, np.nan], [[1, 2]]])
        got = velquorin.find_zeros([[1, 2], [1, np.nan]])
    assert got[1].status == velquorin.Status.NOT_FINITE


# Every entry point checks its options in one place, before anything else
# (a constant that needs no solving included).
ENTRIES = [
    lambda **kw: velquorin.roots([3.0], **kw),
    lambda **kw: velquorin.roots([1, 0, -1], **kw),
    lambda **kw: velquorin.roots_batch([[1, 2]], **kw),
    lambda **kw: velquorin.find_zeros([1, 2], **kw),
    lambda **kw: velquorin.find_zeros_batch([[1, 2]], **kw),
]


@pytest.mark.parametrize("entry", ENTRIES, ids=["roots const", "roots", "roots_batch",
                                                 "find_zeros", "find_zeros_batch"])
@pytest.mark.parametrize("threads, error", [(-1, ValueError), (2**40, ValueError),
                                             (1.5, TypeError), ("2", TypeError)])
def test_threads_are_checked_the_same_everywhere(entry, threads, error):
    with pytest.raises(error, match="threads" if error is ValueError else ""):
        entry(threads=threads)


def test_threads_split_one_large_polynomial_with_the_same_bits():
    # From degree 1000 on, the sweeps of one polynomial are split over the
    # threads asked for; the bits must not depend on how many.
    p = np.random.default_rng(5).standard_normal(1201) * (1 + 1j)
    one = velquorin.find_zeros(p, threads=1)
    assert velquorin.find_zeros(p, threads=4) == one
    assert same(velquorin.roots(p, threads=3), velquorin.roots(p, threads=1))
