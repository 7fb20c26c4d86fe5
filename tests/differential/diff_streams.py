#!/usr/bin/env python3
"""Differential runs of two kelbo binaries on seeded random command streams.

Each stream is a list of command lines made from one seed: field switches, dense,
sparse and repeated-factor polynomials, and mangled lines. Both binaries read every
stream under every option set (and, with --mode args or both, get the same lines as
command-line arguments); standard output, standard error and the exit status must be
equal byte for byte. The first difference stops the run with a report; otherwise a
summary table is printed. Python 3 standard library only.

  diff_streams.py --a /work/baseline/kelbo --b build/kelbo
  diff_streams.py --a old/kelbo --b new/kelbo --env-b KELBO_THREADS=1 --env-b KELBO_THREADS=8
  diff_streams.py --print-stream 7 > stream.txt      # the stream of seed 7, as kelbo reads it
"""

import argparse
import concurrent.futures
import math
import os
import re
import random
import shlex
import subprocess
import sys
import tempfile
import threading
import time

FFT_PRIME = 2013265921

OPTION_SETS = [
    ("none", []),
    ("--fft", ["--fft"]),
    ("-v", ["-v"]),
    ("-vv", ["-vv"]),
    ("--fft -v", ["--fft", "-v"]),
    ("--fft -vv", ["--fft", "-vv"]),
]

# Names for --options that do not start with '-' (argparse reads "--options -v" as
# a missing value; "--options=-v" works too).
OPTION_ALIASES = {"plain": "none", "fft": "--fft", "v": "-v", "vv": "-vv", "fft-v": "--fft -v", "fft-vv": "--fft -vv"}

# Arguments beyond this many bytes go to further processes (the kernel's limit is
# ARG_MAX, 2 MiB here, shared with the environment).
ARGS_BYTES_PER_RUN = 1 << 20


# ---------------------------------------------------------------- primes

def is_prime(n):
    if n < 2:
        return False
    for q in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37):
        if n % q == 0:
            return n == q
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for a in (2, 3, 5, 7, 11, 13, 17):  # deterministic below 3.4e14
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def prime_at_most(n):
    while not is_prime(n):
        n -= 1
    return n


def transform_size(degree):
    """The smallest power of two above twice the degree: the --fft transform size."""
    n = 1
    while n <= 2 * degree:
        n *= 2
    return n


