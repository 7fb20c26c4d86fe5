#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ctime>
#include <string>

#include "app/commands.hpp"
#include "app/entry.hpp"
#include "app/stream.hpp"
#include "app/thread_count.hpp"
#include "text/messages.hpp"

namespace kelbo {

void print_usage() {
  std::fputs(usage_text, stdout);
  std::fflush(stdout);
  std::exit(0);
}

void apply_option(Session& s, const char* arg) {
  if (std::strcmp(arg, "-v") == 0) {
    s.verbosity = 1;
  } else if (std::strcmp(arg, "-vv") == 0) {
    s.verbosity = 2;
  } else if (std::strcmp(arg, "--fft") == 0) {
    s.use_fft = true;
  } else if (std::strcmp(arg, "--help") == 0) {
    print_usage();
  } else {
    const std::string text = unknown_option_text(arg);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

void seed_engines(Session& s, uint64_t seed) { s.ws.rng.state = seed; }

void use_threads(Session& s, unsigned threads, uint64_t seed) {
  s.stream.reset();
  if (threads > 1)
    s.stream = std::make_unique<Stream>(threads, seed, s.settings(), s.service);
}

int run_program(int argc, char** argv) {
  Session s;
  const ThreadCount count = thread_count(std::getenv("KELBO_THREADS"), std::min(cpus_available(), max_threads));
  if (!count.warning.empty()) std::fputs(count.warning.c_str(), stderr);
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) apply_option(s, argv[i]);
  const uint64_t seed = static_cast<uint64_t>(std::time(nullptr));
  seed_engines(s, seed);
  use_threads(s, count.threads, seed);
  for (; i < argc; ++i) run_command(s, argv[i]);
  if (!s.factored_any) run_input_lines(s, STDIN_FILENO);
  finish_output(s);
  return 0;
}

}  // namespace kelbo
