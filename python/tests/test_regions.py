"""find_zeros(p, region=..., order=...) and Result.real: what is proven
real, the zeros kept in a region and their counts, the orders, bad regions,
on polynomials whose zeros are known in closed form."""

import pickle

import numpy as np
import pytest

import velquorin
from velquorin import Placement, Realness, Region, Status

R, N, U = Realness.REAL, Realness.NONREAL, Realness.UNDECIDED


def from_zeros(zeros):
    return np.poly(zeros)


# (name, coefficients, realness of the zeros sorted by (re, im)).
REALNESS = [
    ("(z-1)(z-2)(z-3)", [1, -6, 11, -6], [R, R, R]),
    ("z^3 - 8", [1, 0, 0, -8], [N, N, R]),
    ("z^2 + 1", [1, 0, 1], [N, N]),
    # A pair 1e-9 off the axis: close, but never called real.
    ("z^2 + 1e-18", [1, 0, 1e-18], [N, N]),
    # A double zero on the axis: one cluster of two that meets the axis.
    ("(z-1)^2", [1, -2, 1], [U, U]),
    ("chebyshev 12", np.polynomial.chebyshev.cheb2poly([0] * 12 + [1])[::-1], [R] * 12),
    ("(z-2)(z^2+2z+5)", from_zeros([2, -1 + 2j, -1 - 2j]).real, [N, N, R]),
]


@pytest.mark.parametrize("p, want", [c[1:] for c in REALNESS], ids=[c[0] for c in REALNESS])
def test_realness(p, want):
    r = velquorin.find_zeros(p, order="real_imag")
    assert [Realness(x) for x in r.real] == want
    assert np.all(r.zeros[r.real == R].imag == 0)
    assert np.all(r.zeros[r.real == N].imag != 0)


def test_real_input_gives_exact_conjugate_pairs():
    rng = np.random.default_rng(14)
    for n in (7, 40, 101):
        z = velquorin.find_zeros(rng.standard_normal(n + 1)).zeros
        # The conjugates are the same multiset of values, to the bit.
        key = lambda w: (w.real, w.imag)
        assert sorted(z.tolist(), key=key) == sorted(np.conj(z).tolist(), key=key)


def test_roots_stays_float_for_proven_real_zeros():
    out = velquorin.roots([1, -6, 11, -6])
    assert out.dtype == np.float64 and sorted(out) == [1, 2, 3]


# (region, coefficients, zeros returned sorted by (re, im), inside, undecided).
REGIONS = [
    # Two zeros in the unit disk, two out.
    (Region.unit_disk(), from_zeros([0.5, 0.25j, -0.25j, 2, -3]), [-0.25j, 0.25j, 0.5], 3, 0),
    # Zeros on the unit circle: their disks cross it, undecided either way.
    (Region.unit_disk(), [1, 0, -1], [-1, 1], 0, 2),
    (Region.disk(2, 0.5), [1, -6, 11, -6], [2], 1, 0),
    (Region.real_axis(), [1, 0, 0, -8], [2], 1, 0),
    (Region.real_axis(), [1, -2, 1], [1, 1], 0, 2),
    (Region.rect(0, 3, -1, 1), [1, -6, 11, -6], [1, 2, 3], 2, 1),
    (Region.rect(-np.inf, np.inf, 1, 2), [1, 0, 0, -8], [-1 + 3**0.5 * 1j], 1, 0),
    (Region.half_plane("upper", 0.5), [1, 0, 0, -8], [-1 + 3**0.5 * 1j], 1, 0),
    (Region.half_plane("lower", 0.5), [1, 0, 0, -8], [-1 - 3**0.5 * 1j, 2], 2, 0),
    (Region.half_plane("right"), [1, 0, 0, -8], [2], 1, 0),
    (Region.half_plane("left", 1), [1, 0, 0, -8], [-1 - 3**0.5 * 1j, -1 + 3**0.5 * 1j], 2, 0),
    (Region.plane(), [1, 0, 1], [-1j, 1j], 2, 0),
]


