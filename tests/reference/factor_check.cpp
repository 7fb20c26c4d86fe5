#include "reference/factor_check.hpp"

#include <algorithm>
#include <set>

namespace factorcheck {
namespace {

using naive::Poly;

// Arithmetic modulo a monic f of degree n >= 2 over GF(p), p < 2^31, on
// vectors of n reduced coefficients. Products of residues stay below 2^62, so
// a sum of them is kept below 2^63 by taking off a multiple of p near 2^63
// whenever it passes, and only each result coefficient is divided by p.
class ModularArithmetic {
 public:
  ModularArithmetic(const Poly& f, uint64_t p) : p_(p), big_((uint64_t{1} << 63) / p * p), n_(f.size() - 1) {
    for (size_t j = 0; j < n_; ++j) neg_f_.push_back((p - f[j]) % p);
    sums_.resize(2 * n_ - 1);
  }
  size_t n() const { return n_; }

  // r := a * b mod f; r may be a or b.
  void mulmod(Poly& r, const Poly& a, const Poly& b) {
    std::fill(sums_.begin(), sums_.end(), 0);
    for (size_t i = 0; i < n_; ++i) {
      if (a[i] == 0) continue;
      for (size_t j = 0; j < n_; ++j) add(sums_[i + j], a[i] * b[j]);
    }
    reduce_to(r);
  }
  // r := a * x mod f; r may be a.
  void mul_x(Poly& r, const Poly& a) {
    const uint64_t top = a[n_ - 1];
    for (size_t j = n_ - 1; j > 0; --j) r[j] = (a[j - 1] + top * neg_f_[j]) % p_;
    r[0] = top * neg_f_[0] % p_;
  }
  // r := sum of g_i rows[i], each row n coefficients.
  void combine(Poly& r, const Poly& g, const std::vector<Poly>& rows) {
    std::fill(sums_.begin(), sums_.begin() + n_, 0);
    for (size_t i = 0; i < n_; ++i) {
      if (g[i] == 0) continue;
      const Poly& row = rows[i];
      for (size_t j = 0; j < n_; ++j) add(sums_[j], g[i] * row[j]);
    }
    r.resize(n_);
    for (size_t j = 0; j < n_; ++j) r[j] = sums_[j] % p_;
  }

 private:
  void add(uint64_t& s, uint64_t v) const {
    s += v;
    if (s >> 63) s -= big_;
  }
  // Folds sums_[n .. 2n - 2] down with x^n = -(f_0 + ... + f_(n-1) x^(n-1)).
  void reduce_to(Poly& r) {
    for (size_t k = 2 * n_ - 1; k-- > n_;) {
      const uint64_t c = sums_[k] % p_;
      if (c == 0) continue;
      for (size_t j = 0; j < n_; ++j) add(sums_[k - n_ + j], c * neg_f_[j]);
    }
    r.resize(n_);
    for (size_t j = 0; j < n_; ++j) r[j] = sums_[j] % p_;
  }

  uint64_t p_, big_;
  size_t n_;
  Poly neg_f_;
  std::vector<uint64_t> sums_;
};

// x^e mod f (e >= 1) by squarings from the top bit, n coefficients.
Poly x_power(ModularArithmetic& A, uint64_t e) {
  Poly r(A.n(), 0);
  r[1] = 1;
  int bit = 63;
  while (!((e >> bit) & 1)) --bit;
  for (--bit; bit >= 0; --bit) {
    A.mulmod(r, r, r);
    if ((e >> bit) & 1) A.mul_x(r, r);
  }
  return r;
}

Poly trimmed(Poly a) {
  naive::trim(a);
  return a;
}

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
  ModularArithmetic A(f, p);
  const Poly x = naive::rem(Poly{0, 1}, f, p);
  const Poly xp = x_power(A, p);
  // A root in GF(p) shows at once: most reducible polynomials have one.
  if (naive::gcd(naive::sub(trimmed(xp), x, p), f, p).size() != 1) return false;
  // Row i holds x^(i p) mod f, so g^p mod f is the sum of g_i times row i: the
  // p-th power map is linear over GF(p).
  std::vector<Poly> rows{Poly(n, 0), xp};
  rows[0][0] = 1;
  for (size_t i = 2; i < n; ++i) {
    rows.emplace_back();
    A.mulmod(rows[i], rows[i - 1], xp);
  }
  // powers[k] = x^(p^k) mod f for k = 0 .. n.
  std::vector<Poly> powers{Poly(n, 0), xp};
  powers[0][1] = 1;
  for (size_t k = 2; k <= n; ++k) {
    powers.emplace_back();
    A.combine(powers[k], powers[k - 1], rows);
  }
  if (trimmed(powers[n]) != x) return false;
  for (size_t q : prime_divisors(n))
    if (naive::gcd(naive::sub(trimmed(powers[n / q]), x, p), f, p).size() != 1) return false;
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
