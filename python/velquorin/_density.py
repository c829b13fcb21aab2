"""The zeros of many polynomials counted into the pixels of a window of the
complex plane (density), chunk by chunk: the zeros are never all held."""

import numpy as np

from ._batch import DEFAULT_MAX_SWEEPS, find_zeros_batch

__all__ = ["density"]

#: Polynomials solved at a time unless asked otherwise.
CHUNK = 4096

_FAMILIES = ("littlewood", "gauss", "kac", "weyl")
_MAX_DEGREE = {"littlewood": 40, "weyl": 300}


def _parse_ensemble(text):
    name, _, degree = str(text).partition(":")
    if name not in _FAMILIES:
        raise ValueError("unknown ensemble %r: littlewood:N, gauss:N, kac:N or weyl:N" % name)
    if not degree.isdigit() or not 1 <= int(degree) <= _MAX_DEGREE.get(name, 100000):
        raise ValueError("the degree of %s must be a whole number from 1 to %d"
                         % (name, _MAX_DEGREE.get(name, 100000)))
    return name, int(degree)


def _ensemble_chunks(name, n, count, seed, chunk):
    """The rows of an ensemble, chunk rows at a time (as vqroots makes them
    for littlewood; the random families come from numpy's generator)."""
    if name == "littlewood":
        if count is not None:
            raise ValueError("count does not apply to littlewood, which has all 2^N polynomials")
        total = 1 << n
        bits = np.arange(n, dtype=np.uint64)
        for first in range(0, total, chunk):
            index = np.arange(first, min(total, first + chunk), dtype=np.uint64)
            rows = np.ones((len(index), n + 1))
            rows[:, 1:] -= 2.0 * ((index[:, None] >> bits) & np.uint64(1))
            yield rows
        return
    total = 100000 if count is None else int(count)
    if total < 1:
        raise ValueError("count must be 1 or more")
    rng = np.random.default_rng(seed)
    if name == "weyl":
        from math import lgamma
        scale = np.array([np.exp(lgamma(n + 1) / 4 - lgamma(n - k + 1) / 2)
                          for k in range(n + 1)])
    for first in range(0, total, chunk):
        m = min(chunk, total - first)
        if name == "kac":
            yield rng.standard_normal((m, n + 1))
            continue
        rows = rng.standard_normal((m, n + 1)) + 1j * rng.standard_normal((m, n + 1))
        yield rows * scale if name == "weyl" else rows


def _chunks_of(polys, chunk):
    """The rows of a 2-D array chunk rows at a time, or the 2-D arrays of an
    iterable as they come."""
    if isinstance(polys, np.ndarray) or (isinstance(polys, (list, tuple)) and polys
                                         and np.ndim(polys[0]) == 1):
        a = np.asarray(polys)
        if a.ndim != 2:
            raise ValueError("polys must be a 2-D array (one polynomial per row) or an "
                             "iterable of 2-D arrays")
        for first in range(0, len(a), chunk):
            yield a[first:first + chunk]
        return
    for block in polys:
        yield block


def density(polys=None, *, ensemble=None, window=(-2.0, 2.0, -2.0, 2.0), size=(1024, 1024),
            count=None, seed=0, threads=0, max_sweeps=DEFAULT_MAX_SWEEPS, chunk=CHUNK):
    """
    The zeros of many polynomials counted into the pixels of a window.

    Parameters
    ----------
    polys : array_like or iterable of array_like, optional
        A 2-D array (one polynomial per row, highest power first), or an
        iterable of such arrays (a generator streams them: each is solved
        and counted, then dropped).  Not with `ensemble`.
    ensemble : str, optional
        ``"littlewood:N"``: all 2^N polynomials of degree N with
        coefficients +-1 and the first +1 (the same as ``vqroots
        --ensemble``); ``"gauss:N"``, ``"kac:N"``, ``"weyl:N"``: `count`
        random ones (complex normal coefficients; real normal ones; complex
        normal ones over sqrt(k!) for z^k), drawn by
        ``numpy.random.default_rng(seed)`` (not the stream of vqroots).
    window : (x0, x1, y0, y1), optional
        Re z in [x0, x1] and Im z in [y0, y1]; default the square of side 4
        about 0.
    size : (width, height) or int, optional
        Pixels of the window.
    count, seed : int, optional
        For a random ensemble: how many (default 100000) and the seed.
    threads, max_sweeps : int, optional
        As for `find_zeros_batch`.
    chunk : int, optional
        Rows solved at a time (the memory held is about chunk times the
        degree zeros).

    Returns
    -------
    ndarray of uint64, shape (height, width)
        ``counts[row, col]``: the zeros in the pixel of column col (from Re
        z = x0) and row row (from Im z = y1 down): col =
        floor((Re z - x0) / (x1 - x0) * width), row = floor((y1 - Im z) /
        (y1 - y0) * height), the right and bottom edges in the last column
        and row; zeros outside the window and polynomials without zeros
        (bad rows) are not counted.  ``matplotlib.pyplot.imshow(counts,
        extent=window)`` draws it.

    Examples
    --------
    >>> import velquorin
    >>> c = velquorin.density(ensemble="littlewood:8", size=64)
    >>> int(c.sum())   # every zero lies in 1/2 < |z| < 2
    2048
    """
    x0, x1, y0, y1 = (float(v) for v in window)
    if not all(np.isfinite([x0, x1, y0, y1])) or not (x0 < x1 and y0 < y1):
        raise ValueError("window must be finite (x0, x1, y0, y1) with x0 < x1 and y0 < y1")
    width, height = (int(size), int(size)) if np.ndim(size) == 0 else (int(v) for v in size)
    if width < 1 or height < 1:
        raise ValueError("size must be positive")
    chunk = int(chunk)
    if chunk < 1:
        raise ValueError("chunk must be 1 or more")
    if (polys is None) == (ensemble is None):
        raise ValueError("give either polys or ensemble")
    if ensemble is not None:
        blocks = _ensemble_chunks(*_parse_ensemble(ensemble), count, seed, chunk)
    else:
        if count is not None:
            raise ValueError("count applies to a random ensemble only")
        blocks = _chunks_of(polys, chunk)
    counts = np.zeros(width * height, dtype=np.uint64)
    for block in blocks:
        z = find_zeros_batch(block, threads=threads, max_sweeps=max_sweeps).zeros.ravel()
        re, im = z.real, z.imag
        keep = (re >= x0) & (re <= x1) & (im >= y0) & (im <= y1)
        re, im = re[keep], im[keep]
        col = np.minimum(((re - x0) / (x1 - x0) * width).astype(np.int64), width - 1)
        row = np.minimum(((y1 - im) / (y1 - y0) * height).astype(np.int64), height - 1)
        counts += np.bincount(row * width + col, minlength=width * height).astype(np.uint64)
    return counts.reshape(height, width)
