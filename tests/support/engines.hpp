// What every engine test needs: a scope that owns a context and a workspace
// for one field and degree with the engine view over them, the fields to test
// over, and conversions between the engine's blocks and the naive
// reference's coefficient vectors.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/context.hpp"
#include "engine/engine.hpp"
#include "engine/poly_block.hpp"
#include "engine/workspace.hpp"
#include "kernels/cpu.hpp"
#include "kernels/field.hpp"
#include "reference/naive.hpp"

namespace support {

using kelbo::Engine;
using kelbo::PolyBlock;
using kelbo::Polynomial;

inline constexpr uint32_t kMaxPrime = 2147483647u;  // 2^31 - 1
inline constexpr uint32_t kMidPrime = 65521u;       // the largest prime below 2^16

inline bool is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// The largest prime p for which `primes` transform primes (narrow, or wide)
// are exact for every product whose shorter operand has `len` coefficients:
// (p - 1)^2 len below the product of the first `primes` transform primes. The
// fields where one more coefficient or one more unit of p takes one more
// prime.
inline uint32_t transform_prime_limit(uint64_t len, int primes, bool wide = false) {
  const uint64_t q[3] = {943718401u, 918552577u, 880803841u};
  // A wide set takes the 50-bit prime first, then the narrow ones.
  unsigned __int128 bound = 1;
  for (int i = 0; i < primes; ++i) bound *= !wide ? q[i] : i == 0 ? uint64_t{1125899726487553u} : q[i - 1];
  uint64_t p = 2;
  for (uint64_t step = uint64_t{1} << 31; step; step >>= 1) {
    const unsigned __int128 c = p + step;
    if (c < (uint64_t{1} << 31) && (c - 1) * (c - 1) * len < bound) p += step;
  }
  while (!is_prime(p)) --p;
  return static_cast<uint32_t>(p);
}

// The fields the engine is tested over: GF(2), GF(3), a mid-sized prime and
// the largest prime there is.
inline std::vector<uint32_t> test_primes() { return {2, 3, kMidPrime, kMaxPrime}; }

// The prime the block helpers below fill stale slots from. Set by
// EngineScope and by tests that use no engine.
inline uint32_t current_prime = 2;
inline void use_prime(uint32_t p) { current_prime = p; }

// A context and a workspace for GF(p) and degree D, with the engine view over
// them, for the scope's lifetime. The kernels are the processor's unless a
// test asks for others.
class EngineScope {
 public:
  EngineScope(uint32_t p, uint32_t D, const kelbo::CpuFeatures& cpu = kelbo::cpu_probe())
      : ctx(kelbo::context_build(p, D, cpu)), engine(*ctx, ws, D) {
    use_prime(p);
  }
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;
  Engine* operator->() { return &engine; }
  Engine& operator*() { return engine; }

  std::unique_ptr<const kelbo::Context> ctx;
  kelbo::Workspace ws;
  Engine engine;
};

// A block with `capacity` slots (at least one more than the degree of c)
// recording the coefficients c as given, untrimmed; the zero polynomial (empty
// c) is degree 0 with coefficient 0. Slots above the degree hold the nonzero
// value p - 1 (1 over GF(2)), so that reading a stale slot as a coefficient
// changes the result.
inline Polynomial block_of(const naive::Poly& c, std::size_t capacity = 0) {
  const std::size_t used = c.empty() ? 1 : c.size();
  if (capacity < used) capacity = used;
  Polynomial b(kelbo::block_alloc(capacity));
  b->deg = static_cast<uint32_t>(used - 1);
  for (std::size_t i = 0; i < capacity; ++i)
    b[i] = i < c.size() ? static_cast<uint32_t>(c[i]) : (i < used ? 0 : current_prime - 1);
  return b;
}

// The recorded degree and coefficients of a block, as stored (untrimmed).
inline naive::Poly recorded(const PolyBlock* b) {
  naive::Poly c(b->coeffs(), b->coeffs() + b->deg + 1);
  return c;
}

// The coefficients 0 .. recorded degree of a block, trailing zeros dropped.
inline naive::Poly to_naive(const PolyBlock* a) {
  naive::Poly r = recorded(a);
  naive::trim(r);
  return r;
}
inline naive::Poly to_naive(const Polynomial& a) { return to_naive(a.get()); }

inline std::string show(const naive::Poly& c) {
  std::ostringstream s;
  s << "[";
  for (std::size_t i = 0; i < c.size() && i < 24; ++i) s << (i ? " " : "") << c[i];
  if (c.size() > 24) s << " ... (" << c.size() << " coefficients)";
  s << "]";
  return s.str();
}

// The block holds want (trailing zeros of want do not count) as a trimmed
// result with reduced coefficients.
inline ::testing::AssertionResult holds(const PolyBlock* b, naive::Poly want) {
  naive::trim(want);
  naive::Poly got = recorded(b);
  if (b->deg > 0 && got.back() == 0) return ::testing::AssertionFailure() << "untrimmed result " << show(got);
  for (auto c : got)
    if (c >= current_prime) return ::testing::AssertionFailure() << "unreduced coefficient in " << show(got);
  naive::trim(got);
  if (got != want) return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
  return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult holds(const Polynomial& b, naive::Poly want) { return holds(b.get(), std::move(want)); }

// A random polynomial of exactly degree d (nonzero top) over the current field.
inline naive::Poly random_poly(std::mt19937_64& rng, std::size_t d, bool monic = false) {
  return naive::random_poly(rng, d, current_prime, monic);
}

// A random polynomial of degree below n (possibly zero or of lower degree).
inline naive::Poly random_reduced(std::mt19937_64& rng, std::size_t n) {
  naive::Poly a(n);
  for (auto& c : a) c = rng() % current_prime;
  naive::trim(a);
  return a;
}

// A uniformly random degree in [lo, hi].
inline uint32_t random_degree(std::mt19937_64& rng, uint32_t lo, uint32_t hi) {
  return static_cast<uint32_t>(lo + rng() % (uint64_t{hi} - lo + 1));
}

}  // namespace support
