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
#include "memory_limit.hpp"

namespace kelbo {

void print_usage() {
  static const char usage[] =
      "Usage: kelbo [OPTIONS] [GFp] [POLYNOMIALS]\n"
      "Print the ireducibile factors of each polynom over finite field GF(p).\n"
      "If no input is specified on the command line, it is read from standart input.\n"
      "\n"
      "Options: -v      be verbose\n"
      "         -vv     be more verbose in DD and ED phase\n"
      "         --fft   use multiplication based on FFT. Quicker but needs smaller GF.\n"
      "         --help  prints this help\n"
      "\n"
      "Example: kelbo GF3 x-3 GF5 x^2+2x+1\n";
  write_stdout(usage, sizeof usage - 1);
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
    const std::string m = std::string("Unknown option ") + arg + ".\nTry 'kelbo --help' for more information.\n";
    write_stdout(m.data(), m.size());
  }
}

void seed_engines(Session& s, uint64_t seed) { s.ws.rng.state = seed; }

void use_threads(Session& s, unsigned threads, uint64_t seed) {
  s.stream.reset();
  // Under an address-space limit, workers whose stacks and heaps would take
  // the room the polynomials need are not started.
  if (threads > 1) threads = workers_that_fit(threads, read_memory_bounds());
  if (threads > 1) {
    s.stream = std::make_unique<Stream>(threads, seed, RunSettings{s.verbosity, s.use_fft, s.cpu, s.physical_memory},
                                        s.contexts);
    // Not one worker could start: this thread does it all.
    if (s.stream->pool().threads() < 2) {
      s.stream.reset();
      return;
    }
    // Read again now that the workers' stacks count against an address-space
    // or data limit, with their heaps to come.
    s.physical_memory = process_memory_limit(s.stream->pool().threads() - 1).bytes;
    s.stream->limit_memory(s.physical_memory);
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
