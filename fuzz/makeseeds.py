#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers into seeds/ and seeds-zeros/
beside this file.

A seed of seeds/ is the input layout of fuzz_velquorin.cpp: two bytes of
degree (little end first), then the real and imaginary part of each
coefficient as little-endian doubles, index 0 the highest power.  A seed of
seeds-zeros/ is that of fuzz_zeros.cpp: the same two bytes, one byte of
options (threads, sweeps, compact form), then the coefficients.
"""
import os
import struct

INF = float("inf")
NAN = float("nan")


def seed(coeffs):
    out = struct.pack("<H", len(coeffs) - 1)
    for z in coeffs:
        out += struct.pack("<dd", z.real, z.imag)
    return out


SEEDS = {
    "test_polynomial": [4, 2, 4],
    "constant": [5],
    "linear": [2, 4],
    "leading_zero": [0, 1, 2],
    "origin_zeros": [1, 0, -1, 0, 0],
    "complex": [0.5 - 2j, 1 + 1j, -3 + 0.25j, 2j, -1],
    "wilkinson_8": [1, -36, 546, -4536, 22449, -67284, 118124, -109584, 40320],
    "unity_16": [1] + [0] * 15 + [-1],
    "huge_and_tiny": [1e308, 1e-308, 1 + 1j, -1e-308, 1e308],
    "modulus_overflows": [1.7e308 + 0j, complex(-1.6e308, 1e308), 1.5e308],
    "subnormal": [5e-324, 1e-310, complex(-2e-320, 3e-315)],
    "nan_inside": [1, NAN, 2],
    "inf_leading": [complex(INF, 0), 1, 1],
    "inf_constant": [1, 2, complex(0, -INF)],
    # Inputs the fuzzer found (each is also a regression test).
    "found_subnormal_bound": [complex(1, 4.450147717014403e-308), 0, -1 + 1j, 1.8e-322j, 0],
    "found_subnormal_quadratic": [5e-324, 0, 1.518e-320],
    "found_subnormal_quartic": [3e-323, 0, 0, 6e-323, 0],
    "found_subnormal_octic": [3e-323] + [0] * 7 + [2.42764e-319j],
}


# fuzz_zeros.cpp: the option byte is threads - 1 (bits 0-1), the index of
# max_sweeps in its table (bits 2-4: 0 is 100, 1 is 0, 2 is 1, 4 is 5) and
# the compact form (bit 5).
def zeros_seed(coeffs, threads=1, sweeps=0):
    out = struct.pack("<HB", len(coeffs) - 1, (threads - 1) | sweeps << 2)
    for z in coeffs:
        out += struct.pack("<dd", z.real, z.imag)
    return out


# Compact form: each part is a signed byte m and a signed byte e for m 2^(9e).
def zeros_compact(parts, threads=1, sweeps=0):
    out = struct.pack("<HB", len(parts) // 2 - 1, (threads - 1) | sweeps << 2 | 32)
    for m, e in parts:
        out += struct.pack("<bb", m, e)
    return out


LO, HI = 1e-300, 1e300
H = float.fromhex
ZEROS_SEEDS = {
    "test_polynomial": zeros_seed([4, 2, 4]),
    "constant": zeros_seed([5]),
    "empty": struct.pack("<HB", 0, 0),
    "leading_zero": zeros_seed([0, 1, 2]),
    "nan_inside": zeros_seed([1, NAN, 2]),
    "inf_constant": zeros_seed([1, 2, complex(0, -INF)]),
    "origin_zeros": zeros_seed([1, 0, -1, 0, 0], threads=2),
    "double_zero": zeros_seed([1, -2, 1]),
    "wilkinson_8": zeros_seed([1, -36, 546, -4536, 22449, -67284, 118124, -109584, 40320], threads=4),
    "unity_16_no_sweeps": zeros_seed([1] + [0] * 15 + [-1], sweeps=1),
    "complex_one_sweep": zeros_seed([0.5 - 2j, 1 + 1j, -3 + 0.25j, 2j, -1], threads=3, sweeps=2),
    "subnormal": zeros_seed([5e-324, 1e-310, complex(-2e-320, 3e-315)]),
    "huge_and_tiny": zeros_seed([1e308, 1e-308, 1 + 1j, -1e-308, 1e308]),
    "compact_mixed": zeros_compact([(3, 0), (0, 0), (-7, 110), (1, -110), (5, -120), (0, 0),
                                    (1, 0), (-1, 0), (100, 100), (0, 0)]),
    # What the fuzzer, or the sanitizers, found (each is also a test).
    "found_overflow_alternating": zeros_seed([LO, HI, LO, HI]),
    "found_overflow_linear": zeros_seed([1e-308, 1e308]),
    "found_overflow_far_pair": zeros_seed([1e-308, 0, -1e308]),
    "found_linear_zero_past_range": zeros_seed(
        [complex(1, H("0x0.0000000002000p-1022")),
         complex(H("0x0.0000040000000p-1022"), H("0x0.00000003ff000p-1022")),
         complex(0, H("-0x1p+769"))]),
    "found_nan_after_one_sweep": zeros_seed(
        [complex(0.5, -2),
         complex(H("-0x1.bp+776"), H("-0x1.000000000003fp+769")),
         complex(H("0x1.000000000003fp-895"), H("-0x1.00000000000c0p+257")),
         H("0x0.000000000003fp-1022"),
         complex(H("-0x1.0000000000040p+769"), H("0x0.00000000000bfp-1022"))],
        threads=3, sweeps=2),
}


def main():
    base = os.path.dirname(os.path.abspath(__file__))
    here = os.path.join(base, "seeds")
    os.makedirs(here, exist_ok=True)
    for name, c in SEEDS.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(seed([complex(z) for z in c]))
    here = os.path.join(base, "seeds-zeros")
    os.makedirs(here, exist_ok=True)
    for name, data in ZEROS_SEEDS.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
