"""Factoring polynomials over GF(p), p a prime below 2**31, into monic
irreducible factors.

    >>> import kelbo
    >>> r = kelbo.factor("3x^2+3", 5)
    >>> print(r)
    3 (x+2) (x+3)
    >>> r.leading, [(f.coefficients, m) for f, m in r]
    (3, [((2, 1), 1), ((3, 1), 1)])

A polynomial is a str in the program's syntax ("x^4+4", "3x^2 - x + 1"),
a sequence of ints lowest degree first (any size and sign: each is reduced
to its residue as Python's % does), a one-dimensional NumPy integer array
(read in place), or a SymPy Poly in one variable.

Refusals raise kelbo.Error (a ValueError) with the program's message; running
out of memory raises MemoryError. Long calls release the GIL, stop on Ctrl-C
with KeyboardInterrupt (the Factorizer stays usable) and can report their
progress to a callable.
"""
from __future__ import annotations

import enum
import os
import threading

from . import _kelbo

__all__ = [
    "Error",
    "Factor",
    "Factorization",
    "Factorizer",
    "Status",
    "distinct_degree",
    "factor",
    "factor_many",
    "is_irreducible",
    "is_square_free",
    "parse",
    "random_irreducible",
    "roots",
    "square_free",
    "to_text",
]

__version__ = _kelbo.version()


class Status(enum.IntEnum):
    """Why a call was refused; the values of the C interface's KELBO_* codes."""

    OK = 0
    FIELD_UNREADABLE = 1
    FIELD_TOO_LARGE = 2
    FIELD_NOT_PRIME = 3
    NO_FIELD = 4
    SYNTAX = 5
    DEGREE_TOO_LARGE = 6
    OUT_OF_MEMORY = 7
    INVALID_ARGUMENT = 8
    BUFFER_TOO_SMALL = 9
    INTERNAL = 10
    CANCELLED = 11
    NO_RESULT = 12


class Error(ValueError):
    """A refusal: .status says which (a Status), .message is what the
    program prints on standard error for the same input, newline included;
    str() gives it without the newline."""

    def __init__(self, status: int, message: str) -> None:
        try:
            status = Status(status)
        except ValueError:
            pass
        super().__init__(message.rstrip("\n"))
        self.status = status
        self.message = message

    def __reduce__(self):
        return (type(self), (int(self.status), self.message))




class Factor:
    """A monic irreducible factor: .coefficients lowest degree first (a
    tuple of ints, the last 1), .multiplicity, .degree."""

    __slots__ = ("coefficients", "multiplicity")

    def __init__(self, coefficients, multiplicity: int) -> None:
        self.coefficients = tuple(int(c) for c in coefficients)
        self.multiplicity = int(multiplicity)

    @property
    def degree(self) -> int:
        return len(self.coefficients) - 1

    def __eq__(self, other):
        if not isinstance(other, Factor):
            return NotImplemented
        return self.coefficients == other.coefficients and self.multiplicity == other.multiplicity

    def __hash__(self):
        return hash((self.coefficients, self.multiplicity))

    def __repr__(self):
        return f"Factor({self.coefficients!r}, multiplicity={self.multiplicity})"

    def __str__(self):
        return _kelbo.format(1, [(self.coefficients, self.multiplicity)])

    def __reduce__(self):
        return (Factor, (self.coefficients, self.multiplicity))