@pytest.mark.parametrize("region, p, want, inside, undecided", REGIONS,
                         ids=["%r %d" % (c[0], k) for k, c in enumerate(REGIONS)])
def test_region_zeros_and_counts(region, p, want, inside, undecided):
    r = velquorin.find_zeros(p, region=region, order="real_imag")
    assert r.status in (Status.VERIFIED, Status.UNVERIFIED)
    assert len(r.zeros) == len(want)
    assert np.allclose(r.zeros, want, atol=1e-12)
    assert (r.region_inside, r.region_undecided) == (inside, undecided)
    assert np.count_nonzero(r.in_region == Placement.INSIDE) == inside
    assert r.radius.shape == r.cluster.shape == r.real.shape == r.in_region.shape


@pytest.mark.parametrize("region", [
    Region.disk(np.nan, 1), Region.disk(0, -1), Region.disk(0, np.nan),
    Region.disk(complex(np.inf, 0), 1), Region.rect(1, 0, 0, 1),
    Region.rect(0, 1, np.nan, 1), Region.half_plane("upper", np.nan),
])
def test_bad_region(region):
    r = velquorin.find_zeros([1, 0, -1], region=region)
    assert r.status == Status.BAD_REGION
    assert r.zeros.size == r.real.size == r.in_region.size == 0


def test_orders():
    rng = np.random.default_rng(5)
    p = rng.standard_normal(30) + 1j * rng.standard_normal(30)
    by_ri = velquorin.find_zeros(p, order="real_imag")
    keys = list(zip(by_ri.zeros.real, by_ri.zeros.imag))
    assert keys == sorted(keys)
    by_mod = velquorin.find_zeros(p, order="modulus")
    assert np.all(np.diff(np.abs(by_mod.zeros)) >= 0)
    found = velquorin.find_zeros(p)
    for r in (by_ri, by_mod):
        # The same zeros with their own radii, only permuted.
        perm = [int(np.flatnonzero(found.zeros == z)[0]) for z in r.zeros]
        assert sorted(perm) == list(range(len(p) - 1))
        assert np.array_equal(r.radius, found.radius[perm])
    # Equal moduli go by real part, then imaginary part.
    z = velquorin.find_zeros([1, 0, 0, 0, -1], order="modulus").zeros
    assert np.allclose(z, [-1, -1j, 1j, 1], atol=1e-15)


def test_batch_takes_region_and_order():
    polys = [[1, 0, 0, -8], [1, -6, 11, -6], [1, 0, -1]]
    region = Region.rect(0, 2.5, -1, 1)
    with pytest.warns(DeprecationWarning):
        batch = velquorin.find_zeros(polys, region=region, order="modulus", threads=2)
    for p, r in zip(polys, batch):
        one = velquorin.find_zeros(p, region=region, order="modulus")
        assert np.array_equal(r.zeros, one.zeros)
        assert (r.region_inside, r.region_undecided) == (one.region_inside, one.region_undecided)


@pytest.mark.parametrize("kwargs, error, match", [
    ({"order": "size"}, ValueError, "order"),
    ({"order": 1}, ValueError, "order"),
    ({"max_sweeps": -1}, ValueError, "max_sweeps"),
    ({"region": "unit_disk"}, TypeError, "Region"),
    ({"region": (0, 1)}, TypeError, "Region"),
])
def test_bad_arguments(kwargs, error, match):
    with pytest.raises(error, match=match):
        velquorin.find_zeros([1, 0, -1], **kwargs)


def test_region_values():
    with pytest.raises(ValueError, match="upper"):
        Region.half_plane("up")
    d = Region.disk(1 + 2j, 0.5)
    assert (d.shape, d.center, d.radius) == ("disk", 1 + 2j, 0.5)
    assert Region.half_plane("left", 2).bounds == (-np.inf, 2, -np.inf, np.inf)
    for region in (d, Region.real_axis(), Region.rect(0, 1, -np.inf, 0)):
        assert pickle.loads(pickle.dumps(region)) == region
        assert eval(repr(region), {"Region": Region, "inf": np.inf}) == region
    assert Region.unit_disk() != Region.disk(0, 2)
