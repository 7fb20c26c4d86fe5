// Slow, obviously correct polynomial arithmetic over GF(p) for checking the
// engine: schoolbook products, long division, Euclid, Horner composition and
// Rabin's irreducibility test. It shares no code with the program; a
// polynomial is a vector of coefficients, lowest first, with no trailing
// zeros (the zero polynomial is empty).
#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace naive {

using Poly = std::vector<uint64_t>;

inline void trim(Poly& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

inline uint64_t mod_pow(uint64_t b, uint64_t e, uint64_t p) {
  uint64_t r = 1 % p;
  b %= p;
  while (e) {
    if (e & 1) r = static_cast<uint64_t>(static_cast<unsigned __int128>(r) * b % p);
    b = static_cast<uint64_t>(static_cast<unsigned __int128>(b) * b % p);
    e >>= 1;
  }
  return r;
}

inline uint64_t inverse(uint64_t a, uint64_t p) { return mod_pow(a, p - 2, p); }

inline Poly add(const Poly& a, const Poly& b, uint64_t p) {
  Poly r(a.size() > b.size() ? a.size() : b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) r[i] = a[i];
  for (size_t i = 0; i < b.size(); ++i) r[i] = (r[i] + b[i]) % p;
  trim(r);
  return r;
}

inline Poly sub(const Poly& a, const Poly& b, uint64_t p) {
  Poly r(a.size() > b.size() ? a.size() : b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) r[i] = a[i];
  for (size_t i = 0; i < b.size(); ++i) r[i] = (r[i] + p - b[i]) % p;
  trim(r);
  return r;
}

inline Poly mul(const Poly& a, const Poly& b, uint64_t p) {
  if (a.empty() || b.empty()) return {};
  Poly r(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) r[i + j] = (r[i + j] + a[i] * b[j]) % p;
  trim(r);
  return r;
}

// The n coefficients of a * b mod x^n - 1 (n >= 1), untrimmed: the term
// a_i b_j lands on (i + j) mod n.
inline Poly cyclic_mul(const Poly& a, const Poly& b, size_t n, uint64_t p) {
  Poly r(n, 0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) r[(i + j) % n] = (r[(i + j) % n] + a[i] * b[j]) % p;
  return r;
}

// Long division: a = q b + r with deg r < deg b; b nonzero.
inline void divmod(const Poly& a, const Poly& b, uint64_t p, Poly& q, Poly& r) {
  r = a;
  q.clear();
  if (r.size() < b.size()) return;
  q.assign(r.size() - b.size() + 1, 0);
  const uint64_t inv = inverse(b.back(), p);
  for (size_t k = q.size(); k-- > 0;) {
    const uint64_t c = r[k + b.size() - 1] * inv % p;
    q[k] = c;
    for (size_t j = 0; j < b.size(); ++j) r[k + j] = (r[k + j] + p - c * b[j] % p) % p;
  }
  trim(q);
  trim(r);
}

inline Poly rem(const Poly& a, const Poly& b, uint64_t p) {
  Poly q, r;
  divmod(a, b, p, q, r);
  return r;
}

inline Poly quo(const Poly& a, const Poly& b, uint64_t p) {
  Poly q, r;
  divmod(a, b, p, q, r);
  return q;
}

inline Poly monic(Poly a, uint64_t p) {
  if (a.empty()) return a;
  const uint64_t inv = inverse(a.back(), p);
  for (auto& c : a) c = c * inv % p;
  return a;
}

// Monic gcd by Euclid's algorithm (gcd(0, 0) = 0).
inline Poly gcd(Poly a, Poly b, uint64_t p) {
  while (!b.empty()) {
    Poly r = rem(a, b, p);
    a = std::move(b);
    b = std::move(r);
  }
  return monic(a, p);
}

inline Poly mulmod(const Poly& a, const Poly& b, const Poly& f, uint64_t p) { return rem(mul(a, b, p), f, p); }

inline Poly powmod(Poly b, uint64_t e, const Poly& f, uint64_t p) {
  Poly r = rem(Poly{1}, f, p);
  b = rem(b, f, p);
  while (e) {
    if (e & 1) r = mulmod(r, b, f, p);
    b = mulmod(b, b, f, p);
    e >>= 1;
  }
  return r;
}

inline Poly pow(Poly b, uint64_t e, uint64_t p) {
  Poly r{1 % p};
  trim(r);
  while (e) {
    if (e & 1) r = mul(r, b, p);
    e >>= 1;
    if (e) b = mul(b, b, p);
  }
  return r;
}

// g(h) mod f by Horner's rule with a reduction after every step.
inline Poly compose_mod(const Poly& g, const Poly& h, const Poly& f, uint64_t p) {
  Poly r;
  for (size_t i = g.size(); i-- > 0;) r = add(mulmod(r, h, f, p), Poly{g[i]}, p);
  return rem(r, f, p);
}

// x^(p^k) mod f by k successive p-th powers.
inline Poly frobenius(uint64_t k, const Poly& f, uint64_t p) {
  Poly r = rem(Poly{0, 1}, f, p);
  for (uint64_t i = 0; i < k; ++i) r = powmod(r, p, f, p);
  return r;
}

// Rabin: a monic f of degree n is irreducible iff x^(p^n) = x mod f and
// gcd(x^(p^(n/q)) - x, f) = 1 for every prime q dividing n.
inline bool is_irreducible(const Poly& f, uint64_t p) {
  const size_t n = f.size() - 1;
  if (n < 1) return false;
  if (n == 1) return true;
  const Poly x = rem(Poly{0, 1}, f, p);
  std::vector<size_t> primes;
  size_t m = n;
  for (size_t q = 2; q * q <= m; ++q) {
    if (m % q == 0) {
      primes.push_back(q);
      while (m % q == 0) m /= q;
    }
  }
  if (m > 1) primes.push_back(m);
  for (size_t q : primes) {
    const Poly g = gcd(sub(frobenius(n / q, f, p), x, p), f, p);
    if (g.size() != 1) return false;
  }
  return sub(frobenius(n, f, p), x, p).empty();
}

inline Poly random_poly(std::mt19937_64& rng, size_t degree, uint64_t p, bool monic_top = false) {
  Poly a(degree + 1);
  for (auto& c : a) c = rng() % p;
  if (monic_top) a.back() = 1;
  else if (a.back() == 0) a.back() = 1 + rng() % (p - 1);
  return a;
}

}  // namespace naive
