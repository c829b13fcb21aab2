"""The result of velquorin.find_zeros and its status codes."""

import enum

import numpy as np

__all__ = ["Result", "Status"]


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
    """

    VERIFIED = 0
    UNVERIFIED = 1
    LEADING_ZERO = 2
    NOT_FINITE = 3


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
    sweeps : int
        Simultaneous iteration sweeps made while polishing.
    solver_found : int
        Starting points that came from the underlying zero finder (the rest
        came from the Newton polygon).
    """

    __slots__ = ("status", "zeros", "radius", "cluster", "sweeps", "solver_found")

    def __init__(self, status, zeros, radius, cluster, sweeps=0, solver_found=0):
        self.status = Status(status)
        self.zeros = np.asarray(zeros, dtype=np.complex128)
        self.radius = np.asarray(radius, dtype=np.float64)
        self.cluster = np.asarray(cluster, dtype=np.int64)
        self.sweeps = int(sweeps)
        self.solver_found = int(solver_found)

    @classmethod
    def _from_core(cls, t):
        status, zeros, radius, cluster, solver_found, sweeps = t
        return cls(status, zeros, radius, cluster, sweeps, solver_found)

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
                         self.sweeps, self.solver_found))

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
                + pad + field("cluster", self.cluster) + ")")
