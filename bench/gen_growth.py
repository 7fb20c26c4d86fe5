#!/usr/bin/python3
"""Writes one random dense monic polynomial over GF(P) of a given degree in the
two forms growth.sh feeds: OUTDIR/rand-pP-nN.kelbo for kelbo's standard input
("gf P" on one line, the polynomial on the next) and OUTDIR/rand-pP-nN.txt for
the peer drivers (P on one line, the coefficients lowest degree first on the
next).

The coefficients are drawn exactly as ../shared/peer-bench/gen.py draws its
"rand-" cases (a random.Random seeded with "kelbo-bench:" and the case name),
so a degree that suite also has gives byte for byte its files.

    gen_growth.py P DEGREE OUTDIR
"""

import os
import random
import sys


def coefficients(p, n):
    rng = random.Random("kelbo-bench:rand-p%d-n%d" % (p, n))
    return [rng.randrange(p) for _ in range(n)] + [1]


def kelbo_text(coeffs):
    """Terms highest degree first, zero coefficients left out, 1 written bare."""
    terms = []
    for d in range(len(coeffs) - 1, -1, -1):
        c = coeffs[d]
        if c == 0:
            continue
        if d == 0:
            terms.append(str(c))
            continue
        t = ("" if c == 1 else str(c)) + "x"
        if d >= 2:
            t += "^%d" % d
        terms.append(t)
    return "+".join(terms)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: gen_growth.py P DEGREE OUTDIR")
    p, n, outdir = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    if p < 2 or n < 1:
        sys.exit("P must be at least 2 and DEGREE at least 1")
    coeffs = coefficients(p, n)
    base = os.path.join(outdir, "rand-p%d-n%d" % (p, n))
    with open(base + ".kelbo", "w") as fh:
        fh.write("gf %d\n%s\n" % (p, kelbo_text(coeffs)))
    with open(base + ".txt", "w") as fh:
        fh.write("%d\n%s\n" % (p, " ".join(map(str, coeffs))))


if __name__ == "__main__":
    main()
