#!/usr/bin/env python3
"""Writes the seed corpora of both fuzz targets into tests/fuzz/corpus/.

Seeds are the documented example commands, one trigger for every message the
command interpreter and the parser print, the example cases of tests/cases
whose degree bound fits the fuzzers' limit, and for the known-factor target
one product per field class, mode and text form. Rerun after changing the
lists; the files are committed.
"""
import json
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
CASES = HERE.parent / "cases"
MAX_DEGREE = 64
PRIMES = [2, 3, 5, 7, 11, 13, 17, 19, 23, 31, 97, 101, 257, 2801, 65521, 2147483647]

# Command flags byte: bit 0 FFT, bits 1-2 verbosity, bit 3 start without a
# field, bits 4-7 index of the starting prime.
def flags(prime=5, fft=False, verbosity=0, no_field=False):
    return PRIMES.index(prime) << 4 | no_field << 3 | verbosity << 1 | int(fft)

# (name, flags, standard input)
COMMANDS = [
    ("readme-gf5-3x2p3", flags(no_field=True), "gf 5 3x^2+3"),
    ("readme-sum-of-terms", flags(), "3x^4 + 2 x ^ 5 + 3 - 1 x"),
    ("square", flags(), "x^2+2x+1"),
    ("help", flags(), "help"),
    ("help-cases", flags(), "HELP\nHelp\nhelp\nhelpx"),
    ("field-spellings", flags(no_field=True), "GF5 x\ngf5 x\nGf 5 x\ngF     5 x"),
    ("field-then-poly", flags(no_field=True), "gf 5 x^2+1"),
    ("field-limits", flags(), "gf 2\ngf 2147483647 x^2+1\ngf 2147483648\ngf 4294967295\ngf 4294967296"),
    ("field-too-many-digits", flags(), "gf 99999999999999999999\ngf 000000000000000000007 x\ngf 18446744073709551621"),
    ("field-plus", flags(verbosity=1), "gf +7 x\ngf + 7"),
    ("field-trailing", flags(verbosity=1), "gf 7abc x^3+1"),
    ("field-composite", flags(), "gf 9\ngf 1\ngf 0\ngf 4\ngf 8\ngf 65535"),
    ("field-missing", flags(), "gf\ngf   \ngfx"),
    ("field-then-help", flags(), "gf 5 help"),
    ("field-twice", flags(), "gf 5 gf 7"),
    ("no-field", flags(no_field=True), "x^2+1\n3"),
    ("blanks", flags(), "   \n\t\v\f\r\n"),
    ("estimate", flags(), "x\n3\nx^3 + x^10\n2^5"),
    ("constants", flags(), "7\n0\n5\n-1\n3664507898\n99999999999999999999999999999999"),
    ("reduce-to-x", flags(prime=3), "x-3"),
    ("replace-term", flags(), "x + 2x\nx^3 + 0x^3 + x"),
    ("negative", flags(), "-x\n-x^2-1"),
    ("upper-x", flags(), "X^2\nx^0"),
    ("ignored-chars", flags(), "3*x\nx x\n2x^2abc"),
    ("bad-exponent", flags(), "x^\nx^-2\nx^+5\nx^ abc\nx^ 2"),
    ("bad-coefficient", flags(), "ax^2\nx+\n--x\n+\n-\n 3 - \n2 3x"),
    ("exponent-overflow", flags(), "x^99999999999\nax^99999999999\nx^4294967296+1"),
    ("multiplicity-order", flags(), "x^3+x^2"),
    ("crlf", flags(), "x^2+1\r\nx^2+1\r"),
    ("nul-in-line", flags(), "x^2+1\0garbage\nx"),
    ("verbose", flags(verbosity=1), "x^8+x^4+x^2+1\nx^12+x^6+2"),
    ("very-verbose", flags(prime=13, verbosity=2), "x^20+3x^7+1\nx^13-x"),
    ("fft", flags(fft=True, prime=7), "x^16+x+3\nx^49-x\n4"),
    ("fft-note", flags(fft=True, prime=2801, verbosity=2), "x^64+x+1\n5"),
    ("fft-refused", flags(fft=True, prime=65521), "x^2+1\n7\ngf 3 x^2+1"),
    ("fft-edge", flags(fft=True, no_field=True), "gf 22433 x+1\ngf 22447 x+1\ngf 7927 x^15+1\ngf 7927 x^16+1"),
    ("big-field", flags(prime=2147483647), "x^17+2x^5+3\nx^3-1"),
    ("char2-powers", flags(prime=2), "x^64+x^32+x^16+1\nx^33+x^28+x^27+x^26+x^25+x^23+x^22+x^21+x^20+x^15+x^14+x^13+x^9+x^8+x^7+x^6+x^3+x^2"),
    ("char3-frobenius", flags(prime=3), "x^27-x\nx^54+2x^27+1"),
    ("final-newline", flags(), "x^2+1\n"),
]

