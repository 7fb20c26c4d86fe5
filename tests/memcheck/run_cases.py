#!/usr/bin/env python3
"""Feeds the example cases of tests/cases to the program, one process per
(mode, field) group, as many at a time as there are CPUs, under the command
given after "--" (valgrind), and compares both output streams with the
expected text.

Usage: run_cases.py KELBO_BINARY CASES_DIR [-- WRAPPER...]
Exit status 1 when an output differs or a process exits non-zero (valgrind's
--error-exitcode turns a memory error or a leak into that).
"""
import collections
import concurrent.futures
import json
import os
import pathlib
import subprocess
import sys

OPTIONS = {"plain": [], "fft": ["--fft"], "v": ["-v"], "vv": ["-vv"]}


def main():
    args = sys.argv[1:]
    wrapper = []
    if "--" in args:
        cut = args.index("--")
        args, wrapper = args[:cut], args[cut + 1:]
    binary, cases_dir = args
    groups = collections.defaultdict(list)
    for path in sorted(pathlib.Path(cases_dir).glob("*.jsonl")):
        for line in path.read_text().splitlines():
            case = json.loads(line)
            groups[(case["mode"], case["p"])].append(case)
    def run_group(key):
        (mode, p), cases = key, groups[key]
        stdin = f"gf {p}\n" + "".join(c["text"] + "\n" for c in cases)
        want_out = "".join(c["out"] for c in cases)
        want_err = (f"Using GF({p})\n" if mode in ("v", "vv") else "") + "".join(c["err"] for c in cases)
        run = subprocess.run(wrapper + [binary] + OPTIONS[mode], input=stdin.encode(),
                             capture_output=True, timeout=3600)
        out = run.stdout.decode(errors="replace")
        err = run.stderr.decode(errors="replace")
        # valgrind writes its own report to a log file, so stderr is the program's.
        problems = []
        if run.returncode != 0:
            problems.append(f"exit status {run.returncode}")
        if out != want_out:
            problems.append("standard output differs")
        if err != want_err:
            problems.append("standard error differs")
        return f"cases {mode:5} GF({p}) x{len(cases)}", problems

    failed = 0
    keys = sorted(groups, key=lambda g: (g[0], g[1]))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for name, problems in pool.map(run_group, keys):
            status = "ok" if not problems else "FAILED: " + ", ".join(problems)
            print(f"{name}: {status}", flush=True)
            failed += bool(problems)
    print(f"cases: {len(groups) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
