#include "text_forms.hpp"

namespace fuzzref {
namespace {

// A small deterministic generator for where the variations fall.
struct Choices {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state >> 33);
  }
  bool one_in(uint32_t n) { return next() % n == 0; }
};

struct Writer {
  uint64_t p;
  uint8_t form;
  uint32_t pad;
  Choices pick;
  std::string out;
  bool first = true;

  void blanks() {
    if (!(form & kSpellings)) return;
    static const char* const kinds[4] = {"", " ", "\t", "  \v"};
    out += kinds[pick.next() % 4];
  }
  void zeros() {
    if ((form & kLeadingZeros) && !pick.one_in(3)) out.append(1 + pick.next() % 4, '0');
  }
  // A decimal number congruent to c modulo p.
  void coefficient(uint64_t c) {
    zeros();
    if (form & kLongCoefficients) {
      const uint64_t k = 1 + pick.next();
      std::string low = std::to_string(c);
      out += std::to_string(k * p);
      out.append(pad > low.size() ? pad - low.size() : 0, '0');
      out += low;
      return;
    }
    out += std::to_string(c);
  }
  // One term [sign] [coefficient] [x [^ exponent]] for c x^e.
  void term(uint64_t c, uint32_t e) {
    bool negative = false;
    uint64_t written = c;
    if ((form & kNegatives) && c != 0 && pick.one_in(2)) {
      negative = true;
      written = p - c;
    }
    if (!first || negative || ((form & kSpellings) && pick.one_in(4))) {
      blanks();
      out += negative ? '-' : '+';
    }
    first = false;
    blanks();
    const bool spell = form & kSpellings;
    if (e == 0) {
      coefficient(written);
      if (spell && pick.one_in(3)) {
        out += "x^0";
      }
      return;
    }
    if (written != 1 || (spell && pick.one_in(3)) || (form & (kLongCoefficients | kLeadingZeros))) {
      coefficient(written);
      if (spell && pick.one_in(4)) out += '*';
      blanks();
    }
    out += spell && pick.one_in(2) ? 'X' : 'x';
    if (e == 1 && !(spell && pick.one_in(2)) && !(form & kLeadingZeros)) return;
    blanks();
    out += '^';
    blanks();
    zeros();
    out += std::to_string(e);
    if (spell && pick.one_in(8)) out += "abc";
  }
  // The term of exponent e, preceded now and then by one it replaces.
  void real_term(uint64_t c, uint32_t e) {
    if ((form & kReplacedTerms) && pick.one_in(6)) term((c + 1 + pick.next()) % p, e);
    term(c, e);
  }
};

}  // namespace

std::string polynomial_text(const naive::Poly& a, uint64_t p, uint8_t form, uint32_t pad, uint32_t bound,
                            uint64_t seed) {
  Writer w{p, form, pad, Choices{seed}, {}, true};
  const uint32_t n = static_cast<uint32_t>(a.size() - 1);
  const bool ascending = form & kAscending;
  auto top = [&] {
    if (bound <= n) return;
    // A zero term raises the degree bound; after a replaced nonzero term it
    // also leaves the recorded degree above the true one.
    if (form & kReplacedTerms) w.term(1 + seed % (p - 1), bound);
    w.term(0, bound);
  };
  if (!ascending) top();
  for (uint32_t i = 0; i <= n; ++i) {
    const uint32_t e = ascending ? i : n - i;
    if (a[e] != 0) w.real_term(a[e], e);
  }
  if (ascending) top();
  if ((form & kSpellings) && w.pick.one_in(2)) w.out += '\r';
  return w.out;
}

}  // namespace fuzzref
