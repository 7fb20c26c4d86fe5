#!/usr/bin/env python3
"""kelbo against SymPy (Poly.factor_list over GF(p)) on random dense monic
polynomials of degree 10, 100 and 1000 over GF(65521), each in one process
pinned to one CPU, the two interleaved; prints a Markdown table of median
seconds per factorization. galois and python-flint, the other Python ways,
are not Debian packages in this release and are left out.

    bench/python_vs_sympy.py [--build build] [--cpu 2] [--runs 3] [--sympy-limit 600]
"""
import argparse
import random
import time

from python_common import import_kelbo, median, pin

ap = argparse.ArgumentParser()
ap.add_argument("--build", default="build")
ap.add_argument("--cpu", type=int, default=2)
ap.add_argument("--runs", type=int, default=3)
ap.add_argument("--p", type=int, default=65521)
ap.add_argument("--degrees", default="10,100,1000")
ap.add_argument("--sympy-limit", type=float, default=600, help="seconds; SymPy is not run on larger degrees once one run exceeds it")
args = ap.parse_args()
pin(args.cpu)
kelbo = import_kelbo(args.build)
import sympy

x = sympy.Symbol("x")
p = args.p
print(f"| degree | kelbo (s) | SymPy {sympy.__version__} (s) | SymPy / kelbo |")
print("|---:|---:|---:|---:|")
sympy_too_slow = False
for d in [int(v) for v in args.degrees.split(",")]:
    rng = random.Random(d)
    k_times, s_times = [], []
    for r in range(args.runs):
        c = [rng.randrange(p) for _ in range(d)] + [1]
        # Repeat small cases so that the clock sees milliseconds.
        reps = max(1, 2000 // (d * d)) if d < 100 else 1
        t = time.perf_counter()
        for _ in range(reps):
            result = kelbo.factor(c, p)
        k_times.append((time.perf_counter() - t) / reps)
        if sympy_too_slow:
            continue
        poly = sympy.Poly(list(reversed(c)), x, modulus=p)
        t = time.perf_counter()
        for _ in range(reps):
            lc, factors = poly.factor_list()
        s_times.append((time.perf_counter() - t) / reps)
        # The two agree, as a check that both did the work.
        assert sorted(g.degree() for g, m in factors for _ in range(m)) == \
            sorted(f.degree for f, m in result for _ in range(m))
        if s_times[-1] > args.sympy_limit:
            sympy_too_slow = True
    km = median(k_times)
    if s_times:
        sm = median(s_times)
        print(f"| {d} | {km:.6f} | {sm:.4f} | {sm / km:.0f} |", flush=True)
    else:
        print(f"| {d} | {km:.6f} | (over {args.sympy_limit:.0f} s at a smaller degree) | |", flush=True)
