// Conversions between packed words and the naive reference's coefficient
// vectors at p = 2, random and all-ones operands, and the kernels to run.
#pragma once
#include <cstdint>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "gf2/gf2_kernel.hpp"
#include "kernels/cpu.hpp"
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

// True where this processor runs the form.
inline bool runs(kelbo::Gf2Form f) { return kelbo::gf2_form_runs(kelbo::cpu_probe(), f); }

// The forms this processor runs: portable always.
inline std::vector<kelbo::Gf2Form> forms() {
  std::vector<kelbo::Gf2Form> out;
  for (kelbo::Gf2Form f : {kelbo::Gf2Form::portable, kelbo::Gf2Form::pclmul, kelbo::Gf2Form::vpclmul,
                          kelbo::Gf2Form::vpclmul512})
    if (runs(f)) out.push_back(f);
  return out;
}

// Every form this processor runs with its own crossovers, with small ones (so
// that small operands reach every recursive path and both sides of each
// crossover) and with none (schoolbook, shifts, plain Euclid).
inline std::vector<NamedKernel> kernels() {
  std::vector<NamedKernel> out;
  for (kelbo::Gf2Form f : forms()) {
    kelbo::Gf2Kernel k = kelbo::gf2_kernel_of(f);
    out.push_back({kelbo::gf2_form_name(f), k});
    k.karatsuba_words = 2;
    k.toom_words = 32;  // the least Toom-3 takes
    k.shift_rem_bits = 65;  // shifts up to degree 64, the inverse above
    k.lehmer_words = 2;
    k.half_gcd_words = 16;
    out.push_back({std::string(kelbo::gf2_form_name(f)) + "-small-crossovers", k});
    k.karatsuba_words = SIZE_MAX;
    k.toom_words = SIZE_MAX;
    k.shift_rem_bits = SIZE_MAX;
    k.lehmer_words = SIZE_MAX;
    k.half_gcd_words = SIZE_MAX;
    out.push_back({std::string(kelbo::gf2_form_name(f)) + "-no-crossovers", k});
  }
  return out;
}

}  // namespace gf2test
