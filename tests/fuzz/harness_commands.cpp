// The whole command interpreter, fed through the program's own input loop,
// against the reference interpreter.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/entry.hpp"
#include "app/session.hpp"
#include "capture.hpp"
#include "kernels/cpu.hpp"
#include "harness.hpp"
#include "reference/factor_check.hpp"
#include "reference_text.hpp"
#include "text_lines.hpp"

namespace fuzzref {
namespace {

using factorcheck::check_factorization;
using factorcheck::Factor;
using factorcheck::read_result_line;

// Walks standard output along the expected items.
std::string check_output(const std::vector<Expected>& expected, const std::string& out) {
  // Everything before pos is already matched. It moves to the end of a matched text or just past a
  // newline, so it never passes out.size() and compare and substr below can't throw.
  std::size_t pos = 0;
  for (const Expected& e : expected) {
    if (e.kind == Expected::kText) {
      if (out.compare(pos, e.text.size(), e.text) != 0) return "expected the help text at offset " + std::to_string(pos);
      pos += e.text.size();
      continue;
    }
    // A result line counts only with its newline, so output cut off in mid-line is reported as
    // missing.
    const std::size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) return "missing result line at offset " + std::to_string(pos);
    const std::string line = out.substr(pos, nl - pos);
    pos = nl + 1;
    std::vector<Factor> factors;
    std::string why;
    if (!read_result_line(line, factors, why)) return "result line '" + line + "': " + why;
    const std::string wrong = check_factorization(e.poly, factors, e.p);
    if (!wrong.empty()) return "result line '" + line + "' over GF(" + std::to_string(e.p) + "): " + wrong;
  }
  // Leftover output is a finding too, so a line printed for a command that should print nothing is
  // caught.
  if (pos != out.size()) return "unexpected output '" + out.substr(pos) + "'";
  return {};
}

}  // namespace

std::string run_commands_input(const uint8_t* data, std::size_t size) {
  // Without this, data[0] would be read out of bounds and size - 1 below would wrap.
  if (size == 0) return {};
  const uint8_t flags = data[0];
  CommandState ref;
  ref.use_fft = flags & 1;
  // For flags 0x57, bit 0 turns use_fft on, bits 1-2 hold 3 and give verbosity 2 with scalar set,
  // bit 3 is clear so a "gf" line comes first, and the high four bits pick kFuzzPrimes[5], 13.
  ref.verbosity = ((flags >> 1) & 3) > 2 ? 2 : (flags >> 1) & 3;
  const bool scalar = ((flags >> 1) & 3) == 3;
  const bool start_without_field = flags & 8;
  const uint32_t prime = kFuzzPrimes[flags >> 4];

  std::vector<std::string> lines;
  if (!start_without_field) lines.push_back("gf " + std::to_string(prime));
  for (const std::string& line : split_lines(std::string(reinterpret_cast<const char*>(data + 1), size - 1))) {
    // The estimate looks only at the text before a NUL, but the line is kept whole. A line over
    // the limit is dropped before either interpreter sees it, so both still run the same list.
    if (degree_estimate(line.substr(0, line.find('\0'))) <= kMaxFuzzDegree) lines.push_back(line);
  }
  std::string input;
  // Newlines go between lines only, so the last line ends at the end of the input.
  for (std::size_t i = 0; i < lines.size(); ++i) input += (i ? "\n" : "") + lines[i];

  std::vector<Expected> expected;
  std::string expected_err;
  for (const std::string& line : lines) run_line(line, ref, expected, expected_err);

  kelbo::Session session;  // each input starts its own session
  session.use_fft = ref.use_fft;
  session.verbosity = ref.verbosity;
  if (scalar) session.service.cpu = kelbo::cpu_portable();
  kelbo::seed_engines(session, 1);
  std::string out, err;
  {
    // finish has to run before out and err are read. The comparisons wait until after this block,
    // when the real streams are back.
    StreamCapture capture;
    std::FILE* in = memory_file(input);
    kelbo::run_input_lines(session, fileno(in));
    std::fclose(in);
    capture.finish(out, err);
  }

  // Silent runs must match exactly; with verbosity on, the expected lines are checked by
  // lines_in_order instead of by equality.
  if (ref.verbosity == 0 ? err != expected_err : !lines_in_order(expected_err, err))
    return "standard error differs:\n--- expected\n" + expected_err + "--- got\n" + err;
  const std::string wrong = check_output(expected, out);
  if (!wrong.empty()) return wrong;
  // The primes are compared only when the reference has a field selected.
  if (session.field_selected != ref.field_selected || (ref.field_selected && session.field_prime != ref.prime))
    return "the field in force differs from GF(" + std::to_string(ref.prime) + ")";
  return {};
}

}  // namespace fuzzref
