#include "factor/irreducible.hpp"

#include <optional>
#include <vector>

#include "engine/engine.hpp"
#include "gf2/gf2_engine.hpp"
#include "kernels/field.hpp"

namespace kelbo {
namespace {

// n / q for the distinct primes q dividing n, ascending, 1 left out.
std::vector<uint32_t> rabin_degrees(uint32_t n) {
  std::vector<uint32_t> q;
  uint32_t r = n;
  for (uint32_t d = 2; uint64_t{d} * d <= r; ++d) {
    if (r % d) continue;
    q.push_back(d);
    while (r % d == 0) r /= d;
  }
  if (r > 1) q.push_back(r);
  std::vector<uint32_t> m;
  for (auto it = q.rbegin(); it != q.rend(); ++it)
    if (n / *it > 1) m.push_back(n / *it);
  return m;
}

// gcd(a - b, f) is 1; T is scratch of degree below n.
template <FactorDomain E>
bool coprime_to_difference(E& eng, const typename E::Poly& f, const typename E::Block* a, const typename E::Block* b,
                           typename E::Poly& T) {
  eng.poly_sub(T.get(), a, b);
  eng.poly_gcd(T.get(), f.get(), T.get());
  return T->deg == 0;
}

}  // namespace

template <FactorDomain E>
bool polynomial_is_irreducible(E& eng, const PolyBlock* input) {
  using Poly = typename E::Poly;
  const uint32_t n = poly_trimmed_degree(input);
  if (n == 0) return false;
  if (n == 1) return true;
  Poly f = eng.poly_import(input);
  eng.poly_trim(f.get());
  eng.poly_scale(f.get(), eng.inverse(eng.poly_lead(f.get())));
  const auto M = eng.modulus_build(f, 2 * n);
  Poly T = eng.poly_new(n);

  // Baby steps h_0 = x, h_1 = x^p, ..., h_(t-1), and H_1 = h_t.
  const uint32_t t = ceil_sqrt(n);
  std::vector<Poly> h;
  h.reserve(t);
  h.push_back(eng.poly_new(1));
  eng.poly_copy(h[0].get(), eng.x());
  Poly H = eng.poly_new(n);
  eng.poly_powmod(H.get(), eng.x(), eng.prime(), M);
  if (!coprime_to_difference(eng, f, H.get(), eng.x(), T)) return false;  // a factor of degree 1
  {
    const auto step = eng.frobenius_prepare(H, 1, M, t - 1);
    for (uint32_t b = 1; b < t; ++b) {
      eng.check_cancel();
      h.push_back(eng.poly_clone(H));
      eng.frobenius_apply(H.get(), H.get(), step, M);
    }
  }

  // The checks at m = a t - b in ascending order, the giant steps made as
  // they are needed.
  std::vector<uint32_t> checks = rabin_degrees(n);
  checks.push_back(n);
  const uint32_t giants = (n + t - 1) / t;
  std::optional<typename E::Frobenius> giant;
  uint32_t a = 1;
  for (const uint32_t m : checks) {
    const uint32_t want = (m + t - 1) / t;
    for (; a < want; ++a) {
      eng.check_cancel();
      if (!giant) giant.emplace(eng.frobenius_prepare(H, t, M, giants - 1));
      eng.frobenius_apply(H.get(), H.get(), *giant, M);
    }
    const uint32_t b = a * t - m;
    if (m < n) {
      if (!coprime_to_difference(eng, f, H.get(), h[b].get(), T)) return false;
    } else {
      eng.poly_sub(T.get(), H.get(), h[b].get());
      return T->deg == 0 && eng.poly_lead(T.get()) == 0;
    }
  }
  return false;  // not reached: the last check is at n
}

template bool polynomial_is_irreducible(Engine&, const PolyBlock*);
template bool polynomial_is_irreducible(Gf2Engine&, const PolyBlock*);

}  // namespace kelbo
