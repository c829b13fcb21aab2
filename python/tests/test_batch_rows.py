"""find_zeros_batch on the rows of a 2-D array (results as 2-D arrays) and
density: the same bits as one find_zeros call per row, bad rows padded,
and the zeros counted where they fall."""

import numpy as np
import pytest

import velquorin


def rows_with_bad_ones():
    """Random real and complex rows of degree 8, a leading zero, a NaN, a
    trailing zero and a double zero among them."""
    rng = np.random.default_rng(11)
    a = rng.standard_normal((40, 9)) + 1j * rng.standard_normal((40, 9))
    a[::2] = a[::2].real
    a[3, 0] = 0
    a[5, 4] = np.nan
    a[7, -1] = 0
    a[9] = np.poly([1, 1, 2, 3, -1, 1j, -1j, 0.5])
    return a


@pytest.mark.parametrize("threads", [1, 3, 0])
@pytest.mark.parametrize("options", [{}, {"order": "modulus"},
                                     {"region": velquorin.Region.unit_disk()}])
def test_rows_are_find_zeros_of_each_row(threads, options):
    a = rows_with_bad_ones()
    b = velquorin.find_zeros_batch(a, threads=threads, **options)
    assert len(b) == len(a) and b.zeros.shape == (40, 8) and b.zeros.dtype == np.complex128
    for k, row in enumerate(a):
        one = velquorin.find_zeros(row, **options)
        m = int(b.returned[k])
        assert b.status[k] == one.status and m == len(one.zeros), k
        for name in ("zeros", "radius", "cluster", "real", "in_region", "cluster_of"):
            got, want = getattr(b, name)[k, :m], getattr(one, name)
            assert np.array_equal(got.view(np.uint8) if got.dtype.kind == "f" else got,
                                  want.view(np.uint8) if want.dtype.kind == "f" else want) \
                or np.array_equal(got, want), (k, name)
        assert (b.sweeps[k], b.region_inside[k], b.region_undecided[k]) == (
            one.sweeps, one.region_inside, one.region_undecided), k
        # Padding past the zeros returned.
        assert np.isnan(b.zeros[k, m:]).all() and np.isnan(b.radius[k, m:]).all()
        assert not b.cluster[k, m:].any() and (b.cluster_of[k, m:] == -1).all()
        assert b[k].status == one.status and np.array_equal(b[k].zeros, one.zeros)
        # The row's cluster disks, whole: per zero in the arrays, as a list in b[k].
        assert b[k].clusters == one.clusters and np.array_equal(b[k].cluster_of, one.cluster_of), k
        for j in range(m):
            c = one.cluster_of[j]
            got = (b.cluster_centre[k, j], b.cluster_radius[k, j])
            assert got == (one.clusters[c].centre, one.clusters[c].radius) if c >= 0 \
                else np.isnan(got).all(), (k, j)
    assert b.status[3] == velquorin.Status.LEADING_ZERO
    assert b.status[5] == velquorin.Status.NOT_FINITE and b.returned[5] == 0
    assert b[9].clusters  # the double zero at 1


def test_same_bits_on_every_thread_count():
    a = np.random.default_rng(4).standard_normal((3000, 11))
    one = velquorin.find_zeros_batch(a, threads=1)
    for threads in (2, 7, 0):
        b = velquorin.find_zeros_batch(a, threads=threads)
        assert b.zeros.tobytes() == one.zeros.tobytes(), threads
        assert b.radius.tobytes() == one.radius.tobytes(), threads


@pytest.mark.parametrize("polys, error", [
    ([1, 2, 3], ValueError),
    (np.ones((2, 2, 2)), ValueError),
    (np.array([["a", "b"]]), TypeError),
])
def test_refused_input(polys, error):
    with pytest.raises(error):
        velquorin.find_zeros_batch(polys)
    with pytest.raises(ValueError, match="threads"):
        velquorin.find_zeros_batch([[1, 2]], threads=-1)


