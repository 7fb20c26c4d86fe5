// What the interface's tests share: the fields they run over, conversions
// between the interface's values and the naive reference's, and the judge of
// a factorization (tests/reference/factor_check.hpp), which knows nothing of
// the library.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kelbo/kelbo.hpp"
#include "reference/factor_check.hpp"
#include "reference/naive.hpp"

namespace apitest {

using Coefficients = std::vector<std::uint32_t>;

// GF(2) and GF(3) (the packed engine and the smallest odd field), a small and
// a mid-sized prime, and the largest prime below 2^31.
inline const std::vector<std::uint32_t> kPrimes = {2, 3, 5, 101, 65521, 2147483647u};

// Coefficients lowest first reduced modulo p and trimmed (zero: empty).
inline naive::Poly reduced(const Coefficients& c, std::uint64_t p) {
  naive::Poly r(c.begin(), c.end());
  for (auto& v : r) v %= p;
  naive::trim(r);
  return r;
}

inline Coefficients coefficients_of(const naive::Poly& a) { return Coefficients(a.begin(), a.end()); }

// The result as the judge reads a result line: a constant alone, or the
// leading coefficient when it is not 1, then the factors.
inline std::vector<factorcheck::Factor> as_judged(const kelbo::Factorization& r) {
  std::vector<factorcheck::Factor> list;
  if (r.factors.empty() || r.leading != 1) {
    naive::Poly c;
    if (r.leading != 0) c.push_back(r.leading);
    list.push_back({1, c});
  }
  for (const kelbo::Factor& f : r.factors) list.push_back({f.multiplicity, naive::Poly(f.coefficients.begin(), f.coefficients.end())});
  return list;
}

// The result is the factorization of f over GF(p), and its leading
// coefficient is f's.
inline testing::AssertionResult factors_correctly(const naive::Poly& f, const kelbo::Factorization& r, std::uint64_t p) {
  const std::uint64_t lead = f.empty() ? 0 : f.back();
  if (r.leading != lead) return testing::AssertionFailure() << "leading coefficient " << r.leading << ", want " << lead;
  for (const kelbo::Factor& g : r.factors) {
    if (g.coefficients.empty()) return testing::AssertionFailure() << "a factor without coefficients";
  }
  const std::string why = factorcheck::check_factorization(f, as_judged(r), p);
  if (!why.empty()) return testing::AssertionFailure() << why << " (result " << kelbo::format(r) << ")";
  return testing::AssertionSuccess();
}

inline testing::AssertionResult factors_correctly(const Coefficients& c, const kelbo::Factorization& r, std::uint64_t p) {
  return factors_correctly(reduced(c, p), r, p);
}

// A random polynomial of exactly degree d over GF(p), monic or not.
inline naive::Poly random_poly(std::mt19937_64& rng, std::size_t d, std::uint64_t p, bool monic = false) {
  return naive::random_poly(rng, d, p, monic);
}

// A random monic irreducible polynomial of degree d over GF(p), by rejection.
inline naive::Poly random_irreducible(std::mt19937_64& rng, std::size_t d, std::uint64_t p) {
  for (;;) {
    naive::Poly f = naive::random_poly(rng, d, p, true);
    if (factorcheck::is_irreducible(f, p)) return f;
  }
}

}  // namespace apitest

namespace kelbo {
// A result shows as its result line where a test prints it.
inline void PrintTo(const Factorization& r, std::ostream* os) { *os << format(r); }
}  // namespace kelbo
