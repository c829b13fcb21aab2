#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus into seeds/ beside this file.

Each seed is the input layout of fuzz_velquorin.cpp: two bytes of degree
(little end first), then the real and imaginary part of each coefficient as
little-endian doubles, index 0 the highest power.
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


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
    os.makedirs(here, exist_ok=True)
    for name, c in SEEDS.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(seed([complex(z) for z in c]))


if __name__ == "__main__":
    main()
