/*
 * Builds command lines from a single random generator and writes polynomials as text. For each
 * line a number below 100 picks the kind, a field is chosen when needed, and the body is drawn
 * with coefficients modulo that field. All choices come from the same sequence of draws, so
 * adding, dropping or reordering one changes the rest of the stream for a given seed.
 */
#include "random_streams.hpp"

#include <random>

namespace e2e {
namespace {

// Small fields, where the square-free stage meets multiplicities that are
// multiples of p; the largest --fft takes at degree 1 (22433) and up to
// degree 511 (1979); word-sized ones.
const uint64_t kPrimes[] = {2, 3, 5, 7, 13, 101, 1979, 22433, 65521, 11437457, 2147483647};

// Lines that print a message and no result.
const char* const kMessageLines[] = {"x^", "ax^2", "x+", "--x", "x^99999999999", "gf 4", "gf", "gf 2147483648",
                                     "3x^2+", "x^a"};

class Lines {
 public:
  Lines(uint64_t seed, const StreamShape& shape) : bits_(seed), shape_(shape) {}

  std::vector<std::string> make() {
    std::vector<std::string> lines;
    while (lines.size() < shape_.lines) {
      const uint64_t kind = below(100);
      // With p_ still 0 a field is forced, since the bodies draw coefficients modulo p_.
      if (shape_.field_on_every_line || kind < 10 || p_ == 0) {
        p_ = kPrimes[below(std::size(kPrimes))];
        std::string field = "gf " + std::to_string(p_);
        if (!shape_.field_on_every_line) {
          lines.push_back(field);
          continue;
        }
        // A help request comes before the field.
        const std::string rest = body(kind);
        // The field goes in after the word: "helpx^2+1" with p 5 becomes "help gf 5 x^2+1".
        if (rest.rfind("help", 0) == 0) lines.push_back("help " + field + " " + rest.substr(4));
        else lines.push_back(field + " " + rest);
      } else {
        lines.push_back(body(kind));
      }
    }
    return lines;
  }

 private:
  // From 0 to n - 1; n must not be 0.
  uint64_t below(uint64_t n) { return bits_() % n; }

  unsigned degree() {
    const uint64_t r = below(100);
    // Six draws in ten stay within degree 20, three within 100, and one may reach max_degree. The
    // result is at least 1, even for a max_degree of 0.
    const unsigned top = r < 60 ? 20 : r < 90 ? 100 : shape_.max_degree;
    return 1 + static_cast<unsigned>(below(std::max(1u, std::min(top, shape_.max_degree))));
  }

  naive::Poly random_poly(unsigned d, bool monic) {
    naive::Poly f(d + 1);
    for (unsigned i = 0; i < d; ++i) f[i] = below(p_);
    // Never 0, so the degree is exactly d.
    f[d] = monic ? 1 : 1 + below(p_ - 1);
    return f;
  }

  std::string body(uint64_t kind) {
    if (kind < 45) return poly_text(random_poly(degree(), below(2) == 0));
    if (kind < 60) {  // x^d + a x^k + b
      const unsigned d = degree();
      naive::Poly f(d + 1, 0);
      f[d] = 1;
      // The right side is drawn first, as C++17 orders assignments. When k is 0, the next line
      // overwrites this term.
      f[below(d)] = below(p_);
      f[0] = 1 + below(p_ - 1);
      return poly_text(f);
    }
    if (kind < 80) return poly_text(repeated());
    if (kind < 90) return kMessageLines[below(std::size(kMessageLines))];
    if (kind < 95) return below(2) ? "help" : "help" + poly_text(random_poly(1 + below(5), true));
    return below(2) ? "" : std::to_string(below(p_));
  }

  // A product of powers of small random polynomials; a multiplicity of p or
  // p + 1 where it fits in the degree.
  naive::Poly repeated() {
    const unsigned budget = degree() + 2;
    naive::Poly f{1 + below(p_ - 1)};
    for (uint64_t k = 1 + below(4); k-- > 0;) {
      const unsigned room = budget - static_cast<unsigned>(f.size() - 1);
      if (room < 1) break;
      const naive::Poly g = random_poly(1 + static_cast<unsigned>(below(std::min(4u, room))), true);
      const uint64_t dg = g.size() - 1;
      uint64_t m = 1 + below(3);
      // With p 3, dg 2 and room 7, the test 6 <= 7 allows 3 or 4; the next line cuts 4 to 7 / 2 =
      // 3, so the power fits the room.
      if (p_ * dg <= room && below(2)) m = p_ + below(2);
      m = std::max<uint64_t>(1, std::min<uint64_t>(m, room / dg));
      for (uint64_t i = 0; i < m; ++i) f = naive::mul(f, g, p_);
    }
    return f;
  }

  std::mt19937_64 bits_;
  StreamShape shape_;
  // The field in force, 0 until the first one is chosen.
  uint64_t p_ = 0;
};

}  // namespace

std::vector<std::string> random_stream(uint64_t seed, const StreamShape& shape) { return Lines(seed, shape).make(); }

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\n";
  return s;
}

// Coefficients are stored from the constant up: {4, 0, 1} gives "x^2+4". Zero terms are skipped,
// so an empty or all-zero f ends as "0".
std::string poly_text(const naive::Poly& f) {
  std::string s;
  for (std::size_t e = f.size(); e-- > 0;) {
    if (f[e] == 0) continue;
    if (!s.empty()) s += '+';
    if (f[e] != 1 || e == 0) s += std::to_string(f[e]);
    if (e >= 1) s += 'x';
    if (e >= 2) s += '^' + std::to_string(e);
  }
  return s.empty() ? "0" : s;
}

}  // namespace e2e
