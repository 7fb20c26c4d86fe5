#include "factor/irreducible.hpp"

#include <vector>

#include "engine/engine.hpp"
#include "factor/domain.hpp"
#include "gf2/gf2_engine.hpp"

namespace kelbo {
namespace {

// The distinct primes dividing n, ascending.
std::vector<uint32_t> prime_divisors(uint32_t n) {
  std::vector<uint32_t> q;
  for (uint32_t d = 2; uint64_t{d} * d <= n; ++d) {
    if (n % d) continue;
    q.push_back(d);
    while (n % d == 0) n /= d;
  }
  if (n > 1) q.push_back(n);
  return q;
}

// dest := x^(p^m) mod f (m >= 1) from h1 = x^p mod f and its Frobenius step
// F1, left to right over the bits of m: h_2k = h_k^(p^k), h_(k+1) = h_k^p.
template <FactorDomain E>
void frobenius_of_x(E& eng, typename E::Poly& dest, uint32_t m, const typename E::Poly& h1,
                    const typename E::Frobenius& F1, const typename E::Modulus& M) {
  eng.poly_copy(dest.get(), h1.get());
  int bit = 31;
  while (!(m >> bit & 1)) --bit;
  uint32_t k = 1;
  while (bit-- > 0) {
    const auto Fk = eng.frobenius_prepare(dest, k, M, 1);
    eng.frobenius_apply(dest.get(), dest.get(), Fk, M);
    k *= 2;
    if (m >> bit & 1) {
      eng.frobenius_apply(dest.get(), dest.get(), F1, M);
      ++k;
    }
  }
}

// True when gcd(h - x, f) is 1.
template <FactorDomain E>
bool coprime_to_difference(E& eng, const typename E::Poly& f, const typename E::Poly& h, typename E::Poly& T) {
  eng.poly_sub(T.get(), h.get(), eng.x());
  eng.poly_gcd(T.get(), f.get(), T.get());
  return T->deg == 0;
}

}  // namespace

template <FactorDomain E>
bool polynomial_is_irreducible(E& eng, const PolyBlock* input) {
  const uint32_t n = poly_trimmed_degree(input);
  if (n == 0) return false;
  if (n == 1) return true;
  typename E::Poly f = eng.poly_import(input);
  eng.poly_trim(f.get());
  eng.poly_scale(f.get(), eng.inverse(eng.poly_lead(f.get())));

  const auto M = eng.modulus_build(f, 2 * n);
  typename E::Poly h1 = eng.poly_new(n), h = eng.poly_new(n), T = eng.poly_new(n);
  eng.poly_powmod(h1.get(), eng.x(), eng.prime(), M);
  if (!coprime_to_difference(eng, f, h1, T)) return false;  // a factor of degree 1

  const std::vector<uint32_t> primes = prime_divisors(n);
  // Every power below applies h1's step at most once per bit of its exponent.
  const auto F1 = eng.frobenius_prepare(h1, 1, M, 32 * static_cast<uint32_t>(primes.size() + 1));
  for (auto q = primes.rbegin(); q != primes.rend(); ++q) {
    const uint32_t m = n / *q;  // the cheaper, smaller powers first
    if (m == 1) continue;       // the linear factors, done
    frobenius_of_x(eng, h, m, h1, F1, M);
    if (!coprime_to_difference(eng, f, h, T)) return false;
  }
  frobenius_of_x(eng, h, n, h1, F1, M);
  eng.poly_sub(T.get(), h.get(), eng.x());
  return T->deg == 0 && eng.poly_lead(T.get()) == 0;
}

template bool polynomial_is_irreducible(Engine&, const PolyBlock*);
template bool polynomial_is_irreducible(Gf2Engine&, const PolyBlock*);

}  // namespace kelbo
