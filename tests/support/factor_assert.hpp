// A factor list of the program judged by the independent factorization check.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "factor/factor_list.hpp"
#include "reference/factor_check.hpp"
#include "reference/naive.hpp"

namespace support {

// An entry as the check sees it: the zero constant is the empty polynomial,
// anything else its recorded coefficients, so that an untrimmed top shows.
inline factorcheck::Factor factor_of(const kelbo::FactorEntry& e) {
  const kelbo::PolyBlock* b = e.poly.get();
  factorcheck::Factor f;
  f.count = e.count;
  if (!(b->deg == 0 && (*b)[0] == 0)) f.poly.assign(b->coeffs(), b->coeffs() + b->deg + 1);
  return f;
}

// The driver's result as one list, its leading coefficient first where the
// result line shows it (not 1, or a constant): the form the check reads.
inline kelbo::FactorList listed(const kelbo::Factored& f) {
  kelbo::FactorList l;
  if (f.factors.empty() || f.leading != 1) {
    kelbo::Polynomial c = kelbo::poly_new(0);
    c[0] = f.leading;
    l.push_back({1, c});
  }
  for (const auto& e : f.factors) l.push_back(e);
  return l;
}

inline std::vector<factorcheck::Factor> factors_of(const kelbo::FactorList& out) {
  std::vector<factorcheck::Factor> r;
  for (const auto& e : out) r.push_back(factor_of(e));
  return r;
}

// Success when out is the complete factorization of input over GF(p) in the
// order the driver promises (see factorcheck::check_factorization).
inline ::testing::AssertionResult is_factorization(const naive::Poly& input, const kelbo::FactorList& out,
                                                   uint64_t p) {
  naive::Poly f = input;
  naive::trim(f);
  const std::vector<factorcheck::Factor> got = factors_of(out);
  const std::string wrong = factorcheck::check_factorization(f, got, p);
  if (wrong.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << "\n  line: " << factorcheck::format_result_line(got);
}

inline std::vector<factorcheck::Factor> factors_of(const kelbo::Factored& out) { return factors_of(listed(out)); }
inline ::testing::AssertionResult is_factorization(const naive::Poly& input, const kelbo::Factored& out, uint64_t p) {
  return is_factorization(input, listed(out), p);
}

}  // namespace support
