"""velquorin.find_zeros: the radii hold the zeros mpmath computes from the
same doubles, the statuses, and the result object (repr, pickle)."""

import pickle

import mpmath
import numpy as np
import pytest

import velquorin
from velquorin import Status

from helpers import reference_zeros


def wilkinson(n):
    return np.poly(np.arange(1, n + 1))  # integers, exact in double


def chebyshev(n):
    return np.polynomial.chebyshev.cheb2poly([0] * n + [1])[::-1]


def random_complex(n, seed):
    rng = np.random.default_rng(seed)
    return rng.standard_normal(n + 1) + 1j * rng.standard_normal(n + 1)


# Families with known trouble: large coefficients and close real zeros
# (Wilkinson), zeros on a circle, zeros crowding at the ends of [-1, 1]
# (Chebyshev), coefficients spread over 2^±200, random complex ones.
FAMILIES = [
    ("wilkinson 12", wilkinson(12)),
    ("unity 16", [1] + [0] * 15 + [-1]),
    ("chebyshev 15", chebyshev(15)),
    ("spread magnitudes", [2.0**-200, 3, 0, -1, 5, 2.0**100]),
    ("random complex 25", random_complex(25, 3)),
    ("trailing zeros", [1, 2, 3, 0, 0]),
]


def components(zeros, radius):
    """Groups of the indices of overlapping disks (connected components)."""
    n = len(zeros)
    group = list(range(n))

    def root(k):
        while group[k] != k:
            k = group[k]
        return k
    for i in range(n):
        for j in range(i + 1, n):
            if abs(zeros[i] - zeros[j]) <= radius[i] + radius[j]:
                group[root(i)] = root(j)
    out = {}
    for k in range(n):
        out.setdefault(root(k), []).append(k)
    return list(out.values())


@pytest.mark.parametrize("p", [f[1] for f in FAMILIES], ids=[f[0] for f in FAMILIES])
def test_disks_hold_the_reference_zeros(p):
    r = velquorin.find_zeros(p)
    assert r.status in (Status.VERIFIED, Status.UNVERIFIED)
    assert r.zeros.shape == r.radius.shape == r.cluster.shape == (len(p) - 1,)
    refs = reference_zeros(p)
    with mpmath.workdps(60):
        # A group of m overlapping disks holds exactly m reference zeros,
        # and cluster[k] is the size of the group of k.  The distances are
        # computed in mpmath, where the doubles are exact.
        disks = [(mpmath.mpc(z.real, z.imag), mpmath.mpf(rad))
                 for z, rad in zip(r.zeros, r.radius)]
        held = 0
        for group in components(r.zeros, r.radius):
            assert all(r.cluster[k] == len(group) for k in group)
            count = sum(any(abs(w - disks[k][0]) <= disks[k][1] for k in group)
                        for w in refs)
            assert count == len(group), [r.zeros[k] for k in group]
            held += count
    assert held == len(refs)


def test_cluster_of_a_double_zero():
    # (z - 1)^2 (z + 2): the two disks about 1 overlap; their union holds 1.
    r = velquorin.find_zeros([1, 0, -3, 2])
    assert r.status == Status.UNVERIFIED
    near_one = np.abs(r.zeros - 1) < 1e-6
    assert near_one.sum() == 2
    assert list(r.cluster[near_one]) == [2, 2] and list(r.cluster[~near_one]) == [1]
    assert np.any(np.abs(r.zeros[near_one] - 1) <= r.radius[near_one])


# Products of exact factors: (zero, multiplicity) pairs, real and complex.
PRODUCTS = [
    ("(z-1)^3 (z+1)^3", [(1, 3), (-1, 3)]),
    ("(z+1)^7 (z-1)^6 (z-2)", [(-1, 7), (1, 6), (2, 1)]),
    ("(z-i)^4 (z-1-i)^3 (z+2)^2", [(1j, 4), (1 + 1j, 3), (-2, 2)]),
]


@pytest.mark.parametrize("zeros", [z for _, z in PRODUCTS], ids=[n for n, _ in PRODUCTS])
def test_multiple_zeros_counted_with_a_proven_disk(zeros):
    # Each multiple zero: m approximations nearest it (as numpy.roots has
    # them), one cluster of size m whose disk holds it and no other zero,
    # and a centre close to it.
    p = np.poly([z for z, m in zeros for _ in range(m)])
    known = np.array([z for z, _ in zeros])
    r = velquorin.find_zeros(p)
    for name, found in (("velquorin", r.zeros), ("numpy", np.roots(p))):
        nearest = np.argmin(np.abs(found[:, None] - known[None, :]), axis=1)
        assert [int((nearest == j).sum()) for j in range(len(zeros))] == \
            [m for _, m in zeros], name
    assert len(r.clusters) == sum(m > 1 for _, m in zeros)
    for z, m in zeros:
        if m == 1:
            continue
        (c,) = [c for c in r.clusters if abs(c.centre - z) <= c.radius]
        assert c.size == m and abs(c.centre - z) < 1e-12
        assert all(abs(c.centre - w) > c.radius for w in known if w != z)
        members = r.cluster_of == r.clusters.index(c)
        assert members.sum() == m and np.all(r.cluster[members] == m)


