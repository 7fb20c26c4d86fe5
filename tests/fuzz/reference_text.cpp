/*
 * Predicts what a command line should print. run_line peels off an optional help and an optional
 * gf command, then hands the rest to factor_text, which bounds the degree, asks fft_refusal if the
 * transform is on, and reads the terms with parse_text. The chosen field lives in CommandState and
 * carries over from line to line. Messages are appended to err and expected results to out, so
 * their order follows the order of the checks.
 */
#include "reference_text.hpp"

#include <cctype>

namespace fuzzref {
namespace {

// The cast matters: isspace is undefined for negative values, which a plain char above 127 may
// have.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }
char lowered(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::size_t skip(const std::string& s, std::size_t i, std::size_t limit) {
  while (i < limit && blank(s[i])) ++i;
  return i;
}

// The digits reduced modulo p one at a time, so any length is exact.
uint64_t residue(const std::string& digits, uint64_t p) {
  // r stays below p, so for a 32-bit p the next step fits easily. "123" modulo 7 runs through 1, 5
  // and 4.
  uint64_t r = 0;
  for (char c : digits) r = (r * 10 + static_cast<uint64_t>(c - '0')) % p;
  return r;
}

bool is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

std::string without_leading_zeros(const std::string& digits) {
  // Keeps the last digit, so "000" becomes "0" rather than nothing.
  std::size_t i = 0;
  while (i + 1 < digits.size() && digits[i] == '0') ++i;
  return digits.substr(i);
}

// Selects the field named by size, or appends the reason it cannot.
void select(const std::string& size, CommandState& state, std::string& err) {
  // Characters after the digits are ignored, so "7abc" names 7. Every refusal below returns before
  // state is touched, leaving an earlier field selected.
  const Number n = read_number(size, 0, size.size());
  if (!n.ok) {
    err += "Error parsing size of finite field '" + size + "'!\n";
    return;
  }
  if (n.overflow) {
    err += "Finite field with " + without_leading_zeros(n.digits) + " elements is too large!\n";
    return;
  }
  if (n.value >= (uint64_t{1} << 31)) {
    err += "Finite field with " + std::to_string(n.value) + " elements is too large!\n";
    return;
  }
  if (!is_prime(n.value)) {
    err += "Unsupported nonprimal finite field size " + std::to_string(n.value) + "!\n";
    return;
  }
  state.prime = static_cast<uint32_t>(n.value);
  // Repeats the size as typed: "gf 007" reports GF(007).
  if (state.verbosity) err += "Using GF(" + size + ")\n";
  state.field_selected = true;
}

void factor_text(const std::string& text, CommandState& state, std::vector<Expected>& out, std::string& err) {
  if (!state.field_selected) {
    err += "Please specify a finite field before factoring a polynomial!\n";
    return;
  }
  const uint32_t D = degree_estimate(text);
  if (state.use_fft) {
    // Checked before the text is parsed, so a refused degree hides any syntax error.
    const std::string refusal = fft_refusal(D, state.prime);
    if (!refusal.empty()) {
      err += refusal;
      return;
    }
  }
  const ParsedText parsed = parse_text(text, state.prime, D);
  if (!parsed.ok) {
    err += parsed.error;
    return;
  }
  out.push_back({Expected::kFactorLine, {}, trimmed(parsed.slots), state.prime});
}

}  // namespace

Number read_number(const std::string& text, std::size_t pos, std::size_t limit) {
  Number n;
  std::size_t i = skip(text, pos, limit);
  if (i < limit && text[i] == '+') ++i;
  while (i < limit && digit(text[i])) {
    n.ok = true;
    n.digits.push_back(text[i]);
    if (!n.overflow) {
      n.value = n.value * 10 + static_cast<uint64_t>(text[i] - '0');
      // From here value stands still, which keeps it from wrapping, while digits goes on
      // collecting for the error message.
      if (n.value > 0xFFFFFFFFu) n.overflow = true;
    }
    ++i;
  }
  n.end = i;
  return n;
}

std::string fft_refusal(uint32_t D, uint64_t p) {
  if (D == 0) return {};  // a constant needs no transform
  uint64_t n = 1;
  while (n <= 2 * uint64_t{D}) n <<= 1;
  if (n > 134217728u) return "Primal FFT works only with polynomials of degree <= 134217728!\n";
  // Testing p first keeps p * p * n within 64 bits.
  if (p > 44869 || p * p * n > 2013265921u)
    return "Primal FFT works only when (field characteristic)^2 * maxdeg <= 2013265921!\n";
  return {};
}

uint32_t degree_estimate(const std::string& text) {
  uint32_t estimate = text.find_first_of("xX") == std::string::npos ? 0 : 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '^') continue;
    // The '^' need not follow an x: "5^7" gives 7. Exponents beyond 32 bits are skipped here and
    // left for parse_text to report.
    const Number n = read_number(text, i + 1, text.size());
    if (n.ok && !n.overflow && n.value > estimate) estimate = static_cast<uint32_t>(n.value);
  }
  return estimate;
}

