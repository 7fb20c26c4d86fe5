// The polynomial parser against the reference reading, then the factoring
// driver on every accepted text, checked against the naive arithmetic.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "service/modes.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"
#include "capture.hpp"
#include "engine/context.hpp"
#include "engine/engine.hpp"
#include "engine/workspace.hpp"
#include "factor/factor_polynomial.hpp"
#include "gf2/gf2_engine.hpp"
#include "harness.hpp"
#include "kernels/cpu.hpp"
#include "reference/factor_check.hpp"
#include "reference_text.hpp"

namespace fuzzref {
namespace {

using factorcheck::check_factorization;
using factorcheck::Factor;

// The settings one input picks for the engine that factors it.
struct Setting {
  uint32_t p;
  int verbosity;
  bool scalar;  // the portable kernels instead of the vector ones
};

kelbo::CpuFeatures cpu_of(const Setting& s) { return s.scalar ? kelbo::cpu_portable() : kelbo::cpu_probe(); }

naive::Poly slots_of(const kelbo::PolyBlock* b, uint32_t count) {
  return naive::Poly(b->coeffs(), b->coeffs() + count);
}

// The entry as a trimmed naive polynomial; a stale top zero stays visible so
// the check can refuse it.
naive::Poly entry_poly(const kelbo::PolyBlock* b) {
  if (b->deg == 0 && (*b)[0] == 0) return {};
  return slots_of(b, b->deg + 1);
}

// Factors poly with the engine e and checks the result against f.
template <class E>
std::string factor_and_check(E& e, const Setting& s, const kelbo::Polynomial& poly, uint32_t max_degree,
                             const naive::Poly& f) {
  const kelbo::Progress sink{s.verbosity};
  std::string wrong;
  std::string out, err;
  StreamCapture capture;
  const naive::Poly before = slots_of(poly.get(), max_degree + 1);
  const uint32_t deg_before = poly->deg;
  {
    kelbo::Factored result;
    kelbo::factor_polynomial(e, poly.get(), result, sink);
    std::vector<Factor> factors;
    // The check reads the leading coefficient as the line shows it: first,
    // when it is not 1 or there is no factor.
    if (result.factors.empty() || result.leading != 1)
      factors.push_back({1, result.leading == 0 ? naive::Poly{} : naive::Poly{result.leading}});
    for (const kelbo::FactorEntry& entry : result.factors)
      factors.push_back({entry.count, entry_poly(entry.poly.get())});
    wrong = check_factorization(f, factors, s.p);
  }
  if (wrong.empty() && (slots_of(poly.get(), max_degree + 1) != before || poly->deg != deg_before))
    wrong = "factoring changed the caller's polynomial";
  capture.finish(out, err);
  if (!out.empty() && wrong.empty()) wrong = "factoring wrote to standard output: " + out;
  return wrong;
}

// The general engine, and over GF(2) the packed one as well (the one the
// program takes there).
std::string factor_and_check(const Setting& s, const kelbo::Polynomial& poly, uint32_t max_degree,
                             const naive::Poly& f) {
  const kelbo::CpuFeatures cpu = cpu_of(s);
  {
    const auto ctx = kelbo::context_build(s.p, max_degree, cpu);
    kelbo::Workspace ws(1);
    kelbo::Engine e(*ctx, ws, max_degree);
    if (std::string wrong = factor_and_check(e, s, poly, max_degree, f); !wrong.empty()) return wrong;
  }
  if (s.p != 2) return {};
  const auto ctx = kelbo::gf2_context_build(cpu);
  kelbo::Workspace ws(1);
  kelbo::Gf2Engine e(*ctx, ws, max_degree);
  if (std::string wrong = factor_and_check(e, s, poly, max_degree, f); !wrong.empty()) return "GF(2) engine: " + wrong;
  return {};
}

}  // namespace

std::string run_parser_input(const uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  const uint32_t p = kFuzzPrimes[data[0] & 15];
  const bool fft = data[0] & 16;
  const int verbosity = std::min((data[0] >> 5) & 3, 2);
  const bool scalar = data[0] & 128;
  // Degree bounds past the schoolbook cutoff, where products of two long
  // operands leave the schoolbook product; only the smallest fields go there
  // (fuzz_known_factors covers larger degrees in every field).
  const uint32_t cap = (data[1] & 128) && p <= 3 ? kLargeDegreeFrom + (data[1] & 31)
                                                  : (data[1] & 127) % (kMaxFuzzDegree + 1);
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.substr(0, text.find('\0'));

  const uint32_t estimate = degree_estimate(text);
  if (kelbo::estimate_max_degree(text.c_str()) != estimate)
    return "degree estimate " + std::to_string(kelbo::estimate_max_degree(text.c_str())) + ", expected " +
           std::to_string(estimate);
  const uint32_t max_degree = std::min(estimate, cap);
  const ParsedText ref = parse_text(text, p, max_degree);

  const Setting setting{p, verbosity, scalar};
  kelbo::Polynomial poly = kelbo::poly_new(max_degree);
  std::fill(poly->coeffs(), poly->coeffs() + max_degree + 1, 0u);
  std::vector<char> writable(text.begin(), text.end());
  writable.push_back('\0');
  std::string out, err;
  bool ok;
  {
    StreamCapture capture;
    const kelbo::Refusal refused = kelbo::parse_polynomial(writable.data(), max_degree, p, poly.get());
    ok = !refused;
    err = refused.message;
    std::string printed;
    capture.finish(out, printed);
    out += printed;  // the parser says nothing itself: its message comes back in err
  }
  if (ok != ref.ok) return std::string("parser ") + (ok ? "accepted" : "refused") + " the text; expected " + ref.error;
  if (err != ref.error) return "parser message '" + err + "', expected '" + ref.error + "'";
  if (!out.empty()) return "parser wrote to standard output: " + out;
  if (!ok) return {};
  if (slots_of(poly.get(), max_degree + 1) != ref.slots) return "parsed coefficients differ";
  if (poly->deg != ref.degree)
    return "recorded degree " + std::to_string(poly->deg) + ", expected " + std::to_string(ref.degree);

  const naive::Poly f = trimmed(ref.slots);
  if (fft) {
    // "--fft" takes the degree, or refuses it with its message and nothing
    // more; either way the engine then factors the text.
    const std::string refusal = fft_refusal(max_degree, p);
    bool took;
    {
      StreamCapture capture;
      const kelbo::Refusal refused = kelbo::PrimalFftMul::check(p, max_degree);
      std::fputs(refused.message.c_str(), stderr);  // where the program prints it
      took = !refused;
      capture.finish(out, err);
    }
    if (took != refusal.empty())
      return std::string("\"--fft\" ") + (took ? "took" : "refused") + " degree " + std::to_string(max_degree) +
             " over GF(" + std::to_string(p) + ")";
    if (err != refusal) return "FFT refusal '" + err + "', expected '" + refusal + "'";
  }
  return factor_and_check(setting, poly, max_degree, f);
}

}  // namespace fuzzref
