#!/usr/bin/python3
"""Draws the table of bench/growth.sh as seconds against degree on log-log
axes into a PNG: one line per system and thread count, runs that timed out as
open triangles at the time they were stopped (the true time lies above), and
the slopes n^2 and n^3 dotted for reference. Each legend entry ends with the
line's growth exponent over its last two degrees.

    plot_growth.py TABLE PNG [--title TEXT]

Debian's matplotlib (apt-get install python3-matplotlib). When the table holds
several rows for one system, thread count and degree, the last one counts.
"""

import argparse
import csv
import math

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)

NAMES = {"kelbo": "kelbo", "flint3": "FLINT 3", "ntl": "NTL"}
ORDER = ["kelbo", "flint3", "ntl"]


def read_table(path):
    """{(system, threads): {degree: (seconds, status)}}, the last row winning."""
    series = {}
    with open(path, newline="") as fh:
        for row in csv.DictReader(fh, delimiter="\t"):
            if row["status"] not in ("ok", "timeout"):
                continue
            key = (row["system"], int(row["threads"]))
            series.setdefault(key, {})[int(row["degree"])] = (float(row["seconds"]), row["status"])
    return series


def label(system, threads, points):
    text = NAMES.get(system, system)
    if system == "kelbo":
        text += ", %d thread%s" % (threads, "" if threads == 1 else "s")
    done = sorted((d, s) for d, (s, st) in points.items() if st == "ok")
    if len(done) >= 2:
        (d0, s0), (d1, s1) = done[-2:]
        text += r"  (last step: $n^{%.1f}$)" % (math.log(s1 / s0) / math.log(d1 / d0))
    return text


def degree_text(d):
    """1000, 3000, then 10^4, 3.10^4, 10^5 as mathtext."""
    if d < 10000:
        return str(d)
    k = int(math.log10(d))
    c, rest = divmod(d, 10 ** k)
    if rest:
        return str(d)
    return r"$10^{%d}$" % k if c == 1 else r"$%d\cdot10^{%d}$" % (c, k)


def order_key(key):
    system, threads = key
    return (ORDER.index(system) if system in ORDER else len(ORDER), system, threads)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("table")
    ap.add_argument("png")
    ap.add_argument("--title", default="Factoring one random dense monic polynomial over GF(65521)")
    args = ap.parse_args()

    series = read_table(args.table)
    if not series:
        raise SystemExit("plot_growth.py: no finished runs in %s" % args.table)

    fig, ax = plt.subplots(figsize=(8, 5.5), dpi=120)
    ax.set_xscale("log")
    ax.set_yscale("log")
    every = []
    any_late = False
    for key in sorted(series, key=order_key):
        points = series[key]
        ok = sorted((d, s) for d, (s, st) in points.items() if st == "ok")
        late = sorted((d, s) for d, (s, st) in points.items() if st == "timeout")
        line = None
        if ok:
            (line,) = ax.plot(*zip(*ok), marker="o", label=label(*key, points))
        if late:
            color = line.get_color() if line else None
            ax.plot(*zip(*late), linestyle="none", marker="^", markerfacecolor="none",
                    markersize=9, color=color,
                    label=None if line else label(*key, points) + " (timed out)")
        every += ok + late
        any_late = any_late or bool(late)
    if any_late:
        ax.plot([], [], linestyle="none", marker="^", markerfacecolor="none", markersize=9,
                color="grey", label="stopped at the time limit (took longer)")

    degrees = sorted({d for d, _ in every})
    seconds = [s for _, s in every]
    low, high = min(seconds), max(seconds)
    ax.set_ylim(low / 2, high * 2)
    # The reference slopes start below the fastest run at the smallest degree,
    # so that a line parallel to one grows at its rate.
    d0, s0 = degrees[0], low / 1.5
    xs = [d0, degrees[-1] * 1.2]
    for power in (2, 3):
        ax.plot(xs, [s0 * (x / d0) ** power for x in xs], linestyle=":", color="grey", linewidth=1)
        x_text = min(xs[1], d0 * (high * 1.5 / s0) ** (1.0 / power))
        ax.annotate(r"$n^%d$" % power, (x_text, s0 * (x_text / d0) ** power), color="grey",
                    fontsize=10, xytext=(4, -6), textcoords="offset points")

    ax.set_xticks(degrees)
    ax.set_xticklabels([degree_text(d) for d in degrees])
    ax.minorticks_off()
    ax.set_xlabel("degree")
    ax.set_ylabel("seconds (wall, one run)")
    ax.set_title(args.title, fontsize=11)
    ax.grid(True, which="major", alpha=0.3)
    ax.legend(fontsize=9, loc="upper left")
    fig.tight_layout()
    fig.savefig(args.png)


if __name__ == "__main__":
    main()
