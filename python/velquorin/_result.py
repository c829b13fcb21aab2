"""The result of velquorin.find_zeros and its status codes."""

import enum
import typing

import numpy as np

from . import _core

__all__ = ["Result", "Cluster", "Status", "Realness", "Placement"]


def core_enum(core):
    """An IntEnum with the names, values and documentation of one of _core's
    enums (exported from C++ with py::enum_): the C++ enum stays the one
    source, and the members are ints, so that ``r.real == Realness.REAL`` is
    a boolean mask and results pickle without the compiled module's types."""
    e = enum.IntEnum(core.__name__, [(name, int(value))
                                     for name, value in core.__members__.items()],
                     module="velquorin")
    e.__doc__ = core.__doc__
    return e


Status = core_enum(_core.Status)
Realness = core_enum(_core.Realness)
Placement = core_enum(_core.Placement)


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

    region : Region or None
        The region asked for (None: the whole plane); plots draw it.

    Results compare equal when every field is the same (arrays bit for bit,
    NaN equal to NaN), pickle, and show themselves in notebooks as the SVG
    drawing that ``vqroots --plot`` makes.
    """

    __slots__ = ("status", "zeros", "radius", "cluster", "sweeps", "solver_found",
                 "real", "in_region", "region_inside", "region_undecided", "region",
                 "clusters", "cluster_of")

    _ARRAYS = ("zeros", "radius", "cluster", "real", "in_region", "cluster_of")
    _SCALARS = ("status", "sweeps", "solver_found", "region_inside", "region_undecided",
                "region", "clusters")

    def __init__(self, status, zeros, radius, cluster, sweeps=0, solver_found=0,
                 real=None, in_region=None, region_inside=None, region_undecided=0,
                 region=None, clusters=(), cluster_of=None):
        self.status = Status(int(status))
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
        self.region = region
        self.clusters = [Cluster(int(m), complex(c), float(r)) for m, c, r in clusters]
        self.cluster_of = np.asarray(np.full(n, -1) if cluster_of is None else cluster_of,
                                     dtype=np.int64)

    @property
    def degree(self):
        """The number of zeros returned."""
        return len(self.zeros)

    @property
    def verified(self):
        """True when every zero sits alone in its disk."""
        return self.status == Status.VERIFIED

    def __eq__(self, other):
        if not isinstance(other, Result):
            return NotImplemented
        return (all(getattr(self, f) == getattr(other, f) for f in self._SCALARS) and
                all(_same(getattr(self, f), getattr(other, f)) for f in self._ARRAYS))

    __hash__ = None  # the arrays are mutable

    def __reduce__(self):
        return (Result, (int(self.status), self.zeros, self.radius, self.cluster,
                         self.sweeps, self.solver_found, self.real, self.in_region,
                         self.region_inside, self.region_undecided, self.region,
                         [tuple(c) for c in self.clusters], self.cluster_of))

    def _repr_svg_(self):
        """The drawing of ``vqroots --plot`` (the same writer), for notebooks."""
        label = "a polynomial of degree %d" % self.degree
        return _core.svg(self.zeros, self.radius, self.cluster.astype(np.int32), label)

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


def _same(a, b):
    """Equal shapes and values, NaN equal to NaN, and -0.0 told from 0.0, so
    that equal results are the same bits."""
    if a.shape != b.shape or a.dtype != b.dtype:
        return False
    return a.tobytes() == b.tobytes()
