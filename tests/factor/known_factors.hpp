// Polynomials assembled from factors chosen in advance, so that a test knows
// the answer before the program computes it.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "reference/factor_check.hpp"
#include "reference/naive.hpp"

namespace known {

using naive::Poly;

// A random monic irreducible polynomial of degree d over GF(p) that is not in
// taken; it is added to taken. The caller asks only for what exists.
inline Poly fresh_irreducible(std::mt19937_64& rng, uint64_t p, size_t d, std::vector<Poly>& taken) {
  for (;;) {
    Poly f = naive::random_poly(rng, d, p, true);
    bool dup = false;
    for (const Poly& g : taken) dup = dup || g == f;
    if (!dup && factorcheck::is_irreducible(f, p)) {
      taken.push_back(f);
      return f;
    }
  }
}

// Every monic irreducible polynomial of degree d over GF(p), by enumeration.
inline std::vector<Poly> all_irreducibles(uint64_t p, size_t d) {
  std::vector<Poly> out;
  Poly f(d + 1, 0);
  f[d] = 1;
  for (;;) {
    if (factorcheck::is_irreducible(f, p)) out.push_back(f);
    size_t i = 0;
    while (i < d && ++f[i] == p) f[i++] = 0;
    if (i == d) return out;
  }
}

// lead * prod factor^multiplicity.
struct Factored {
  uint64_t lead = 1;
  std::vector<std::pair<Poly, uint32_t>> factors;

  Poly expand(uint64_t p) const {
    Poly r{lead};
    for (const auto& [f, m] : factors) r = naive::mul(r, naive::pow(f, m, p), p);
    return r;
  }
  // multiplicity -> product of the factors of that multiplicity.
  std::map<uint32_t, Poly> by_multiplicity(uint64_t p) const {
    std::map<uint32_t, Poly> r;
    for (const auto& [f, m] : factors) {
      auto it = r.find(m);
      if (it == r.end()) r.emplace(m, f);
      else it->second = naive::mul(it->second, f, p);
    }
    return r;
  }
};

// Distinct random irreducible factors, one for each (degree, multiplicity) row.
inline Factored assemble(std::mt19937_64& rng, uint64_t p,
                         const std::vector<std::pair<size_t, uint32_t>>& rows, uint64_t lead = 1) {
  Factored out;
  out.lead = lead;
  std::vector<Poly> taken;
  for (const auto& [d, m] : rows) out.factors.emplace_back(fresh_irreducible(rng, p, d, taken), m);
  return out;
}

inline Poly product(const std::vector<Poly>& fs, uint64_t p) {
  Poly r{1};
  for (const Poly& f : fs) r = naive::mul(r, f, p);
  return r;
}

}  // namespace known
