"""velquorin.plot: a Result drawn with matplotlib (optional: Debian's
python3-matplotlib), as vqroots --plot draws it: each zero with its disk to
scale, blue when its disk holds one zero, red in a cluster of disks, and the
region asked for."""

import math

import numpy as np

__all__ = ["plot"]

# The colours of vqroots --plot (src/cli/svg.cpp): verified, clustered.
_VERIFIED = "#1f5fa8"
_CLUSTER = "#c0392b"
_REGION = "#2e8b57"
# A disk joins the view unless it is this many times wider than the zeros
# are spread (as the SVG writer decides): so a cluster is shown with its
# disks, and an unbounded or huge disk does not shrink the rest to a point.
_WIDEST = 1e3


def _view(zeros, radius, region):
    """(x0, x1, y0, y1): the zeros, their disks that are not too wide and a
    bounded region, with 10% room on each side, on equal scales."""
    if region is not None and region.shape == "disk" and math.isfinite(region.radius):
        # The region's disk joins the view as one more disk.
        zeros = np.append(zeros, region.center)
        radius = np.append(radius, region.radius)
    elif region is not None and region.shape == "rect":
        corners = [complex(a, b) for a in region.bounds[:2] for b in region.bounds[2:]]
        corners = [c for c in corners if math.isfinite(c.real) and math.isfinite(c.imag)]
        zeros = np.append(zeros, corners)
        radius = np.append(radius, np.zeros(len(corners)))
    if len(zeros) == 0:
        return -1.0, 1.0, -1.0, 1.0
    x, y = zeros.real, zeros.imag
    span = max(np.ptp(x), np.ptp(y))
    size = float(np.max(np.abs(np.concatenate((x, y)))))
    near = np.isfinite(radius) & (radius <= _WIDEST * max(span, 1e-3 * size))
    r = np.where(near, radius, 0.0)
    x0, x1 = float(np.min(x - r)), float(np.max(x + r))
    y0, y1 = float(np.min(y - r)), float(np.max(y + r))
    span = max(x1 - x0, y1 - y0)
    if not span > 0 or not math.isfinite(span):
        span = max(1.0, abs(x0) + abs(y0)) if math.isfinite(span) else 1.0
    cx, cy = 0.5 * (x0 + x1), 0.5 * (y0 + y1)
    half = 0.55 * max(span, 1e-12 * max(abs(cx), abs(cy)), 1e-300)
    return cx - half, cx + half, cy - half, cy + half


def _draw_region(ax, region, view):
    """The boundary of a Region in the axes; the plane draws nothing."""
    from matplotlib import patches

    x0, x1, y0, y1 = view
    style = dict(fill=False, edgecolor=_REGION, linestyle="--", linewidth=1.2,
                 label="region")
    if region.shape == "disk":
        ax.add_patch(patches.Circle((region.center.real, region.center.imag),
                                    region.radius, **style))
    elif region.shape == "rect":
        a, b, c, d = region.bounds
        # Infinite bounds end just past the view.
        pad = 10 * (x1 - x0)
        a, b = max(a, x0 - pad), min(b, x1 + pad)
        c, d = max(c, y0 - pad), min(d, y1 + pad)
        ax.add_patch(patches.Rectangle((a, c), b - a, d - c, **style))
    elif region.shape == "real_axis":
        ax.axhline(0.0, color=_REGION, linestyle="--", linewidth=1.2, label="region")


def plot(result, ax=None, *, region=None, title=None):
    """
    Draw a Result: each zero with its disk to scale, the clusters, the
    region.

    Parameters
    ----------
    result : Result
        What `find_zeros` returned.
    ax : matplotlib.axes.Axes, optional
        The axes to draw in; None (the default) makes a new figure.
    region : Region, optional
        A region to outline (dashed green); by default the region the result
        was asked for (``result.region``), none for the whole plane.
    title : str, optional
        By default "Zeros of a polynomial of degree n".

    Returns
    -------
    matplotlib.axes.Axes

    Notes
    -----
    Blue disks hold one zero each (cluster 1); red ones belong to a group of
    overlapping disks, which holds as many zeros as it has disks.  A disk
    under a pixel at this scale shows only its centre.  The axes have equal
    scales, so disks are round.  Needs matplotlib (Debian:
    python3-matplotlib).

    Examples
    --------
    >>> import matplotlib; matplotlib.use("Agg")
    >>> import velquorin
    >>> ax = velquorin.plot(velquorin.find_zeros([1, 0, 0, 0, 0, -1]))
    >>> ax.get_xlabel()
    'real part'
    """
    from ._result import Result

    if not isinstance(result, Result):
        raise TypeError("plot takes a velquorin.Result (from find_zeros), not %s"
                        % type(result).__name__)
    try:
        from matplotlib import patches
        import matplotlib.pyplot as plt
    except ImportError as e:
        raise ImportError("velquorin.plot needs matplotlib (Debian: python3-matplotlib)") from e
    if ax is None:
        _, ax = plt.subplots(figsize=(6, 6))
    zeros, radius, cluster = result.zeros, result.radius, result.cluster
    region = result.region if region is None else region
    view = _view(zeros, radius, region)
    if region is not None:
        _draw_region(ax, region, view)
    # Verified means alone in its disk and the disk bounded (a zero beyond
    # the doubles' range has radius inf and is never verified).
    alone = (cluster == 1) & np.isfinite(radius)
    for k in range(len(zeros)):
        colour = _VERIFIED if alone[k] else _CLUSTER
        if math.isfinite(radius[k]):
            ax.add_patch(patches.Circle((zeros[k].real, zeros[k].imag), radius[k],
                                        facecolor=colour, alpha=0.15, edgecolor=colour))
    for mask, colour, label in ((alone, _VERIFIED, "verified: a disk holding one zero"),
                                (~alone, _CLUSTER, "in a cluster of disks, or unbounded")):
        if mask.any():
            ax.plot(zeros[mask].real, zeros[mask].imag, "o", color=colour, markersize=4,
                    label=label)
    ax.set_xlim(view[0], view[1])
    ax.set_ylim(view[2], view[3])
    ax.set_aspect("equal")
    ax.grid(True, color="#ddd")
    ax.set_xlabel("real part")
    ax.set_ylabel("imaginary part")
    ax.set_title(title if title is not None else
                 "Zeros of a polynomial of degree %d" % result.degree)
    if len(zeros) or region is not None:
        ax.legend(loc="upper right", fontsize="small")
    return ax
