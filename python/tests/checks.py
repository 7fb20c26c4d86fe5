"""Independent checks of a factorization, written here from the
definitions and sharing nothing with kelbo: polynomial products, and
irreducibility by Rabin's test. Polynomials are lists of ints lowest degree
first with no zero on top ([] is zero)."""


def trim(a):
    while a and a[-1] == 0:
        a.pop()
    return a


def reduce(a, p):
    return trim([c % p for c in a])


def mul(a, b, p):
    if not a or not b:
        return []
    out = [0] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        if x:
            for j, y in enumerate(b):
                out[i + j] += x * y
    return reduce(out, p)


def divmod_poly(a, b, p):
    a = list(a)
    inv = pow(b[-1], p - 2, p)
    q = [0] * max(len(a) - len(b) + 1, 0)
    while len(a) >= len(b):
        c = a[-1] * inv % p
        shift = len(a) - len(b)
        q[shift] = c
        for i, y in enumerate(b):
            a[shift + i] = (a[shift + i] - c * y) % p
        trim(a)
    return q, a


def mod(a, b, p):
    return divmod_poly(a, b, p)[1]


def gcd(a, b, p):
    while b:
        a, b = b, mod(a, b, p)
    return a


def powmod(base, e, f, p):
    result, base = [1], mod(base, f, p)
    while e:
        if e & 1:
            result = mod(mul(result, base, p), f, p)
        base = mod(mul(base, base, p), f, p)
        e >>= 1
    return result


def sub(a, b, p):
    n = max(len(a), len(b))
    return reduce([(a[i] if i < len(a) else 0) - (b[i] if i < len(b) else 0) for i in range(n)], p)


def prime_divisors(n):
    out, d = [], 2
    while d * d <= n:
        if n % d == 0:
            out.append(d)
            while n % d == 0:
                n //= d
        d += 1
    if n > 1:
        out.append(n)
    return out


def irreducible(f, p):
    """Rabin: f of degree n > 0 is irreducible iff x^(p^n) = x mod f and
    gcd(x^(p^(n/q)) - x, f) = 1 for every prime q dividing n."""
    f = reduce(f, p)
    n = len(f) - 1
    if n < 1:
        return False
    x = [0, 1]

    def frobenius(k):
        r = x
        for _ in range(k):
            r = powmod(r, p, f, p)
        return r

    def frobenius_minus_x(k):
        return mod(sub(frobenius(k), x, p), f, p)

    if frobenius_minus_x(n) != []:
        return False
    return all(len(gcd(f, frobenius_minus_x(n // q), p)) == 1 for q in prime_divisors(n))


def product(r, p):
    """leading * prod(factor^multiplicity) of a kelbo Factorization."""
    out = [r.leading % p]
    for f, m in r:
        for _ in range(m):
            out = mul(out, list(f.coefficients), p)
    return reduce(out, p)
