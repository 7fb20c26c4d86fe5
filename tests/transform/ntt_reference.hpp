// What the transform tests compare against: arithmetic modulo the transform
// prime, the bit reversal and a direct O(n^2) DFT, written from their
// definitions and sharing nothing with the program.
#pragma once
#include <cstdint>
#include <vector>

#include "reference/naive.hpp"

namespace nttref {

inline constexpr uint64_t kPrime = 2013265921;  // 15 * 2^27 + 1
inline constexpr uint64_t kBaseRoot = 440564289;

inline uint64_t pow(uint64_t b, uint64_t e) { return naive::mod_pow(b, e, kPrime); }

// A primitive 2^L-th root: the base root squared 27 - L times.
inline uint64_t root_of_order_two_to(uint32_t L) {
  uint64_t r = kBaseRoot;
  for (uint32_t i = L; i < 27; ++i) r = r * r % kPrime;
  return r;
}

// The lowest L bits of i in reverse order, one bit at a time.
inline uint32_t reverse_bits(uint32_t i, uint32_t L) {
  uint32_t r = 0;
  for (uint32_t k = 0; k < L; ++k) r |= ((i >> k) & 1u) << (L - 1 - k);
  return r;
}

// out_k = sum_i a_i w^(i k) mod kPrime, n = a.size().
inline std::vector<uint32_t> dft(const std::vector<uint32_t>& a, uint64_t w) {
  const size_t n = a.size();
  std::vector<uint64_t> powers(n);
  powers[0] = 1;
  for (size_t j = 1; j < n; ++j) powers[j] = powers[j - 1] * w % kPrime;
  std::vector<uint32_t> out(n);
  for (size_t k = 0; k < n; ++k) {
    uint64_t s = 0;
    for (size_t i = 0; i < n; ++i) s = (s + a[i] * powers[i * k % n]) % kPrime;
    out[k] = static_cast<uint32_t>(s);
  }
  return out;
}

// a placed at position reverse_bits(i, L), as the transform expects its input.
inline std::vector<uint32_t> scatter_reversed(const std::vector<uint32_t>& a, uint32_t L) {
  std::vector<uint32_t> out(a.size());
  for (uint32_t i = 0; i < a.size(); ++i) out[reverse_bits(i, L)] = a[i];
  return out;
}

}  // namespace nttref
