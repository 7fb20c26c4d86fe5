"""python -m kelbo is the program: the same bytes on standard output and
standard error and the same exit status, on the example cases and on
arguments."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

CASES = Path(os.environ.get("KELBO_CASES", Path(__file__).resolve().parents[2] / "tests" / "cases"))
MODES = {"plain": [], "fft": ["--fft"], "v": ["-v"], "vv": ["-vv"]}


def run(command, args, stdin, threads="1"):
    env = dict(os.environ, KELBO_THREADS=threads)
    r = subprocess.run(command + args, input=stdin, capture_output=True, env=env, timeout=120)
    return r.stdout, r.stderr, r.returncode


def both(binary, args, stdin=b"", threads="1"):
    program = run([binary], args, stdin, threads)
    module = run([sys.executable, "-m", "kelbo"], args, stdin, threads)
    assert module == program
    return program


@pytest.mark.parametrize("mode", sorted(MODES))
@pytest.mark.parametrize("threads", ["1", "3"])
def test_example_cases_on_standard_input(mode, threads, kelbo_binary):
    rows = [json.loads(line) for line in (CASES / f"factor-{mode}.jsonl").read_text().splitlines() if line]
    stdin = "".join(f"gf {r['p']}\n{r['text']}\n" for r in rows).encode()
    out, err, rc = both(kelbo_binary, MODES[mode], stdin, threads)
    assert rc == 0
    assert out == "".join(r["out"] for r in rows).encode()


@pytest.mark.parametrize("args", [
    ["GF5", "3x^2+3"],
    ["GF3", "x-3", "GF5", "x^2+2x+1"],
    ["-v", "GF7", "x^7-x"],
    ["x^2+1"],
    ["GF91", "x"],
    ["--bogus", "GF5", "x^2"],
    ["--help"],
    ["GF5"],
])
def test_arguments(args, kelbo_binary):
    both(kelbo_binary, args)


def test_usage_and_result():
    out, err, rc = run([sys.executable, "-m", "kelbo"], ["GF5", "3x^2+3"], b"")
    assert (out, err, rc) == (b"3 (x+2) (x+3)\n", b"", 0)
