// A caller of the library on a stream of small polynomials: reads the peer
// benchmark's coefficient-list form on standard input ("p P" starts a field,
// "D c_D ... c_0" is a polynomial, top coefficient first), factors each line
// with one kelbo::Factorizer through the installed interface (libkelbo.so)
// and writes the result lines on standard output, as the peers' drivers do
// with their libraries. On standard error: the seconds spent in factor() and
// format() alone.
//
//   kelbo_bench_library_stream < w100000.coef.txt > out.txt
#include <kelbo/kelbo.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

int main() {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 20);
  std::optional<kelbo::Factorizer> factorizer;
  kelbo::Factorization result;
  std::vector<std::uint32_t> c;
  std::string out;
  std::chrono::steady_clock::duration in_library{};
  char* line = nullptr;
  std::size_t cap = 0;
  while (getline(&line, &cap, stdin) > 0) {
    const char* s = line;
    while (*s == ' ') ++s;
    if (*s == 'p') {
      const kelbo::PrimeField field(std::strtoull(s + 1, nullptr, 10));
      if (factorizer) {
        factorizer->set_field(field);
      } else {
        factorizer.emplace(field);
      }
      continue;
    }
    if (*s < '0' || *s > '9' || !factorizer) continue;
    char* end = nullptr;
    const unsigned long d = std::strtoul(s, &end, 10);
    c.assign(d + 1, 0);
    s = end;
    for (unsigned long i = 0; i <= d; ++i) {
      while (*s == ' ') ++s;
      std::uint32_t v = 0;
      while (*s >= '0' && *s <= '9') v = v * 10 + static_cast<std::uint32_t>(*s++ - '0');
      c[d - i] = v;
    }
    const auto start = std::chrono::steady_clock::now();
    factorizer->factor(c, result);
    out = kelbo::format(result);
    in_library += std::chrono::steady_clock::now() - start;
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  std::free(line);
  std::fflush(stdout);
  std::fprintf(stderr, "%.6f\n", std::chrono::duration<double>(in_library).count());
  return 0;
}
