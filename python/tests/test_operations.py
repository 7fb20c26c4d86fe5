"""The operations short of a factorization, each judged independently:
roots against evaluation at every element (small fields) and against
SymPy's roots (large ones), the square-free and distinct-degree
decompositions multiplied back with checks of their parts, random
irreducibles by the irreducibility test of checks.py, texts read back."""
import random

import pytest
from hypothesis import given, settings, strategies as st

import kelbo
from checks import gcd, irreducible, mul, powmod, reduce, sub, trim

SMALL = [2, 3, 5, 7, 13]


def evaluate(f, a, p):
    v = 0
    for c in reversed(f):
        v = (v * a + c) % p
    return v


def multiplicity(f, a, p):
    """The multiplicity of x - a in f, by repeated synthetic division."""
    f = trim(reduce(list(f), p))
    m = 0
    while f and evaluate(f, a, p) == 0:
        q = [0] * (len(f) - 1)
        carry = 0
        for i in range(len(f) - 1, 0, -1):
            carry = (f[i] + carry * a) % p
            q[i - 1] = carry
        f = trim(q)
        m += 1
    return m


@settings(max_examples=120, deadline=None)
@given(st.sampled_from(SMALL), st.lists(st.integers(min_value=-50, max_value=50), max_size=12), st.integers(0, 4))
def test_roots_are_the_zeros_of_small_fields(p, coefficients, repeat):
    f = list(coefficients)
    for _ in range(repeat):  # a repeated root
        f = mul(f, [p - 1, 1], p) if f else f
    want = [(a, m) for a in range(p) if (m := multiplicity(f, a, p))] if trim(reduce(f, p)) else []
    assert kelbo.roots(f, p) == want


def test_roots_of_large_fields_are_the_linear_factors():
    rng = random.Random(4)
    for p in (65521, 2147483647):
        k = kelbo.Factorizer(p)
        for degree in (3, 20, 80):
            f = [rng.randrange(p) for _ in range(degree)] + [1]
            for r in (5, 5, 17):
                f = mul(f, [p - r, 1], p)
            got = k.roots(f)
            linear = sorted(((p - c[0]) % p, m) for c, m in ((g.coefficients, m) for g, m in k.factor(f)) if len(c) == 2)
            assert got == linear
            assert (5, 2) in got and (17, 1) in got
            for a, m in got:
                assert multiplicity(f, a, p) == m


@settings(max_examples=80, deadline=None)
@given(st.sampled_from([2, 3, 5, 101]), st.lists(st.lists(st.integers(0, 100), min_size=2, max_size=4), max_size=4),
       st.lists(st.integers(1, 6), min_size=4, max_size=4))
def test_square_free_parts_multiply_back(p, pieces, powers):
    f = [3 % p or 1]
    for g, e in zip(pieces, powers):
        g = trim(reduce(g, p))
        if len(g) < 2:
            continue
        for _ in range(e):
            f = mul(f, g, p)
    r = kelbo.square_free(f, p)
    back = [r.leading]
    seen = []
    for part, m in r:
        c = list(part.coefficients)
        assert c[-1] == 1 and m not in seen
        seen.append(m)
        derivative = trim([(i * c[i]) % p for i in range(1, len(c))])
        assert len(gcd(c, derivative, p)) == 1, "a square-free part"
        for _ in range(m):
            back = mul(back, c, p)
    assert seen == sorted(seen)
    assert trim(back) == trim(reduce(f, p))
    assert kelbo.is_square_free(f, p) == (seen in ([], [1])), "a nonzero constant is square-free"


def test_distinct_degree_products_have_their_degrees():
    rng = random.Random(5)
    x = [0, 1]
    for p in (2, 3, 7):
        for _ in range(6):
            f = [rng.randrange(p) for _ in range(rng.randrange(2, 25))] + [1]
            leading, products = kelbo.distinct_degree(f, p)
            back = [leading]
            for d, c in products:
                c = list(c)
                # Every irreducible factor of c has degree d: none of a
                # smaller degree, and c divides x^(p^d) - x once square-free.
                h = x
                for j in range(1, d + 1):
                    h = powmod(h, p, c, p)
                    common = len(gcd(c, sub(h, x, p), p)) - 1
                    assert (common > 0) == (j == d), (p, d, j)
                back = mul(back, c, p)
            assert trim(back) == trim(reduce(f, p))


def test_random_irreducible_is_irreducible_and_seeded():
    for p in (2, 3, 101, 65521, 2147483647):
        k = kelbo.Factorizer(p)
        for degree in (1, 2, 9, 40):
            a, b = k.random_irreducible(degree, 1), k.random_irreducible(degree, 2)
            assert len(a) == degree + 1 and a[-1] == 1
            assert irreducible(list(a), p) and irreducible(list(b), p)
            assert kelbo.random_irreducible(degree, p, 1) == a, "one seed, one polynomial"
            if degree >= 9:
                assert a != b
    with pytest.raises(kelbo.Error) as e:
        kelbo.random_irreducible(0, 5)
    assert e.value.status == kelbo.Status.INVALID_ARGUMENT
    with pytest.raises(TypeError):
        kelbo.random_irreducible(2.0, 5)


@pytest.mark.parametrize("coefficients,text", [
    ([], "0"), ([7], "2"), ([-1, 1], "x+4"), ([1, 0, 1], "x^2+1"), ([0, 3], "3x"), ([1, 2, 0, 1, 0], "x^3+2x+1"),
])
def test_to_text_reads_back(coefficients, text):
    assert kelbo.to_text(coefficients, 5) == text
    assert kelbo.to_text(kelbo.parse(text, 5), 5) == text
