"""The result of velquorin.find_zeros and its status codes."""

import enum
import typing

import numpy as np

__all__ = ["Result", "Cluster", "Status", "Realness", "Placement"]


class Status(enum.IntEnum):
    """Outcome of :func:`velquorin.find_zeros` (the C++ codes of vq::status).

    VERIFIED
        Every zero found, each in a disk that holds exactly one zero, a
        simple one (``cluster`` is 1 throughout).
    UNVERIFIED
        Every zero found, but some disks overlap others: a multiple zero or
        a cluster of zeros.  A connected group of m overlapping disks still
        holds exactly m zeros, counted with multiplicity.
    LEADING_ZERO
        No coefficients, or the first one is 0: no zeros are returned.
    NOT_FINITE
        A coefficient has an infinite or NaN part: no zeros are returned.
    BAD_REGION
        The region asked for is not one (a NaN or infinite center, a
        negative or NaN radius, a NaN bound, a lower bound above the upper
        one): no zeros are returned.
    """

    VERIFIED = 0
    UNVERIFIED = 1
    LEADING_ZERO = 2
    NOT_FINITE = 3
    BAD_REGION = 4


class Realness(enum.IntEnum):
    """What is proven about the imaginary part of a zero (``Result.real``).

    UNDECIDED
        Its disk, or the group of overlapping disks it belongs to, meets the
        real axis, and nothing more is proven (a multiple zero on the axis,
        or a pair too close to it to tell).
    REAL
        Its disk holds exactly one zero and that zero is real; the returned
        zero then has imaginary part exactly 0.
    NONREAL
        Its disk and every disk of its group miss the real axis.
    """

    UNDECIDED = 0
    REAL = 1
    NONREAL = 2


class Placement(enum.IntEnum):
    """Whether a returned zero lies in the region asked for
    (``Result.in_region``).

    INSIDE
        Proven: its disk and every disk of its group lie in the region (for
        the real axis: the zero is proven real).
    UNDECIDED
        Its group has disks inside and outside, or one crossing the
        boundary: the zeros there may lie either way.
    """

    UNDECIDED = 0
    INSIDE = 1


class Cluster(typing.NamedTuple):
    """A cluster of zeros with a proven disk: ``abs(z - centre) <= radius``
    holds exactly ``size`` zeros of the polynomial, counted with
    multiplicity."""
    size: int
    centre: complex
    radius: float


