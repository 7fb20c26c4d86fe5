// The factoring work of a command stream without the program's front end:
// reads lines "gf P POLYNOMIAL" from a file into memory, then, timed, takes
// the field's context (kept while it serves, as a session keeps it), makes
// the engine for the degree, parses and factors each polynomial, and prints
// nothing but the totals:
// "LINES SECONDS LINES_PER_SECOND".
//
//   kelbo_bench_stream_work FILE
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "service/service.hpp"

namespace {

struct Command {
  uint32_t prime;
  std::string text;  // the polynomial
};

bool read_commands(const char* path, std::vector<Command>& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("gf ", 0) != 0) continue;
    const std::size_t blank = line.find(' ', 3);
    if (blank == std::string::npos) continue;
    out.push_back({static_cast<uint32_t>(std::strtoul(line.c_str() + 3, nullptr, 10)), line.substr(blank + 1)});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kelbo::Session s;
  kelbo::ServiceThread thread{s.ws, {}};
  s.ws.rng.state = 1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::vector<Command> commands;
  if (!read_commands(argv[1], commands)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::size_t factors = 0;
  std::string text;
  const auto start = std::chrono::steady_clock::now();
  for (const Command& c : commands) {
    text = c.text;  // the parser cuts its text in place
    kelbo::ServiceCall call;
    call.p = c.prime;
    kelbo::Factored f;
    if (kelbo::service_factor_text(s.service, thread, call, text.data(), f)) continue;
    factors += f.factors.size();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu %.6f %.0f\n", commands.size(), seconds, static_cast<double>(commands.size()) / seconds);
  std::fprintf(stderr, "%zu factor entries\n", factors);
  return 0;
}
