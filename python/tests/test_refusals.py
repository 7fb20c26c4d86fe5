"""Every refusal: kelbo.Error (a ValueError) with its status and the
message the program prints on standard error for the same input; wrong
types raise TypeError saying what was expected."""
import pickle
import subprocess

import pytest

import kelbo
from kelbo import Status


def program_stderr(binary, lines):
    run = subprocess.run([binary], input="".join(line + "\n" for line in lines).encode(),
                         capture_output=True, env={"KELBO_THREADS": "1"}, timeout=60)
    return run.stderr.decode()


FIELDS = [
    (91, Status.FIELD_NOT_PRIME),
    (1, Status.FIELD_NOT_PRIME),
    (0, Status.FIELD_NOT_PRIME),
    (2**31, Status.FIELD_TOO_LARGE),
    (2**64 + 5, Status.FIELD_TOO_LARGE),
    (10**30, Status.FIELD_TOO_LARGE),
]


@pytest.mark.parametrize("p, status", FIELDS)
def test_bad_fields(p, status, kelbo_binary):
    expected = program_stderr(kelbo_binary, [f"gf {p}"])
    for call in [lambda: kelbo.factor("x", p), lambda: kelbo.Factorizer(p), lambda: kelbo.parse("x", p),
                 lambda: kelbo.is_irreducible([0, 1], p), lambda: kelbo.factor_many(["x"], p),
                 lambda: kelbo.Factorizer(5).set_field(p)]:
        with pytest.raises(kelbo.Error) as e:
            call()
        assert e.value.status == status and e.value.message == expected
        assert isinstance(e.value, ValueError) and str(e.value) == expected.rstrip("\n")


def test_negative_field_size_is_refused():
    with pytest.raises(kelbo.Error) as e:
        kelbo.factor("x", -5)
    assert e.value.status == Status.FIELD_UNREADABLE


TEXTS = ["x^2 + y", "3x^", "x^^2", "++x", "", "   ", "x^99999999999999999999", "x^4000000000"]


@pytest.mark.parametrize("text", TEXTS)
def test_bad_texts(text, kelbo_binary):
    expected = program_stderr(kelbo_binary, ["gf 65521", text]) if text.strip() else "Cannot parse coefficient ''!\n"
    assert expected
    for call in [lambda: kelbo.factor(text, 65521), lambda: kelbo.parse(text, 65521),
                 lambda: kelbo.is_irreducible(text, 65521), lambda: kelbo.factor_many(["x", text], 65521)]:
        with pytest.raises(kelbo.Error) as e:
            call()
        assert e.value.message == expected
        assert e.value.status in (Status.SYNTAX, Status.DEGREE_TOO_LARGE)


def test_degree_too_large_for_memory():
    with pytest.raises(kelbo.Error) as e:
        kelbo.factor("x^4000000000 + 1", 65521)
    assert e.value.status == Status.DEGREE_TOO_LARGE


@pytest.mark.parametrize("threads", [0, -1, 1025, 10**6])
def test_thread_counts_out_of_range(threads):
    for call in [lambda: kelbo.Factorizer(5, threads), lambda: kelbo.factor_many(["x"], 5, threads=threads)]:
        with pytest.raises(kelbo.Error) as e:
            call()
        assert e.value.status == Status.INVALID_ARGUMENT
        assert "Thread count" in e.value.message and "out of range (1 to 1024)" in e.value.message


@pytest.mark.parametrize("call, expected", [
    (lambda: kelbo.factor(3, 5), "a polynomial must be a str, a sequence of ints"),
    (lambda: kelbo.factor(b"x", 5), "a polynomial must be a str"),
    (lambda: kelbo.factor({1, 2}, 5), "not set"),
    (lambda: kelbo.factor([1, "2"], 5), "a coefficient must be an int, not str"),
    (lambda: kelbo.factor([1, 2.0], 5), "a coefficient must be an int, not float"),
    (lambda: kelbo.factor([1, None], 5), "a coefficient must be an int, not NoneType"),
    (lambda: kelbo.factor("x", 5.0), "p must be an int, not float"),
    (lambda: kelbo.factor("x", "5"), "p must be an int, not str"),
    (lambda: kelbo.Factorizer(5, threads=2.0), "threads must be an int, not float"),
    (lambda: kelbo.Factorizer(5).factor(object()), "a polynomial must be a str"),
    (lambda: kelbo.parse(5, 5), "text must be a str, not int"),
    (lambda: kelbo.factor_many([[1], 7], 5), "a polynomial must be a str"),
    (lambda: kelbo.factor_many(5, 5), "not iterable"),
])
def test_wrong_types(call, expected):
    with pytest.raises(TypeError, match=expected):
        call()


def test_errors_pickle_and_compare():
    with pytest.raises(kelbo.Error) as e:
        kelbo.factor("x", 91)
    copy = pickle.loads(pickle.dumps(e.value))
    assert (copy.status, copy.message) == (e.value.status, e.value.message)


def test_memory_exhaustion_is_memory_error():
    # A NumPy view of 2^50 coefficients that takes no memory itself: room for
    # their residues cannot be had.
    np = pytest.importorskip("numpy")
    huge = np.broadcast_to(np.uint8(1), (1 << 50,))
    with pytest.raises(MemoryError):
        kelbo.factor(huge, 5)
    assert str(kelbo.factor([1, 1], 5)) == "(x+1)"
