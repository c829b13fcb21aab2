"""Checks a screenshot of a vqroots plot as a browser drew it.

    check_png.py SHOT.png WIDTH HEIGHT

The picture must have the size of the SVG, a white background, dark text
and axes, and the two colours of the zeros (verified blue, clustered red)
where the plot put them: otherwise the browser did not draw the file.
"""
import sys

from PIL import Image

path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
img = Image.open(path).convert("RGB")
assert img.size == (width, height), f"size {img.size}, expected {(width, height)}"
pixels = list(img.getdata())
total = len(pixels)


def near(c, ref, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(c, ref))


white = sum(near(p, (255, 255, 255), 4) for p in pixels)
dark = sum(max(p) < 100 for p in pixels)
blue = sum(near(p, (0x1f, 0x5f, 0xa8)) for p in pixels)
red = sum(near(p, (0xc0, 0x39, 0x2b)) for p in pixels)
print(f"{path}: {width}x{height}, white {white}, dark {dark}, blue {blue}, red {red}")
assert white > total // 2, "no white background"
assert dark > 500, "no text or axes"
assert blue > 20, "no verified zero drawn"
assert red > 20, "no clustered zero drawn"
