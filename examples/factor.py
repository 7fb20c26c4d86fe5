#!/usr/bin/env python3
"""kelbo from Python: a factorization from coefficients, a stream of texts in
one field, an irreducibility test, and two refusals with the program's
messages. Needs the package (see the README's Python section)."""
import sys

import kelbo


def main():
    # x^4 + 4 over GF(5), coefficients lowest degree first.
    r = kelbo.factor([4, 0, 0, 0, 1], 5)
    print(f"x^4+4 over GF(5): {r}")
    for factor, multiplicity in r:
        print(f"  degree {factor.degree}, multiplicity {multiplicity}, constant term {factor.coefficients[0]}")

    # Many polynomials over one field: the factorizer keeps its tables.
    k = kelbo.Factorizer(65521)
    for text in ["x^6 - 1", "3x^4 + 2 x ^ 5 + 3 - 1 x", "2x^3 + 4x^2 + 2x"]:
        print(f"{text}: {k.factor(text)}")
    print("x^2+1 irreducible over GF(65521): " + ("yes" if k.is_irreducible([1, 0, 1]) else "no"))

    # Refusals: kelbo.Error with the status and the program's message.
    for what, call in [("GF(91)", lambda: k.set_field(91)), ("x^2 + y", lambda: k.factor("x^2 + y"))]:
        try:
            call()
        except kelbo.Error as e:
            print(f"{what}: {e}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
