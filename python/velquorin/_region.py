"""The regions of velquorin.find_zeros(p, region=...)."""

import math

from . import _core

__all__ = ["Region"]

# The codes of vq::region::shape, from the C++ enum.
_PLANE, _REAL_AXIS, _DISK, _RECT = (int(_core.RegionShape.PLANE), int(_core.RegionShape.REAL_AXIS),
                                    int(_core.RegionShape.DISK), int(_core.RegionShape.RECT))
_NAMES = {_PLANE: "plane", _REAL_AXIS: "real_axis", _DISK: "disk", _RECT: "rect"}
_INF = math.inf

# half_plane's sides: the rectangle bounds (re_min, re_max, im_min, im_max)
# of the closed half-plane at c.
_SIDES = {
    "upper": lambda c: (-_INF, _INF, c, _INF),   # Im z >= c
    "lower": lambda c: (-_INF, _INF, -_INF, c),  # Im z <= c
    "right": lambda c: (c, _INF, -_INF, _INF),   # Re z >= c
    "left": lambda c: (-_INF, c, -_INF, _INF),   # Re z <= c
}


class Region:
    """A closed region of the complex plane: find_zeros(p, region=R) returns
    only the zeros that may lie in R.  Make one with the class methods::

        Region.plane()                 the whole plane (the default)
        Region.real_axis()             the real axis
        Region.disk(center, r)         abs(z - center) <= r
        Region.unit_disk()             abs(z) <= 1
        Region.rect(x0, x1, y0, y1)    x0 <= Re z <= x1 and y0 <= Im z <= y1
                                       (a bound may be -inf or inf)
        Region.half_plane(side, c=0)   "upper": Im z >= c, "lower": Im z <= c,
                                       "right": Re z >= c, "left": Re z <= c

    Values that make no region (a NaN or infinite center, a negative or NaN
    radius, a NaN bound, x0 > x1 or y0 > y1) are kept: find_zeros then gives
    the status BAD_REGION and no zeros.  Regions compare equal by value and
    pickle.
    """

    __slots__ = ("_fields",)

    def __init__(self, shape, center=0j, radius=0.0, re_min=-_INF, re_max=_INF,
                 im_min=-_INF, im_max=_INF):
        if shape not in _NAMES:
            raise ValueError("unknown region shape %r" % (shape,))
        self._fields = (int(shape), complex(center), float(radius), float(re_min),
                      float(re_max), float(im_min), float(im_max))

    @classmethod
    def plane(cls):
        return cls(_PLANE)

    @classmethod
    def real_axis(cls):
        return cls(_REAL_AXIS)

    @classmethod
    def disk(cls, center, r):
        return cls(_DISK, center=center, radius=r)

    @classmethod
    def unit_disk(cls):
        return cls.disk(0, 1)

    @classmethod
    def rect(cls, x0, x1, y0, y1):
        return cls(_RECT, re_min=x0, re_max=x1, im_min=y0, im_max=y1)

    @classmethod
    def half_plane(cls, side, c=0.0):
        try:
            bounds = _SIDES[side](float(c))
        except (KeyError, TypeError):
            raise ValueError("half_plane side must be one of %s, not %r"
                             % (", ".join(repr(s) for s in _SIDES), side)) from None
        return cls.rect(*bounds)

    @property
    def shape(self):
        """"plane", "real_axis", "disk" or "rect"."""
        return _NAMES[self._fields[0]]

    @property
    def center(self):
        return self._fields[1]

    @property
    def radius(self):
        return self._fields[2]

    @property
    def bounds(self):
        """(x0, x1, y0, y1) of a rect."""
        return self._fields[3:]

    def __eq__(self, other):
        if not isinstance(other, Region):
            return NotImplemented
        return self._fields == other._fields

    def __hash__(self):
        return hash(self._fields)

    def __reduce__(self):
        return (Region, self._fields)

    def __repr__(self):
        kind = self._fields[0]
        if kind == _DISK:
            return "Region.disk(%r, %r)" % (self.center, self.radius)
        if kind == _RECT:
            return "Region.rect(%r, %r, %r, %r)" % self.bounds
        return "Region.%s()" % self.shape


def region_fields(region):
    """The fields of `region` by name, as _core.Options takes them: a Region,
    or None for the whole plane."""
    if region is None:
        return None
    if not isinstance(region, Region):
        raise TypeError("region must be a velquorin.Region (e.g. "
                        "Region.unit_disk()) or None, not %s" % type(region).__name__)
    f = region._fields
    return {"shape": _core.RegionShape(f[0]), "center": f[1], "radius": f[2],
            "re_min": f[3], "re_max": f[4], "im_min": f[5], "im_max": f[6]}
