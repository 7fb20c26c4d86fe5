#!/usr/bin/env python3
"""kelbo's C interface from Python through ctypes: a factorization from
coefficients, a stream of texts in one field, an irreducibility test, and two
refusals with the program's messages.

The library is found as KELBO_LIBRARY names it, or as libkelbo.so.1 on the
loader's path (LD_LIBRARY_PATH, or an installed prefix the loader knows)."""
import ctypes
import os
import sys

lib = ctypes.CDLL(os.environ.get("KELBO_LIBRARY", "libkelbo.so.1"))
u32 = ctypes.c_uint32
u32_p = ctypes.POINTER(u32)
handle = ctypes.c_void_p
for name, result, args in [
    ("kelbo_factorizer_new", ctypes.c_int, [ctypes.c_uint, ctypes.POINTER(handle)]),
    ("kelbo_factorizer_free", None, [handle]),
    ("kelbo_result_new", ctypes.c_int, [ctypes.POINTER(handle)]),
    ("kelbo_result_free", None, [handle]),
    ("kelbo_set_field", ctypes.c_int, [handle, ctypes.c_uint64]),
    ("kelbo_message", ctypes.c_char_p, [handle]),
    ("kelbo_status_text", ctypes.c_char_p, [ctypes.c_int]),
    ("kelbo_factor", ctypes.c_int, [handle, u32_p, ctypes.c_size_t, handle]),
    ("kelbo_factor_text", ctypes.c_int, [handle, ctypes.c_char_p, handle]),
    ("kelbo_is_irreducible", ctypes.c_int, [handle, u32_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_int)]),
    ("kelbo_result_count", ctypes.c_size_t, [handle]),
    ("kelbo_result_degree", u32, [handle, ctypes.c_size_t]),
    ("kelbo_result_multiplicity", u32, [handle, ctypes.c_size_t]),
    ("kelbo_result_coefficients", u32_p, [handle, ctypes.c_size_t]),
    ("kelbo_format", ctypes.c_int, [handle, ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_size_t)]),
]:
    fn = getattr(lib, name)
    fn.restype, fn.argtypes = result, args

KELBO_OK, KELBO_FIELD_NOT_PRIME, KELBO_SYNTAX = 0, 3, 5


class KelboError(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class Factorizer:
    """One kelbo_factorizer and the result it fills; not for several threads at once."""

    def __init__(self, p, threads=1):
        self.f, self.r = handle(), handle()
        if lib.kelbo_factorizer_new(threads, ctypes.byref(self.f)) != KELBO_OK or \
                lib.kelbo_result_new(ctypes.byref(self.r)) != KELBO_OK:
            raise MemoryError("kelbo")
        self.set_field(p)

    def close(self):
        lib.kelbo_result_free(self.r)
        lib.kelbo_factorizer_free(self.f)

    def check(self, status):
        if status != KELBO_OK:
            raise KelboError(status, lib.kelbo_message(self.f).decode())

    def set_field(self, p):
        self.check(lib.kelbo_set_field(self.f, p))

    def factor(self, coefficients):
        c = (u32 * len(coefficients))(*coefficients)
        self.check(lib.kelbo_factor(self.f, c, len(coefficients), self.r))
        return self.result()

    def factor_text(self, text):
        self.check(lib.kelbo_factor_text(self.f, text.encode(), self.r))
        return self.result()

    def is_irreducible(self, coefficients):
        c = (u32 * len(coefficients))(*coefficients)
        answer = ctypes.c_int()
        self.check(lib.kelbo_is_irreducible(self.f, c, len(coefficients), ctypes.byref(answer)))
        return bool(answer.value)

    def result(self):
        """The result line and the factors as (degree, multiplicity, coefficients)."""
        length = ctypes.c_size_t()
        lib.kelbo_format(self.r, None, 0, ctypes.byref(length))
        line = ctypes.create_string_buffer(length.value + 1)
        self.check(lib.kelbo_format(self.r, line, len(line), None))
        factors = []
        for i in range(lib.kelbo_result_count(self.r)):
            d = lib.kelbo_result_degree(self.r, i)
            factors.append((d, lib.kelbo_result_multiplicity(self.r, i), lib.kelbo_result_coefficients(self.r, i)[:d + 1]))
        return line.value.decode(), factors


def main():
    # x^4 + 4 over GF(5), coefficients lowest degree first.
    k = Factorizer(5)
    line, factors = k.factor([4, 0, 0, 0, 1])
    print("x^4+4 over GF(5): " + line, end="")
    for degree, multiplicity, coefficients in factors:
        print(f"  degree {degree}, multiplicity {multiplicity}, constant term {coefficients[0]}")

    # Many polynomials over one field: the factorizer keeps its tables.
    k.set_field(65521)
    for text in ["x^6 - 1", "3x^4 + 2 x ^ 5 + 3 - 1 x", "2x^3 + 4x^2 + 2x"]:
        print(f"{text}: {k.factor_text(text)[0]}", end="")
    print("x^2+1 irreducible over GF(65521): " + ("yes" if k.is_irreducible([1, 0, 1]) else "no"))

    # Refusals: KelboError with the status and the program's message.
    for what, call in [("GF(91)", lambda: k.set_field(91)), ("x^2 + y", lambda: k.factor_text("x^2 + y"))]:
        try:
            call()
        except KelboError as e:
            print(f"{what}: {e}", end="")
    k.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
