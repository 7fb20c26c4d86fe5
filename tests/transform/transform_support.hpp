// Helpers of the multi-prime transform tests: a set with its own storage, the
// kernel forms this machine runs, primes at the exactness bounds, and
// conversions to the naive reference's polynomials.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "kernels/cpu.hpp"
#include "kernels/transform_set.hpp"
#include "reference/naive.hpp"

namespace tfref {

// Exactly the storage of the primes the field needs (or of `primes`), so
// that the sanitizers see any word read or written past it.
struct OwnedSet {
  std::vector<uint32_t> storage;
  kelbo::TransformSet set;
  OwnedSet(uint32_t p, uint64_t max_len, uint32_t primes = 0)
      : storage(kelbo::transform_set_words(max_len, primes ? primes : kelbo::transform_primes_needed(p, max_len))) {
    kelbo::transform_set_build(set, p, max_len, storage.data(),
                               primes ? primes : kelbo::transform_primes_needed(p, max_len));
  }
};

// The portable form always, the AVX2 form where the processor has it.
inline std::vector<bool> forms() {
  std::vector<bool> f{false};
  if (kelbo::cpu_probe().avx2) f.push_back(true);
  return f;
}

inline bool is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// The product of the first k transform primes.
inline unsigned __int128 prime_product(uint32_t k) {
  unsigned __int128 Q = 1;
  for (uint32_t j = 0; j < k; ++j) Q *= kelbo::transform_primes[j];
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

}  // namespace tfref
