"""Factorizations judged by independent checks: the product of the factors
is the input and each factor is monic and irreducible (checks.py), and they
agree with SymPy's."""
import pickle
import random

import pytest
from hypothesis import given, settings, strategies as st

import kelbo
from checks import irreducible, product, reduce

PRIMES = [2, 3, 5, 7, 101, 65521, 2147483647]


def assert_factorization(r, coefficients, p):
    f = reduce(list(coefficients), p)
    assert r.p == p
    assert product(r, p) == f
    assert (r.leading == 0) == (not f)
    for factor, m in r:
        assert m >= 1 and factor.multiplicity == m
        assert factor.coefficients[-1] == 1 and factor.degree == len(factor.coefficients) - 1
        assert all(0 <= c < p for c in factor.coefficients)
        assert irreducible(list(factor.coefficients), p), factor


@settings(max_examples=150, deadline=None)
@given(st.sampled_from(PRIMES), st.lists(st.integers(min_value=-(2**70), max_value=2**70), max_size=14))
def test_product_of_irreducible_factors_is_the_input(p, coefficients):
    assert_factorization(kelbo.factor(coefficients, p), coefficients, p)


@settings(max_examples=60, deadline=None)
@given(st.sampled_from([2, 3, 5]), st.lists(st.integers(0, 4), min_size=1, max_size=5),
       st.integers(1, 4))
def test_repeated_factors(p, base, power):
    f = [1]
    for _ in range(power):
        from checks import mul
        f = mul(f, base + [1], p)
    assert_factorization(kelbo.factor(f, p), f, p)


def test_agrees_with_sympy_on_random_inputs():
    pytest.importorskip("sympy")
    from sympy.polys.domains import ZZ
    from sympy.polys.galoistools import gf_factor

    rng = random.Random(26)
    k = kelbo.Factorizer(2)
    for p in [2, 3, 7, 101, 65521, 1000003]:
        k.set_field(p)
        for _ in range(15):
            d = rng.randint(0, 25)
            c = [rng.randrange(p) for _ in range(d)] + [rng.randrange(1, p)]
            lc, factors = gf_factor(list(reversed(c)), p, ZZ)
            expected = sorted((tuple(reversed([int(x) for x in g])), m) for g, m in factors)
            r = k.factor(c)
            assert r.leading == int(lc)
            assert sorted((f.coefficients, m) for f, m in r) == expected
            assert kelbo.is_irreducible(c, p) == (len(factors) == 1 and factors[0][1] == 1)


@pytest.mark.parametrize("coefficients, p, line", [
    ([-1, 1], 5, "(x+4)"),                                  # -1 is 4, not 2^32 - 1
    ([-(10**40) - 1, 1], 7, f"(x+{(-(10**40) - 1) % 7})"),
    ([2**64 + 3, 0, 2**64], 5, None),
    ([0, 0, 0], 7, "0"),
    ([], 7, "0"),
    ([10], 7, "3"),
    ([7, 14, -21], 7, "0"),
    ([True, False, True], 2, "(x+1)^2"),
])
def test_ints_of_any_size_and_sign_reduce_exactly(coefficients, p, line):
    r = kelbo.factor(coefficients, p)
    assert_factorization(r, coefficients, p)
    if line is not None:
        assert str(r) == line


def test_inputs_of_every_kind_give_one_result():
    expected = kelbo.factor([4, 0, 0, 0, 1], 5)
    assert str(expected) == "(x+1) (x+2) (x+3) (x+4)"
    assert kelbo.factor("x^4+4", 5) == expected
    assert kelbo.factor((4, 0, 0, 0, 1), 5) == expected
    assert kelbo.factor(range(4, 5), 5) == kelbo.factor([4], 5)
    assert kelbo.Factorizer(5).factor([4, 0, 0, 0, 1]) == expected


