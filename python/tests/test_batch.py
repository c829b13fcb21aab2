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
def test_find_zeros_batch_is_one_by_one(threads):
    polys = mixed_batch()
    got = velquorin.find_zeros(polys, threads=threads)
    assert isinstance(got, list) and len(got) == len(polys)
    for k, p in enumerate(polys):
        one = velquorin.find_zeros(p)
        assert got[k].status == one.status, k
        for name in ("zeros", "radius", "cluster"):
            assert same(getattr(got[k], name), getattr(one, name)), (k, name)


def test_roots_of_many_is_the_batch():
    # numpy.roots refuses 2-D input; roots takes it, and lists of
    # polynomials, as a batch.
    rows = np.random.default_rng(3).standard_normal((5, 7))
    for many in (rows, list(rows), [[1, -3, 2], [1, 0, 0, -8]]):
        got = velquorin.roots(many, threads=2)
        assert isinstance(got, list) and len(got) == len(many)
        assert all(same(g, velquorin.roots(np.asarray(r))) for g, r in zip(got, many))
    with pytest.raises(ValueError, match="polynomial 0: Input must be a rank-1 array."):
        velquorin.roots(np.ones((2, 2, 2)).tolist())


def test_rows_of_a_2d_array():
    rng = np.random.default_rng(2)
    rows = rng.standard_normal((50, 9))
    rows[3, :2] = 0  # leading zeros: a row of lower degree
    got = velquorin.roots_batch(rows, threads=2)
    assert all(same(g, velquorin.roots(r)) for g, r in zip(got, rows))
    assert got[3].shape == (6,)
    results = velquorin.find_zeros(rows, threads=2)
    assert [r.status for r in results[:4]] == [velquorin.Status.VERIFIED] * 3 + [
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
])
def test_batch_errors_name_the_polynomial(batch, error, text):
    with pytest.raises(error, match=text):
        velquorin.roots_batch(batch)


def test_find_zeros_batch_error_names_the_polynomial():
    # A non-finite row is a status there, a row of the wrong rank an error.
    with pytest.raises(ValueError, match="polynomial 2: Input must be a rank-1 array."):
        velquorin.find_zeros([[1, 2], [1, np.nan], [[1, 2]]])
    assert velquorin.find_zeros([[1, 2], [1, np.nan]])[1].status == velquorin.Status.NOT_FINITE


def test_negative_threads():
    with pytest.raises(ValueError, match="threads"):
        velquorin.roots_batch([[1, 2]], threads=-1)
