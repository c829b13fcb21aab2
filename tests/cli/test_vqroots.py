"""vqroots as a user runs it: input forms, errors, output, files, threads.

Run by ctest as  python3 test_vqroots.py CLASS  with VQROOTS naming the
program and VQROOTS_EMULATOR (optional) the runner it needs (Wine for a
Windows build).  Every case runs the program in a fresh temporary folder.
"""
import cmath
import decimal
import json
import math
import os
import random
import re
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

EXE = os.path.abspath(os.environ["VQROOTS"])
EMULATOR = os.environ.get("VQROOTS_EMULATOR", "").split("|") if os.environ.get("VQROOTS_EMULATOR") else []
WINDOWS = EXE.lower().endswith(".exe")


# The .pol files of the tests, written for them in MPSolve's two layouts.
POL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pol")


def run(args, stdin=b"", cwd=None, timeout=120):
    if isinstance(stdin, str):
        stdin = stdin.encode()
    p = subprocess.run(EMULATOR + [EXE] + args, input=stdin, capture_output=True,
                       cwd=cwd, timeout=timeout)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def zeros_of(args, stdin=b""):
    """The zeros of each polynomial, from --format json."""
    code, out, err = run(args + ["--format", "json"], stdin)
    assert code == 0, (args, code, err)
    return json.loads(out)


def roots_of_unity(n, c=1):
    """Zeros of z^n - c."""
    r = abs(c) ** (1.0 / n)
    return [r * cmath.exp(1j * (cmath.phase(c) + 2 * math.pi * k) / n) for k in range(n)]


def run_on_terminal(args, cwd, stdout=None, interrupt=None, timeout=120):
    """Runs vqroots with standard error (and standard output, when stdout is
    None) on a pseudo-terminal; with interrupt a signal, sent once a progress
    line has shown.  Returns the exit status, what the terminal received and
    the seconds taken."""
    import pty
    leader, follower = pty.openpty()
    start = time.monotonic()
    # The signal at its default in the program, even where the tests were
    # started with it ignored (a background job ignores SIGINT).
    reset = (lambda: signal.signal(interrupt, signal.SIG_DFL)) if interrupt else None
    p = subprocess.Popen(EMULATOR + [EXE] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=follower if stdout is None else stdout, stderr=follower,
                         preexec_fn=reset)
    os.close(follower)
    got = b""
    sent = False
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:  # the program has closed the terminal
            break
        if not chunk:
            break
        got += chunk
        if interrupt and not sent and b"vqroots: " in got:
            p.send_signal(interrupt)
            sent = True
    os.close(leader)
    p.wait(timeout=timeout)
    return p.returncode, got, time.monotonic() - start


def write_long_polynomial(path):
    """Writes a random polynomial of degree 12,000 in the pairs layout, long
    enough (about 2 s on one thread) for the progress line to show, and
    returns its degree."""
    n = 12000
    rng = random.Random(12)
    with open(path, "w") as f:
        f.write("%d\n" % n + "".join("%r %r\n" % (rng.gauss(0, 1), rng.gauss(0, 1))
                                      for _ in range(n + 1)))
    return n


def screen(data):
    """The lines a terminal shows for data: a carriage return goes back to
    the start of the line, other bytes overwrite what is there; trailing
    blanks and blank lines at the end dropped."""
    lines, line, col = [], [], 0
    for c in data.decode(errors="replace"):
        if c == "\r":
            col = 0
        elif c == "\n":
            lines.append("".join(line).rstrip())
            line, col = [], 0
        else:
            line[col:col + 1] = [c]
            col += 1
    lines.append("".join(line).rstrip())
    while lines and not lines[-1]:
        lines.pop()
    return lines


class InputForms(unittest.TestCase):
    """Each form on small polynomials with known zeros: every known zero lies
    in a reported disk (widened by a few units in the last place, the error
    of the closed form in double), and the count is the degree."""

    # (name, command line, standard input, known zeros)
    CASES = [
        ("expr quadratic", ["-p", "4x^2 + 2x + 4"], "",
         [-0.25 + 1j * math.sqrt(15) / 4, -0.25 - 1j * math.sqrt(15) / 4]),
        ("expr unity", ["-p", "z^5 - 1"], "", roots_of_unity(5)),
        ("expr any order, missing powers", ["-p", "-8 + z**3"], "", roots_of_unity(3, 8)),
        ("expr complex coefficient", ["-p", "(1+2i) z^2 - (1+2i)"], "", [1, -1]),
        ("expr i and products", ["-p", "2*z^2 + 2 i*z"], "", [0, -1j]),
        ("expr hex float", ["-p", "0x1p1 z - 0x1.8p0"], "", [0.75]),
        ("expr repeated power adds up", ["-p", "z^2 + z^2 - 8"], "", [2, -2]),
        ("expr factored", ["-p", "(z-1)^4*(z+2)^3"], "", [1] * 4 + [-2] * 3),
        ("expr product and quotient", ["-p", "3*(z^2+1)^2*(z-1/3)"], "", [1j, 1j, -1j, -1j, 1 / 3]),
        ("expr written without *", ["-p", "2(z - i)(z + 0.5) / 4"], "", [1j, -0.5]),
        ("expr powers of one term", ["-p", "(2z)^3 + 2 (1+i)^4 (z^2)^0"], "",
         roots_of_unity(3)),
        ("banner", [], "2\n1 -3 2\n", [1, 2]),
        ("banner free white space", [], "  3 1\n\t0 0\n-27  \n", roots_of_unity(3, 27)),
        ("banner with comment", [], "# z^2 + 1\n2\n1 0 1 # done\n", [1j, -1j]),
        ("pairs", [], "1 0\n0 -1\n", [1j]),
        ("pairs with degree", [], "2\n1 0\n0 0\n1 0\n", [1j, -1j]),
        ("pairs crlf", [], "1 0\r\n-2 -2\r\n", [2 + 2j]),
        ("csv one column", ["--layout", "csv"], "1\n-5\n6\n", [2, 3]),
        ("csv two columns with header", [], "re,im\n1,0\n0,-2\n", [2j]),
        ("json object", [], '{"coefficients": [[1, 0], [0, -1]], "degree": 1}', [1j]),
        ("json numbers", [], "[1, 0, -4]", [2, -2]),
        ("json mixed", [], "[[1, 0], 0, [-1, 0]]", [1, -1]),
        ("expr layout file", ["--layout", "expr"], "z^2 - 4\n", [2, -2]),
        ("banner forced", ["--layout", "banner"], "1 1\n-2\n", [2]),
        ("pol classic dense real integer", [os.path.join(POL, "cubic_dri.pol")], "", [1, 2, 3]),
        ("pol classic dense complex rational", [os.path.join(POL, "complex_dcq.pol")], "",
         [0.5j, -1 / 3]),
        ("pol classic sparse real float", [os.path.join(POL, "sparse_srf.pol")], "",
         [2, -2, 2j, -2j]),
        ("pol newer rational", [os.path.join(POL, "newer_rational.pol")], "", [0.5, 1j, -1j]),
        ("pol newer sparse complex", [os.path.join(POL, "newer_sparse_complex.pol")], "",
         [2 * cmath.exp(1j * (math.pi / 2 + 2 * math.pi * k) / 6) for k in range(6)]),
        ("pol from standard input", ["--layout", "pol"], "dri 0 1  -5 1\n", [5]),
        ("pol p/q in the classic layout", ["--layout", "pol"], "drq 0 1 -1/3 1/1\n", [1 / 3]),
    ]

    def test_known_zeros(self):
        for name, args, stdin, known in self.CASES:
            with self.subTest(name):
                (p,) = zeros_of(args, stdin)
                self.assertEqual(p["degree"], len(known))
                self.assertEqual(len(p["zeros"]), len(known))
                for z in known:
                    slack = 4 * 2.0 ** -52 * max(abs(z), 1e-300)
                    inside = [d for d in p["zeros"]
                              if abs(complex(d["re"], d["im"]) - z) <= d["radius"] + slack]
                    self.assertTrue(inside, f"{name}: no disk holds {z}: {p['zeros']}")

    def test_several_polynomials_in_order(self):
        # Blank lines separate text inputs, a JSON array holds several; the
        # results keep the input order across -p, files and standard input.
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "a.json"), "w") as f:
                f.write('[{"coefficients": [1, -3]}, {"coefficients": [1, -4]}]')
            with open(os.path.join(d, "b.txt"), "w") as f:
                f.write("1\n1 -5\n\n\n1\n1 -6\n")
            code, out, err = run(["-p", "z - 1", "-p", "z - 2", "a.json", "b.txt", "-f", "plain"],
                                 cwd=d)
        self.assertEqual(code, 0, err)
        self.assertEqual([float(b.split()[0]) for b in out.split("\n\n")], [1, 2, 3, 4, 5, 6])

    def test_layout_from_file_name(self):
        # One column without commas reads as the banner layout, except in a
        # file named .csv.
        with tempfile.TemporaryDirectory() as d:
            for name in ("p.csv", "p.txt"):
                with open(os.path.join(d, name), "w") as f:
                    f.write("1\n-5\n6\n")
            self.assertEqual(len(zeros_of([os.path.join(d, "p.csv")])[0]["zeros"]), 2)
            self.assertEqual(zeros_of([os.path.join(d, "p.txt")])[0]["zeros"][0]["re"], 1.2)

    def test_constant_has_no_zeros(self):
        (p,) = zeros_of(["-p", "7"])
        self.assertEqual((p["degree"], p["status"], p["zeros"]), (0, "verified", []))

    def test_numbers_round_to_nearest(self):
        # Decimal strings next to halfway points between doubles, and
        # values below the subnormals: the zero of z - c is c itself.
        cases = ["0.1", "9007199254740993", "2.4703282292062328e-324",
                 "1e-400", "-0x1.fffffffffffffp900", "0x1.0000000000000800000001p0",
                 "1.00000000000000011102230246251565404236316680908203125"]
        for c in cases:
            with self.subTest(c):
                (p,) = zeros_of(["-p", "z - " + c if not c.startswith("-") else "z + " + c[1:]])
                expected = float.fromhex(c) if "0x" in c else float(c)
                self.assertEqual(p["zeros"][0]["re"], expected)


