"""What the Python benchmarks share: the module of a build (or the installed
package), the stream of small polynomials, medians."""
import os
import random
import statistics
import sys
from pathlib import Path


def import_kelbo(build):
    """kelbo from BUILD/python when that holds the module, else as installed."""
    if build and (Path(build) / "python" / "kelbo").is_dir():
        sys.path.insert(0, str(Path(build) / "python"))
    import kelbo

    return kelbo


# The library benchmark's stream: degrees 1 to 20 over these fields, in runs
# of 1000 polynomials over one field.
STREAM_FIELDS = [2, 3, 5, 101, 65521, 2147483647]


def small_stream(count=100_000, seed=26):
    """[(p, [coefficient lists lowest first]), ...], count polynomials in all."""
    rng = random.Random(seed)
    runs = []
    left = count
    while left:
        n = min(1000, left)
        p = rng.choice(STREAM_FIELDS)
        polys = []
        for _ in range(n):
            d = rng.randint(1, 20)
            polys.append([rng.randrange(p) for _ in range(d)] + [rng.randrange(1, p)])
        runs.append((p, polys))
        left -= n
    return runs


def write_coefficient_lists(runs, path):
    """The form bench/library_stream.cpp reads: "p P", then "D c_D ... c_0"."""
    with open(path, "w") as out:
        for p, polys in runs:
            out.write(f"p {p}\n")
            for c in polys:
                out.write(f"{len(c) - 1} " + " ".join(str(x) for x in reversed(c)) + "\n")


def median(values):
    return statistics.median(values)


def pin(cpu):
    """Runs this process on one CPU (None: leaves it)."""
    if cpu is not None and hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {cpu})