class Factorization:
    """A polynomial over GF(p) as .leading times the product of .factors
    (Factor objects) with their multiplicities, ordered as the program
    prints them. Iterating gives (factor, multiplicity) pairs; str() is the
    program's result line without its newline. A constant has no factors."""

    # _data is (leading, ((coefficients, multiplicity), ...)); from
    # factor_many it is read from the batch (_batch, _index) when first needed.
    __slots__ = ("_p", "_data", "_factors", "_batch", "_index")

    def __init__(self, p: int, leading: int, factors) -> None:
        raw = []
        for f in factors:
            if isinstance(f, Factor):
                raw.append((f.coefficients, f.multiplicity))
            else:
                c, m = f
                raw.append((tuple(int(x) for x in c), int(m)))
        self._p = int(p)
        self._data = (int(leading), tuple(raw))
        self._factors = None
        self._batch = None

    @classmethod
    def _from_raw(cls, p, data):
        r = cls.__new__(cls)
        r._p = p
        r._data = data
        r._factors = None
        r._batch = None
        return r

    @classmethod
    def _from_batch(cls, p, batch, index):
        r = cls.__new__(cls)
        r._p = p
        r._data = None
        r._factors = None
        r._batch = batch
        r._index = index
        return r

    def _get(self):
        if self._data is None:
            self._data = self._batch[self._index]
            self._batch = None
        return self._data

    @property
    def p(self) -> int:
        """The field's size."""
        return self._p

    @property
    def leading(self) -> int:
        """The leading coefficient (0 for the zero polynomial)."""
        return self._get()[0]

    @property
    def factors(self) -> tuple:
        """The factors, each a Factor."""
        if self._factors is None:
            self._factors = tuple(Factor(c, m) for c, m in self._get()[1])
        return self._factors

    def __iter__(self):
        return ((f, f.multiplicity) for f in self.factors)

    def __len__(self):
        return len(self._get()[1])

    def __eq__(self, other):
        if not isinstance(other, Factorization):
            return NotImplemented
        return self._p == other._p and self._get() == other._get()

    def __hash__(self):
        return hash((self._p, self._get()))

    def __str__(self):
        return _kelbo.format(*self._get())

    def __repr__(self):
        line = str(self)
        if len(line) > 200:
            line = line[:200] + "..."
        return f"<kelbo.Factorization over GF({self._p}): {line}>"

    def __reduce__(self):
        return (Factorization, (self._p, *self._get()))

    def to_sympy(self, x=None):
        """The factorization in SymPy's form, as Poly.factor_list() gives
        it: (leading, [(Poly over GF(p), multiplicity), ...]). x is the
        variable (default Symbol("x")). Needs SymPy."""
        import sympy

        if x is None:
            x = sympy.Symbol("x")
        leading, raw = self._get()
        return (
            sympy.Integer(leading),
            [(sympy.Poly(list(reversed(c)), x, modulus=self._p), m) for c, m in raw],
        )


def _is_sympy_poly(f) -> bool:
    # Recognised by its class, so that SymPy is imported only by its users.
    t = type(f)
    return t.__module__.startswith("sympy.") and hasattr(f, "all_coeffs") and hasattr(f, "gens")


def _from_sympy(f, p):
    if len(f.gens) != 1:
        raise TypeError(f"a SymPy Poly must have one variable, not {len(f.gens)}")
    domain = f.get_domain()
    if getattr(domain, "is_FiniteField", False):
        q = int(domain.mod if hasattr(domain, "mod") else domain.characteristic())
        if q != int(p):
            raise ValueError(f"the Poly is over GF({q}), not GF({p})")
    elif not (getattr(domain, "is_ZZ", False)):
        raise TypeError(f"a SymPy Poly must have integer coefficients or be over GF(p), not over {domain}")
    return [int(c) for c in reversed(f.all_coeffs())]


def _polynomial(f, p):
    # The module's reading of a polynomial that is not a str, list, tuple or
    # buffer comes here first.
    return _from_sympy(f, p) if _is_sympy_poly(f) else f


_kelbo.set_hooks(Error, _polynomial)


class Factorizer:
    """Factors polynomials over GF(p) one after another, keeping what it
    builds for its field (tables, scratch) from one call to the next.
    `threads` (1 to 1024) is how many threads one factorization may use.
    A Factorizer may be shared by threads, whose calls then run one after
    another; for calls at once, give each thread its own."""

    __slots__ = ("_core",)

    def __init__(self, p: int, threads: int = 1) -> None:
        _check_int(p, "p")
        _check_int(threads, "threads")
        self._core = _kelbo.Factorizer(p, threads)

    @property
    def p(self) -> int:
        """The field's size."""
        return self._core.p

    @property
    def threads(self) -> int:
        return self._core.threads

    def set_field(self, p: int) -> None:
        """Moves to GF(p); tables are kept while they still serve."""
        self._core.set_field(p)

    def factor(self, f, progress=None) -> Factorization:
        """The factorization of f. progress, when given, is called on this
        thread as progress(stage, done, total) while the call runs; stage is
        "square-free", "distinct-degree" or "equal-degree"."""
        core = self._core
        return Factorization._from_raw(core.p, core.factor(f, progress))

    def is_irreducible(self, f, progress=None) -> bool:
        """Whether f is irreducible (constants are not); cheaper than a
        factorization."""
        return self._core.is_irreducible(f, progress)

    def parse(self, text: str) -> list:
        """The coefficients of a text in the program's syntax, lowest degree
        first, with no zero on top ([] for the zero polynomial)."""
        if not isinstance(text, str):
            raise TypeError(f"text must be a str, not {type(text).__name__}")
        return self._core.parse(text)

    def roots(self, f, progress=None) -> list:
        """The roots of f in GF(p), ascending, as (root, multiplicity)
        pairs: a gcd with x^p - x and a split into linear factors, far
        cheaper than a factorization."""
        return self._core.roots(f, progress)

    def square_free(self, f, progress=None) -> Factorization:
        """The square-free decomposition of f: its leading coefficient and,
        by ascending multiplicity m, the monic product of its irreducible
        factors of multiplicity m (as Factor with that multiplicity)."""
        core = self._core
        return Factorization._from_raw(core.p, core.square_free(f, progress))

    def is_square_free(self, f) -> bool:
        """Whether f has no repeated factor (a nonzero constant has none;
        zero is not square-free)."""
        return self._core.is_square_free(f)

    def distinct_degree(self, f, progress=None) -> tuple:
        """The distinct-degree decomposition of f: (leading, [(degree,
        coefficients), ...]) by ascending degree d, each the product of the
        irreducible factors of degree d with their multiplicities; they and
        the leading coefficient multiply back to f."""
        leading, products = self._core.distinct_degree(f, progress)
        return leading, [(d, c) for c, d in products]

    def random_irreducible(self, degree: int, seed: int = 0) -> tuple:
        """A monic irreducible polynomial of the degree (1 or more), lowest
        first, from a generator the seed alone starts: one seed, one
        polynomial."""
        _check_int(degree, "degree")
        _check_int(seed, "seed")
        return tuple(self._core.random_irreducible(degree, seed % (1 << 64)))

    def to_text(self, f) -> str:
        """f in the program's syntax, as a result line writes a factor
        without its parentheses: "x^2+4x+1", "0"."""
        return self._core.to_text(f)

    def __repr__(self):
        return f"kelbo.Factorizer({self.p}, threads={self.threads})"