class Numbers(unittest.TestCase):
    """The readers' numbers against Python's float(), which rounds to
    nearest: random decimal strings of up to 40 digits with exponents over
    the whole range (subnormals, the largest doubles, halfway cases), and
    hexadecimal ones, read in the banner layout by a helper that prints the
    doubles in hexadecimal."""

    def read(self, text, layout=None):
        exe = os.path.abspath(os.environ["READ_COEFFICIENTS"])
        p = subprocess.run(EMULATOR + [exe] + ([layout] if layout else []), input=text.encode(),
                           capture_output=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr)
        return p.stdout.decode()

    def test_signed_zero(self):
        # -0 keeps its sign in every form (JSON's parser reads it as an
        # integer).  Signs of all the parts, re and im of each coefficient.
        cases = [("2\n1 -0 -0.0\n", [1, 1, -1, 1, -1, 1]),
                 ("1,-0\n-0,0\n", [1, -1, -1, 1]),
                 ("[1, -0, [-0, -0.0]]", [1, 1, -1, 1, -1, -1])]
        for text, signs in cases:
            with self.subTest(text):
                parts = [float.fromhex(x) for x in self.read(text).split()]
                self.assertEqual([math.copysign(1, x) for x in parts], signs)

    def test_expressions_round_once(self):
        # Products and quotients are worked out exactly and rounded once:
        # each constant term against Python's Fraction, whose float() rounds
        # to nearest (ties to even, subnormals included).
        from fractions import Fraction
        rng = random.Random(23)
        lines, want = [], []
        for _ in range(400):
            p, q = rng.randint(1, 10**rng.randint(1, 40)), rng.randint(1, 10**rng.randint(1, 25))
            k = rng.randint(-1100, 1000)
            value = Fraction(p, q) * Fraction(2) ** k
            if value > Fraction(1.7976931348623157e308):
                continue  # an error, which would stop the reading
            lines.append(f"z - {p}/{q} * 2^{k}" if k >= 0 else f"z - {p}/({q} * 2^{-k})")
            want.append(value)
        for k in (1, 3, 5):  # halfway between two doubles: ties to even
            for e in (0, -1075, -1060, 960):
                value = Fraction(2**53 + k) * Fraction(2) ** e / 2
                lines.append(f"z - {2**53 + k} * 2^{e} / 2" if e >= 0 else f"z - {2**53 + k} / 2^{1 - e}")
                want.append(value)
        lines.append("(z - 0.1)(z - 0.2)")  # 0.3 and 0.02, not 0.1 + 0.2
        got = self.read("\n".join(lines) + "\n", "expr").split("\n\n")
        self.assertEqual(len(got), len(lines))
        for line, value, out in zip(lines, want, got):
            constant = float.fromhex(out.split()[-2])
            self.assertEqual(constant, -float(value), line)
        self.assertEqual([float.fromhex(x) for x in got[-1].split()[::2]], [1, -0.3, 0.02])

    def test_decimal_and_hex(self):
        from decimal import Decimal, localcontext
        rng = random.Random(11)
        words = []
        for _ in range(3000):
            digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 40)))
            point = rng.randint(0, len(digits))
            mantissa = (digits[:point] or "0") + "." + digits[point:]
            words.append(f"{rng.choice(['', '-', '+'])}{mantissa}e{rng.randint(-345, 330)}")
        with localcontext() as ctx:
            ctx.prec = 1200  # exact: a midpoint has at most about 1100 digits
            for _ in range(300):
                # The exact decimal halfway between two neighbouring doubles.
                x = rng.uniform(1, 2) * 2.0 ** rng.randint(-1070, 1020)
                mid = (Decimal(x) + Decimal(math.nextafter(x, math.inf))) / 2
                words.append(format(mid, "e"))
        for _ in range(300):
            mantissa = float.hex(rng.uniform(1, 2))[2:].split("p")[0]
            words.append(f"{rng.choice(['', '-'])}0x{mantissa}p{rng.randint(-1100, 1030)}")
        values = []
        for w in words:
            try:
                v = float.fromhex(w) if "0x" in w else float(w)
            except OverflowError:
                continue
            if not math.isinf(v):  # overflow is an error, tested with the errors
                values.append((w, v))
        # Degree, then a leading 1 (a leading zero would be an error).
        text = f"{len(values)}\n1\n" + "\n".join(w for w, _ in values) + "\n"
        lines = self.read(text).splitlines()
        self.assertEqual(len(lines), len(values) + 1, lines[:3])
        for (w, v), line in zip(values, lines[1:]):
            got = float.fromhex(line.split()[0])
            self.assertEqual((got, math.copysign(1, got)), (v, math.copysign(1, v)), w)