def fft_limit_prime(n):
    """The largest prime p with p^2 * n <= 2013265921."""
    return prime_at_most(math.isqrt(FFT_PRIME // n))


# The largest prime --fft takes at transform size N, for the sizes of degrees 1 up to
# 2047; a polynomial of the next size up is refused in that field.
FFT_LIMITS = {fft_limit_prime(n): n for n in (4, 8, 32, 128, 512, 1024, 2048, 4096)}

# Fields besides the transform limits: the smallest, characteristic-sized ones where
# multiplicities that are multiples of p fit, the largest --fft takes for constants
# only (32749, and 44867 just below sqrt(2013265921)), word-sized ones and the two largest below 2^31.
OTHER_PRIMES = [2, 3, 5, 7, 13, 17, 101, 251, 991, 32749, 44867, 65521, 65537, 1000003, 11437457,
                2147483629, 2147483647]
FIELD_PRIMES = sorted(set(OTHER_PRIMES) | set(FFT_LIMITS))


# ---------------------------------------------------------------- polynomials over GF(p)
# Coefficient lists, lowest power first, trimmed (no zero at the top; [] is zero).

def trim(a):
    while a and a[-1] == 0:
        a.pop()
    return a


def poly_mul(a, b, p):
    """Product by Kronecker substitution: pack into integers, multiply, unpack."""
    if not a or not b:
        return []
    n = len(a) + len(b) - 1
    width = (2 * p.bit_length() + min(len(a), len(b)).bit_length() + 8) // 8
    pa = int.from_bytes(b"".join(c.to_bytes(width, "little") for c in a), "little")
    pb = int.from_bytes(b"".join(c.to_bytes(width, "little") for c in b), "little")
    data = (pa * pb).to_bytes(width * n + width, "little")
    return trim([int.from_bytes(data[i * width:(i + 1) * width], "little") % p for i in range(n)])


def poly_pow(f, m, p):
    """f^m over GF(p); the p-th powers go through f(x)^p = f(x^p)."""
    while m % p == 0 and (len(f) - 1) * p < 10 ** 6:
        g = [0] * ((len(f) - 1) * p + 1)
        for i, c in enumerate(f):
            g[i * p] = c
        f, m = g, m // p
    r = [1]
    while m:
        if m & 1:
            r = poly_mul(r, f, p)
        m >>= 1
        if m:
            f = poly_mul(f, f, p)
    return r


def random_poly(rng, p, degree, monic):
    c = [rng.randrange(p) for _ in range(degree)]
    c.append(1 if monic else rng.randrange(1, p))
    return c


# ---------------------------------------------------------------- the text of a polynomial

def big_representative(rng, c, p):
    """c or another number with the same residue: c + k p, or with leading zeros."""
    r = rng.random()
    if r < 0.5:
        return str(c + p * rng.randrange(1, 10 ** rng.randint(1, 12)))
    if r < 0.8:
        return "0" * rng.randint(1, 4) + str(c)
    return str(c + p * rng.randrange(1, 10 ** rng.randint(20, 80)))


def poly_text(rng, coeffs, p, style=None):
    """A text kelbo reads as the polynomial coeffs; style None is the plain form
    "3x^4+2x+1", otherwise a random one of the accepted spellings."""
    terms = [(e, c) for e, c in enumerate(coeffs) if c]
    if not terms:
        return "0"
    terms.reverse()
    if style is None:
        style = {}
    if style.get("shuffle"):
        rng.shuffle(terms)
    out = []
    for i, (e, c) in enumerate(terms):
        sign = "+"
        if style.get("negative") and rng.random() < 0.3:
            sign, c = "-", (p - c) % p
        num = str(c)
        if style.get("big") and rng.random() < 0.2:
            num = big_representative(rng, c, p)
        xs = "X" if style.get("upper") and rng.random() < 0.5 else "x"
        if e == 0:
            body = num if not (style.get("x0") and rng.random() < 0.5) else num + xs + "^0"
        else:
            if num == "1" and not (style.get("ones") and rng.random() < 0.5):
                num = ""
            mid = ""
            if num and style.get("star") and rng.random() < 0.5:
                mid = "*"
            elif num and style.get("blanks") and rng.random() < 0.3:
                mid = rng.choice([" ", "  ", "\t"])
            power = ""
            if e > 1 or (style.get("x1") and rng.random() < 0.5):
                hat = "^"
                if style.get("blanks") and rng.random() < 0.3:
                    hat = rng.choice([" ^", "^ ", " ^ ", "\t^\t"])
                power = hat + str(e)
            body = num + mid + xs + power
        if i == 0 and sign == "+":
            text = body if not (style.get("plus") and rng.random() < 0.5) else "+" + body
        else:
            text = sign + body
        if style.get("blanks") and rng.random() < 0.4:
            text = text[0] + " " + text[1:] if text[0] in "+-" else text
        if i and style.get("blanks") and rng.random() < 0.4:
            text = " " + text
        out.append(text)
    return "".join(out)


STYLE_KEYS = ["shuffle", "negative", "big", "upper", "x0", "x1", "ones", "star", "blanks", "plus"]


def random_style(rng):
    if rng.random() < 0.7:
        return None
    return {k: rng.random() < 0.4 for k in STYLE_KEYS}


# ---------------------------------------------------------------- the stream generator

class Generator:
    def __init__(self, seed, lines, max_degree):
        self.rng = random.Random(seed)
        self.lines = lines
        self.max_degree = max(1, max_degree)
        self.field = None  # the field the generator believes is in force

    def degree(self):
        rng, top = self.rng, self.max_degree
        n = FFT_LIMITS.get(self.field)
        if n and rng.random() < 0.5:
            # Either side of the largest degree this field's transform size takes.
            edge = n // 2 - 1
            d = rng.choice([edge, edge + 1, edge - rng.randint(0, n // 4), edge + 1 + rng.randint(0, n // 2)])
            return max(1, min(d, top))
        r = rng.random()
        hi = 20 if r < 0.6 else 150 if r < 0.85 else 600 if r < 0.97 else top
        return rng.randint(1, min(hi, top))

    def prime(self):
        return self.field if self.field else self.rng.choice(FIELD_PRIMES)

    def field_line(self):
        rng = self.rng
        p = rng.choice(FIELD_PRIMES)
        self.field = p
        word = rng.choice(["gf", "gf", "GF", "Gf", "gF"])
        gap = rng.choice(["", " ", " ", "  ", "\t"])
        tail = rng.choice(["", "", "", "", " ", "abc", " junk"])
        lead = rng.choice(["", "", "", "", " ", "\t"])
        sign = "+" if rng.random() < 0.05 else ""
        return lead + word + gap + sign + str(p) + tail

    def dense(self):
        p, d = self.prime(), self.degree()
        return poly_text(self.rng, random_poly(self.rng, p, d, self.rng.random() < 0.5), p, random_style(self.rng))

    def sparse(self):
        rng, p, d = self.rng, self.prime(), self.degree()
        kind = rng.random()
        if kind < 0.15 and p <= self.max_degree:
            # x^(p^k) - x: every irreducible of degree dividing k; many factors
            k = 1
            while p ** (k + 1) <= min(d * p, self.max_degree) and rng.random() < 0.5:
                k += 1
            c = [0] * (p ** k + 1)
            c[-1], c[1] = 1, p - 1
            return poly_text(rng, trim(c), p)
        if kind < 0.3:
            c = [0] * (d + 1)
            c[-1], c[0] = 1, rng.choice([1, p - 1, rng.randrange(p)])
            return poly_text(rng, trim(c), p, random_style(rng))
        c = [0] * (d + 1)
        c[-1] = rng.randrange(1, p)
        for _ in range(rng.randint(1, 5)):
            c[rng.randrange(d + 1)] = rng.randrange(p)
        return poly_text(rng, trim(c), p, random_style(rng))

    def repeated(self):
        """A product of powers of small random polynomials, some multiplicities
        multiples of p (and of p^2) where that fits in the degree."""
        rng, p = self.rng, self.prime()
        budget = min(self.degree() * 2, self.max_degree)
        f = [rng.randrange(1, p)]
        for _ in range(rng.randint(1, 6)):
            room = budget - (len(f) - 1)
            if room < 1:
                break
            g = random_poly(rng, p, rng.randint(1, min(6, room)), True)
            dg = len(g) - 1
            choices = [1, 2, 3, rng.randint(2, 9)]
            if p * dg <= room:
                choices += [p, p, rng.randint(1, 3) * p, p + 1]
            if p * p * dg <= room:
                choices.append(p * p)
            m = rng.choice(choices)
            m = max(1, min(m, room // dg))
            f = poly_mul(f, poly_pow(g, m, p), p)
        return poly_text(rng, f, p, random_style(rng))

    def constant(self):
        p = self.prime()
        rng = self.rng
        c = rng.choice([0, 1, p - 1, rng.randrange(p), p])
        return rng.choice([str(c), big_representative(rng, c % p, p), "-" + str(c), "x^0"])

    def mangled(self):
        """Lines that break a rule or sit at its edge; most print a message."""
        rng = self.rng
        p = self.prime()
        valid = poly_text(rng, random_poly(rng, p, rng.randint(1, 12), rng.random() < 0.5), p)
        junk = rng.choice(["#", "a", "?", "@", "(", ")", ".", ",", "x", "^", "*", "\xe9", "\x7f", "%"])
        at = rng.randrange(len(valid) + 1)
        digits = lambda lo, hi: str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(rng.randint(lo, hi)))
        kinds = [
            lambda: valid[:at] + junk + valid[at:],                 # an unknown character anywhere
            lambda: valid.replace("x", "X"),
            lambda: valid.replace("+", " + ").replace("^", " ^ "),
            lambda: valid.replace("x", "*x"),
            lambda: rng.choice(["x^", "x^a", "x^-2", "x^ +1", "x^^2", "2x^", "x^2+x^"]),
            lambda: rng.choice(["ax^2", "x+", "--x", "+", "-", "3.5x", "x^2++1", "#x", "x-+1", "- -x"]),
            lambda: rng.choice(["2x^2abc", "x x", "x + 2x", "3*x", "x^2 1", "x2", "xx^3", "x^3x^2"]),
            lambda: digits(30, 400) + "x^2+" + digits(20, 60),          # huge coefficients
            lambda: "x^" + digits(10, 40) + "+1",                        # exponent beyond 32 bits
            lambda: "x^" + str(rng.randint(4000000000, 4294967295)),     # degree beyond any memory
            lambda: "x^" + "0" * rng.randint(1, 30) + str(rng.randint(0, 9)),
            lambda: rng.choice(["gf", "GF", "gf ", "gf\t", "gf abc", "gf x^2", "gf + 7", "gf -7", "gf 5 gf 7"]),
            lambda: "gf " + rng.choice(["0", "1", "4", "8", "9", "25", "27", "65535", "2147483646", "2147483648",
                                        "4294967296", "4294967311", "99999999999999999999", digits(20, 60)]),
            lambda: rng.choice(["help", "HELP", "Help ", "helpx", "help x^2+1", "helphelp", "help gf 7 x^3+1",
                                "hElPgf5", "help " + valid]),
            lambda: rng.choice(["", " ", "\t", "   \t  ", "\r", "\v\f"]),
            lambda: valid + rng.choice(["\r", " \t", "\v"]),
            lambda: valid + "\0" + rng.choice(["junk", "x^", "ax"]),
            lambda: "\0" + valid,
            lambda: "gf " + str(p) + " " + valid + rng.choice(["", "", "\0x^"]),
            lambda: rng.choice(["x\xc2\xb2", "\xff\xfe", "x^\xb2", "\xce\xb1x"]),
        ]
        text = rng.choice(kinds)()
        chosen = re.match(r"gf\s*\+?(\d+)(\s|$)", text.lower())
        if chosen and is_prime(int(chosen.group(1))) and int(chosen.group(1)) < 2 ** 31:
            self.field = int(chosen.group(1))
        return text

    def field_and_poly(self):
        line = self.field_line()
        if line.endswith("abc") or line.endswith("junk"):
            line = line[: -4 if line.endswith("junk") else -3]
        return line.rstrip() + " " + self.rng.choice([self.dense, self.sparse, self.repeated, self.constant])()

    def generate(self):
        """The stream: (line, field in force after it) pairs, as bytes."""
        rng = self.rng
        out = []
        if rng.random() < 0.15:
            out.append((self.dense(), None))  # a polynomial before any field
        out.append((self.field_line(), self.field))
        makers = [(self.field_line, 8), (self.field_and_poly, 8), (self.dense, 22), (self.sparse, 14),
                  (self.repeated, 16), (self.constant, 4), (self.mangled, 14)]
        total = sum(w for _, w in makers)
        while len(out) < self.lines:
            r = rng.uniform(0, total)
            for make, w in makers:
                r -= w
                if r <= 0:
                    break
            out.append((make(), self.field))
        return [(line.encode("latin-1"), field) for line, field in out[: self.lines]]


def stream_lines(seed, lines, max_degree):
    return Generator(seed, lines, max_degree).generate()


def stream_input(stream, seed):
    """The stream as standard input: one line each, LF or (sometimes) CR LF, and
    sometimes no newline after the last line."""
    rng = random.Random(seed ^ 0x5EED)
    crlf = rng.random() < 0.15
    text = b"\n".join(line + (b"\r" if crlf else b"") for line, _ in stream)
    return text if rng.random() < 0.1 else text + b"\n"


def stream_argument_runs(stream):
    """The stream as argument lists, one per process: a line is one argument (cut at
    a NUL, as kelbo cuts an input line); when the lines exceed one process's room,
    each later process starts with the field the stream has in force there."""
    runs, current, size, field = [], [], 0, None
    for line, after in stream:
        arg = line.split(b"\0", 1)[0]
        if current and size + len(arg) + 1 > ARGS_BYTES_PER_RUN:
            runs.append(current)
            current = [b"gf %d" % field] if field else []
            size = sum(len(a) + 1 for a in current)
        current.append(arg)
        size += len(arg) + 1
        field = after
    runs.append(current)
    return runs


# ---------------------------------------------------------------- running and comparing

class Outcome:
    def __init__(self, out=b"", err=b"", status=None, note="", seconds=0.0):
        self.out, self.err, self.status, self.note, self.seconds = out, err, status, note, seconds

    def describe_status(self):
        if self.note:
            return self.note
        if self.status < 0:
            return "killed by signal %d" % -self.status
        return "exit status %d" % self.status


def run_binary(command, options, args, stdin, env, timeout):
    t0 = time.monotonic()
    try:
        r = subprocess.run(command + options + args, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=env, timeout=timeout)
    except subprocess.TimeoutExpired as e:
        return Outcome(e.stdout or b"", e.stderr or b"", None, "timed out after %g s" % timeout,
                       time.monotonic() - t0)
    return Outcome(r.stdout, r.stderr, r.returncode, "", time.monotonic() - t0)


def run_stream(command, options, stream, seed, mode, env, timeout):
    """One binary on one stream: stdin mode is one process; args mode one process per
    argument run, their outputs joined."""
    if mode == "stdin":
        return run_binary(command, options, [], stream_input(stream, seed), env, timeout)
    total = Outcome()
    for args in stream_argument_runs(stream):
        o = run_binary(command, options, args, b"", env, timeout)
        total.out += o.out
        total.err += o.err
        total.seconds += o.seconds
        total.status, total.note = o.status, o.note
        if o.note or o.status != 0:
            break
    return total


def first_difference(a, b):
    """(what, line number, byte offset, line of a, line of b) of the first difference,
    or None when the outcomes are identical."""
    for what, x, y in (("standard output", a.out, b.out), ("standard error", a.err, b.err)):
        if x == y:
            continue
        at = 0
        while at < min(len(x), len(y)) and x[at] == y[at]:
            at += 1
        line = x.count(b"\n", 0, at) + 1
        start = x.rfind(b"\n", 0, at) + 1

        def whole(s):
            end = s.find(b"\n", start)
            return s[start:] if end < 0 else s[start:end + 1]

        return what, line, at, whole(x), whole(y)
    if a.status != b.status or a.note != b.note:
        return "exit status", 0, 0, a.describe_status().encode(), b.describe_status().encode()
    return None


def shown(data, limit=300):
    s = "".join(chr(c) if 32 <= c < 127 and c != 92 else {10: "\\n", 9: "\\t", 13: "\\r", 0: "\\0", 92: "\\\\"}.get(c, "\\x%02x" % c)
                for c in data)
    if len(s) > limit:
        s = s[: limit // 2] + "...<%d more>..." % (len(s) - limit) + s[-limit // 2:]
    return '"' + s + '"'


def parse_env(assignments):
    env = {}
    for word in shlex.split(assignments):
        key, eq, value = word.partition("=")
        if not eq or not key:
            raise SystemExit("diff_streams: not an assignment KEY=VALUE: %r" % word)
        env[key] = value
    return env


def env_label(env):
    return " ".join("%s=%s" % kv for kv in sorted(env.items())) if env else "-"


class Task:
    def __init__(self, index, seed, mode, option_name, options):
        self.index, self.seed, self.mode, self.option_name, self.options = index, seed, mode, option_name, options


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--a", help="the reference binary (a command: words split as by a shell)")
    ap.add_argument("--b", help="the binary under test")
    ap.add_argument("--streams", type=int, default=20, help="number of streams (default 20)")
    ap.add_argument("--seed", type=int, default=1, help="seed of the first stream; stream i has seed+i (default 1)")
    ap.add_argument("--lines", type=int, default=200, help="lines per stream (default 200)")
    ap.add_argument("--max-degree", type=int, default=2000, help="largest degree of a generated polynomial (default 2000)")
    ap.add_argument("--mode", choices=["stdin", "args", "both"], default="both",
                    help="feed the stream on standard input, as arguments, or both (default both)")
    ap.add_argument("--options", default=",".join(n for n, _ in OPTION_SETS),
                    help="comma-separated option sets, of: " + ", ".join(n for n, _ in OPTION_SETS)
                    + " (or " + ", ".join(OPTION_ALIASES) + "); default all six")
    ap.add_argument("--env-a", action="append", default=[], metavar="'K=V ...'",
                    help="assignments added to every run of a (repeatable, they add up)")
    ap.add_argument("--env-b", action="append", default=[], metavar="'K=V ...'",
                    help="one environment variant of b: b runs once per --env-b, each compared with a")
    ap.add_argument("--jobs", type=int, default=2, help="runs at a time (default 2)")
    ap.add_argument("--timeout", type=float, default=300, help="seconds one run may take (default 300)")
    ap.add_argument("--keep", metavar="DIR", help="where a difference's files go (default: a new temporary folder)")
    ap.add_argument("--no-bisect", action="store_true", help="on a difference, do not look for the first input line that shows it")
    ap.add_argument("--print-stream", type=int, metavar="SEED", help="print the stream of this seed as standard input and stop")
    o = ap.parse_args(argv)

    if o.print_stream is not None:
        sys.stdout.buffer.write(stream_input(stream_lines(o.print_stream, o.lines, o.max_degree), o.print_stream))
        return 0
    if not o.a or not o.b:
        ap.error("--a and --b are needed")
    known = dict(OPTION_SETS)
    option_names = []
    for n in (n.strip() for n in o.options.split(",")):
        n = OPTION_ALIASES.get(n, n)
        if n and n not in known:
            ap.error("unknown option set %r" % n)
        if n:
            option_names.append(n)
    cmd_a, cmd_b = shlex.split(o.a), shlex.split(o.b)
    # The thread count must be what the command line says, not what the caller's shell has.
    base = {k: v for k, v in os.environ.items() if k != "KELBO_THREADS"}
    env_a = dict(base)
    for e in o.env_a:
        env_a.update(parse_env(e))
    variants = [parse_env(e) for e in o.env_b] or [{}]
    modes = ["stdin", "args"] if o.mode == "both" else [o.mode]

    seeds = [o.seed + i for i in range(o.streams)]
    t_gen = time.monotonic()
    streams = {s: stream_lines(s, o.lines, o.max_degree) for s in seeds}
    t_gen = time.monotonic() - t_gen
    tasks = [Task(i, s, m, n, known[n]) for i, (s, m, n) in
             enumerate((s, m, n) for s in seeds for m in modes for n in option_names)]

    stop = threading.Event()
    results = {}  # task index -> list of (variant, outcome a, outcome b, difference)

    def work(task):
        if stop.is_set():
            return task, None
        stream = streams[task.seed]
        a = run_stream(cmd_a, task.options, stream, task.seed, task.mode, env_a, o.timeout)
        rows = []
        for v in variants:
            env_b = dict(base)
            env_b.update(v)
            b = run_stream(cmd_b, task.options, stream, task.seed, task.mode, env_b, o.timeout)
            d = first_difference(a, b)
            rows.append((v, a, b, d))
            if d:
                stop.set()
                break
        return task, rows

    t0 = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, o.jobs)) as pool:
        for task, rows in pool.map(work, tasks):
            if rows is not None:
                results[task.index] = (task, rows)
    wall = time.monotonic() - t0

    for index in sorted(results):
        task, rows = results[index]
        for v, a, b, d in rows:
            if d:
                report(o, task, v, env_a, a, b, d, streams[task.seed], cmd_a, cmd_b, base)
                return 1

    # Summary: one row per mode, option set and variant of b.
    table = {}
    for task, rows in results.values():
        for v, a, b, d in rows:
            key = (task.mode, task.option_name, env_label(v))
            t = table.setdefault(key, [0, 0, 0, 0.0, 0.0])
            t[0] += 1
            t[1] += len(streams[task.seed])
            t[2] += d is None
            t[3] += a.seconds
            t[4] += b.seconds
    head = ("mode", "options", "env of b", "streams", "lines", "identical", "a s", "b s")
    body = []
    for m in modes:
        for n in option_names:
            for v in variants:
                t = table.get((m, n, env_label(v)), [0, 0, 0, 0.0, 0.0])
                body.append((m, n, env_label(v), str(t[0]), str(t[1]), str(t[2]), "%.1f" % t[3], "%.1f" % t[4]))
    widths = [max(len(r[i]) for r in [head] + body) for i in range(len(head))]
    line = lambda r: "  ".join(c.ljust(w) if i < 3 else c.rjust(w) for i, (c, w) in enumerate(zip(r, widths)))
    print("a: %s%s" % (o.a, ("   env " + env_label({k: v for k, v in env_a.items() if base.get(k) != v})) if o.env_a else ""))
    print("b: %s" % o.b)
    print("streams: seeds %d..%d, %d lines each, max degree %d (generated in %.1f s)"
          % (seeds[0], seeds[-1], o.lines, o.max_degree, t_gen))
    print(line(head))
    print(line(tuple("-" * w for w in widths)))
    for r in body:
        print(line(r))
    compared = sum(t[0] for t in table.values())
    same = sum(t[2] for t in table.values())
    print("total: %d stream(s), %d lines, %d option set(s), %d mode(s), %d environment(s) of b: %d of %d runs identical, %.0f s"
          % (len(seeds), len(seeds) * o.lines, len(option_names), len(modes), len(variants), same, compared, wall))
    return 0 if same == compared == len(tasks) * len(variants) else 1


def report(o, task, variant, env_a, a, b, d, stream, cmd_a, cmd_b, base):
    what, line_no, at, la, lb = d
    keep = o.keep or tempfile.mkdtemp(prefix="kelbo-diff-")
    os.makedirs(keep, exist_ok=True)
    with open(os.path.join(keep, "stream.txt"), "wb") as f:
        f.write(stream_input(stream, task.seed))
    for name, x in (("a", a), ("b", b)):
        for part in ("out", "err"):
            with open(os.path.join(keep, "%s.%s" % (name, part)), "wb") as f:
                f.write(getattr(x, part))
    opts = " ".join(task.options)
    print("DIFFERENCE")
    print("  stream seed:  %d (%d lines, max degree %d)" % (task.seed, o.lines, o.max_degree))
    print("  mode:         %s" % ("standard input" if task.mode == "stdin" else "command-line arguments"))
    print("  option set:   %s" % task.option_name)
    print("  environment:  a: %s   b: %s" % (env_label({k: v for k, v in env_a.items() if base.get(k) != v}),
                                           env_label(variant)))
    if what == "exit status":
        print("  exit status:  a %s, b %s" % (la.decode(), lb.decode()))
    else:
        print("  %s differs at line %d (byte %d)" % (what, line_no, at))
        print("    a: %s" % shown(la))
        print("    b: %s" % shown(lb))
        print("  exit:         a %s, b %s" % (a.describe_status(), b.describe_status()))
    if not o.no_bisect:
        k = first_bad_prefix(o, task, variant, env_a, stream, cmd_a, cmd_b, base)
        if k:
            print("  first input line with a difference: line %d: %s" % (k, shown(stream[k - 1][0])))
    print("  files:        %s/{stream.txt,a.out,a.err,b.out,b.err}" % keep)
    here = os.path.abspath(sys.argv[0])
    print("  reproduce:    python3 %s --print-stream %d --lines %d --max-degree %d > stream.txt"
          % (here, task.seed, o.lines, o.max_degree))
    if task.mode == "stdin":
        print("                %s" % " ".join(w for w in (("env " + env_label(variant)) if variant else "", o.b, opts, "< stream.txt") if w))
    else:
        print("                (the same lines as arguments: each line one argument, cut at a NUL)")
    print("  this stream alone: add --seed %d --streams 1 --mode %s --options=%s"
          % (task.seed, task.mode, shlex.quote(task.option_name)))


def first_bad_prefix(o, task, variant, env_a, stream, cmd_a, cmd_b, base):
    """The smallest k such that the first k lines already differ, by bisection; None
    when the prefixes never differ (a difference that does not repeat)."""
    env_b = dict(base)
    env_b.update(variant)

    def differs(k):
        part = stream[:k]
        a = run_stream(cmd_a, task.options, part, task.seed, task.mode, env_a, o.timeout)
        b = run_stream(cmd_b, task.options, part, task.seed, task.mode, env_b, o.timeout)
        return first_difference(a, b) is not None

    lo, hi = 0, len(stream)
    if not differs(hi):
        return None
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if differs(mid):
            hi = mid
        else:
            lo = mid
    return hi


if __name__ == "__main__":
    sys.exit(main())