def _check_int(value, name):
    if isinstance(value, bool) or not hasattr(type(value), "__index__"):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")


# One Factorizer per thread for the one-off calls, moved from field to field:
# a stream of calls over one field builds its tables once.
_local = threading.local()


def _factorizer(p) -> _kelbo.Factorizer:
    if type(p) is not int:
        _check_int(p, "p")
    k = getattr(_local, "factorizer", None)
    if k is None:
        k = _local.factorizer = _kelbo.Factorizer(p, 1)
    elif k.p != p:
        k.set_field(p)
    return k


def factor(f, p: int, progress=None) -> Factorization:
    """The factorization of the polynomial f over GF(p)."""
    k = _factorizer(p)
    return Factorization._from_raw(k.p, k.factor(f, progress))


def is_irreducible(f, p: int, progress=None) -> bool:
    """Whether f is irreducible over GF(p); constants are not."""
    k = _factorizer(p)
    return k.is_irreducible(f, progress)


def parse(text: str, p: int) -> list:
    """The coefficients of a text in the program's syntax over GF(p), lowest
    degree first, with no zero on top ([] for the zero polynomial)."""
    if not isinstance(text, str):
        raise TypeError(f"text must be a str, not {type(text).__name__}")
    return _factorizer(p).parse(text)


def roots(f, p: int, progress=None) -> list:
    """The roots of f in GF(p), ascending, as (root, multiplicity) pairs."""
    return _factorizer(p).roots(f, progress)


def square_free(f, p: int, progress=None) -> Factorization:
    """The square-free decomposition of f over GF(p) (see
    Factorizer.square_free)."""
    k = _factorizer(p)
    return Factorization._from_raw(k.p, k.square_free(f, progress))


def is_square_free(f, p: int) -> bool:
    """Whether f has no repeated factor over GF(p)."""
    return _factorizer(p).is_square_free(f)


def distinct_degree(f, p: int, progress=None) -> tuple:
    """The distinct-degree decomposition of f over GF(p) (see
    Factorizer.distinct_degree)."""
    leading, products = _factorizer(p).distinct_degree(f, progress)
    return leading, [(d, c) for c, d in products]


def random_irreducible(degree: int, p: int, seed: int = 0) -> tuple:
    """A monic irreducible polynomial of the degree over GF(p), lowest first;
    the same seed gives the same polynomial."""
    _check_int(degree, "degree")
    _check_int(seed, "seed")
    return tuple(_factorizer(p).random_irreducible(degree, seed % (1 << 64)))


def to_text(f, p: int) -> str:
    """f over GF(p) in the program's syntax: "x^2+4x+1", "0"."""
    return _factorizer(p).to_text(f)


def _cpus() -> int:
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def factor_many(polys, p: int, threads: int | None = None) -> list:
    """The factorizations of every polynomial in polys over GF(p), in input
    order, computed on `threads` threads (default: the CPUs this process may
    use) with the GIL released. The first refusal, in input order, is
    raised."""
    if threads is None:
        threads = min(_cpus(), 1024)
    _check_int(threads, "threads")
    _check_int(p, "p")
    if not isinstance(polys, (list, tuple)):
        polys = list(polys)
    q = _kelbo.check_field(p)

    def wrap(batch, count):
        from_batch = Factorization._from_batch
        return [from_batch(q, batch, i) for i in range(count)]

    return _kelbo.factor_many(polys, p, threads, wrap)
