// Roots against a whole factorization, through the installed interface: for
// random dense monic polynomials of each degree over GF(p) (with a few
// planted roots), the seconds of kelbo::Factorizer::roots and ::factor on one
// thread, the best of RUNS, as a Markdown table. The polynomials are written
// to DIR/roots-pP-nN.txt (p, then the coefficients lowest first, one line),
// so that another library can be timed on the same ones.
//
//   kelbo_bench_roots [DIR] [RUNS] [P] [DEGREE...]   (defaults: /tmp 3 65521 1000 10000)
#include <kelbo/kelbo.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::int64_t> planted(std::uint32_t p, std::uint32_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  // (x - 1)(x - 2)(x - 3) times a random monic of degree n - 3.
  std::vector<std::int64_t> f(n - 2);
  for (auto& c : f) c = static_cast<std::int64_t>(rng() % p);
  f.back() = 1;
  for (std::int64_t r : {1, 2, 3}) {
    std::vector<std::int64_t> g(f.size() + 1, 0);
    for (std::size_t i = 0; i < f.size(); ++i) {
      g[i + 1] = (g[i + 1] + f[i]) % p;
      g[i] = (g[i] + (p - r) * f[i]) % p;
    }
    f = g;
  }
  return f;
}

template <class Work>
double best_of(int runs, Work&& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::uint32_t p = argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 65521;
  std::vector<std::uint32_t> degrees;
  for (int i = 4; i < argc; ++i) degrees.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  if (degrees.empty()) degrees = {1000, 10000};
  kelbo::Factorizer k{kelbo::PrimeField(p)};
  std::printf("| degree | roots (s) | factor (s) | roots / factor | roots found |\n|---:|---:|---:|---:|---:|\n");
  for (std::uint32_t n : degrees) {
    const std::vector<std::int64_t> f = planted(p, n, n);
    const std::string path = dir + "/roots-p" + std::to_string(p) + "-n" + std::to_string(n) + ".txt";
    if (FILE* out = std::fopen(path.c_str(), "w")) {
      std::fprintf(out, "%u", p);
      for (std::int64_t c : f) std::fprintf(out, " %lld", static_cast<long long>(c));
      std::fprintf(out, "\n");
      std::fclose(out);
    }
    std::size_t found = 0;
    const double r = best_of(runs, [&] { found = k.roots(f).size(); });
    const double t = best_of(runs, [&] { k.factor(std::span<const std::int64_t>(f)); });
    std::printf("| %u | %.4f | %.4f | %.3f | %zu |\n", n, r, t, r / t, found);
  }
  return 0;
}
