"""The result of velquorin.find_zeros(p, digits=N) and the reading of exact
coefficients (int, Fraction, Decimal, str, and pairs or complex of them)."""

import decimal
import enum
import fractions
import numbers

import numpy as np

from . import _core
from ._result import Placement, Status, core_enum

__all__ = ["PreciseResult", "PreciseZero", "PreciseStatus", "ZeroKind"]


# The outcome of find_zeros(p, digits=N) is vq::status, the same enum as
# find_zeros's Status (the same name has the same value); PreciseStatus is
# its name here.
PreciseStatus = Status

if hasattr(_core, "ZeroKind"):
    # The C++ enum vq::zero_kind, with its values.
    ZeroKind = core_enum(_core.ZeroKind)
else:
    # Built without the precise component, whose header defines it: the
    # same names and values, so that code naming them still imports.
    ZeroKind = enum.IntEnum("ZeroKind", [("SIMPLE", 0), ("MULTIPLE", 1), ("CLUSTER", 2)],
                            module="velquorin")


class PreciseZero:
    """One disk of a PreciseResult.

    Attributes
    ----------
    re, im : str
        The centre, each part correctly rounded to the digits asked
        (``"-1.25e-3"`` style, ``"0"`` for an exact zero): parse them with
        ``decimal.Decimal`` or ``mpmath.mpf`` to keep every digit.
    value : complex
        The centre rounded to the nearest double (inf past the double
        range, 0 below it).
    radius : str
        An upper bound of the disk's radius, three digits rounded up.
    radius_d : float
        The same as a double rounded up.
    multiplicity : int
        Zeros in the disk, counted with multiplicity.
    kind : ZeroKind
    meets_digits : bool
        radius <= 10**-digits * abs(z) for every z in the disk.
    in_region : Placement
        INSIDE the region asked (always for the plane) or UNDECIDED.
    """

    __slots__ = ("re", "im", "value", "radius", "radius_d", "multiplicity",
                 "kind", "meets_digits", "in_region")

    def __init__(self, re, im, value, radius, radius_d, multiplicity, kind,
                 meets_digits, in_region=1):
        self.re = str(re)
        self.im = str(im)
        self.value = complex(value)
        self.radius = str(radius)
        self.radius_d = float(radius_d)
        self.multiplicity = int(multiplicity)
        self.kind = ZeroKind(int(kind))
        self.meets_digits = bool(meets_digits)
        self.in_region = Placement(int(in_region))

    def _args(self):
        return (self.re, self.im, self.value, self.radius, self.radius_d,
                self.multiplicity, int(self.kind), self.meets_digits, int(self.in_region))

    def __eq__(self, other):
        if not isinstance(other, PreciseZero):
            return NotImplemented
        return self._args() == other._args()

    def __reduce__(self):
        return (PreciseZero, self._args())

    def __repr__(self):
        extra = "" if self.kind == ZeroKind.SIMPLE else \
            ", %s x%d" % (self.kind.name, self.multiplicity)
        return "PreciseZero(%s %s %si, radius<=%s%s)" % (
            self.re, "-" if self.im.startswith("-") else "+",
            self.im.lstrip("-"), self.radius, extra)