class Errors(unittest.TestCase):
    """Every bad input: one message naming file, line and column and what was
    wrong, the exit status, and nothing on standard output."""

    # (name, command line, standard input, status, message expected on stderr)
    CASES = [
        ("missing coefficient", [], "2\n4 2\n", 1,
         "<stdin>:2:4: degree 2 needs 3 coefficients, found 2"),
        ("degree disagrees", [], "2\n4 2 4 5\n", 1,
         "<stdin>:2:7: degree 2 needs 3 coefficients, found 4"),
        ("not a number", [], "2\n4 x 4\n", 1, "<stdin>:2:3: expected a coefficient, found 'x'"),
        ("leading zero", [], "2\n0 2 4\n", 1, "<stdin>:2:1: the leading coefficient is zero"),
        ("infinite", [], "1\n1 inf\n", 1, "<stdin>:2:3: coefficient 'inf' is infinite or NaN"),
        ("nan", [], "1\n1 nan\n", 1, "<stdin>:2:3: coefficient 'nan' is infinite or NaN"),
        # inf and infinity are refused as infinite in every reader, not read
        # as i times "nf" in an expression, nor as a statement in a .pol file.
        ("expr inf", ["-p", "inf z + 1"], "", 1, "-p:1: coefficient 'inf' is infinite or NaN"),
        ("expr infinity after a sign", ["-p", "z - infinity"], "", 1,
         "-p:5: coefficient 'infinity' is infinite or NaN"),
        ("json Infinity", [], "[1, -Infinity]", 1, "<stdin>:1:5: coefficient '-Infinity' is infinite or NaN"),
        ("json NaN", [], "[[1, 0], [NaN, 0]]", 1, "<stdin>:1:11: coefficient 'NaN' is infinite or NaN"),
        ("pol inf", ["-l", "pol"], "Degree = 1;\nMonomial;\nReal;\nFloatingPoint;\ninf\n1\n", 1,
         "<stdin>:5:1: coefficient 'inf' is infinite or NaN"),
        ("overflow", [], "1\n1 1e999\n", 1, "<stdin>:2:3: number '1e999' is beyond the largest double"),
        ("empty", [], "", 1, "<stdin>:1:1: empty input: expected a polynomial"),
        ("blank only", [], " \n\n\t\n", 1, "<stdin>:1:1: empty input"),
        ("degree not whole", [], "2.5\n1 2 3\n", 1, "<stdin>:1:1: expected the degree (a whole number), found '2.5'"),
        ("pairs count", ["--layout", "pairs"], "2\n1 0\n0 1\n", 1,
         "<stdin>:1:1: degree 2 needs 3 coefficient lines, found 2"),
        ("pairs width", ["--layout", "pairs"], "1 0\n0 1 2\n", 1,
         "<stdin>:2:5: expected two numbers, re im, on the line, found 3"),
        ("pairs leading zero", [], "0 0\n1 0\n", 1, "<stdin>:1:1: the leading coefficient is zero"),
        ("csv columns", [], "1,2,3\n", 1, "<stdin>:1:5: expected one or two columns"),
        ("csv empty field", [], "1,0\n,1\n", 1, "<stdin>:2:1: expected a number (the real part)"),
        ("json syntax", [], "[1, 2,", 1, "<stdin>:1:6: invalid JSON: syntax error"),
        ("json string", [], '{"coefficients": [[1,0],[0,"a"]]}', 1,
         "<stdin>:1:28: expected a number (the imaginary part), found a string"),
        ("json unknown key", [], '{"coefficients": [1,2], "degre": 1}', 1, "unknown key 'degre'"),
        ("json degree", [], '{"coefficients": [1,2],\n "degree": 3}', 1,
         "<stdin>:2:12: degree 3 disagrees with the 2 coefficients"),
        ("json empty", [], "[]", 1, "<stdin>:1:1: empty array"),
        ("json leading zero", [], "[0, 1]", 1, "<stdin>:1:2: the leading coefficient is zero"),
        ("json overflow", [], "[1, 1e999]", 1, "<stdin>:1:5: number '1e999' is beyond the largest double"),
        ("json deep", [], "[" * 100 + "]" * 100, 1, "nested deeper than 64"),
        ("expr leading zero", ["-p", "0z^3 + 1"], "", 1, "-p:1: the coefficient of the highest power, z^3, is zero"),
        ("expr empty", ["-p", " "], "", 1, "-p:2: empty expression"),
        ("expr bad term", ["-p", "z^2 +* 3"], "", 1, "-p:6: expected a number, i, ( or a variable"),
        ("expr exponent", ["-p", "z^2.5"], "", 1, "-p:4: expected a whole number as the exponent"),
        ("expr huge exponent", ["-p", "z^99999999"], "", 1, "-p:3: exponent above the limit"),
        ("expr mixed variables", ["-p", "x + z"], "", 1, "-p:5: the expression mixes the variables x and z"),
        ("expr unclosed", ["-p", "(1 + 2i"], "", 1, "-p:1: this parenthesis is not closed"),
        ("expr sums overflow", ["-p", "1e308 z + 1e308 z"], "", 1, "-p:1: the terms of this power add up beyond"),
        ("expr second of two", ["-p", "z", "-p", "z +"], "", 1, "-p#2:4: expected a term after the sign"),
        ("expr division by a polynomial", ["-p", "1/(z+1)"], "", 1,
         "-p:3: division only by a number, not by a polynomial"),
        ("expr division by zero", ["-p", "z/(2-2)"], "", 1, "-p:3: division by zero"),
        ("expr too large to expand", ["-p", "(z+1)^1000"], "", 1,
         "-p:1: this product is too large to multiply out exactly"),
        ("expr leading coefficient underflows", ["-p", "3999/29919999999999999^999 z + 1"], "", 1,
         "-p:1: the coefficient of the highest power, z^1, rounds to zero (below the smallest double)"),
        ("expr sum too large to add exactly", ["-p", "1e-99113 z + 1e-999 z + 1"], "", 1,
         "-p:14: this term is too large to add up exactly"),
        ("expr power of a number too large", ["-p", "(z-1)^5*(.1)^888881/(1+i)"], "", 1,
         "-p:9: this power is too large to work out exactly"),
        ("expr empty parentheses", ["-p", "z*()"], "", 1, "-p:4: expected a polynomial inside"),
        ("expr cancelled top power", ["-p", "(z-1)(z+1) - z^2"], "", 1,
         "the coefficient of the highest power, z^2, is zero"),
        ("pol user-defined", ["--layout", "pol"], "uri 0 2\n", 1,
         "<stdin>:1:1: user-defined polynomials (code 'uri') are not supported"),
        ("pol secular", ["--layout", "pol"], "Degree = 2;\nSecular;\n", 1,
         "<stdin>:2:1: secular equations are not supported"),
        ("pol bad code", ["--layout", "pol"], "dxi 0 1 1 1\n", 1, "<stdin>:1:1: expected a code of three"),
        ("pol integer file", ["--layout", "pol"], "dri 0 1\n1\n0.5\n", 1,
         "<stdin>:3:1: expected a coefficient, an integer (the file says Integer), found '0.5'"),
        ("pol too few", ["--layout", "pol"], "dri 0 2 1 2\n", 1,
         "<stdin>:1:12: the file ends where a coefficient should be"),
        ("pol too many", ["--layout", "pol"], "dri 0 1 1 2 3\n", 1,
         "<stdin>:1:13: more items than the 2 coefficients of degree 1"),
        ("pol exponent twice", ["--layout", "pol"], "sri 0 2\n2 1\n2 3\n", 1,
         "<stdin>:3:1: exponent 2 is given twice"),
        ("pol leading zero", ["--layout", "pol"], "sri 0 2\n0 1\n1 3\n", 1,
         "the leading coefficient is zero"),
        ("pol no field", ["--layout", "pol"], "Degree = 1; Integer;\n1 1\n", 1,
         "no Real; or Complex;"),
        ("pol zero denominator", ["--layout", "pol"], "Degree = 1; Real; Rational;\n1/0 1\n", 1,
         "<stdin>:2:1: the denominator is zero"),
        ("missing file", ["no-such-file"], "", 3, "cannot open no-such-file: "),
        ("unknown option", ["--bogus"], "", 2, "vqroots: The following argument was not expected: --bogus"),
        ("bad format", ["-f", "xml", "-p", "z"], "", 2, "--format: xml not in"),
        ("bad digits", ["--digits", "-1", "-p", "z"], "", 2, "--digits"),
        ("stdin twice", ["-", "-"], "1 0\n", 2, "standard input (-) given more than once"),
        ("region unknown", ["--region", "circle", "-p", "z"], "", 2,
         "--region: expected real-axis, unit-disk, upper"),
        ("region disk count", ["--region", "disk:0,0", "-p", "z"], "", 2,
         "--region: disk:CX,CY,R: expected 3 numbers, found 2"),
        ("region disk radius", ["--region", "disk:0,0,-1", "-p", "z"], "", 2,
         "the radius must be finite and at least 0"),
        ("region disk not a number", ["--region", "disk:0,x,1", "-p", "z"], "", 2,
         "expected a number, found 'x'"),
        ("region rect order", ["--region", "rect:1,0,0,1", "-p", "z"], "", 2,
         "need X0 <= X1 and Y0 <= Y1"),
        ("region rect nan", ["--region", "rect:nan,1,0,1", "-p", "z"], "", 2,
         "expected a number, found 'nan'"),
        ("nul byte", [], "2\n1 0 -1\n\0", 1, "<stdin>:3:1: a NUL byte: this input is not text"),
        ("expressions without --layout expr", [], "z^2 - 1\n", 1,
         "found 'z^2' (for a file of expressions, give --layout expr)"),
        ("json degree beyond 2^63", [], '{"coefficients": [1, 2], "degree": 9223372036854775808}', 1,
         "<stdin>:1:36: degree 9223372036854775808 disagrees with the 2 coefficients"),
        ("json key position", [], '{"coefficients": [1], "extra": 1}', 1,
         "<stdin>:1:23: unknown key 'extra'"),
        ("exact shortest digits", ["--exact", "--digits", "0", "-p", "z"], "", 2,
         "--digits 0 (the shortest form of a double) has no meaning with --exact"),
        ("input limit", ["--max-input", "10"], "2\n1 0 -1\n\n2\n1 0 -4\n", 3,
         "cannot read standard input: the input passes the limit of 10 bytes"),
        ("output limit", ["--max-output", "1k", "-p", "z^100 - 1"], "", 3,
         "above the limit of 1024 (raise it with --max-output)"),
        # A long region text is printed with every polynomial: the bound
        # counts it, so the run stops before solving rather than mid-output.
        ("output limit with a region",
         ["--max-output", "2k", "--region", "disk:0." + "0" * 3000 + "1,0,1", "-p", "z"], "", 3,
         "above the limit of 2048 (raise it with --max-output)"),
        ("bad size", ["--max-output", "12x", "-p", "z"], "", 2, "--max-output: expected a number of bytes"),
        ("control bytes escaped", ["-p", "z + 1\x1b]0;PWNED\x07"], "", 1,
         "  z + 1\\x1B]0;PWNED\\x07\n       ^"),
        ("invalid UTF-8 escaped", [], '[1, "\udcff"]', 1, "last read: '\"\\xFF'"),
    ]

    def test_messages(self):
        for name, args, stdin, status, expected in self.CASES:
            with self.subTest(name):
                if isinstance(stdin, str):
                    stdin = stdin.encode(errors="surrogateescape")
                code, out, err = run(args, stdin)
                self.assertEqual(code, status, err)
                # Windows ends the lines of its text-mode standard error with \r\n.
                self.assertIn(expected, err.replace("\r\n", "\n"))
                self.assertEqual(out, "")
                self.assertTrue(err.startswith("vqroots: "), err)

    def test_byte_order_mark_and_file_names(self):
        # A UTF-8 byte-order mark is skipped in every form; a file name with
        # an escape sequence is echoed escaped.
        for text in ("1\n1 -1\n", "[1, -1]", "1,0\n-1,0\n"):
            with self.subTest(text):
                code, out, err = run(["-f", "plain"], b"\xef\xbb\xbf" + text.encode())
                self.assertEqual((code, out.split()), (0, ["1", "0"]), err)
        code, _, err = run(["no\x1b[31mfile"])
        self.assertEqual(code, 3)
        self.assertIn("cannot open no\\x1B[31mfile", err)
        self.assertNotIn("\x1b", err)

    @unittest.skipUnless(os.path.exists("/dev/full"), "needs /dev/full")
    def test_help_to_a_full_device(self):
        for option in ("--help", "--version"):
            with self.subTest(option), open("/dev/full", "w") as full:
                p = subprocess.run(EMULATOR + [EXE, option], stdout=full, stderr=subprocess.PIPE)
                self.assertEqual(p.returncode, 3)
                self.assertIn(b"cannot write standard output", p.stderr)

    def test_caret_under_column(self):
        code, _, err = run(["-p", "z^2 + 3q"])
        self.assertEqual(code, 1)
        lines = err.splitlines()
        self.assertEqual(lines[1:], ["  z^2 + 3q", "         ^"])

    def test_every_bad_input_reported(self):
        code, _, err = run(["-p", "z +", "-p", "q"])
        self.assertEqual(code, 1)
        self.assertIn("-p#1:", err)
        self.assertIn("-p#2:", err)

    def test_help_and_version(self):
        code, out, err = run(["--help"])
        self.assertEqual((code, err), (0, ""))
        for form in ["-p \"4x^2 + 2x + 4\"", "banner", "pairs", "csv", "json", "Exit status"]:
            self.assertIn(form, out)
        code, out, err = run(["--version"])
        self.assertEqual((code, err), (0, ""))
        self.assertRegex(out, r"^vqroots \d+\.\d+\.\d+\nprecise: (yes|no) .*\n$")

    @unittest.skipIf(WINDOWS, "needs a POSIX terminal")
    def test_terminal_on_stdin_gets_a_hint(self):
        import pty
        leader, follower = pty.openpty()
        try:
            p = subprocess.run(EMULATOR + [EXE], stdin=follower, capture_output=True, timeout=20)
        finally:
            os.close(follower)
            os.close(leader)
        self.assertEqual(p.returncode, 2)
        self.assertIn(b"vqroots: no input: give a polynomial with -p EXPR", p.stderr)

    @unittest.skipIf(WINDOWS or not os.path.exists("/dev/full"), "needs /dev/full")
    def test_failed_write_to_stdout(self):
        with open("/dev/full", "wb") as full:
            p = subprocess.run(EMULATOR + [EXE, "-p", "z - 1"], stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(p.returncode, 3)
        self.assertIn(b"cannot write standard output", p.stderr)


class Output(unittest.TestCase):
    def test_shortest_round_trip(self):
        # The shortest form reads back to the same double as 17 digits do,
        # and is never longer; both in every format.
        args = ["-p", "3 z^7 - (0.1 + 0.7i) z^3 + 1e-5 z - 2.5"]
        short = zeros_of(args)[0]["zeros"]
        full = zeros_of(args + ["--digits", "17"])[0]["zeros"]
        for s, f in zip(short, full):
            self.assertEqual((s["re"], s["im"]), (f["re"], f["im"]))
            # Each radius holds its own printed centre: the two differ by
            # the distances of the printed parts to the double, each below
            # an ulp of the part.
            ulp = max(math.ulp(s["re"]), math.ulp(s["im"]))
            self.assertLessEqual(abs(s["radius"] - f["radius"]), 2 * ulp)
        code, plain, _ = run(args + ["-f", "plain"])
        code, csv, _ = run(args + ["-f", "csv"])
        rows = [r.split(",") for r in csv.splitlines()[1:]]
        for s, line, row in zip(short, plain.splitlines(), rows):
            re_, im_ = line.split()
            self.assertEqual((float(re_), float(im_)), (s["re"], s["im"]))
            self.assertEqual((float(row[2]), float(row[3]), float(row[4])),
                             (s["re"], s["im"], s["radius"]))
            self.assertLessEqual(len(re_.lstrip("-").replace(".", "").split("e")[0].lstrip("0")), 17)

    def test_printed_disks_hold(self):
        # Each printed centre, read as the decimal it is, lies within the
        # printed radius of a zero of the polynomial (references to 60
        # digits from mpmath), at every --digits and in table, CSV and JSON.
        import mpmath
        mpmath.mp.dps = 60
        cases = [  # (expression, its coefficients for mpmath)
            ("z^2 - 2", [1, 0, -2]),
            ("z^3 - 2", [1, 0, 0, -2]),
            ("3 z^5 - (0.1 + 0.7i) z^2 + 1", [3, 0, 0, -mpmath.mpc(0.1, 0.7), 0, 1]),
        ]
        for expr, coefficients in cases:
            zeros = mpmath.polyroots(coefficients, maxsteps=200, extraprec=200)
            for digits in (0, 1, 3, 15, 17):
                with self.subTest(expr, digits=digits):
                    code, csv, err = run(["-p", expr, "-f", "csv", "--digits", str(digits)])
                    self.assertEqual(code, 0, err)
                    rows = [r.split(",") for r in csv.splitlines()[1:]]
                    code, table, err = run(["-p", expr, "--digits", str(digits)])
                    table_radii = [line.split()[3] for line in table.splitlines()[2:-1]]
                    js = zeros_of(["-p", expr, "--digits", str(digits)])[0]["zeros"]
                    for row, t, j in zip(rows, table_radii, js):
                        centre = mpmath.mpc(mpmath.mpf(row[2]), mpmath.mpf(row[3]))
                        distance = min(abs(centre - z) for z in zeros)
                        for radius in (row[4], t, repr(j["radius"])):
                            self.assertLessEqual(distance, mpmath.mpf(radius), (row, radius))

    def test_beyond_the_double_range(self):
        # A zero past the largest double: no bounded disk, so not verified,
        # and the status says why.
        (p,) = zeros_of(["-p", "1e-300 z + 1e300"])
        self.assertEqual((p["status"], p["zeros"][0]["radius"], p["zeros"][0]["verified"]),
                         ("unverified", None, False))
        code, out, _ = run(["-p", "1e-300 z + 1e300"])
        self.assertIn(" inf ", out)
        self.assertIn("  no  ", out)
        self.assertIn("beyond the range of doubles", out)

    @unittest.skipIf(WINDOWS, "needs a POSIX terminal")
    def test_progress_of_one_polynomial_on_a_terminal_only(self):
        # One polynomial long enough to show progress (about 2 s on one
        # thread): on a terminal a line rewritten in place, with sweeps that
        # grow and counts of the degree, erased at the end; in a pipe, and
        # with --no-progress, nothing at all; the zeros the same every way.
        with tempfile.TemporaryDirectory() as d:
            n = write_long_polynomial(os.path.join(d, "p.txt"))
            opts = ["-l", "pairs", "p.txt", "-f", "plain", "-j", "1"]
            args = EMULATOR + [EXE] + opts

            def on_terminal(extra):
                with open(os.path.join(d, "out"), "wb") as out:
                    code, err, took = run_on_terminal(opts + extra, d, stdout=out)
                with open(os.path.join(d, "out"), "rb") as f:
                    return code, f.read(), err, took

            code, out, err, took = on_terminal([])
            self.assertEqual(code, 0, err)
            lines = err.split(b"\r")
            shown = [l for l in lines if l.strip()]
            if not shown and took < 1.0:
                self.skipTest("ran too fast for progress to show (%.2f s)" % took)
            self.assertTrue(shown, err)
            sweeps = []
            for l in shown:
                m = re.fullmatch(rb"vqroots: ([a-z -]+), (\d+) sweeps, (\d+) of %d zeros "
                                 rb"converged *" % n, l)
                self.assertTrue(m, l)
                self.assertLessEqual(int(m.group(3)), n)
                sweeps.append(int(m.group(2)))
            self.assertEqual(sweeps, sorted(sweeps))
            # Erased: blanks over the text of the last line, back to its
            # start, and nothing else (no newline left behind).
            self.assertEqual(lines[-1], b"")
            self.assertEqual(lines[-2].strip(b" "), b"")
            self.assertGreaterEqual(len(lines[-2]), len(lines[-3].rstrip(b" ")))
            self.assertNotIn(b"\n", err)
            code, quiet_out, quiet_err, _ = on_terminal(["--no-progress"])
            self.assertEqual((code, quiet_err), (0, b""))
            p = subprocess.run(args, cwd=d, capture_output=True, timeout=120)
            self.assertEqual((p.returncode, p.stderr), (0, b""))
            self.assertEqual(p.stdout, out)
            self.assertEqual(quiet_out, out)

    @unittest.skipIf(WINDOWS, "needs a POSIX terminal")
    def test_progress_of_many_polynomials_leaves_the_table_clean(self):
        # 800 polynomials of degree 60 on one thread (about 1.5 s), table
        # and progress on the same terminal: the line is erased before each
        # group's output and at the end, so the screen shows the table as a
        # pipe gets it, with no progress text left in it.
        rng = random.Random(21)
        text = "\n\n".join("\n".join(f"{rng.gauss(0, 1)!r} {rng.gauss(0, 1)!r}" for _ in range(61))
                           for _ in range(800)) + "\n"
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "p.txt"), "w") as f:
                f.write(text)
            args = ["-l", "pairs", "p.txt", "-j", "1"]
            code, got, took = run_on_terminal(args, d)
            self.assertEqual(code, 0, got[-2000:])
            if b"solved" not in got and took < 1.0:
                self.skipTest("ran too fast for progress to show (%.2f s)" % took)
            self.assertIn(b"vqroots: solved ", got)
            piped = subprocess.run(EMULATOR + [EXE] + args, cwd=d, capture_output=True, timeout=120)
            shown, want = screen(got), piped.stdout.decode().splitlines()
            first = next((k for k, (a, b) in enumerate(zip(shown, want)) if a != b),
                         min(len(shown), len(want)))
            self.assertEqual(shown[first:first + 3], want[first:first + 3], f"line {first + 1}")
            self.assertEqual(len(shown), len(want))

    @unittest.skipIf(WINDOWS, "signals are POSIX")
    def test_interrupt_erases_the_progress_line(self):
        # SIGINT or SIGTERM while one polynomial shows its progress: the
        # line blanked out and the cursor back at its start, the output's
        # temporary removed, and the program ended by the signal itself.
        with tempfile.TemporaryDirectory() as d:
            write_long_polynomial(os.path.join(d, "p.txt"))
            for sig in (signal.SIGINT, signal.SIGTERM):
                with self.subTest(signal=sig.name):
                    code, got, took = run_on_terminal(
                        ["-l", "pairs", "p.txt", "-j", "1", "-o", "out.txt"], d,
                        stdout=subprocess.DEVNULL, interrupt=sig)
                    if code == 0 and b"vqroots: " not in got:
                        self.skipTest("ran too fast for progress to show (%.2f s)" % took)
                    self.assertEqual(code, -sig, got)
                    self.assertEqual(screen(got), [], got)
                    self.assertTrue(got.endswith(b"\r"), got[-200:])
                    self.assertEqual(sorted(os.listdir(d)), ["p.txt"])

    def test_digits(self):
        code, out, _ = run(["-p", "3z - 1", "-f", "plain", "--digits", "3"])
        self.assertEqual(out.split()[0], "0.333")

    def test_formats_agree(self):
        args = ["-p", "z^4 - 2z^2 + 1", "-p", "z^3 - i"]  # a double pair, then verified
        js = zeros_of(args)
        self.assertEqual([p["status"] for p in js], ["unverified", "verified"])
        self.assertEqual([z["cluster"] for z in js[0]["zeros"]], [2, 2, 2, 2])
        code, table, _ = run(args)
        self.assertIn("status: unverified (4 of 4 zeros in overlapping disks", table)
        self.assertIn("status: verified (each of the 3 zeros in a disk of its own)", table)
        code, csv, _ = run(args + ["-f", "csv"])
        self.assertEqual(csv.splitlines()[0],
                         "polynomial,index,re,im,radius,cluster,verified,status,real,region,"
                         "cluster_id,cluster_size,cluster_re,cluster_im,cluster_radius")
        self.assertEqual(len(csv.splitlines()), 1 + 4 + 3)

    def test_clusters_in_every_format(self):
        # (z - 1)^3 (z + 1)^3: three zeros at each, each three a cluster with a
        # proven disk around its centre, in the table, CSV and JSON alike.
        args = ["-p", "z^6 - 3z^4 + 3z^2 - 1"]
        (p,) = zeros_of(args)
        self.assertEqual(len(p["clusters"]), 2)
        for c in p["clusters"]:
            self.assertEqual(c["size"], 3)
            self.assertIn(c["re"], (1, -1))
            self.assertEqual(c["im"], 0)
            self.assertLess(c["radius"], 1e-4)
        ids = {}
        for z in p["zeros"]:
            ids.setdefault(z["cluster_id"], []).append(z["re"])
            self.assertEqual(z["cluster"], 3)
        self.assertEqual(sorted(len(v) for v in ids.values()), [3, 3])
        for cid, res in ids.items():
            centre = p["clusters"][cid - 1]["re"]
            self.assertTrue(all(abs(x - centre) < 1e-6 for x in res), (cid, res))
        code, csv, _ = run(args + ["-f", "csv"])
        rows = [r.split(",") for r in csv.splitlines()[1:]]
        self.assertEqual({int(r[1]): int(r[10]) for r in rows},
                         {z["index"]: z["cluster_id"] for z in p["zeros"]})
        code, table, _ = run(args)
        block = table[table.index("clusters ("):].splitlines()[2:4]
        self.assertEqual(sorted(l.split()[1] for l in block), ["3", "3"])
        with tempfile.TemporaryDirectory() as d:
            code, out, err = run(args + ["--plot", "p.svg"], cwd=d)
            self.assertEqual(code, 0, err)
            with open(os.path.join(d, "p.svg")) as f:
                svg = f.read()
        # Each cluster's centre is marked (a diamond), and the legend says so.
        self.assertEqual(svg.count("l5 5l-5 5l-5 -5z"), 2 + 1)
        self.assertIn("2 clusters with a disk each", svg)

    def test_sort_and_real(self):
        # (z - 3)(z + 1)(z^2 + 4): zeros 3, -1, 2i, -2i
        args = ["-p", "z^4 - 2z^3 + z^2 - 8z - 12"]
        def shown(extra):
            return [complex(round(z["re"], 9), round(z["im"], 9))
                    for z in zeros_of(args + extra)[0]["zeros"]]
        self.assertEqual(shown(["--sort", "real"]), [-1, -2j, 2j, 3])
        self.assertEqual(shown(["--sort", "imag"]), [-2j, -1, 3, 2j])
        self.assertEqual(shown(["--sort", "modulus"]), [-1, -2j, 2j, 3])
        self.assertEqual(shown(["--sort", "real", "--real"]), [-1, 3])
        code, out, _ = run(args + ["--real"])
        self.assertIn("; 2 shown", out)

    def test_realness_in_every_format(self):
        # (z - 2)(z^2 + 1)(z - 1)^2: 2 is proven real, the pair +-i proven
        # nonreal, the double zero at 1 undecided; every format says the same.
        args = ["-p", "z^5 - 4z^4 + 6z^3 - 6z^2 + 5z - 2"]
        (p,) = zeros_of(args)
        want = {}
        for z in p["zeros"]:
            near = min([2, 1j, -1j, 1], key=lambda w: abs(complex(z["re"], z["im"]) - w))
            want[z["index"]] = {2: "real", 1j: "nonreal", -1j: "nonreal", 1: "undecided"}[near]
            self.assertEqual(z["real"], want[z["index"]], z)
            if z["real"] == "real":
                self.assertEqual(z["im"], 0)
        code, csv, _ = run(args + ["-f", "csv"])
        rows = [r.split(",") for r in csv.splitlines()[1:]]
        self.assertEqual({int(r[1]): r[8] for r in rows}, want)
        code, table, _ = run(args)
        lines = table.splitlines()
        end = next(i for i, l in enumerate(lines) if l.startswith(("clusters", "status")))
        rows = [l.split() for l in lines[2:end]]
        self.assertEqual({int(r[0]): r[-1] for r in rows}, want)

    def test_regions(self):
        # (z - 0.5)(z^2 + 9)(z^2 - 2): zeros 0.5, +-3i, +-sqrt(2).  The pair
        # +-3i lies on the boundary of the left half-plane and of the disk of
        # radius 3: undecided, never guessed.
        args = ["-p", "z^5 - 0.5z^4 + 7z^3 - 3.5z^2 - 18z + 9"]
        r2 = math.sqrt(2)
        # (region, proven inside, undecided, the zeros shown)
        cases = [
            ("unit-disk", 1, 0, [0.5]),
            ("upper", 4, 0, [0.5, r2, -r2, 3j]),
            ("lower", 4, 0, [0.5, r2, -r2, -3j]),
            ("left", 1, 2, [-r2, 3j, -3j]),
            ("right", 2, 2, [0.5, r2, 3j, -3j]),
            ("real-axis", 3, 0, [0.5, r2, -r2]),
            ("disk:0,0,2", 3, 0, [0.5, r2, -r2]),
            ("disk:0,0,3", 3, 2, [0.5, r2, -r2, 3j, -3j]),
            ("disk:0,3,0.5", 1, 0, [3j]),
            ("rect:-1,1,-4,4", 3, 0, [0.5, 3j, -3j]),
            ("rect:0.9,inf,-inf,inf", 1, 0, [r2]),
        ]
        for region, inside, undecided, zeros in cases:
            with self.subTest(region):
                (p,) = zeros_of(args + ["--region", region])
                self.assertEqual((p["region_inside"], p["region_undecided"]), (inside, undecided))
                self.assertEqual(len(p["zeros"]), len(zeros))
                for w in zeros:
                    self.assertTrue(any(abs(complex(z["re"], z["im"]) - w) < 1e-12
                                        for z in p["zeros"]), (w, p["zeros"]))
                self.assertEqual(sum(z["region"] == "inside" for z in p["zeros"]), inside)
                code, table, _ = run(args + ["--region", region])
                self.assertIn(f"region {region}: {inside} zeros proven inside, "
                              f"{undecided} undecided", table)


        # Every zero is shown one way: its disk drawn to scale, a cross for a
        # disk under a pixel, a square for a disk larger than the view; the
        # note under the plot counts the last two.  The cube roots of unity
        # have disks under a pixel; the multiple zeros' disks are drawn or
        # squares, as their radii fall.  The file is well-formed SVG.
        import re
        import xml.dom.minidom
        cases = [("z^3 - 1", 3), ("z^3 - 3z^2 + 3z - 1", 3),
                 ("z^5 - 5z^4 + 10z^3 - 10z^2 + 5z - 1", 5),
                 ("(1+2i) z^3 - z + 0.5", 3)]
        for expr, n in cases:
            with self.subTest(expr), tempfile.TemporaryDirectory() as d:
                code, out, err = run(["-p", expr, "--plot", "p.svg"], cwd=d)
                self.assertEqual(code, 0, err)
                with open(os.path.join(d, "p.svg")) as f:
                    svg = f.read()
                doc = xml.dom.minidom.parseString(svg)
                self.assertEqual(doc.documentElement.tagName, "svg")
                note = re.search(r"Disks to scale; (\d+) zeros(.*?)</text>", svg)
                self.assertIsNotNone(note, svg)
                self.assertEqual(int(note.group(1)), n)
                marked = sum(int(k) for k in re.findall(r"(\d+) with disks", note.group(2)))
                drawn = svg.count('fill-opacity="0.15"') - 2  # less the legend
                self.assertEqual(drawn + marked, n, svg)
                if expr == "z^3 - 1":
                    self.assertIn("3 with disks under a pixel (+)", note.group(2))


