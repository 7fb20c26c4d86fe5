// Prints many small random polynomials, one command per line, each with its
// own field: "gf 101 x^5+3x+1". Degrees run from 1 to 20, the fields are
// drawn from a fixed list of small and large primes. The same seed gives the
// same lines on every machine.
//
//   kelbo_bench_gen_stream LINES SEED
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LINES SEED\n", argv[0]);
    return 2;
  }
  const uint64_t lines = std::strtoull(argv[1], nullptr, 10);
  std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));
  const uint64_t primes[] = {2, 3, 5, 7, 11, 101, 257, 65521, 1000003, 2147483647};
  const uint64_t prime_count = sizeof primes / sizeof primes[0];
  std::string line;
  for (uint64_t n = 0; n < lines; ++n) {
    const uint64_t p = primes[rng() % prime_count];
    const uint64_t degree = 1 + rng() % 20;
    line = "gf " + std::to_string(p) + " ";
    for (uint64_t i = degree + 1; i-- > 0;) {
      uint64_t c = rng() % p;
      if (i == degree && c == 0) c = 1;
      if (c == 0) continue;
      if (i != degree) line += '+';
      if (c != 1 || i == 0) line += std::to_string(c);
      if (i >= 1) line += 'x';
      if (i >= 2) line += '^' + std::to_string(i);
    }
    line += '\n';
    std::fputs(line.c_str(), stdout);
  }
  return 0;
}
