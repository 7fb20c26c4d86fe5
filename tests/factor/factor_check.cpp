/*
 * Judges a factor list by rebuilding the polynomial from it. A constant input has one allowed
 * answer; otherwise is_factorization walks the entries in order, testing count, shape,
 * irreducibility, distinctness and order while multiplying each into a running product, and
 * compares that product with the input last. Irreducibility is decided from repeated p-th powers
 * of x, which FrobeniusMatrix computes as matrix products. The first broken promise ends the check
 * with a message that shows the input and the whole list.
 */
#include "factor/factor_check.hpp"

#include <sstream>
#include <string>
#include <vector>

#include "factor/engine_bridge.hpp"

namespace factorcheck {
namespace {

using naive::Poly;

// Row i holds x^(i p) mod f; g^p mod f = sum of g_i times row i.
struct FrobeniusMatrix {
  std::vector<Poly> rows;
  uint64_t p;

  FrobeniusMatrix(const Poly& f, uint64_t prime) : p(prime) {
    const size_t n = f.size() - 1;
    const Poly xp = naive::powmod(Poly{0, 1}, p, f, p);
    rows.push_back(Poly{1});
    for (size_t i = 1; i < n; ++i) rows.push_back(naive::mulmod(rows.back(), xp, f, p));
    // Pads every row to n coefficients, because apply reads rows[i][j] for each j below n whatever
    // the degree of the row.
    for (auto& r : rows) r.resize(n, 0);
  }

  // g must already be reduced mod f, since more than n coefficients would index past the last row.
  // For f = x^2+x+1 over GF(2) the rows are 1 and x+1, so x goes to x+1 and x+1 goes back to x.
  Poly apply(const Poly& g) const {
    Poly r(rows.size(), 0);
    for (size_t i = 0; i < g.size(); ++i) {
      if (g[i] == 0) continue;
      // Reducing at each step keeps the sum below p^2, which fits 64 bits for p up to 2^32.
      for (size_t j = 0; j < r.size(); ++j) r[j] = (r[j] + g[i] * rows[i][j]) % p;
    }
    naive::trim(r);
    return r;
  }
};

std::vector<size_t> prime_divisors(size_t n) {
  std::vector<size_t> out;
  for (size_t q = 2; q * q <= n; ++q) {
    if (n % q == 0) {
      out.push_back(q);
      while (n % q == 0) n /= q;
    }
  }
  // What is left is 1 or a single prime: 12 records 2, shrinks to 3, and 3 is added here.
  if (n > 1) out.push_back(n);
  return out;
}

std::string show(const Poly& a) {
  if (a.empty()) return "0";
  std::ostringstream s;
  bool first = true;
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] == 0) continue;
    if (!first) s << "+";
    first = false;
    if (a[i] != 1 || i == 0) s << a[i];
    if (i > 0) s << "x";
    if (i > 1) s << "^" << i;
  }
  return s.str();
}

std::string show(const kelbo::FactorList& out) {
  std::ostringstream s;
  for (const auto& e : out) s << " [" << e.count << ": " << show(bridge::to_naive(e.poly)) << "]";
  return s.str();
}

// Count first, then degree, then coefficients from the top down.
bool ascends(uint32_t ca, const Poly& a, uint32_t cb, const Poly& b) {
  if (ca != cb) return ca < cb;
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

}  // namespace

bool is_irreducible(const Poly& f, uint64_t p) {
  if (f.size() < 2) return false;
  const size_t n = f.size() - 1;
  if (n == 1) return true;
  const FrobeniusMatrix frob(f, p);
  const Poly x = naive::rem(Poly{0, 1}, f, p);
  // powers[k] = x^(p^k) mod f for k = 0 .. n.
  std::vector<Poly> powers{x};
  for (size_t k = 1; k <= n; ++k) powers.push_back(frob.apply(powers.back()));
  if (!naive::sub(powers[n], x, p).empty()) return false;
  // The check above leaves only factors whose degree divides n, and a proper divisor of n divides
  // some n / q. For n = 12 the gcds at 6 and 4 cover degrees 1, 2, 3, 4 and 6.
  for (size_t q : prime_divisors(n))
    if (naive::gcd(naive::sub(powers[n / q], x, p), f, p).size() != 1) return false;
  return true;
}

::testing::AssertionResult is_factorization(const Poly& raw_input, const kelbo::FactorList& out,
                                            uint64_t p) {
  Poly input = raw_input;
  naive::trim(input);
  auto fail = [&](const std::string& why) {
    return ::testing::AssertionFailure() << why << "\n  input: " << show(input) << "\n  list:" << show(out);
  };
  for (const auto& e : out)
    for (uint32_t i = 0; i <= e.poly->deg; ++i)
      if (e.poly[i] >= p) return fail("a coefficient is not reduced");

  if (input.size() <= 1) {
    if (out.size() != 1 || out[0].count != 1 || out[0].poly->deg != 0 ||
        out[0].poly[0] != (input.empty() ? 0 : input[0]))
      return fail("a constant must come back as its single entry (1, c)");
    return ::testing::AssertionSuccess();
  }

  const uint64_t lead = input.back();
  size_t first = 0;
  // A monic input gets no constant entry, so an extra (1, 1) falls into the loop and fails there
  // as a constant.
  if (lead != 1) {
    if (out.empty() || out[0].count != 1 || out[0].poly->deg != 0 || out[0].poly[0] != lead)
      return fail("the leading coefficient must come first as (1, c)");
    first = 1;
  }
  Poly product{lead};
  std::vector<Poly> seen;
  for (size_t i = first; i < out.size(); ++i) {
    const Poly f = bridge::to_naive(out[i].poly);
    if (out[i].count == 0) return fail("a factor with count 0");
    if (f.size() < 2 || out[i].poly->deg != f.size() - 1) return fail("a factor is constant or untrimmed");
    if (f.back() != 1) return fail("a factor is not monic: " + show(f));
    if (!is_irreducible(f, p)) return fail("a factor is reducible: " + show(f));
    // Looks at all earlier factors, because (1, x) and (2, x) can ascend correctly with other
    // entries between them.
    for (const Poly& g : seen)
      if (g == f) return fail("a factor appears twice: " + show(f));
    if (i > first && !ascends(out[i - 1].count, seen.back(), out[i].count, f))
      return fail("entries out of order at " + show(f));
    seen.push_back(f);
    product = naive::mul(product, naive::pow(f, out[i].count, p), p);
  }
  if (product != input) return fail("the product of the entries is " + show(product));
  return ::testing::AssertionSuccess();
}

}  // namespace factorcheck
