// Conversions between packed words and the naive reference's coefficient
// vectors at p = 2, random and all-ones operands, and the kernels to run.
#pragma once
#include <cstdint>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "poly/gf2_kernel.hpp"
#include "reference/naive.hpp"

namespace gf2test {

using Words = std::vector<uint64_t>;

inline Words packed(const naive::Poly& a, std::size_t words) {
  Words w(words, 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] & 1) w.at(i / 64) |= uint64_t{1} << (i % 64);
  return w;
}

inline Words packed(const naive::Poly& a) { return packed(a, (a.size() + 63) / 64); }

inline naive::Poly unpacked(const uint64_t* w, std::size_t n) {
  naive::Poly a(64 * n);
  for (std::size_t i = 0; i < 64 * n; ++i) a[i] = (w[i / 64] >> (i % 64)) & 1;
  naive::trim(a);
  return a;
}

inline naive::Poly unpacked(const Words& w) { return unpacked(w.data(), w.size()); }

// Degree d (d >= 0) with random lower coefficients, or all ones.
inline naive::Poly random_poly(std::mt19937_64& rng, std::size_t d) { return naive::random_poly(rng, d, 2); }

inline naive::Poly ones(std::size_t d) { return naive::Poly(d + 1, 1); }

struct NamedKernel {
  std::string name;
  kelbo::Gf2Kernel k;
};

// The portable form with its crossovers, with the smallest ones (so that
// small operands reach every recursive path) and with none (schoolbook,
// shifts); PCLMULQDQ with its own and the smallest, where the processor has it.
inline std::vector<NamedKernel> kernels() {
  std::vector<NamedKernel> out;
  kelbo::Gf2Kernel tiny = kelbo::gf2_kernel_portable;
  tiny.karatsuba_words = 2;
  tiny.shift_rem_bits = 0;
  tiny.lehmer_words = 2;
  out.push_back({"portable", kelbo::gf2_kernel_portable});
  out.push_back({"portable-small-crossovers", tiny});
  kelbo::Gf2Kernel plain = kelbo::gf2_kernel_portable;
  plain.karatsuba_words = SIZE_MAX;
  plain.shift_rem_bits = SIZE_MAX;
  plain.lehmer_words = SIZE_MAX;
  out.push_back({"portable-no-crossovers", plain});
  if (kelbo::gf2_pclmul_supported()) {
    kelbo::Gf2Kernel best = kelbo::gf2_kernel_best();
    out.push_back({"pclmul", best});
    best.karatsuba_words = 3;
    best.shift_rem_bits = 1;
    best.lehmer_words = 2;
    out.push_back({"pclmul-small-crossovers", best});
  }
  return out;
}

}  // namespace gf2test
