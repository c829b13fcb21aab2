"""vqroots --density as a user runs it: the pixels the zeros fall in, the
same picture on any thread count, the ensembles, and the refusals.

Run by ctest as  python3 test_density.py CLASS  with VQROOTS naming the
program.  The PNG files are read back by the small decoder below (zlib and
the five PNG filters), so that the test needs nothing beyond Python.
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

EXE = os.path.abspath(os.environ["VQROOTS"])


def run(args, stdin=b"", cwd=None):
    p = subprocess.run([EXE] + args, input=stdin, capture_output=True, cwd=cwd, timeout=300)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    at, idat, head = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
        assert zlib.crc32(kind + body) == crc, "bad CRC in " + kind.decode()
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour = head[:4]
    assert (depth, colour) == (8, 2), "not 8-bit RGB"
    raw, stride, rows, prev = zlib.decompress(idat), 3 * width, [], bytearray(3 * width)
    for r in range(height):
        f, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[3 * k:3 * k + 3]) for k in range(width)])
        prev = line
    return width, height, rows


def window_of(rows, background=(0, 0, 4)):
    """The pixels of the counts: the bounding box of the colour of no zeros
    (the margins are white, the text black)."""
    at = [(r, c) for r, row in enumerate(rows) for c, px in enumerate(row) if px == background]
    r0, r1 = min(a[0] for a in at), max(a[0] for a in at)
    c0, c1 = min(a[1] for a in at), max(a[1] for a in at)
    return [row[c0:c1 + 1] for row in rows[r0:r1 + 1]]


def have_png():
    code, _, err = run(["--density", os.devnull, "-p", "z - 1", "--size", "16"])
    return "needs libpng" not in err


@unittest.skipUnless(have_png(), "vqroots built without libpng")
class Density(unittest.TestCase):
    def draw(self, args, stdin=b""):
        with tempfile.TemporaryDirectory() as tmp:
            code, out, err = run(["--density", "d.png"] + args, stdin, cwd=tmp)
            self.assertEqual((code, out), (0, ""), err)
            return read_png(os.path.join(tmp, "d.png"))

    def test_zeros_land_in_their_pixels(self):
        # z^4 - 1 and z^2 + 1 in a 16 x 16 window of side 4: +-1 once, +-i
        # twice (the most: the brightest colour); column floor((x + 2) * 4),
        # row floor((2 - y) * 4).
        _, _, rows = self.draw(["--size", "16", "-p", "z^4 - 1", "-p", "z^2 + 1"])
        win = window_of(rows)
        self.assertEqual((len(win), len(win[0])), (16, 16))
        lit = {(r, c): px for r, row in enumerate(win) for c, px in enumerate(row)
               if px != (0, 0, 4)}
        self.assertEqual(set(lit), {(8, 12), (8, 4), (4, 8), (12, 8)})
        self.assertEqual(lit[(4, 8)], (252, 255, 164))
        self.assertEqual(lit[(12, 8)], (252, 255, 164))
        self.assertEqual(lit[(8, 12)], lit[(8, 4)])
        self.assertNotEqual(lit[(8, 12)], (252, 255, 164))

    def test_same_picture_on_any_thread_count(self):
        with tempfile.TemporaryDirectory() as tmp:
            files = []
            for j in ("1", "7"):
                name = os.path.join(tmp, "g%s.png" % j)
                code, _, err = run(["--density", name, "--ensemble", "gauss:12", "--count",
                                    "5000", "--seed", "3", "--size", "64", "-j", j])
                self.assertEqual(code, 0, err)
                files.append(open(name, "rb").read())
            self.assertEqual(files[0], files[1])
            code, _, err = run(["--density", os.path.join(tmp, "s.png"), "--ensemble",
                                "gauss:12", "--count", "5000", "--seed", "4", "--size", "64"])
            self.assertNotEqual(open(os.path.join(tmp, "s.png"), "rb").read(), files[0])

    def test_littlewood_picture(self):
        # Degree 12: no zero in |z| < 1/2 and none in |z| > 2; the real
        # zeros -1 and 1 are among the most frequent points.
        width, height, rows = self.draw(["--ensemble", "littlewood:12", "--size", "80"])
        win = window_of(rows)
        self.assertEqual((len(win), len(win[0])), (80, 80))
        lit = [(r, c) for r in range(80) for c in range(80) if win[r][c] != (0, 0, 4)]
        self.assertGreater(len(lit), 500)
        for r, c in lit:
            x, y = (c + 0.5) / 20 - 2, 2 - (r + 0.5) / 20
            self.assertGreater(x * x + y * y, 0.4 ** 2, (r, c))
        self.assertGreater(width, 80)
        self.assertGreater(height, 80)

    def test_files_and_standard_input(self):
        _, _, rows = self.draw(["--size", "16", "-"], b"1 0\n0 0\n-1 0\n")
        win = window_of(rows)
        lit = {(r, c) for r, row in enumerate(win) for c, px in enumerate(row) if px != (0, 0, 4)}
        self.assertEqual(lit, {(8, 12), (8, 4)})

    def test_refused(self):
        cases = [
            (["--ensemble", "gauss:5"], "needs --density"),
            (["--density", "x.png", "--ensemble", "cubic:5"], "unknown ensemble"),
            (["--density", "x.png", "--ensemble", "littlewood:41"], "from 1 to 40"),
            (["--density", "x.png", "--ensemble", "littlewood:5", "--count", "3"], "--count"),
            (["--density", "x.png", "--ensemble", "kac:5", "-p", "z"], "no other input"),
            (["--density", "x.png", "-p", "z", "--window", "1,0,0,1"], "X0 < X1"),
            (["--density", "x.png", "-p", "z", "--window", "0,1,0"], "four finite numbers"),
            (["--density", "x.png", "-p", "z", "--size", "8"], "from 16"),
            (["--density", "x.png", "-p", "z", "--format", "csv"], "not available with --density"),
            (["--density", "x.png", "-p", "z", "--seed", "2"], "need --ensemble"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            for args, text in cases:
                code, out, err = run(args, cwd=tmp)
                self.assertEqual((code, out), (2, ""), args)
                self.assertIn(text, err, args)
            self.assertEqual(os.listdir(tmp), [])
            code, _, err = run(["--density", os.path.join(tmp, "no", "x.png"), "-p", "z - 1"])
            self.assertEqual(code, 3)
            self.assertIn("cannot", err)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1], sys.modules[__name__])
        sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
    unittest.main()
