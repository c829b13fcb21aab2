#!/usr/bin/python3
"""Writes the partition polynomial sum_{k <= n} p(k) z^k, p(k) the number of
partitions of k, in the console program's layout (the degree, then the
coefficients, highest power first), each coefficient an exact integer from
Euler's pentagonal recurrence

    p(k) = sum_{j >= 1} (-1)^(j + 1) (p(k - j(3j - 1)/2) + p(k - j(3j + 1)/2))

rounded once to the nearest double (Python's float() of an int rounds to
nearest; p(25,600) is about 1e172, well inside the doubles).  Needs only
Python's standard library; about a second at n = 25,600.

    /usr/bin/python3 tools/partition_poly.py 25600 > build/partitions25600.txt
"""
import sys


def partition_numbers(n):
    """p(0), ..., p(n) as exact integers."""
    p = [1] + [0] * n
    for k in range(1, n + 1):
        s, j = 0, 1
        while True:
            g1 = j * (3 * j - 1) // 2
            if g1 > k:
                break
            g2 = g1 + j  # j (3j + 1) / 2
            t = p[k - g1] + (p[k - g2] if g2 <= k else 0)
            s = s + t if j % 2 else s - t
            j += 1
        p[k] = s
    return p


def main():
    if len(sys.argv) != 2 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: partition_poly.py DEGREE (a positive integer)")
    n = int(sys.argv[1])
    p = partition_numbers(n)
    out = [str(n)] + [float(p[k]).hex() for k in range(n, -1, -1)]
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
