#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <ctime>

#include "app/commands.hpp"
#include "app/entry.hpp"
#include "app/stdout_writes.hpp"
#include "app/stream.hpp"
#include "app/thread_count.hpp"
#include "service/memory_limit.hpp"
#include "text/messages.hpp"

namespace kelbo {

void print_usage() {
  write_stdout(usage_text, std::strlen(usage_text));
  flush_stdout();
  std::exit(report_stdout_failure() ? 1 : 0);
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
    write_stdout(text.data(), text.size());
  }
}

void seed_engines(Session& s, uint64_t seed) { s.ws.rng.state = seed; }

void use_threads(Session& s, unsigned threads, uint64_t seed) {
  s.stream.reset();
  // Under an address-space limit, workers whose stacks and heaps would take
  // the room the polynomials need are not started.
  if (threads > 1) threads = workers_that_fit(threads, read_memory_bounds());
  if (threads > 1) {
    s.stream = std::make_unique<Stream>(threads, seed, s.settings(), s.service);
    // Not one worker could start: this thread does it all.
    if (s.stream->pool().threads() < 2) {
      s.stream.reset();
      return;
    }
    // Read again now that the workers' stacks count against an address-space
    // or data limit, with their heaps to come; before the first command, so
    // the workers only ever read it.
    s.service.memory = process_memory_limit(s.stream->pool().threads() - 1).bytes;
    s.stream->admission().limit(s.service.memory, s.stream->pool().threads() - 1);
  }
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
  for (; i < argc && !stdout_failed(); ++i) run_command(s, argv[i]);
  if (!s.factored_any && !stdout_failed()) run_input_lines(s, STDIN_FILENO);
  finish_output(s);
  return report_stdout_failure() ? 1 : 0;
}

}  // namespace kelbo
