#!/usr/bin/env python3
"""kelbo.factor_many on 1, 2, 4 and 8 threads: 100,000 small polynomials
(degree 1 to 20) in two arrangements, the stream of python_call_cost.py as
one batch per field (GF(2) to GF(2^31-1), 11,000 to 25,000 polynomials
each), and one batch of 100,000 over GF(65521); beside them one Factorizer
in a Python loop.
Prints a Markdown table of median seconds over RUNS interleaved rounds and
the speedup over one thread.

    bench/python_factor_many.py [--build build] [--runs 3] [--cpus 0-7]
"""
import argparse
import os
import random
import time

from python_common import import_kelbo, median, small_stream

ap = argparse.ArgumentParser()
ap.add_argument("--build", default="build")
ap.add_argument("--runs", type=int, default=3)
ap.add_argument("--cpus", default=None, help="the CPUs to run on, as taskset's list (for example 0-7)")
ap.add_argument("--threads", default="1,2,4,8")
args = ap.parse_args()
if args.cpus:
    cpus = set()
    for part in args.cpus.split(","):
        a, _, b = part.partition("-")
        cpus.update(range(int(a), int(b or a) + 1))
    os.sched_setaffinity(0, cpus)
kelbo = import_kelbo(args.build)

thread_counts = [int(t) for t in args.threads.split(",")]


def measure(title, by_field):
    count = sum(len(v) for v in by_field.values())

    def batch(threads):
        t = time.perf_counter()
        out = [kelbo.factor_many(polys, p, threads=threads) for p, polys in by_field.items()]
        return time.perf_counter() - t, out

    def loop():
        t = time.perf_counter()
        out = []
        for p, polys in by_field.items():
            k = kelbo.Factorizer(p)
            out.append([k.factor(c) for c in polys])
        return time.perf_counter() - t, out

    times = {t: [] for t in thread_counts}
    loop_times = []
    for _ in range(args.runs):
        s, expected = loop()
        loop_times.append(s)
        for t in thread_counts:
            s, out = batch(t)
            assert out == expected
            times[t].append(s)

    one = median(times[thread_counts[0]])
    print(f"{title}: {count} polynomials in {len(by_field)} batch{'es' if len(by_field) > 1 else ''}, "
          f"median of {args.runs} rounds, {len(os.sched_getaffinity(0))} CPUs available")
    print()
    print("| calls | seconds | polynomials per second | speedup over 1 thread |")
    print("|---|---:|---:|---:|")
    print(f"| Factorizer.factor in a loop | {median(loop_times):.3f} | {count / median(loop_times):,.0f} | "
          f"{one / median(loop_times):.2f} |")
    for t in thread_counts:
        s = median(times[t])
        print(f"| factor_many, {t} thread{'s' if t > 1 else ''} | {s:.3f} | {count / s:,.0f} | {one / s:.2f} |")
    print()


stream_fields = {}
for p, polys in small_stream():
    stream_fields.setdefault(p, []).extend(polys)
measure("the stream, one batch per field", stream_fields)
rng = random.Random(65521)
measure("one batch over GF(65521)",
        {65521: [[rng.randrange(65521) for _ in range(rng.randint(1, 20))] + [1] for _ in range(100_000)]})
