"""velquorin under Dask: a bag of polynomials mapped through velquorin.roots
and velquorin.find_zeros on a local cluster of two worker processes gives
the bits of a local call (results travel back pickled)."""

import numpy as np
import pytest

import velquorin

dask_bag = pytest.importorskip("dask.bag", reason="dask (python3-dask) is not installed")
distributed = pytest.importorskip("distributed",
                                  reason="dask.distributed (python3-distributed) is not installed")

TIMEOUT = 120  # seconds for the whole computation; it takes a few
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster, timeout=TIMEOUT) as c:
        yield c


def polynomials():
    rng = np.random.default_rng(42)
    polys = [rng.standard_normal(n + 1) for n in range(2, 40, 3)]
    polys += [rng.standard_normal(21) + 1j * rng.standard_normal(21), [0, 1, -1, 0], [5.0]]
    return polys


def test_bag_of_roots_matches_local(client):
    polys = polynomials()
    bag = dask_bag.from_sequence(polys, npartitions=4).map(velquorin.roots)
    got = client.compute(bag).result(timeout=TIMEOUT)
    want = [velquorin.roots(p) for p in polys]
    assert len(got) == len(want)
    for g, w in zip(got, want):
        assert g.dtype == w.dtype and np.array_equal(g, w)
    # The cluster had its two worker processes.
    pids = client.run(lambda: __import__("os").getpid())
    assert len(pids) == 2


def test_bag_of_results_matches_local(client):
    polys = polynomials()
    bag = dask_bag.from_sequence(polys, npartitions=3).map(velquorin.find_zeros)
    got = client.compute(bag).result(timeout=TIMEOUT)
    for g, p in zip(got, polys):
        w = velquorin.find_zeros(p)
        assert isinstance(g, velquorin.Result) and g.status == w.status
        assert np.array_equal(g.zeros, w.zeros) and np.array_equal(g.radius, w.radius)
        assert np.array_equal(g.cluster, w.cluster)
