// Products of known irreducible pieces, written out as long texts, through
// the program's input loop: the result line must be the known factorization,
// and standard error must say what the documented messages say.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "app/session.hpp"
#include "capture.hpp"
#include "kernels/cpu.hpp"
#include "harness.hpp"
#include "known_pieces.hpp"
#include "reference_text.hpp"
#include "text_forms.hpp"
#include "text_lines.hpp"

namespace fuzzref {
namespace {

// The padding of long coefficients, in digits below the multiple of p.
constexpr uint32_t kPads[4] = {12, 40, 200, 1000};

// What one input asks for, read from its header (see harness.hpp).
struct KnownInput {
  bool fft = false;
  int verbosity = 0;
  bool scalar = false;
  FieldClass field = FieldClass::kTwo;
  uint8_t pick = 0;
  bool field_on_first_line = false;
  bool second_line = false;
  uint8_t forms[2] = {0, 0};
  uint32_t target = 65;
  uint8_t lead = 0;
  uint32_t raise = 0;  // how far the first text's degree bound passes the degree
  std::vector<PieceSpec> kinds;
};

// Multiplicities a piece can ask for: powers of 2 and 3 and sums of them reach
// the square-free stage's p-th roots in the smallest fields.
constexpr uint32_t kMultiplicityTable[16] = {1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 5, 8, 9, 16, 27};

KnownInput read_input(const uint8_t* data, std::size_t size) {
  uint8_t h[kKnownHeaderBytes] = {};
  for (std::size_t i = 0; i < kKnownHeaderBytes && i < size; ++i) h[i] = data[i];
  KnownInput in;
  in.fft = h[0] & 1;
  in.verbosity = ((h[0] >> 1) & 3) == 3 ? 2 : (h[0] >> 1) & 3;
  in.scalar = ((h[0] >> 1) & 3) == 3;
  in.field = static_cast<FieldClass>((h[0] >> 3) & 7);
  in.field_on_first_line = h[0] & 64;
  in.second_line = h[0] & 128;
  in.pick = h[1];
  in.forms[0] = h[2];
  in.forms[1] = h[3];
  in.target = kMinKnownDegree + static_cast<uint32_t>(uint64_t{h[4]} * h[4] * h[4] * h[4] / 1000000);
  in.lead = h[5] & 15;
  const uint32_t k = h[5] >> 4;
  in.raise = k * k * k;
  for (std::size_t i = kKnownHeaderBytes; i + 3 <= size; i += 3) {
    PieceSpec s;
    s.degree = 1 + (data[i] & 31);
    s.variant = data[i] >> 5;
    s.multiplicity = kMultiplicityTable[data[i + 1] & 15];
    s.seed = static_cast<uint8_t>(data[i + 2] ^ (data[i + 1] & 0xF0));
    in.kinds.push_back(s);
  }
  if (in.kinds.empty()) in.kinds = {{3, 1, 0, 0}, {1, 2, 0, 1}, {7, 1, 1, 2}};
  return in;
}

// The size text of the "gf" command: the prime, with leading zeros in some forms.
std::string size_text(uint64_t p, uint8_t form) {
  return ((form & kLeadingZeros) ? std::string("00") : std::string()) + std::to_string(p);
}

}  // namespace

std::string run_known_factors_input(const uint8_t* data, std::size_t size) {
  const KnownInput in = read_input(data, size);
  const uint32_t n = known_degree(in.kinds, in.target);
  const uint32_t bounds[2] = {n + in.raise, n};
  const uint64_t p = field_prime(in.field, in.pick, bounds[0]);
  const uint64_t lead = in.lead == 0 ? 1 : in.lead == 15 ? p - 1 : 1 + (in.lead * 0x9E3779B1u + n) % (p - 1);
  const KnownFactorization known = build_known(p, lead, in.kinds, in.target);
  if (known.degree != n) return "the pieces reach degree " + std::to_string(known.degree) + ", not " + std::to_string(n);

  // The command lines: the field, then one or two texts of the product.
  // A second text only where two factorizations stay within the fuzzer's
  // time limit under the sanitizers.
  const int texts = in.second_line && n <= kKnownSecondTextDegree ? 2 : 1;
  const std::string field_text = size_text(p, in.forms[0]);
  std::string input = "gf " + field_text + (in.field_on_first_line ? " " : "\n");
  for (int t = 0; t < texts; ++t) {
    const uint8_t form = in.forms[t];
    if (t) input += '\n';
    input += polynomial_text(known.poly, p, form & 63, kPads[form >> 6], bounds[t], n * 31u + t);
  }

  // What must be printed: per text the result line, or the refusal of
  // "--fft"; with -v the field, and per text the stages' entry lines.
  std::string expected_out, expected_err, ordered_err;
  std::map<std::string, int> stage_lines;
  if (in.verbosity) ordered_err = "Using GF(" + field_text + ")\n";
  for (int t = 0; t < texts; ++t) {
    const std::string refusal = in.fft ? fft_refusal(bounds[t], p) : std::string();
    if (!refusal.empty()) {
      expected_err += refusal;
      ordered_err += refusal;
      continue;
    }
    expected_out += known.result_line();
    if (in.verbosity == 2 && in.fft)
      ordered_err += "FFT multiplication for deg " + std::to_string(fft_size(bounds[t])) + " over GF(2013265921) initialised.\n";
    if (!in.verbosity) continue;
    ordered_err += "SF(" + std::to_string(n) + ") entering.\n";
    for (const auto& [m, degree] : known.part_degrees()) ++stage_lines["DD(" + std::to_string(degree) + ") entering."];
    for (const auto& [m, group] : known.group_sizes())
      ++stage_lines["ED(" + std::to_string(group.second) + " of deg " + std::to_string(group.first) + ") entering."];
  }

  kelbo::Session session;
  session.use_fft = in.fft;
  session.verbosity = in.verbosity;
  if (in.scalar) session.service.cpu = kelbo::cpu_portable();
  kelbo::seed_engines(session, n);
  std::string out, err;
  {
    StreamCapture capture;
    std::FILE* file = memory_file(input);
    kelbo::run_input_lines(session, fileno(file));
    std::fclose(file);
    capture.finish(out, err);
  }

  const std::string where = " (GF(" + std::to_string(p) + "), degree " + std::to_string(n) + ")";
  if (out != expected_out) return "standard output differs" + where + ":\n--- expected\n" + expected_out + "--- got\n" + out;
  if (!in.verbosity && err != expected_err)
    return "standard error differs" + where + ":\n--- expected\n" + expected_err + "--- got\n" + err;
  if (in.verbosity) {
    if (!lines_in_order(ordered_err, err))
      return "standard error lacks, in order" + where + ":\n" + ordered_err + "--- got\n" + err;
    std::map<std::string, int> seen;
    for (const std::string& line : split_lines(err))
      if (line.rfind("DD(", 0) == 0 || line.rfind("ED(", 0) == 0) ++seen[line];
    if (seen != stage_lines) {
      std::string want;
      for (const auto& [line, count] : stage_lines) want += line + " x" + std::to_string(count) + "\n";
      return "stage entry lines differ" + where + "; expected\n" + want + "--- got\n" + err;
    }
  }
  if (!session.field_selected || session.field_prime != p) return "the field in force is not GF(" + std::to_string(p) + ")";
  return {};
}

}  // namespace fuzzref