@pytest.mark.parametrize("dtype", ["int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"])
def test_numpy_integer_arrays(dtype):
    np = pytest.importorskip("numpy")
    info = np.iinfo(dtype)
    values = [info.min, info.max, 0, 1, info.max // 3, info.min // 2, 1]
    for p in [5, 65521, 2147483647]:
        r = kelbo.factor(np.array(values, dtype=dtype), p)
        assert_factorization(r, [int(v) for v in values], p)
        assert kelbo.factor([int(v) for v in values], p) == r


def test_numpy_views_scalars_and_object_arrays():
    np = pytest.importorskip("numpy")
    a = np.arange(12, dtype=np.int64).reshape(3, 4)
    assert kelbo.factor(a[:, 1], 5) == kelbo.factor([1, 5, 9], 5)        # strided
    assert kelbo.factor(a[0, ::-1], 5) == kelbo.factor([3, 2, 1, 0], 5)  # negative stride
    big = np.array([2**80 + 1, -1, 1], dtype=object)
    assert kelbo.factor(big, 7) == kelbo.factor([2**80 + 1, -1, 1], 7)
    assert kelbo.factor([np.int64(-1), np.uint8(1)], 5) == kelbo.factor([4, 1], 5)
    assert kelbo.factor(np.array([], dtype=np.int32), 5).leading == 0
    with pytest.raises(TypeError, match="integers"):
        kelbo.factor(np.array([1.0, 2.0]), 5)
    with pytest.raises(TypeError, match="one dimension"):
        kelbo.factor(a, 5)
    with pytest.raises(TypeError, match="an int, not float"):
        kelbo.factor(np.array([1, 2.5], dtype=object), 5)


def test_sympy_polys():
    sympy = pytest.importorskip("sympy")
    x, y = sympy.symbols("x y")
    expected = kelbo.factor("3x^2+3", 5)
    assert kelbo.factor(sympy.Poly(3 * x**2 + 3, x, modulus=5), 5) == expected
    assert kelbo.factor(sympy.Poly(3 * x**2 - 2, x), 5) == expected
    assert kelbo.is_irreducible(sympy.Poly(x**2 + 1, x, modulus=3), 3)
    with pytest.raises(ValueError, match="GF\\(7\\)"):
        kelbo.factor(sympy.Poly(x, x, modulus=7), 5)
    with pytest.raises(TypeError, match="one variable"):
        kelbo.factor(sympy.Poly(x + y, x, y), 5)


def test_to_sympy_is_a_factorization_sympy_agrees_with():
    sympy = pytest.importorskip("sympy")
    x = sympy.Symbol("x")
    r = kelbo.factor("x^5 - x + 3x^2", 7)
    lc, factors = r.to_sympy()
    poly = sympy.Poly(lc, x, modulus=7)
    for g, m in factors:
        assert g.is_irreducible
        poly *= g**m
    assert poly == sympy.Poly(x**5 - x + 3 * x**2, x, modulus=7)


def test_result_objects():
    r = kelbo.factor("2x^3 + 4x^2 + 2x", 65521)
    assert str(r) == "2 (x) (x+1)^2"
    assert r.leading == 2 and len(r) == 2
    assert [(f.coefficients, m) for f, m in r] == [((0, 1), 1), ((1, 2, 1), 1)] or \
        [(f.coefficients, m) for f, m in r] == [((0, 1), 1), ((1, 1), 2)]
    assert [(f.degree, f.multiplicity) for f in r.factors] == [(1, 1), (1, 2)]
    assert str(r.factors[1]) == "(x+1)^2"
    assert "GF(65521)" in repr(r) and "2 (x) (x+1)^2" in repr(r)
    assert repr(r.factors[0]) == "Factor((0, 1), multiplicity=1)"
    for copy in [pickle.loads(pickle.dumps(r, protocol)) for protocol in range(pickle.HIGHEST_PROTOCOL + 1)]:
        assert copy == r and hash(copy) == hash(r) and str(copy) == str(r)
    assert r != kelbo.factor("2x^3 + 4x^2 + 2x", 65519)
    assert r != kelbo.factor("2x^3 + 4x^2", 65521)
    assert kelbo.Factorization(65521, 2, r.factors) == r
    assert kelbo.Factorization(65521, 2, [((0, 1), 1), ((1, 1), 2)]) == r


def test_parse_and_is_irreducible():
    assert kelbo.parse("3x^4 + 2 x ^ 5 + 3 - 1 x", 65521) == [3, 65520, 0, 0, 3, 2]
    assert kelbo.parse("x - x", 5) == [0, 4]  # a later term replaces one of its exponent
    assert kelbo.parse("0 x^3", 5) == []
    assert kelbo.Factorizer(5).parse("x^2-1") == [4, 0, 1]
    assert kelbo.is_irreducible("x^2+1", 3) and not kelbo.is_irreducible("x^2+1", 5)
    assert not kelbo.is_irreducible([3], 5) and not kelbo.is_irreducible([], 5)


def test_factorizer_moves_between_fields():
    k = kelbo.Factorizer(5, threads=2)
    assert (k.p, k.threads) == (5, 2)
    first = k.factor("x^6-1")
    k.set_field(65521)
    assert str(k.factor("x^6 - 1")) == "(x+1) (x+16673) (x+16674) (x+48847) (x+48848) (x+65520)"
    k.set_field(5)
    assert k.factor("x^6-1") == first
    assert repr(k) == "kelbo.Factorizer(5, threads=2)"


def test_sympy_and_numpy_are_imported_only_by_their_users():
    import subprocess
    import sys

    code = ("import sys, kelbo; kelbo.factor([1, 1], 5); kelbo.factor('x^2+1', 5); "
            "kelbo.factor_many([[1, 0, 1]], 5, threads=2); print('sympy' in sys.modules, 'numpy' in sys.modules)")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert out.split() == ["False", "False"]