# Parser flags byte: bits 0-3 prime index, bit 4 FFT, bits 5-6 verbosity,
# bit 7 portable kernels; then the degree cap byte (bit 7: 96 + bits 0-4 over
# GF(2) and GF(3)).
def pflags(prime=5, fft=False, verbosity=0, scalar=False):
    return PRIMES.index(prime) | int(fft) << 4 | verbosity << 5 | int(scalar) << 7


LARGE = 128


def text_of(coeffs):
    """A polynomial text, highest term first, from coefficients lowest first."""
    terms = [f"{c}x^{d}" for d, c in reversed(list(enumerate(coeffs))) if c]
    return "+".join(terms) or "0"


def product_mod(factors, p):
    out = [1]
    for f in factors:
        r = [0] * (len(out) + len(f) - 1)
        for i, a in enumerate(out):
            for j, b in enumerate(f):
                r[i + j] = (r[i + j] + a * b) % p
        out = r
    return out

# (name, flags, cap, text)
PARSER = [
    ("readme-3x2p3", pflags(), 64, "3x^2+3"),
    ("readme-sum-of-terms", pflags(), 64, "3x^4 + 2 x ^ 5 + 3 - 1 x"),
    ("square", pflags(), 64, "x^2+2x+1"),
    ("constants", pflags(), 64, "7"),
    ("zero", pflags(), 64, "0"),
    ("p", pflags(), 64, "5"),
    ("empty", pflags(), 64, ""),
    ("blank", pflags(), 64, "   "),
    ("reduce-to-x", pflags(prime=3), 64, "x-3"),
    ("replace-term", pflags(), 64, "x + 2x"),
    ("stale-top", pflags(), 64, "x^3 + 0x^3 + x"),
    ("negative", pflags(), 64, "-x"),
    ("upper-x", pflags(), 64, "X^2"),
    ("x0", pflags(), 64, "x^0"),
    ("star", pflags(), 64, "3*x"),
    ("x-x", pflags(), 64, "x x"),
    ("ignored", pflags(), 64, "2x^2abc"),
    ("exp-missing", pflags(), 64, "x^"),
    ("exp-minus", pflags(), 64, "x^-2"),
    ("exp-plus", pflags(), 64, "x^+5"),
    ("exp-blank", pflags(), 64, "x ^ 5"),
    ("coef-letter", pflags(), 64, "ax^2"),
    ("trailing-sign", pflags(), 64, "x+"),
    ("double-sign", pflags(), 64, "--x"),
    ("coef-blank", pflags(), 64, "2 3x"),
    ("long-coefficient", pflags(prime=65521), 64, "123456789012345678901234567890x^3+98765432109876543210"),
    ("exp-overflow", pflags(), 64, "x^99999999999"),
    ("exp-overflow-zeros", pflags(), 64, "x^000099999999999"),
    ("coef-before-overflow", pflags(), 64, "ax^99999999999"),
    ("cap", pflags(), 3, "x^4+x+1"),
    ("cap-coef-first", pflags(), 3, "ax^4"),
    ("cap-zero-coef", pflags(), 2, "0x^9+x"),
    ("multiplicity-order", pflags(), 64, "x^3+x^2"),
    ("char2", pflags(prime=2), 64, "x^64+x^32+x^16+1"),
    ("char2-dense", pflags(prime=2), 64, "x^33+x^28+x^27+x^26+x^25+x^23+x^22+x^21+x^20+x^15+x^14+x^13+x^9+x^8+x^7+x^6+x^3+x^2"),
    ("char3", pflags(prime=3, verbosity=2), 64, "x^27-x"),
    ("fft", pflags(prime=7, fft=True), 64, "x^49-x"),
    ("fft-limit", pflags(prime=2801, fft=True, verbosity=2), 64, "x^64+x+1"),
    ("fft-refused", pflags(prime=65521, fft=True), 64, "x^2+1"),
    ("big-field", pflags(prime=2147483647), 64, "x^17+2x^5+3"),
    ("verbose", pflags(prime=13, verbosity=1), 64, "x^20+3x^7+1"),
    ("scalar-products", pflags(prime=7, scalar=True), 64, "3x^64+x^33+5x^17+2x+1"),
    ("scalar-fft", pflags(prime=7, fft=True, scalar=True), 64, "x^49-x+3x^20"),
    ("karatsuba-char2", pflags(prime=2), LARGE + 31, "x^127+x^101+x^64+x^3+1"),
    # Repeated and distinct factors over a degree where products split.
    ("karatsuba-char2-repeated", pflags(prime=2), LARGE + 31,
     text_of(product_mod([[1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1]] * 5 + [[1, 1, 1]] * 20 + [[1, 0, 0, 1, 1]] * 7, 2))),
    ("karatsuba-char3", pflags(prime=3, verbosity=2), LARGE + 20,
     text_of(product_mod([[2, 1, 0, 1], [1, 0, 1]] * 10 + [[1, 2, 0, 0, 0, 0, 1]] * 8, 3))),
    ("karatsuba-char3-scalar", pflags(prime=3, scalar=True), LARGE + 31,
     text_of(product_mod([[1, 2, 1, 0, 0, 1, 0, 2, 1]] * 12 + [[0, 1]] * 11, 3))),
]


