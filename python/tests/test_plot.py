"""Pictures: Result._repr_svg_ is vqroots' SVG writer (the same bytes as
vqroots --plot), and velquorin.plot draws the disks to scale, the clusters
and the region."""

import os
import subprocess
import xml.etree.ElementTree as ET

import numpy as np
import pytest

import velquorin
from velquorin import _core

SVG = "{http://www.w3.org/2000/svg}"


def test_svg_is_the_writer_of_vqroots(tmp_path):
    vqroots = os.environ.get("VQROOTS")
    if not vqroots or not os.path.exists(vqroots):
        pytest.skip("no vqroots program (VQROOTS unset, or the program not built)")
    out = tmp_path / "zeros.svg"
    subprocess.run([vqroots, "-p", "z^5 - 1", "--plot", str(out), "-o", os.devnull],
                   check=True)
    r = velquorin.find_zeros([1, 0, 0, 0, 0, -1])
    assert _core.svg(r.zeros, r.radius, r.cluster.astype(np.int32), "z^5 - 1") == \
        out.read_text()


def test_repr_svg_draws_every_zero():
    r = velquorin.find_zeros([1, -3, 3, -1, 0, 4])  # (z - 1)^3 z + 4: no cluster
    root = ET.fromstring(r._repr_svg_())
    assert root.tag == SVG + "svg"
    title = [t.text for t in root.iter(SVG + "text") if t.text and t.text.startswith("Zeros")]
    assert title == ["Zeros of a polynomial of degree 5"]
    # A disk under a pixel is a cross (a path), a visible one a circle with
    # a dot on it: one mark per zero either way.
    marks = [c for c in root.iter(SVG + "circle") if c.get("r") == "2.50"] + \
        [p for p in root.iter(SVG + "path") if p.get("stroke-width") == "2"]
    assert len(marks) == r.degree


def test_plot_draws_disks_to_scale_and_the_region():
    pytest.importorskip("matplotlib")
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib import patches
    import matplotlib.pyplot as plt

    # A double zero at 1 (a cluster of two disks), and 2i, -2i.
    p = np.polymul([1, -2, 1], [1, 0, 4])
    r = velquorin.find_zeros(p, region=velquorin.Region.disk(0.5, 2))
    ax = velquorin.plot(r)
    try:
        disks = [a for a in ax.patches if isinstance(a, patches.Circle) and a.get_label() != "region"]
        assert sorted(d.radius for d in disks) == sorted(r.radius)
        red = matplotlib.colors.to_rgba("#c0392b", 0.15)
        assert sum(d.get_facecolor() == red for d in disks) == 2  # the cluster
        region = [a for a in ax.patches if a.get_label() == "region"]
        assert len(region) == 1 and region[0].radius == 2 and region[0].center == (0.5, 0)
        assert ax.get_aspect() == 1.0
    finally:
        plt.close(ax.figure)


def test_plot_never_marks_an_unbounded_disk_verified():
    pytest.importorskip("matplotlib")
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    # The zero -1e600 lies beyond the doubles: radius inf, alone in its
    # cluster, and not verified.
    r = velquorin.find_zeros([1e-300, 1e300])
    assert r.cluster[0] == 1 and r.radius[0] == np.inf
    ax = velquorin.plot(r)
    try:
        (line,) = ax.get_lines()
        assert line.get_label() == "in a cluster of disks, or unbounded"
        assert matplotlib.colors.to_hex(line.get_color()) == "#c0392b"
    finally:
        plt.close(ax.figure)


def test_plot_refuses_what_is_not_a_result():
    with pytest.raises(TypeError, match="Result"):
        velquorin.plot([1, 2])