def test_empty_and_constant_rows():
    assert velquorin.find_zeros_batch(np.ones((0, 5))).zeros.shape == (0, 4)
    b = velquorin.find_zeros_batch(np.ones((3, 1)))
    assert b.zeros.shape == (3, 0) and (b.status == velquorin.Status.VERIFIED).all()


def test_density_counts_every_littlewood_zero():
    # Every zero of a polynomial with coefficients +-1 lies in 1/2 < |z| < 2,
    # inside the default window, so that all n 2^n are counted; none lies
    # in the disk |z| < 1/2 (the pixels wholly inside it count none).
    n = 10
    c = velquorin.density(ensemble="littlewood:%d" % n, size=(64, 64), chunk=100)
    assert c.shape == (64, 64) and c.dtype == np.uint64
    assert int(c.sum()) == n * 2 ** n
    assert not c[26:38, 26:38].any()
    assert c[26:38, 26:38].shape == (12, 12)


def test_density_against_a_histogram_of_the_zeros():
    rng = np.random.default_rng(5)
    a = rng.standard_normal((500, 7)) + 1j * rng.standard_normal((500, 7))
    window, size = (-1.5, 2.5, -1.0, 1.0), (40, 20)
    c = velquorin.density(a, window=window, size=size, chunk=64)
    z = np.concatenate([velquorin.find_zeros(p).zeros for p in a])
    h, _, _ = np.histogram2d(-z.imag, z.real, bins=(size[1], size[0]),
                             range=((-window[3], -window[2]), window[:2]))
    assert np.array_equal(c, h.astype(np.uint64))
    # Streamed in pieces of any size, the counts are the same.
    pieces = (a[k:k + 77] for k in range(0, len(a), 77))
    assert np.array_equal(velquorin.density(pieces, window=window, size=size), c)


@pytest.mark.parametrize("kwargs, text", [
    ({}, "either polys or ensemble"),
    ({"ensemble": "cubic:3"}, "unknown ensemble"),
    ({"ensemble": "littlewood:0"}, "from 1 to"),
    ({"ensemble": "littlewood:4", "count": 5}, "count does not apply"),
    ({"ensemble": "kac:4", "window": (1, 0, 0, 1)}, "window"),
    ({"polys": [[1, 2]], "count": 3}, "count applies"),
])
def test_density_refused(kwargs, text):
    with pytest.raises(ValueError, match=text):
        velquorin.density(**kwargs)


def test_random_ensembles_repeat_with_their_seed():
    for name in ("gauss:6", "kac:6", "weyl:6"):
        args = dict(ensemble=name, count=300, seed=2, size=32, window=(-9, 9, -9, 9))
        a = velquorin.density(**args)
        assert np.array_equal(a, velquorin.density(**args)), name
        assert not np.array_equal(a, velquorin.density(**dict(args, seed=3))), name


def test_weyl_zeros_spread_over_the_disk_of_radius_sqrt_n():
    # Weyl: nearly uniform in |z| < sqrt(n), so about a quarter of the zeros
    # in |z| < sqrt(n) / 2; Gauss: near the unit circle, nearly all there.
    n = 30
    r = np.sqrt(n)
    for name, low, high in (("weyl", 0.15, 0.35), ("gauss", 0.95, 1.0)):
        c = velquorin.density(ensemble="%s:%d" % (name, n), count=200, size=200,
                              window=(-2 * r, 2 * r, -2 * r, 2 * r))
        x = (np.arange(200) + 0.5) / 200 * 4 * r - 2 * r
        inner = (x[None, :] ** 2 + x[::-1, None] ** 2) < (r / 2) ** 2
        part = c[inner].sum() / (n * 200)
        assert low <= part <= high, (name, part)


def test_docstring_examples():
    import doctest
    from velquorin import _batch, _density
    for module in (_batch, _density):
        failed, attempted = doctest.testmod(module)
        assert attempted > 0 and failed == 0, module.__name__
