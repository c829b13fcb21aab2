"""Many polynomials of one degree as rows of a 2-D array, their results as
2-D arrays (find_zeros_batch), and the density of their zeros (density)."""

import numpy as np

from . import _core
from ._options import DEFAULT_MAX_SWEEPS
from ._options import make_options as _options
from ._result import Result, Status

__all__ = ["BatchResult", "find_zeros_batch"]


class BatchResult:
    """The results of :func:`find_zeros_batch`: one row per polynomial.

    Attributes
    ----------
    status : ndarray of int32, shape (m,)
        The :class:`Status` of each row, as its integer value.
    returned : ndarray of int32, shape (m,)
        The zeros returned in each row: the degree n, unless the status has
        no zeros (then 0) or `region` left some out.
    zeros : ndarray of complex128, shape (m, n)
        Row k holds ``find_zeros(polys[k]).zeros``, then NaN + NaN j up to n.
    radius : ndarray of float64, shape (m, n)
        The radii, NaN past ``returned[k]``.
    cluster : ndarray of int32, shape (m, n)
        The cluster sizes, 0 past ``returned[k]``.
    real, in_region : ndarray of int8, shape (m, n)
        :class:`Realness` and :class:`Placement` values, 0 (UNDECIDED) past
        ``returned[k]``.
    region_inside, region_undecided, sweeps : ndarray of int32, shape (m,)
        As in :class:`Result`, per row.
    cluster_of : ndarray of int32, shape (m, n)
        As in :class:`Result`: the index of each zero's cluster in its row's
        clusters, -1 for none (and past ``returned[k]``).
    cluster_centre, cluster_radius : ndarrays of complex128 and float64, shape (m, n)
        The centre and radius of that cluster's disk, NaN for none.  Row k's
        clusters are its ids 0, 1, ..., each of size the count of its zeros.

    ``len(b)`` is m; ``b[k]`` is row k as a :class:`Result`, the same as
    ``find_zeros(polys[k])`` with the same options.
    """

    __slots__ = ("status", "returned", "zeros", "radius", "cluster", "real",
                 "in_region", "region_inside", "region_undecided", "sweeps",
                 "cluster_of", "cluster_centre", "cluster_radius")

    def __init__(self, status, returned, zeros, radius, cluster, real, in_region,
                 region_inside, region_undecided, sweeps, cluster_of=None,
                 cluster_centre=None, cluster_radius=None):
        self.status = status
        self.returned = returned
        self.zeros = zeros
        self.radius = radius
        self.cluster = cluster
        self.real = real
        self.in_region = in_region
        self.region_inside = region_inside
        self.region_undecided = region_undecided
        self.sweeps = sweeps
        # (Made without them, as by a pickle of the release before: no
        # clusters.)
        shape = np.shape(zeros)
        self.cluster_of = np.full(shape, -1, np.int32) if cluster_of is None else cluster_of
        self.cluster_centre = (np.full(shape, np.nan, np.complex128)
                               if cluster_centre is None else cluster_centre)
        self.cluster_radius = (np.full(shape, np.nan) if cluster_radius is None
                               else cluster_radius)

    def __len__(self):
        return len(self.status)

    def __getitem__(self, k):
        k = range(len(self))[k]
        m = int(self.returned[k])
        of = self.cluster_of[k, :m]
        clusters = []
        for c in range(int(of.max()) + 1 if m else 0):
            j = int(np.argmax(of == c))
            clusters.append((int(np.count_nonzero(of == c)), self.cluster_centre[k, j],
                             self.cluster_radius[k, j]))
        return Result(int(self.status[k]), self.zeros[k, :m].copy(),
                      self.radius[k, :m].copy(), self.cluster[k, :m], int(self.sweeps[k]),
                      0, self.real[k, :m].copy(), self.in_region[k, :m].copy(),
                      int(self.region_inside[k]), int(self.region_undecided[k]),
                      clusters=clusters, cluster_of=of.copy())

    @property
    def verified(self):
        """Boolean mask of the rows whose zeros are each alone in a disk."""
        return self.status == Status.VERIFIED

    def __reduce__(self):
        return (BatchResult, tuple(getattr(self, f) for f in self.__slots__))

    def __repr__(self):
        counts = {s.name: int(np.count_nonzero(self.status == s)) for s in Status}
        shown = ", ".join("%s=%d" % kv for kv in counts.items() if kv[1])
        return "BatchResult(rows=%d, degree=%d, %s)" % (
            len(self), self.zeros.shape[1], shown or "empty")


def find_zeros_batch(polys, *, max_sweeps=DEFAULT_MAX_SWEEPS, threads=0, region=None,
                     order=None):
    """
    ``find_zeros`` for each row of a 2-D array, the results as 2-D arrays.

    Parameters
    ----------
    polys : array_like, shape (m, n + 1)
        One polynomial per row, highest power first, all of one length.
        Converted to complex128.  As in `find_zeros`, nothing is stripped:
        a row whose first coefficient is 0 has the status LEADING_ZERO, one
        with an infinite or NaN coefficient NOT_FINITE.
    max_sweeps, region, order
        As for `find_zeros`.
    threads : int, optional
        Threads to solve on; 0 (the default) means one per core.  The GIL
        is released while solving, and the solving threads write the rows
        of the result arrays themselves: no Python object is made per
        polynomial.

    Returns
    -------
    BatchResult
        ``b.zeros[k, :b.returned[k]]`` and the other rows are what
        ``find_zeros(polys[k], ...)`` returns, to the bit, for any
        `threads`.

    Raises
    ------
    ValueError
        When `polys` is not 2-D, for a negative `max_sweeps` or `threads`,
        or an unknown `order`.

    Examples
    --------
    >>> import velquorin
    >>> b = velquorin.find_zeros_batch([[1, -3, 2], [1, 0, -4], [0, 1, 1]])
    >>> b.zeros.real
    array([[ 1.,  2.],
           [ 2., -2.],
           [nan, nan]])
    >>> [velquorin.Status(s).name for s in b.status]
    ['VERIFIED', 'VERIFIED', 'LEADING_ZERO']
    """
    opt = _options(max_sweeps, threads, region, order)
    a = np.asarray(polys)  # an np.matrix becomes the 2-D array it is
    if a.ndim != 2:
        raise ValueError("find_zeros_batch takes a 2-D array: one polynomial per row, "
                         "all of one length")
    if not issubclass(a.dtype.type, (np.number, np.bool_)):
        raise TypeError("the coefficients must be numbers")
    a = np.ascontiguousarray(a, dtype=np.complex128)
    return BatchResult(**_core.find_zeros_rows(a, opt))