class PreciseResult:
    """Zeros of one polynomial to a number of decimal digits, each in a
    proven disk.

    Attributes
    ----------
    status : PreciseStatus
    digits : int
        The digits asked for.
    degree : int
        The degree of the polynomial; the multiplicities add up to it.
    zeros : tuple of PreciseZero
        One entry per disk, the disks pairwise disjoint, together holding
        every zero of the polynomial as given (exact coefficients as
        written, doubles taken exactly).  Zeros at the origin first, as one
        exact entry.
    max_bits_used : int
        The highest working precision reached, in bits.
    region_inside, region_undecided : int
        The zeros, with multiplicity, of the entries inside the region asked
        and of those undecided: the region holds at least the first and at
        most their sum (for the plane, the degree and 0).
    """

    __slots__ = ("status", "digits", "degree", "zeros", "max_bits_used", "region_inside",
                 "region_undecided")

    def __init__(self, status, digits, degree, zeros, max_bits_used=0, region_inside=None,
                 region_undecided=0):
        self.status = PreciseStatus(int(status))
        self.digits = int(digits)
        self.degree = int(degree)
        self.zeros = tuple(z if isinstance(z, PreciseZero) else
                           PreciseZero(**z) if isinstance(z, dict) else PreciseZero(*z)
                           for z in zeros)
        self.max_bits_used = int(max_bits_used)
        self.region_inside = (sum(z.multiplicity for z in self.zeros) if region_inside is None
                              else int(region_inside))
        self.region_undecided = int(region_undecided)

    @classmethod
    def _from_core(cls, fields, digits):
        return cls(digits=digits, **fields)

    @property
    def values(self):
        """The centres as a complex128 array, nearest doubles."""
        return np.array([z.value for z in self.zeros], dtype=np.complex128)

    @property
    def multiplicity(self):
        """The multiplicities as an int64 array."""
        return np.array([z.multiplicity for z in self.zeros], dtype=np.int64)

    def __len__(self):
        return len(self.zeros)

    def __reduce__(self):
        return (PreciseResult, (int(self.status), self.digits, self.degree,
                                tuple(z._args() for z in self.zeros),
                                self.max_bits_used, self.region_inside,
                                self.region_undecided))

    def __repr__(self):
        head = "PreciseResult(status=%s, digits=%d, degree=%d, zeros=[" % (
            self.status.name, self.digits, self.degree)
        if not self.zeros:
            return head + "])"
        shown = [repr(z) for z in self.zeros[:6]]
        if len(self.zeros) > 6:
            shown.append("... %d more" % (len(self.zeros) - 6))
        return head + "\n    " + ",\n    ".join(shown) + "])"


def _exact_part(x):
    """The text of one real part for vq::find_zeros_exact: an integer as
    str(n), a Fraction as "p/q", a Decimal in its own notation, a float
    (and NumPy numbers) exactly as the fraction it is, a str as written.
    Non-finite floats and Decimals give text that the core refuses
    (BAD_COEFFICIENT)."""
    if isinstance(x, str):
        return x
    if isinstance(x, (bool, np.bool_)):
        return str(int(x))
    if isinstance(x, numbers.Integral):
        return str(int(x))
    if isinstance(x, fractions.Fraction):
        return "%d/%d" % (x.numerator, x.denominator)
    if isinstance(x, decimal.Decimal):
        return str(x) if x.is_finite() else "nan"
    if isinstance(x, numbers.Real):
        x = float(x)
        if x != x or x in (float("inf"), float("-inf")):
            return "nan"
        return _exact_part(fractions.Fraction(x))
    raise TypeError("an exact coefficient must be an int, Fraction, Decimal, "
                    "float, str, complex or a pair (re, im) of those, not %s"
                    % type(x).__name__)


def exact_pairs(p):
    """The (re, im) text pairs of the coefficients p, highest power first."""
    if isinstance(p, np.ndarray):
        if p.ndim != 1:
            raise ValueError("with digits=, p must be one polynomial: a rank-1 "
                             "sequence of coefficients")
        p = p.tolist()
    elif isinstance(p, (str, numbers.Number, decimal.Decimal)):
        p = [p]
    out = []
    for k, c in enumerate(p):
        try:
            if isinstance(c, (tuple, list)):
                if len(c) != 2:
                    raise TypeError("a complex coefficient as a pair must have "
                                    "2 items, not %d" % len(c))
                out.append((_exact_part(c[0]), _exact_part(c[1])))
            elif isinstance(c, numbers.Complex) and not isinstance(c, numbers.Real):
                c = complex(c)
                out.append((_exact_part(c.real), _exact_part(c.imag)))
            else:
                out.append((_exact_part(c), "0"))
        except TypeError as e:
            raise TypeError("coefficient %d: %s" % (k, e)) from None
    return out


def is_exact_input(p):
    """True when p holds an element that is not a double: an int, Fraction,
    Decimal, str or pair, read exactly; False for float and complex NumPy
    arrays and sequences of Python or NumPy floats and complex numbers."""
    if isinstance(p, np.ndarray):
        return p.dtype.kind not in "fc"
    if isinstance(p, (str, numbers.Number, decimal.Decimal)):
        p = [p]
    return not all(isinstance(c, (float, complex, np.floating, np.complexfloating))
                   for c in p)