class Files(unittest.TestCase):
    def test_output_file_replaced(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "out.txt")
            with open(path, "w") as f:
                f.write("old\n")
            code, out, err = run(["-p", "z - 1", "-f", "plain", "-o", "out.txt"], cwd=d)
            self.assertEqual((code, out, err), (0, "", ""))
            with open(path) as f:
                self.assertEqual([float(x) for x in f.read().split()], [1, 0])
            self.assertEqual(os.listdir(d), ["out.txt"])

    def test_failing_run_keeps_old_file(self):
        for args in (["-p", "z +"], ["missing.txt"], ["-p", "z", "--plot", "no/such/dir/p.svg"]):
            with self.subTest(args), tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "out.txt")
                with open(path, "w") as f:
                    f.write("old\n")
                code, _, err = run(args + ["-o", "out.txt"], cwd=d)
                self.assertNotEqual(code, 0)
                with open(path) as f:
                    self.assertEqual(f.read(), "old\n")
                self.assertEqual(os.listdir(d), ["out.txt"])

    @unittest.skipIf(WINDOWS, "links, FIFOs and devices as POSIX has them")
    def test_file_kinds(self):
        # What -o and --plot do to each kind of name, in a fresh folder.  A
        # regular file, through any links, is replaced whole (its mode kept)
        # and the links stay links; a FIFO or a device is written in place
        # and stays what it was; a file with two hard links, or a folder, is
        # refused with the old content kept.
        new = run(["-p", "z - 1"])[1]
        def fifo_reader(d):
            os.mkfifo(os.path.join(d, "fifo"))
            got = []
            import threading
            def read():
                with open(os.path.join(d, "fifo")) as f:
                    got.append(f.read())
            t = threading.Thread(target=read)
            t.start()
            return lambda: (t.join(30), got[0])[1]
        # (name, set up the folder and return the name to write and a check)
        def regular(d):
            with open(os.path.join(d, "t"), "w") as f:
                f.write("old\n")
            os.chmod(os.path.join(d, "t"), 0o640)
            return "t", lambda: (open(os.path.join(d, "t")).read(),
                                 oct(os.stat(os.path.join(d, "t")).st_mode & 0o777))
        def link_chain(d):
            with open(os.path.join(d, "t"), "w") as f:
                f.write("old\n")
            os.symlink("t", os.path.join(d, "l1"))
            os.symlink(os.path.join(d, "l1"), os.path.join(d, "l2"))
            return "l2", lambda: (open(os.path.join(d, "t")).read(),
                                  os.path.islink(os.path.join(d, "l1")),
                                  os.path.islink(os.path.join(d, "l2")))
        def dangling(d):
            os.symlink("missing", os.path.join(d, "l"))
            return "l", lambda: (open(os.path.join(d, "missing")).read(),
                                 os.path.islink(os.path.join(d, "l")))
        def fifo(d):
            done = fifo_reader(d)
            return "fifo", lambda: (done(), stat.S_ISFIFO(os.stat(os.path.join(d, "fifo")).st_mode))
        def device(d):
            os.symlink("/dev/null", os.path.join(d, "null"))
            return "null", lambda: (os.path.islink(os.path.join(d, "null")),
                                    stat.S_ISCHR(os.stat("/dev/null").st_mode))
        def hard_link(d):
            with open(os.path.join(d, "t"), "w") as f:
                f.write("old\n")
            os.link(os.path.join(d, "t"), os.path.join(d, "h"))
            return "h", lambda: (open(os.path.join(d, "t")).read(),
                                 os.stat(os.path.join(d, "t")).st_nlink)
        def folder(d):
            os.mkdir(os.path.join(d, "sub"))
            return "sub", lambda: os.path.isdir(os.path.join(d, "sub"))
        def long_name(d):
            return "n" * 250, lambda: open(os.path.join(d, "n" * 250)).read()
        cases = [
            ("regular file", regular, 0, (new, "0o640")),
            ("links to a regular file", link_chain, 0, (new, True, True)),
            ("dangling link", dangling, 0, (new, True)),
            ("fifo", fifo, 0, (new, True)),
            ("link to a device", device, 0, (True, True)),
            ("hard link", hard_link, 3, ("old\n", 2)),
            ("folder", folder, 3, True),
            ("a name of 250 bytes", long_name, 0, new),
        ]
        # The device case only with /dev/null as it should be: were it a
        # regular file, writing through the link would replace it.
        if not stat.S_ISCHR(os.stat("/dev/null").st_mode):
            cases = [c for c in cases if c[1] is not device]
        for name, setup, status, expected in cases:
            for option in ("-o", "--plot"):
                if option == "--plot" and setup in (fifo, regular, link_chain, dangling, long_name):
                    continue  # the same path as -o; checked with the table's text
                with self.subTest(name, option=option), tempfile.TemporaryDirectory() as d:
                    target, check = setup(d)
                    before = set(os.listdir(d))
                    code, out, err = run(["-p", "z - 1", option, target], cwd=d, timeout=30)
                    self.assertEqual(code, status, err)
                    if option == "-o":
                        self.assertEqual(check(), expected)
                    else:
                        self.assertEqual(check()[1:] if isinstance(expected, tuple) else check() is not None,
                                         expected[1:] if isinstance(expected, tuple) else True)
                    self.assertEqual(set(os.listdir(d)) - before - {"missing", "n" * 250}, set(),
                                     "a temporary was left")

    @unittest.skipIf(WINDOWS, "process ids and kill as POSIX has them")
    def test_stale_temporaries_removed(self):
        # A run killed with SIGKILL leaves its temporary, named after the
        # target and its process; the next run to that target removes it,
        # but never one of a process still running.
        with tempfile.TemporaryDirectory() as d:
            dead = subprocess.Popen(["true"])
            dead.wait()
            stale = f".out.txt.vqroots-{dead.pid}-abcdef"
            live = f".out.txt.vqroots-{os.getpid()}-abcdef"
            other = f".other.txt.vqroots-{dead.pid}-abcdef"
            for n in (stale, live, other):
                open(os.path.join(d, n), "w").close()
            code, _, err = run(["-p", "z", "-o", "out.txt"], cwd=d)
            self.assertEqual(code, 0, err)
            self.assertEqual(sorted(os.listdir(d)), sorted(["out.txt", live, other]))

    def test_outputs_replaced_together(self):
        # The table, -o and --plot: a run that fails at any of them replaces
        # none; one that succeeds replaces both.
        with tempfile.TemporaryDirectory() as d:
            for n in ("out.txt", "p.svg"):
                with open(os.path.join(d, n), "w") as f:
                    f.write("old\n")
            for args in (["-o", os.path.join("no", "dir", "out.txt"), "--plot", "p.svg"],
                         ["-o", "out.txt", "--plot", os.path.join("no", "dir", "p.svg")],
                         ["-o", "out.txt", "--plot", "p.svg", "--max-output", "100"]):
                with self.subTest(args):
                    code, _, err = run(["-p", "z^3 - 1"] + args, cwd=d)
                    self.assertEqual(code, 3, err)
                    for n in ("out.txt", "p.svg"):
                        self.assertEqual(open(os.path.join(d, n)).read(), "old\n")
                    self.assertEqual(sorted(os.listdir(d)), ["out.txt", "p.svg"])
            code, _, err = run(["-p", "z^3 - 1", "-o", "out.txt", "--plot", "p.svg"], cwd=d)
            self.assertEqual(code, 0, err)
            self.assertTrue(open(os.path.join(d, "out.txt")).read().startswith("polynomial 1"))
            self.assertTrue(open(os.path.join(d, "p.svg")).read().startswith("<?xml"))

    def test_unwritable_folder(self):
        code, _, err = run(["-p", "z", "-o", os.path.join("no", "such", "dir", "out.txt")])
        self.assertEqual(code, 3)
        self.assertIn("cannot create a file in", err)

    @unittest.skipIf(WINDOWS, "signals are POSIX")
    def test_interrupted_run_leaves_no_partial_file(self):
        # Interrupt runs at different moments: before, during and after the
        # write, the file is the old one or the whole new one, and no
        # temporary is left behind.
        with tempfile.TemporaryDirectory() as d:
            rng = random.Random(5)
            with open(os.path.join(d, "in.txt"), "w") as f:
                for _ in range(3000):
                    f.write("\n".join(f"{rng.uniform(-1, 1)!r} {rng.uniform(-1, 1)!r}" for _ in range(31)))
                    f.write("\n\n")
            full = run(["in.txt", "-f", "csv", "-j", "2"], cwd=d)[1]
            self.assertTrue(full)
            outcomes = set()
            for delay in [0.05, 0.2, 0.4, 0.6, 0.8, 1.0, 1.5, 2.0]:
                path = os.path.join(d, "out.csv")
                with open(path, "w") as f:
                    f.write("old\n")
                p = subprocess.Popen(EMULATOR + [EXE, "in.txt", "-f", "csv", "-j", "2", "-o", "out.csv"],
                                     cwd=d, stderr=subprocess.DEVNULL)
                time.sleep(delay)
                p.send_signal(signal.SIGTERM)
                p.wait()
                with open(path) as f:
                    text = f.read()
                self.assertIn(text, ("old\n", full))
                outcomes.add(text == full)
                self.assertEqual(sorted(os.listdir(d)), ["in.txt", "out.csv"])
            self.assertIn(False, outcomes, "no run was interrupted before it finished")


