// Prints one random dense polynomial of a given degree over GF(p) as a
// command line for kelbo: "gf P c_D x^D+...+c_1 x+c_0" (terms with a zero
// coefficient left out, the leading one never zero). The same seed gives the
// same text on every machine.
//
//   kelbo_bench_gen_dense P DEGREE SEED
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s P DEGREE SEED\n", argv[0]);
    return 2;
  }
  const uint64_t p = std::strtoull(argv[1], nullptr, 10);
  const uint64_t degree = std::strtoull(argv[2], nullptr, 10);
  std::mt19937_64 rng(std::strtoull(argv[3], nullptr, 10));
  if (p < 2 || degree < 1) {
    std::fprintf(stderr, "P must be at least 2 and DEGREE at least 1\n");
    return 2;
  }
  // Reduction of the raw 64-bit draws keeps the text independent of how a
  // standard library implements its distributions.
  std::string line = "gf " + std::to_string(p) + " ";
  for (uint64_t i = degree + 1; i-- > 0;) {
    uint64_t c = rng() % p;
    if (i == degree && c == 0) c = 1;
    if (c == 0) continue;
    if (i != degree) line += '+';
    if (c != 1 || i == 0) line += std::to_string(c);
    if (i >= 1) line += 'x';
    if (i >= 2) line += '^' + std::to_string(i);
  }
  std::puts(line.c_str());
  return 0;
}