class Result:
    """Zeros of one polynomial with an error radius for each.

    Attributes
    ----------
    status : Status
        How the search ended; see :class:`Status`.
    zeros : ndarray of complex128, shape (degree,)
        The zeros, empty unless the status is VERIFIED or UNVERIFIED.  First
        a 0 for each trailing zero coefficient, then the others, in no
        particular order.
    radius : ndarray of float64, shape (degree,)
        ``abs(z - zeros[k]) <= radius[k]`` is a disk about each zero.  The
        disks together hold every zero of the polynomial whose coefficients
        are the given doubles taken exactly, and a connected group of m
        overlapping disks holds exactly m of them, counted with
        multiplicity.  ``inf`` where no bound could be formed.
    cluster : ndarray of int64, shape (degree,)
        The number of disks in the group of disk k; 1 means that disk k
        holds exactly one zero, a simple one.
    clusters : list of Cluster
        The clusters of zeros with a proven disk of their own: the m
        approximations of an m-fold zero (or of m zeros close together),
        with ``size`` m, their ``centre`` (the mean refined by Newton's
        method on the (m-1)-th derivative) and a ``radius`` such that
        ``abs(z - centre) <= radius`` holds exactly m zeros.
    cluster_of : ndarray of int64, shape (degree,)
        The index in ``clusters`` of the cluster of each zero, -1 for a
        zero in none.
    real : ndarray of int8, shape (degree,)
        The :class:`Realness` of each zero, as its integer value (so that
        ``r.real == Realness.REAL`` is a boolean mask).  For real
        coefficients the zeros come in exact conjugate pairs and a zero
        proven real has imaginary part exactly 0; for complex coefficients
        only a zero alone at the origin is proven real.
    in_region : ndarray of int8, shape (degree,)
        The :class:`Placement` of each zero returned in the region asked
        for (INSIDE throughout for the whole plane).
    region_inside, region_undecided : int
        The polynomial has at least ``region_inside`` and at most
        ``region_inside + region_undecided`` zeros in the region, counted
        with multiplicity: the counts of INSIDE and UNDECIDED in
        ``in_region``.
    sweeps : int
        Simultaneous iteration sweeps made while polishing.
    solver_found : int
        Starting points that came from the underlying zero finder (the rest
        came from the Newton polygon).
    """

    __slots__ = ("status", "zeros", "radius", "cluster", "sweeps", "solver_found",
                 "real", "in_region", "region_inside", "region_undecided",
                 "clusters", "cluster_of")

    def __init__(self, status, zeros, radius, cluster, sweeps=0, solver_found=0,
                 real=None, in_region=None, region_inside=None, region_undecided=0,
                 clusters=(), cluster_of=None):
        self.status = Status(status)
        self.zeros = np.asarray(zeros, dtype=np.complex128)
        self.radius = np.asarray(radius, dtype=np.float64)
        self.cluster = np.asarray(cluster, dtype=np.int64)
        self.sweeps = int(sweeps)
        self.solver_found = int(solver_found)
        n = len(self.zeros)
        # Defaults for a Result made by hand: nothing proven real, every
        # zero inside the whole plane.
        self.real = np.asarray(np.zeros(n) if real is None else real, dtype=np.int8)
        self.in_region = np.asarray(np.ones(n) if in_region is None else in_region,
                                    dtype=np.int8)
        self.region_inside = n if region_inside is None else int(region_inside)
        self.region_undecided = int(region_undecided)
        self.clusters = [Cluster(int(s), complex(c), float(r)) for s, c, r in clusters]
        self.cluster_of = np.asarray(np.full(n, -1) if cluster_of is None else cluster_of,
                                     dtype=np.int64)

    @classmethod
    def _from_core(cls, t):
        (status, zeros, radius, cluster, solver_found, sweeps, real, in_region,
         inside, undecided, cluster_of, csize, ccentre, cradius) = t
        return cls(status, zeros, radius, cluster, sweeps, solver_found,
                   real, in_region, inside, undecided,
                   zip(csize.tolist(), ccentre.tolist(), cradius.tolist()), cluster_of)

    @property
    def degree(self):
        """The number of zeros returned."""
        return len(self.zeros)

    @property
    def verified(self):
        """True when every zero sits alone in its disk."""
        return self.status == Status.VERIFIED

    def __reduce__(self):
        return (Result, (int(self.status), self.zeros, self.radius, self.cluster,
                         self.sweeps, self.solver_found, self.real, self.in_region,
                         self.region_inside, self.region_undecided,
                         [tuple(c) for c in self.clusters], self.cluster_of))

    def __repr__(self):
        pad = "\n       "
        def field(name, a):
            return name + "=" + repr(a).replace("\n", pad + " " * (len(name) + 1))
        with np.printoptions(threshold=12, edgeitems=3):
            return self._repr(pad, field)

    def _repr(self, pad, field):
        return ("Result(status=%s, degree=%d, sweeps=%d," % (self.status.name, self.degree, self.sweeps)
                + pad + field("zeros", self.zeros) + ","
                + pad + field("radius", self.radius) + ","
                + pad + field("cluster", self.cluster) + ","
                + pad + field("real", self.real)
                + ("," + pad + "clusters=" + repr(self.clusters) if self.clusters else "")
                + (", region_inside=%d, region_undecided=%d"
                   % (self.region_inside, self.region_undecided)) + ")")
