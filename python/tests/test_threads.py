"""Threads: factor_many's results in input order and independent of the
thread count, the first refusal in input order, a Factorizer shared by
Python threads; long calls stopped by Ctrl-C (the Factorizer still usable
afterwards) and reporting progress."""
import os
import random
import signal
import threading
import time

import pytest

import kelbo
from checks import product, reduce

P = 2147483647


def random_polys(count, p, degrees, seed):
    rng = random.Random(seed)
    return [[rng.randrange(p) for _ in range(rng.randint(*degrees))] + [rng.randrange(1, p)] for _ in range(count)]


@pytest.mark.parametrize("p", [2, 65521, P])
def test_factor_many_matches_one_call_at_a_time_at_every_thread_count(p):
    polys = random_polys(300, p, (0, 40), p) + ["x^12-1", [], [0], "3x^2 + 3"]
    polys += random_polys(3, p, (1100, 1300), 1)  # long enough for a polynomial's own helper threads
    k = kelbo.Factorizer(p)
    expected = [k.factor(f) for f in polys]
    for f, r in zip(polys[:300], expected):
        assert product(r, p) == reduce(list(f), p)
    for threads in [1, 2, 4, 8, None]:
        assert kelbo.factor_many(polys, p, threads=threads) == expected
    assert kelbo.factor_many(iter(polys[:10]), p, threads=3) == expected[:10]
    assert kelbo.factor_many([], p) == []


def test_factor_many_raises_the_first_refusal_in_input_order():
    polys = ["x+1"] * 200
    polys[150] = "x^2 + z"
    polys[37] = "x^2 + y"
    for threads in [1, 4, 8]:
        with pytest.raises(kelbo.Error, match="'y'"):
            kelbo.factor_many(polys, 5, threads=threads)


def test_a_factorizer_shared_by_python_threads():
    polys = random_polys(200, 65521, (1, 400), 7)
    k = kelbo.Factorizer(65521)
    expected = [kelbo.Factorizer(65521).factor(f) for f in polys]
    results = {}

    def work(t):
        results[t] = [k.factor(f) for f in polys[t::4]]

    threads = [threading.Thread(target=work, args=(t,)) for t in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for t in range(4):
        assert results[t] == expected[t::4]


LONG = random_polys(1, P, (10000, 10000), 3)[0]  # seconds of work


def interrupt_after(seconds):
    sent = []

    def send():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(seconds, send)
    timer.start()
    return timer, sent


@pytest.mark.parametrize("threads", [1, 3])
def test_ctrl_c_stops_a_long_call_and_the_factorizer_is_reused(threads):
    k = kelbo.Factorizer(P, threads=threads)
    timer, sent = interrupt_after(0.3)
    with pytest.raises(KeyboardInterrupt):
        k.factor(LONG)
    latency = time.monotonic() - sent[0]
    timer.join()
    assert latency < 0.5, f"KeyboardInterrupt {latency:.3f} s after the signal"
    assert str(k.factor([3, 0, 3])) == "3 (x^2+1)"
    small = random_polys(20, P, (1, 30), 4)
    assert [k.factor(f) for f in small] == [kelbo.Factorizer(P).factor(f) for f in small]


def test_ctrl_c_stops_factor_many():
    timer, sent = interrupt_after(0.3)
    with pytest.raises(KeyboardInterrupt):
        kelbo.factor_many([LONG] * 4, P, threads=2)
    latency = time.monotonic() - sent[0]
    timer.join()
    assert latency < 0.5, f"KeyboardInterrupt {latency:.3f} s after the signal"


def test_progress_reaches_the_callable_on_the_calling_thread():
    reports = []
    caller = threading.get_ident()
    f = random_polys(1, P, (2000, 2000), 5)[0]

    def progress(stage, done, total):
        assert threading.get_ident() == caller
        reports.append((stage, done, total))

    k = kelbo.Factorizer(P)
    r = k.factor(f, progress=progress)
    assert r == kelbo.Factorizer(P).factor(f)
    assert reports, "no progress reported"
    assert {s for s, _, _ in reports} <= {"square-free", "distinct-degree", "equal-degree"}
    assert all(0 <= done <= total for _, done, total in reports)
    assert kelbo.is_irreducible(f, P, progress=progress) == (len(r) == 1 and r.factors[0].multiplicity == 1)


def test_an_exception_from_progress_stops_the_call():
    class Stop(Exception):
        pass

    def progress(stage, done, total):
        raise Stop

    k = kelbo.Factorizer(P)
    start = time.monotonic()
    with pytest.raises(Stop):
        k.factor(LONG, progress=progress)
    assert time.monotonic() - start < 1.5
    assert str(k.factor([4, 0, 0, 0, 1])) == str(kelbo.factor([4, 0, 0, 0, 1], P))