@pytest.mark.parametrize("p, status", [
    ([], Status.LEADING_ZERO),
    ([0, 1, 2], Status.LEADING_ZERO),
    ([1, np.nan, 2], Status.NOT_FINITE),
    ([np.inf], Status.NOT_FINITE),
    ([4], Status.VERIFIED),
])
def test_statuses_without_zeros(p, status):
    r = velquorin.find_zeros(p)
    assert r.status == status
    assert r.zeros.size == r.radius.size == r.cluster.size == 0


def test_max_sweeps():
    p = random_complex(30, 5)
    assert velquorin.find_zeros(p, max_sweeps=0).sweeps == 0
    full = velquorin.find_zeros(p)
    assert 0 < full.sweeps <= velquorin.DEFAULT_MAX_SWEEPS
    with pytest.raises(ValueError, match="max_sweeps"):
        velquorin.find_zeros(p, max_sweeps=-1)
    with pytest.raises(ValueError, match="rank"):
        velquorin.find_zeros(np.ones((2, 2, 2)))


def test_result_pickles_and_reads():
    r = velquorin.find_zeros([1, 0, -3, 2], order="real_imag")
    back = pickle.loads(pickle.dumps(r))
    assert back.status is r.status
    for name in ("zeros", "radius", "cluster", "real", "in_region", "cluster_of"):
        a, b = getattr(r, name), getattr(back, name)
        assert a.dtype == b.dtype and np.array_equal(a, b)
    assert (back.sweeps, back.solver_found, back.region_inside, back.region_undecided) == \
        (r.sweeps, r.solver_found, r.region_inside, r.region_undecided)
    assert back.clusters == r.clusters and len(r.clusters) == 1
    text = repr(r).replace("\n", "")
    assert text.startswith("Result(status=UNVERIFIED, degree=3,")
    assert "radius=array([" in text and "cluster=array([1, 2, 2])" in text
    assert "real=array([1, 0, 0], dtype=int8)" in text


def test_version_is_the_projects():
    import re
    from pathlib import Path
    top = Path(__file__).resolve().parents[2] / "CMakeLists.txt"
    want = re.search(r"project\(velquorin VERSION ([0-9.]+)", top.read_text()).group(1)
    assert velquorin.__version__ == want


@pytest.mark.parametrize("p, threads", [(random_complex(1500, 4), 4),
                                        (np.poly(np.arange(1, 9).repeat(2)), 1),
                                        ([1, 0, 0, 0], 1)],
                         ids=["complex 1500, 4 threads", "real, double zeros", "z^3"])
def test_progress_reports(p, threads):
    # Sane and monotone, from the calling thread only, the last one with the
    # result's sweeps; the same bits as without progress.
    import threading
    seen = []
    caller = threading.get_ident()

    def progress(report):
        assert threading.get_ident() == caller
        seen.append(report)

    r = velquorin.find_zeros(p, threads=threads, progress=progress)
    plain = velquorin.find_zeros(p, threads=threads)
    for name in ("zeros", "radius", "cluster", "real"):
        assert getattr(r, name).tobytes() == getattr(plain, name).tobytes(), name
    assert (r.status, r.sweeps) == (plain.status, plain.sweeps)
    n = len(p) - 1
    assert seen and all(isinstance(x, velquorin.Progress) for x in seen)
    assert seen[-1].stage == "order" and seen[-1].sweeps == r.sweeps
    for a, b in zip(seen, seen[1:]):
        assert (b.step, b.sweeps) >= (a.step, a.sweeps) and b.sweeps >= a.sweeps
        if a.step == b.step:
            assert b.converged >= a.converged
    assert all(x.degree == n and 0 <= x.converged <= n for x in seen)


def test_progress_exception_ends_the_solve():
    class Stop(Exception):
        pass

    def progress(report):
        if report.sweeps >= 2:
            raise Stop(report.stage)

    p = random_complex(300, 5)
    with pytest.raises(Stop):
        velquorin.find_zeros(p, progress=progress)
    with pytest.raises(KeyboardInterrupt):
        velquorin.find_zeros(p, progress=lambda r: (_ for _ in ()).throw(KeyboardInterrupt))
    assert velquorin.find_zeros(p).status == Status.VERIFIED
    with pytest.raises(TypeError, match="progress must be callable"):
        velquorin.find_zeros(p, progress=3)
    with pytest.raises(ValueError, match="one polynomial"):
        velquorin.find_zeros(np.ones((2, 3)), progress=print)
    if velquorin.HAVE_PRECISE:
        with pytest.raises(ValueError, match="progress do not apply with digits"):
            velquorin.find_zeros([1, 0, -2], digits=30, progress=print)