def has_precise():
    code, out, _ = run(["--version"])
    return code == 0 and "\nprecise: yes" in out


def rounded(x, digits):
    """x (a Decimal or a Fraction) correctly rounded to digits significant
    digits, as a Decimal; x is computed at far higher precision first."""
    from fractions import Fraction
    if isinstance(x, Fraction):
        with decimal.localcontext(decimal.Context(prec=digits + 40)):
            x = decimal.Decimal(x.numerator) / decimal.Decimal(x.denominator)
    return decimal.Context(prec=digits, rounding=decimal.ROUND_HALF_EVEN).plus(x)


@unittest.skipUnless(has_precise(), "vqroots built without the precise component")
class Precise(unittest.TestCase):
    """--digits above 17 and --exact: each part of each zero is the exact
    zero correctly rounded to the digits asked (references from Python's
    decimal and fractions, computed at higher precision), and the radius
    meets the digits."""

    def check(self, p, known, digits):
        self.assertEqual(len(p["zeros"]), len(known))
        for w in known:
            re, im = (rounded(v, digits) if v != 0 else decimal.Decimal(0) for v in w)
            match = [z for z in p["zeros"]
                     if decimal.Decimal(z["re"]) == re and decimal.Decimal(z["im"]) == im]
            self.assertTrue(match, f"no zero {re} {im}: {p['zeros']}")
            self.assertTrue(match[0]["meets_digits"])
            # The radius meets the digits about the exact centre, then grows
            # by half a unit in the last digit of each printed part.
            size = max(abs(re), abs(im))
            half = sum(decimal.Decimal(5).scaleb(decimal.Decimal(v).adjusted() - digits)
                       for v in (match[0]["re"], match[0]["im"]) if decimal.Decimal(v) != 0)
            self.assertLessEqual(decimal.Decimal(match[0]["radius"]),
                                 (size * decimal.Decimal(10) ** -digits + half) * decimal.Decimal("1.01"))

    def test_known_zeros(self):
        from fractions import Fraction as F
        with decimal.localcontext(decimal.Context(prec=200)):
            sqrt2 = decimal.Decimal(2).sqrt()
            minus_sqrt2 = -sqrt2
        # (name, command line, standard input, digits, known zeros (re, im))
        cases = [
            ("sqrt 2 to 50 digits", ["-p", "z^2 - 2", "--digits", "50"], "", 50,
             [(sqrt2, 0), (minus_sqrt2, 0)]),
            ("the double nearest 0.1", ["-p", "z - 0.1", "--digits", "30"], "", 30,
             [(decimal.Decimal(0.1), 0)]),
            ("exact one tenth", ["-p", "z - 0.1", "--exact"], "", 30, [(F(1, 10), 0)]),
            ("exact fractions", ["-p", "3/4 z - 1/4", "--exact"], "", 30, [(F(1, 3), 0)]),
            ("exact beyond double", ["-p", "z - 1e400", "--exact", "--digits", "20"], "", 20,
             [(decimal.Decimal("1e400"), 0)]),
            ("exact complex expression", ["-p", "z - (0.1 - 2/3 i)", "--exact"], "", 30,
             [(F(1, 10), F(-2, 3))]),
            ("exact banner", ["--exact"], "1\n4 -1/3\n", 30, [(F(1, 12), 0)]),
            ("exact pairs", ["--exact"], "1 0\n-0.1 -0.2\n", 30, [(F(1, 10), F(2, 10))]),
            ("exact csv", ["--exact"], "1,0\n-0.3,0.7\n", 30, [(F(3, 10), F(-7, 10))]),
            ("exact json numbers", ["--exact"], "[[1, 0], [-0.7, 0]]", 30, [(F(7, 10), 0)]),
            ("exact json strings", ["--exact"], '{"coefficients": [2, "-1/5"]}', 30,
             [(F(1, 10), 0)]),
            ("exact json below double", ["--exact"], '[1, "-1e-999"]', 30,
             [(decimal.Decimal("1e-999"), 0)]),
            ("exact product of known zeros", ["--exact", "-p", "z^2 - 0.3z + 0.02"], "", 30,
             [(F(1, 10), 0), (F(2, 10), 0)]),
            ("exact pol", ["--exact", "--layout", "pol"], "Degree = 2; Real; Rational;\n"
             "1/21 -10/21 1\n", 30, [(F(1, 7), 0), (F(1, 3), 0)]),
            ("exact pol classic two-item rationals", ["--exact", "--layout", "pol"],
             "dcq 0 1\n-1 10 -2 3\n1 1 0 1\n", 30, [(F(1, 10), F(2, 3))]),
            ("exact factored", ["--exact", "-p", "(3z - 1)(z + 0.1)*(z - 2/7)^1"], "", 30,
             [(F(1, 3), 0), (F(-1, 10), 0), (F(2, 7), 0)]),
            ("exact sums in parentheses", ["--exact", "-p",
             "2(z - (0.5 + 0.25 + 1/3 i)) - z"], "", 30, [(F(3, 2), F(2, 3))]),
        ]
        for name, args, stdin, digits, known in cases:
            with self.subTest(name):
                (p,) = zeros_of(args, stdin)
                self.assertEqual((p["digits"], p["status"]), (digits, "verified"))
                self.check(p, known, digits)

    def test_printed_disks_hold(self):
        # The disk of the printed radius about the printed parts holds the
        # zero (references to 80 digits from mpmath); a part far smaller
        # than its zero's modulus shows only the digits its error allows,
        # and a real part that the disk reaches across 0 from prints as 0.
        import mpmath
        mpmath.mp.dps = 80
        tiny = mpmath.mpf(2) * mpmath.mpf(10) ** -40
        cases = [  # (arguments, coefficients for mpmath)
            (["-p", "z^3 - 2", "--digits", "30"], [1, 0, 0, -2]),
            (["--exact", "-p", "z^2 + 3"], [1, 0, 3]),
            (["--exact", "-p", "z^2 - 2z + 1.0000000000000000000000000000000000000002"],
             [1, -2, 1 + tiny]),
        ]
        for args, coefficients in cases:
            with self.subTest(args):
                zeros = mpmath.polyroots(coefficients, maxsteps=400, extraprec=400)
                for z in zeros_of(args)[0]["zeros"]:
                    centre = mpmath.mpc(mpmath.mpf(z["re"]), mpmath.mpf(z["im"]))
                    distance = min(abs(centre - w) for w in zeros)
                    self.assertLessEqual(distance, mpmath.mpf(z["radius"]), z)
        (p,) = zeros_of(["--exact", "-p", "z^2 + 3"])
        self.assertEqual([z["re"] for z in p["zeros"]], ["0", "0"])
        (p,) = zeros_of(cases[2][0])
        for z in p["zeros"]:
            digits = z["im"].lstrip("-").split("e")[0].replace(".", "")
            self.assertLess(len(digits), 30, z)

    def test_conjugate_pairs_print_symmetrically(self):
        # Random real polynomials: each zero of the lower half-plane prints
        # as the mirror image of one of the upper, with the same radius, and
        # the disks still hold the zeros (mpmath, 60 digits, for the small
        # degrees).  Among these the component's centres of a pair once
        # differed in the last digit, and its radii often.
        import mpmath
        mpmath.mp.dps = 60
        rng = random.Random(3)
        for trial in range(25):
            n = rng.choice([5, 10, 30, 80])
            c = [repr(rng.uniform(-1, 1)) for _ in range(n + 1)]
            with self.subTest(trial=trial, degree=n):
                zs = zeros_of(["--digits", "30"], f"{n}\n" + " ".join(c) + "\n")[0]["zeros"]
                upper = sorted((z["re"], z["im"], z["radius"]) for z in zs
                               if z["im"] != "0" and not z["im"].startswith("-"))
                lower = sorted((z["re"], z["im"][1:], z["radius"]) for z in zs if z["im"].startswith("-"))
                self.assertEqual(upper, lower)
                if n <= 10:
                    exact = mpmath.polyroots([mpmath.mpf(float(x)) for x in c], maxsteps=200, extraprec=300)
                    for z in zs:
                        centre = mpmath.mpc(mpmath.mpf(z["re"]), mpmath.mpf(z["im"]))
                        self.assertLessEqual(min(abs(centre - w) for w in exact), mpmath.mpf(z["radius"]))

    def test_exact_and_double_differ(self):
        exact = zeros_of(["-p", "z - 0.1", "--exact"])[0]["zeros"][0]["re"]
        double = zeros_of(["-p", "z - 0.1", "--digits", "30"])[0]["zeros"][0]["re"]
        self.assertEqual(decimal.Decimal(exact), decimal.Decimal("0.1"))
        self.assertEqual(double, "0.100000000000000005551115123126")

    def test_multiple_zero_and_formats(self):
        # (z - 1)^3 (z + 2): one entry of multiplicity 3 and a simple zero;
        # table, CSV and plain show the same strings as JSON.
        args = ["-p", "z^4 - z^3 - 3z^2 + 5z - 2", "--exact", "--digits", "25"]
        (p,) = zeros_of(args)
        self.assertEqual(p["status"], "multiple")
        got = sorted((z["re"], z["im"], z["multiplicity"], z["kind"]) for z in p["zeros"])
        self.assertEqual([(decimal.Decimal(a), decimal.Decimal(b), m, k) for a, b, m, k in got],
                         [(-2, 0, 1, "simple"), (1, 0, 3, "multiple")])
        code, csv, _ = run(args + ["-f", "csv"])
        self.assertEqual(csv.splitlines()[0],
                         "polynomial,index,re,im,radius,multiplicity,kind,meets_digits,status")
        rows = [r.split(",") for r in csv.splitlines()[1:]]
        self.assertEqual([(r[2], r[3], r[5], r[6], r[8]) for r in rows],
                         [(z["re"], z["im"], str(z["multiplicity"]), z["kind"], "multiple")
                          for z in p["zeros"]])
        code, plain, _ = run(args + ["-f", "plain"])
        self.assertEqual(plain.split(), [x for z in p["zeros"] for x in (z["re"], z["im"])])
        code, table, _ = run(args)
        self.assertIn("degree 4, 25 digits", table)
        self.assertIn("status: multiple", table)

    def test_same_output_on_any_thread_count(self):
        args = ["--exact", "--digits", "40", "-f", "csv"] + sum(
            (["-p", f"z^{n} - {n}/7 z + 1/{n + 1}"] for n in range(2, 12)), [])
        self.assertEqual(run(args + ["-j", "1"]), run(args + ["-j", "4"]))

    def test_errors(self):
        # (name, command line, standard input, status, message on stderr)
        cases = [
            ("hexadecimal", ["-p", "z - 0x1p3"], "", 1, "-p:5: hexadecimal numbers are not read exactly"),
            ("zero denominator", ["-p", "3/0 z + 1"], "", 1, "-p:3: division by zero"),
            ("division by a polynomial", ["-p", "1/ z"], "", 1,
             "-p:4: division only by a number, not by a polynomial"),
            ("exponent", ["-p", "z - 1e9999999"], "", 1, "exponent beyond +-1000000"),
            ("leading zero", ["-p", "0.000 z + 1"], "", 1, "-p:1: the coefficient of the highest power, z^1, is zero"),
            ("leading zero fraction", [], "1\n0/5 1\n", 1, "<stdin>:2:1: the leading coefficient is zero"),
            ("banner word", [], "1\n1 abc\n", 1,
             "<stdin>:2:3: expected a coefficient, found 'abc' (exact reading takes integers, p/q and decimals)"),
            ("inf", [], "1\n1 inf\n", 1, "<stdin>:2:3: coefficient 'inf' is infinite or NaN"),
            ("expr inf", ["-p", "2 inf z + 1"], "", 1, "-p:3: coefficient 'inf' is infinite or NaN"),
            ("json string inf", [], '[1, "-inf"]', 1, "<stdin>:1:6: coefficient '-inf' is infinite or NaN"),
            ("csv fraction", [], "1,0\n1/,0\n", 1, "<stdin>:2:3: expected the denominator"),
            ("json string", [], '[[1,0],["0", "x"]]', 1,
             "<stdin>:1:15: expected a number (the imaginary part), found 'x'"),
            ("json overflow", [], "[1, 1e999]", 1, 'write it as a string: "1e999"'),
            ("json not a number", [], "[1, true]", 1, "expected a number or a pair [re, im], found true"),
            ("bad region", ["-p", "z", "--region", "disk:0,0"], "", 2,
             "--region: disk:CX,CY,R: expected 3 numbers, found 2"),
            ("output limit with a long region", ["--max-output", "2k", "--region",
                                                 "disk:0." + "0" * 3000 + "1,0,1", "-p", "z"], "", 3,
             "above the limit of 2048 (raise it with --max-output)"),
            ("with plot", ["-p", "z", "--plot", "p.svg"], "", 2, "--plot is not available with --exact"),
            ("with max sweeps", ["-p", "z", "--max-sweeps", "5"], "", 2,
             "--max-sweeps is not available with --exact"),
        ]
        for name, args, stdin, status, msg in cases:
            with self.subTest(name):
                code, out, err = run(["--exact"] + args, stdin)
                self.assertEqual((code, out), (status, ""), err)
                self.assertIn(msg, err)
        code, out, err = run(["-p", "z", "--digits", "18", "--real"])
        self.assertEqual(code, 2)
        self.assertIn("--real is not available with --digits above 17", err)

    def test_regions(self):
        # The double path's table of regions (Output.test_regions) to 30
        # digits, from the doubles and from the exact coefficients: the same
        # counts and zeros; the boundary pair +-3i undecided here too.
        args = ["-p", "z^5 - 0.5z^4 + 7z^3 - 3.5z^2 - 18z + 9"]
        r2 = math.sqrt(2)
        cases = [  # (region, proven inside, undecided, the zeros shown)
            ("unit-disk", 1, 0, [0.5]),
            ("upper", 4, 0, [0.5, r2, -r2, 3j]),
            ("left", 1, 2, [-r2, 3j, -3j]),
            ("real-axis", 3, 0, [0.5, r2, -r2]),
            ("disk:0,0,3", 3, 2, [0.5, r2, -r2, 3j, -3j]),
            ("rect:0.9,inf,-inf,inf", 1, 0, [r2]),
        ]
        for how in (["--digits", "30"], ["--exact"]):
            for region, inside, undecided, zeros in cases:
                with self.subTest(how=how, region=region):
                    line = ["--region", region] + how
                    (p,) = zeros_of(args + line)
                    self.assertEqual((p["region"], p["region_inside"], p["region_undecided"]),
                                     (region, inside, undecided))
                    self.assertEqual(len(p["zeros"]), len(zeros))
                    for w in zeros:
                        self.assertTrue(any(abs(complex(float(z["re"]), float(z["im"])) - w) < 1e-25
                                            for z in p["zeros"]), (w, p["zeros"]))
                    self.assertEqual(sum(z["region"] == "inside" for z in p["zeros"]), inside)
                    code, csv, _ = run(args + line + ["-f", "csv"])
                    self.assertEqual(csv.splitlines()[0], "polynomial,index,re,im,radius,"
                                     "multiplicity,kind,meets_digits,status,region")
                    self.assertEqual([r.split(",")[-1] for r in csv.splitlines()[1:]],
                                     [z["region"] for z in p["zeros"]])
                    code, table, _ = run(args + line)
                    self.assertIn(f"region {region}: {inside} zeros proven inside, "
                                  f"{undecided} undecided", table)
        # A multiple zero counts with its multiplicity: (z - 1)^3 (z + 2).
        (p,) = zeros_of(["--exact", "-p", "z^4 - z^3 - 3z^2 + 5z - 2", "--region", "disk:1,0,0.5"])
        self.assertEqual((p["region_inside"], p["region_undecided"]), (3, 0))
        self.assertEqual([(z["re"], z["multiplicity"], z["region"]) for z in p["zeros"]],
                         [("1", 3, "inside")])
        # Without --region the output has no region key or column.
        (p,) = zeros_of(args + ["--digits", "30"])
        self.assertNotIn("region", p)
        self.assertNotIn("region", p["zeros"][0])

    def test_complex_multiple(self):
        # (z - i)^2 with complex coefficients: one entry of multiplicity 2,
        # proven (the squarefree factors over Q(i)), not a cluster.
        (p,) = zeros_of(["--exact", "-p", "z^2 - 2i z - 1"])
        self.assertEqual(p["status"], "multiple")
        self.assertEqual([(z["re"], z["im"], z["multiplicity"], z["kind"]) for z in p["zeros"]],
                         [("0", "1", 2, "multiple")])

    def test_sort(self):
        # (z - 3)(z + 1)(z^2 + 4): zeros 3, -1, 2i, -2i, in the order of
        # the double path's --sort; index keeps the found order.
        args = ["-p", "z^4 - 2z^3 + z^2 - 8z - 12", "--digits", "30"]
        for key, want in [("real", [-1, -2j, 2j, 3]), ("imag", [-2j, -1, 3, 2j]),
                          ("modulus", [-1, -2j, 2j, 3])]:
            with self.subTest(key):
                (p,) = zeros_of(args + ["--sort", key])
                got = [complex(float(z["re"]), float(z["im"])) for z in p["zeros"]]
                self.assertEqual(len(got), len(want))
                for g, w in zip(got, want):
                    self.assertLess(abs(g - w), 1e-25, (key, got))
                self.assertEqual(sorted(z["index"] for z in p["zeros"]), [1, 2, 3, 4])


