#include "reference/factor_check.hpp"

#include <set>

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
    for (auto& r : rows) r.resize(n, 0);
  }

  Poly apply(const Poly& g) const {
    Poly r(rows.size(), 0);
    for (size_t i = 0; i < g.size(); ++i) {
      if (g[i] == 0) continue;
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
  if (n > 1) out.push_back(n);
  return out;
}

std::string show(const naive::Poly& a) {
  if (a.empty()) return "0";
  std::string s;
  for (std::size_t d = a.size(); d-- > 0;) {
    if (a[d] == 0) continue;
    if (!s.empty()) s += '+';
    if (a[d] != 1 || d == 0) s += std::to_string(a[d]);
    if (d >= 1) s += 'x';
    if (d >= 2) s += '^' + std::to_string(d);
  }
  return s;
}

// (multiplicity, degree, coefficients from the top down), compared in turn.
bool ordered_before(const Factor& a, const Factor& b) {
  if (a.count != b.count) return a.count < b.count;
  if (a.poly.size() != b.poly.size()) return a.poly.size() < b.poly.size();
  for (std::size_t i = a.poly.size(); i-- > 0;)
    if (a.poly[i] != b.poly[i]) return a.poly[i] < b.poly[i];
  return false;
}

bool reduced(const naive::Poly& a, uint64_t p) {
  for (uint64_t c : a)
    if (c >= p) return false;
  return a.empty() || a.back() != 0;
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
  for (size_t q : prime_divisors(n))
    if (naive::gcd(naive::sub(powers[n / q], x, p), f, p).size() != 1) return false;
  return true;
}

std::string check_factorization(const naive::Poly& f, const std::vector<Factor>& factors, uint64_t p) {
  for (const Factor& e : factors)
    if (!reduced(e.poly, p)) return "entry " + show(e.poly) + " is not a trimmed polynomial over the field";
  if (f.size() <= 1) {
    if (factors.size() != 1 || factors[0].count != 1 || factors[0].poly != f)
      return "constant " + show(f) + " must give itself as the only entry";
    return {};
  }
  std::size_t first = 0;
  naive::Poly product{1 % p};
  const uint64_t lead = f.back();
  if (lead != 1) {
    if (factors.empty() || factors[0].count != 1 || factors[0].poly != naive::Poly{lead})
      return "leading coefficient " + std::to_string(lead) + " must come first";
    product = naive::Poly{lead};
    first = 1;
  }
  if (first == factors.size()) return "no irreducible factor for " + show(f);
  std::set<naive::Poly> seen;
  for (std::size_t i = first; i < factors.size(); ++i) {
    const Factor& e = factors[i];
    if (e.poly.size() < 2 || e.poly.back() != 1) return "factor " + show(e.poly) + " is not monic of degree >= 1";
    if (e.count < 1) return "factor " + show(e.poly) + " has multiplicity 0";
    if (!seen.insert(e.poly).second) return "factor " + show(e.poly) + " appears twice";
    if (i > first && !ordered_before(factors[i - 1], e))
      return "factor " + show(e.poly) + " is out of order after " + show(factors[i - 1].poly);
    product = naive::mul(product, naive::pow(e.poly, e.count, p), p);
  }
  if (product != f) return "the factors multiply to " + show(product) + ", not " + show(f);
  for (std::size_t i = first; i < factors.size(); ++i)
    if (!is_irreducible(factors[i].poly, p)) return "factor " + show(factors[i].poly) + " is reducible";
  return {};
}

std::string format_result_line(const std::vector<Factor>& factors) {
  std::string line;
  for (std::size_t i = 0; i < factors.size(); ++i) {
    if (i) line += ' ';
    const naive::Poly& a = factors[i].poly;
    if (a.size() <= 1) line += a.empty() ? "0" : std::to_string(a[0]);
    else line += '(' + show(a) + ')';
    if (factors[i].count > 1) line += '^' + std::to_string(factors[i].count);
  }
  return line + '\n';
}

bool read_result_line(const std::string& line, std::vector<Factor>& factors, std::string& why) {
  factors.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  auto number = [&](uint64_t& v) {
    const std::size_t start = i;
    v = 0;
    while (i < n && line[i] >= '0' && line[i] <= '9' && i - start < 19) v = v * 10 + static_cast<uint64_t>(line[i++] - '0');
    return i > start;
  };
  while (i < n) {
    Factor e;
    e.count = 1;
    if (line[i] == '(') {
      ++i;
      for (;;) {
        uint64_t c = 1, d = 0;
        const bool has_coefficient = i < n && line[i] != 'x' && number(c);
        if (i < n && line[i] == 'x') {
          ++i;
          d = 1;
          if (i < n && line[i] == '^' && (++i, !number(d))) break;
        } else if (!has_coefficient) {
          break;
        }
        if (d > 100000) break;
        if (e.poly.size() <= d) e.poly.resize(d + 1, 0);
        e.poly[d] = c;
        if (i < n && line[i] == '+') {
          ++i;
          continue;
        }
        break;
      }
      if (i >= n || line[i] != ')') {
        why = "unreadable factor at column " + std::to_string(i);
        return false;
      }
      ++i;
    } else {
      uint64_t c = 0;
      if (!number(c)) {
        why = "unreadable entry at column " + std::to_string(i);
        return false;
      }
      if (c) e.poly = {c};
    }
    if (i < n && line[i] == '^') {
      ++i;
      if (!number(e.count)) {
        why = "unreadable multiplicity at column " + std::to_string(i);
        return false;
      }
    }
    factors.push_back(e);
    if (i < n && line[i] == ' ') ++i;
  }
  if (format_result_line(factors) != line + '\n') {
    why = "not in the exact output format";
    return false;
  }
  return true;
}

}  // namespace factorcheck
