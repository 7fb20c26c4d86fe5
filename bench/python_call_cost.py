#!/usr/bin/env python3
"""The cost of a call from Python: 100,000 small polynomials (degree 1 to 20
over GF(2), GF(3), GF(5), GF(101), GF(65521), GF(2^31-1), in runs of 1000)
through one kelbo.Factorizer in a Python loop, against the same loop in C++
(bench/library_stream.cpp through libkelbo.so, which reports the seconds in
factor() and format()). Both pinned to one CPU, interleaved, RUNS rounds;
prints a Markdown table of medians.

    bench/python_call_cost.py [--build build] [--cpu 2] [--runs 5]
"""
import argparse
import os
import subprocess
import tempfile
import time
from pathlib import Path

from python_common import import_kelbo, median, pin, small_stream, write_coefficient_lists

ap = argparse.ArgumentParser()
ap.add_argument("--build", default="build")
ap.add_argument("--cpu", type=int, default=2)
ap.add_argument("--runs", type=int, default=5)
args = ap.parse_args()
pin(args.cpu)
kelbo = import_kelbo(args.build)
loop = Path(args.build) / "bench" / "kelbo_bench_library_stream"
if not loop.exists():
    raise SystemExit(f"missing {loop} (build kelbo with Google Benchmark installed)")

runs = small_stream()
count = sum(len(polys) for _, polys in runs)


def python_loop(with_text):
    k = kelbo.Factorizer(2)
    lines = []
    t = time.perf_counter()
    for p, polys in runs:
        k.set_field(p)
        if with_text:
            for c in polys:
                lines.append(str(k.factor(c)))
        else:
            for c in polys:
                k.factor(c)
    return time.perf_counter() - t, lines


with tempfile.TemporaryDirectory() as work:
    coef = os.path.join(work, "stream.coef.txt")
    write_coefficient_lists(runs, coef)
    cpp_calls, cpp_wall, py_factor, py_text = [], [], [], []
    for _ in range(args.runs):
        with open(coef, "rb") as stdin:
            t = time.perf_counter()
            r = subprocess.run(["taskset", "-c", str(args.cpu), str(loop)], stdin=stdin, capture_output=True, check=True)
            cpp_wall.append(time.perf_counter() - t)
        cpp_calls.append(float(r.stderr.decode().split()[-1]))
        py_factor.append(python_loop(False)[0])
        seconds, lines = python_loop(True)
        py_text.append(seconds)
    assert "\n".join(lines) + "\n" == r.stdout.decode(), "the Python loop's result lines differ from C++'s"

c = median(cpp_calls)
rows = [
    ("C++ loop: factor() + format() (the library's own timer)", c),
    ("C++ loop: whole process (reading, writing)", median(cpp_wall)),
    ("Python loop: Factorizer.factor(list)", median(py_factor)),
    ("Python loop: Factorizer.factor(list) and str()", median(py_text)),
]
print(f"{count} polynomials, median of {args.runs} interleaved runs on CPU {args.cpu}")
print()
print("| loop | seconds | us per polynomial | / C++ calls |")
print("|---|---:|---:|---:|")
for name, s in rows:
    print(f"| {name} | {s:.3f} | {s / count * 1e6:.2f} | {s / c:.2f} |")