# Known-factor header, byte 0: bit 0 "--fft", bits 1-2 verbosity (3: -vv with
# the portable kernels), bits 3-5 field class, bit 6 "gf" on the first
# text's line, bit 7 a second text. Then the prime pick, the two text forms,
# the degree byte (65 + b^4 / 10^6), lead and bound byte; three bytes a piece.
CLASSES = ["two", "three", "small", "mid", "near2p31", "widesum", "primecount", "fftedge"]
ASCENDING, NEGATIVES, LONG, ZEROS, REPLACED, SPELLINGS = 1, 2, 4, 8, 16, 32


def kflags(cls, fft=False, verbosity=0, scalar=False, same_line=False, second=False):
    v = 3 if scalar else verbosity
    return int(fft) | v << 1 | CLASSES.index(cls) << 3 | int(same_line) << 6 | int(second) << 7


def degree_byte(target):
    """The smallest degree byte that reaches at least target."""
    return next(b for b in range(256) if 65 + b**4 // 10**6 >= target)


def form(bits, pad=0):
    return bits | pad << 6


def piece(degree, mult_index=0, seed=0, variant=0):
    return [degree - 1 | variant << 5, mult_index, seed]


# (name, byte 0, pick, form 1, form 2, degree, lead and bound, pieces);
# multiplicity indices: 0 -> 1, 6 -> 2, 8 -> 3, 10 -> 4, 12 -> 8, 13 -> 9,
# 14 -> 16, 15 -> 27.
KNOWN = [
    ("gf2-powers-of-two", kflags("two"), 0, form(0), 0, 400, 0,
     [piece(1, 14, 1), piece(3, 10, 2), piece(7, 12, 3), piece(13, 0, 4), piece(32, 6, 5)]),
    ("gf2-degree-4000", kflags("two", verbosity=1), 0, form(ASCENDING), 0, 4000, 0,
     [piece(32, 0, 1), piece(17, 0, 2, 2), piece(5, 6, 3), piece(1, 8, 4)]),
    ("gf3-powers-of-three", kflags("three", verbosity=2), 0, form(NEGATIVES), 0, 700, 0x03,
     [piece(1, 15, 1), piece(2, 13, 2), piece(5, 8, 3), piece(11, 0, 4), piece(29, 6, 5)]),
    ("small-long-text", kflags("small", second=True), 1, form(LONG | NEGATIVES, 2), form(ZEROS | SPELLINGS), 600, 0x0F,
     [piece(9, 0, 1), piece(23, 0, 2), piece(4, 6, 3, 1)]),
    ("mid-replaced-terms", kflags("mid", same_line=True), 8, form(REPLACED | SPELLINGS | ASCENDING), 0, 450, 0x17,
     [piece(31, 0, 1), piece(6, 0, 2), piece(1, 7, 3)]),
    ("near2p31-past-read-block", kflags("near2p31"), 0, form(LONG | NEGATIVES | ZEROS, 3), 0, 120, 0x0F,
     [piece(32, 0, 1), piece(12, 0, 2), piece(2, 6, 3)]),
    ("near2p31-scalar", kflags("near2p31", scalar=True), 5, form(0), 0, 160, 0x05,
     [piece(20, 0, 1), piece(1, 0, 2), piece(3, 8, 3)]),
    ("widesum-below", kflags("widesum"), 10, form(SPELLINGS), 0, 200, 0,
     [piece(16, 0, 1), piece(7, 0, 2), piece(1, 0, 3)]),
    ("widesum-above", kflags("widesum", scalar=True), 11, form(0), 0, 200, 0,
     [piece(16, 0, 1), piece(7, 0, 2), piece(1, 0, 3)]),
    ("primecount-one-two", kflags("primecount"), 1 << 2 | 1, form(ASCENDING), 0, 300, 0,
     [piece(25, 0, 1), piece(8, 6, 2)]),
    ("fftedge-accepted", kflags("fftedge", fft=True, verbosity=2), 0, form(0), 0, 400, 0,
     [piece(30, 0, 1), piece(4, 0, 2), piece(1, 10, 3)]),
    ("fftedge-refused", kflags("fftedge", fft=True, second=True), 1, form(ZEROS), form(0), 300, 0x40,
     [piece(10, 0, 1), piece(3, 6, 2)]),
    ("fftedge-bound-passes", kflags("fftedge", fft=True, verbosity=1, second=True), 0, form(REPLACED), form(0), 250, 0x70,
     [piece(12, 0, 1), piece(2, 0, 2)]),
    ("small-verbose-two-texts", kflags("small", verbosity=1, second=True), 3, form(ASCENDING | NEGATIVES), form(LONG, 1),
     500, 0x02, [piece(1, 0, 1), piece(2, 0, 2), piece(3, 0, 3), piece(8, 8, 4)]),
]


def name_of(case_id):
    return re.sub(r"[^A-Za-z0-9]+", "-", case_id).strip("-")


def estimate(text):
    est = 1 if re.search("[xX]", text) else 0
    for m in re.finditer(r"\^[ \t\n\v\f\r]*\+?([0-9]+)", text):
        v = int(m.group(1))
        if v < 2**32:
            est = max(est, v)
    return est


def write(folder, name, data):
    (folder / name).write_bytes(data)


def main():
    commands = HERE / "corpus" / "commands"
    parser = HERE / "corpus" / "parser"
    known = HERE / "corpus" / "known_factors"
    for folder in (commands, parser, known):
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.iterdir():
            old.unlink()
    for name, f, text in COMMANDS:
        write(commands, name, bytes([f]) + text.encode())
    for name, f, cap, text in PARSER:
        write(parser, name, bytes([f, cap]) + text.encode())
    for name, f, pick, form1, form2, degree, lead, pieces in KNOWN:
        header = [f, pick, form1, form2, degree_byte(degree), lead]
        write(known, name, bytes(header + sum(pieces, [])))
    modes = {"plain": (False, 0), "fft": (True, 0), "v": (False, 1), "vv": (False, 2)}
    for path in sorted(CASES.glob("factor-*.jsonl")):
        for line in path.read_text().splitlines():
            case = json.loads(line)
            if estimate(case["text"]) > MAX_DEGREE:
                continue
            fft, verbosity = modes[case["mode"]]
            name = "case-" + case["mode"] + "-" + name_of(case["id"])
            f = flags(fft=fft, verbosity=verbosity, no_field=True)
            write(commands, name, bytes([f]) + f"gf {case['p']}\n{case['text']}".encode())
            if case["p"] in PRIMES:
                write(parser, name, bytes([pflags(case["p"], fft, verbosity), 64]) + case["text"].encode())


if __name__ == "__main__":
    main()