ParsedText parse_text(const std::string& text, uint32_t p, uint32_t max_degree) {
  ParsedText r;
  r.slots.assign(std::size_t{max_degree} + 1, 0);
  const std::size_t n = text.size();
  std::size_t pos = 0;
  // One term per pass. Empty text skips the loop and is accepted as zero, but text of blanks alone
  // or a sign with nothing after it fails for want of a coefficient.
  while (pos < n) {
    pos = skip(text, pos, n);
    bool negative = false;
    if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
      negative = text[pos] == '-';
      ++pos;
    }
    pos = skip(text, pos, n);
    // A term ends at the next sign, so an exponent cannot carry one: in "x^-2" the exponent is
    // empty and refused.
    std::size_t end = text.find_first_of("+-", pos);
    if (end == std::string::npos) end = n;

    uint64_t exponent = 0;
    uint64_t c = 0;
    std::size_t xp = text.find_first_of("xX", pos);
    if (xp != std::string::npos && xp < end) {
      exponent = 1;
      const std::size_t after = skip(text, xp + 1, end);
      // Other characters after the x are passed over, so "2x3" reads as 2x.
      if (after < end && text[after] == '^') {
        const Number e = read_number(text, after + 1, end);
        if (!e.ok) {
          r.error = "Cannot parse exponent 'x" + text.substr(after, end - after) + "'!\n";
          return r;
        }
        if (e.overflow) {
          r.error = "Degree " + without_leading_zeros(e.digits) + " too large, expected " + std::to_string(max_degree) + " maximum!\n";
          return r;
        }
        exponent = e.value;
      }
      if (xp == pos) {
        c = 1 % p;
      } else {
        const Number k = read_number(text, pos, xp);
        if (!k.ok) {
          r.error = "Cannot parse coefficient '" + text.substr(pos, xp - pos) + "'!\n";
          return r;
        }
        c = residue(k.digits, p);
      }
    } else {
      const Number k = read_number(text, pos, end);
      if (!k.ok) {
        r.error = "Cannot parse coefficient '" + text.substr(pos, end - pos) + "'!\n";
        return r;
      }
      c = residue(k.digits, p);
    }
    // Reached when the caller sets a bound below the text's estimate, as run_parser_input does
    // with its cap.
    if (exponent > max_degree) {
      r.error = "Degree " + std::to_string(exponent) + " too large, expected " + std::to_string(max_degree) +
                " maximum!\n";
      return r;
    }
    // A repeated exponent overwrites the slot, so "x + x" reads as x. The outer remainder keeps a
    // negated zero at 0 instead of p.
    r.slots[exponent] = negative ? (p - c) % p : c;
    // The degree never goes down: after "x^2 + 0x^2" it is still 2 although that slot holds 0.
    if (c != 0 && exponent > r.degree) r.degree = static_cast<uint32_t>(exponent);
    pos = end;
  }
  r.ok = true;
  return r;
}

naive::Poly trimmed(const naive::Poly& slots) {
  naive::Poly a = slots;
  naive::trim(a);
  return a;
}

const std::string& help_text() {
  static const std::string text =
      "Commands:\n"
      "  gf [number]: use finite field with [number] elements\n"
      "  [polynomial]: factor the given polynomial\n"
      "The polynomials can be written like this: 3x^4 + 2 x ^ 5 + 3 - 1 x\n";
  return text;
}

void run_line(const std::string& line, CommandState& state, std::vector<Expected>& out, std::string& err) {
  const std::string s = line.substr(0, line.find('\0'));
  const std::size_t n = s.size();
  std::size_t i = skip(s, 0, n);
  if (i + 4 <= n && lowered(s[i]) == 'h' && lowered(s[i + 1]) == 'e' && lowered(s[i + 2]) == 'l' &&
      lowered(s[i + 3]) == 'p') {
    out.push_back({Expected::kText, help_text(), {}, 0});
    i = skip(s, i + 4, n);
  }
  if (i + 2 <= n && lowered(s[i]) == 'g' && lowered(s[i + 1]) == 'f') {
    const std::size_t start = skip(s, i + 2, n);
    std::size_t stop = start;
    while (stop < n && !blank(s[stop])) ++stop;
    // A refused size does not end the line; the rest is still factored over the earlier field, if
    // there is one.
    select(s.substr(start, stop - start), state, err);
    i = stop < n ? stop + 1 : n;
  }
  i = skip(s, i, n);
  if (i == n) return;
  factor_text(s.substr(i), state, out, err);
}

}  // namespace fuzzref