class WithoutPrecise(unittest.TestCase):
    @unittest.skipIf(has_precise(), "vqroots built with the precise component")
    def test_refused(self):
        for args in (["--digits", "18"], ["--exact"]):
            code, out, err = run(["-p", "z - 1"] + args)
            self.assertEqual((code, out), (2, ""))
            self.assertIn("needs the precise component, which this build lacks", err)
        code, out, _ = run(["-p", "z - 1", "--digits", "17", "-f", "plain"])
        self.assertEqual((code, out), (0, "1 0\n"))


class Threads(unittest.TestCase):
    def test_same_output_on_any_thread_count(self):
        rng = random.Random(7)
        blocks = []
        for k in range(300):
            n = rng.randint(1, 40)
            blocks.append("\n".join(f"{rng.gauss(0, 1)!r} {rng.gauss(0, 1)!r}" for _ in range(n + 1)))
        text = "\n\n".join(blocks) + "\n"
        outs = []
        for j in ("1", "8"):
            code, out, err = run(["-j", j, "-f", "csv"], text)
            self.assertEqual(code, 0, err)
            outs.append(out)
        self.assertEqual(outs[0], outs[1])
        self.assertEqual(len(outs[0].splitlines()), 1 + sum(b.count("\n") for b in blocks))


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1], sys.modules[__name__])
        sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
    unittest.main()
