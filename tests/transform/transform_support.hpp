// Helpers of the multi-prime transform tests: a set with its own storage, the
// widths and kernel forms this machine runs, primes at the exactness bounds,
// and conversions to the naive reference's polynomials.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kernels/cpu.hpp"
#include "kernels/transform.hpp"
#include "kernels/transform_set.hpp"
#include "reference/naive.hpp"

namespace tfref {

using kelbo::TransformForm;
using kelbo::TransformWidth;

inline constexpr TransformWidth kWidths[] = {TransformWidth::narrow, TransformWidth::wide};

// Exactly the storage of the primes the field needs (or of `primes`), so
// that the sanitizers see any word read or written past it.
struct OwnedSet {
  std::vector<uint32_t> storage;
  kelbo::TransformSet set;
  OwnedSet(uint32_t p, uint64_t max_len, uint32_t primes = 0, TransformWidth width = TransformWidth::narrow)
      : storage(kelbo::transform_set_words(max_len, primes ? primes : kelbo::transform_primes_needed(p, max_len, width),
                                           width)) {
    kelbo::transform_set_build(set, p, max_len, storage.data(),
                               primes ? primes : kelbo::transform_primes_needed(p, max_len, width), width);
  }
};

// The kernel forms that run a width on this processor: the portable form
// always, AVX2 (narrow only) and AVX-512 where the processor has them.
inline std::vector<TransformForm> forms(TransformWidth width) {
  const kelbo::CpuFeatures cpu = kelbo::cpu_probe();
  std::vector<TransformForm> f{TransformForm::portable};
  if (width == TransformWidth::narrow && cpu.avx2) f.push_back(TransformForm::avx2);
  if (cpu.avx512ifma) f.push_back(TransformForm::avx512);
  return f;
}

inline std::string name(TransformWidth w) { return w == TransformWidth::wide ? "wide" : "narrow"; }
inline std::string name(TransformForm f) {
  return f == TransformForm::avx512 ? "avx512" : f == TransformForm::avx2 ? "avx2" : "portable";
}
inline std::string name(TransformWidth w, TransformForm f) { return name(w) + "/" + name(f); }

inline bool is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

inline uint64_t prime_of(TransformWidth width, uint32_t j) { return kelbo::transform_prime_of(width, j); }

// The product of the first k transform primes of a width.
inline unsigned __int128 prime_product(uint32_t k, TransformWidth width = TransformWidth::narrow) {
  unsigned __int128 Q = 1;
  for (uint32_t j = 0; j < k; ++j) Q *= prime_of(width, j);
  return Q;
}

// The largest prime p < 2^31 with (p - 1)^2 m < Q: every product whose shorter
// operand has m coefficients is below Q.
inline uint32_t largest_exact_prime(unsigned __int128 Q, uint64_t m) {
  uint64_t x = 0;  // the largest p - 1, bit by bit
  for (uint64_t bit = uint64_t{1} << 31; bit; bit >>= 1) {
    const unsigned __int128 y = x + bit;
    if (y < (uint64_t{1} << 31) && y * y * m < Q) x += bit;
  }
  uint64_t p = x + 1;  // (p - 1)^2 m < Q
  while (p >= (uint64_t{1} << 31) || !is_prime(p)) --p;
  return static_cast<uint32_t>(p);
}

inline uint32_t next_prime(uint32_t p) {
  uint64_t n = uint64_t{p} + 1;
  while (!is_prime(n)) ++n;
  return static_cast<uint32_t>(n);
}

inline std::vector<uint32_t> words(const naive::Poly& a, size_t n) {
  std::vector<uint32_t> w(n, 0);
  for (size_t i = 0; i < a.size() && i < n; ++i) w[i] = static_cast<uint32_t>(a[i]);
  return w;
}

inline std::vector<uint32_t> random_words(std::mt19937_64& rng, size_t n, uint32_t p) {
  std::vector<uint32_t> w(n);
  for (auto& c : w) c = static_cast<uint32_t>(rng() % p);
  return w;
}

inline naive::Poly poly(const std::vector<uint32_t>& w) { return naive::Poly(w.begin(), w.end()); }

// Spectra of k primes of length N in a set's width, storage poisoned; word i
// of prime j is word(j, i) whatever its width (the wide prime's block first,
// two storage words a word).
struct Spectra {
  uint32_t k;
  uint64_t N;
  TransformWidth width;
  std::vector<uint64_t> storage;  // 8-byte aligned
  Spectra(const kelbo::TransformSet& set, uint32_t k, uint64_t N)
      : k(k), N(N), width(set.width), storage((kelbo::transform_spectrum_words(set, k, N) + 1) / 2, ~uint64_t{0}) {}
  uint32_t* data() { return reinterpret_cast<uint32_t*>(storage.data()); }
  const uint32_t* data() const { return reinterpret_cast<const uint32_t*>(storage.data()); }
  uint64_t word(uint32_t j, uint64_t i) const {
    if (width == TransformWidth::wide && j == 0) return storage[i];
    return data()[kelbo::transform_point_words(width, j) * N + i];
  }
  bool operator==(const Spectra& o) const { return storage == o.storage; }
};

}  // namespace tfref
