#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/commands.hpp"
#include "app/entry.hpp"
#include "app/state.hpp"

namespace kelbo {

void print_usage() {
  std::fputs(
      "Usage: kelbo [OPTIONS] [GFp] [POLYNOMIALS]\n"
      "Print the ireducibile factors of each polynom over finite field GF(p).\n"
      "If no input is specified on the command line, it is read from standart input.\n"
      "\n"
      "Options: -v      be verbose\n"
      "         -vv     be more verbose in DD and ED phase\n"
      "         --fft   use multiplication based on FFT. Quicker but needs smaller GF.\n"
      "         --help  prints this help\n"
      "\n"
      "Example: kelbo GF3 x-3 GF5 x^2+2x+1\n",
      stdout);
  std::fflush(stdout);
  std::exit(0);
}

void apply_option(const char* arg) {
  if (std::strcmp(arg, "-v") == 0) {
    verbosity = 1;
  } else if (std::strcmp(arg, "-vv") == 0) {
    verbosity = 2;
  } else if (std::strcmp(arg, "--fft") == 0) {
    use_fft = true;
  } else if (std::strcmp(arg, "--help") == 0) {
    print_usage();
  } else {
    std::printf("Unknown option %s.\nTry 'kelbo --help' for more information.\n", arg);
  }
}

int run_program(int argc, char** argv) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) apply_option(argv[i]);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  for (; i < argc; ++i) run_command(argv[i]);
  if (!factored_any) run_input_lines(STDIN_FILENO);
  std::fflush(stdout);
  return 0;
}

}  // namespace kelbo
