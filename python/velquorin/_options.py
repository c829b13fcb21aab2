"""The options of every call, made in one place: _core.Options checks them
(ValueError naming the option) before anything is solved."""

from . import _core
from ._region import region_fields

__all__ = ["make_options", "DEFAULT_MAX_SWEEPS"]

#: Most simultaneous iteration sweeps of each stage unless asked otherwise.
DEFAULT_MAX_SWEEPS = _core.DEFAULT_MAX_SWEEPS


def make_options(max_sweeps=DEFAULT_MAX_SWEEPS, threads=0, region=None, order=None):
    """The _core.Options of a call; `region` must be a Region or None
    (TypeError), the rest is checked by _core."""
    return _core.Options(max_sweeps=max_sweeps, threads=threads,
                         region=region_fields(region), order=order)
