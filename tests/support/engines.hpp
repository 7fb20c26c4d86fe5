// What every engine test needs: the two engine instances as a type list, a
// scope that owns an engine with its workspace made for one field and degree,
// an independent statement of when the FFT engine takes a field, and
// conversions between the engine's blocks and the naive reference's
// coefficient vectors.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fft/fft_mul.hpp"
#include "field/field.hpp"
#include "field/poly_block.hpp"
#include "poly/engine.hpp"
#include "fft/karatsuba_mul.hpp"
#include "reference/naive.hpp"

namespace support {

using kelbo::Engine;
using kelbo::KaratsubaMul;
using kelbo::PolyBlock;
using kelbo::Polynomial;
using kelbo::PrimalFftMul;

using KEngine = Engine<KaratsubaMul>;
using FEngine = Engine<PrimalFftMul>;
using Engines = ::testing::Types<KEngine, FEngine>;

template <class E>
inline constexpr bool is_karatsuba = std::is_same_v<E, KEngine>;

struct EngineName {
  template <class E>
  static std::string GetName(int) {
    return is_karatsuba<E> ? "Karatsuba" : "Fft";
  }
};

inline constexpr uint32_t kMaxPrime = 2147483647u;  // 2^31 - 1
inline constexpr uint32_t kMidPrime = 65521u;       // the largest prime below 2^16

inline bool is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// The transform size the FFT engine plans for degree D: the smallest power of
// two above 2D.
inline uint64_t fft_size(uint32_t D) {
  uint64_t n = 1;
  while (n <= 2 * uint64_t{D}) n <<= 1;
  return n;
}

// The FFT engine multiplies exactly only while p^2 N_max stays below the
// transform prime; a constant (D = 0) needs no transform at all.
inline bool fft_accepts(uint64_t p, uint32_t D) { return D == 0 || p * p * fft_size(D) <= 2013265921u; }

template <class E>
inline bool engine_takes(uint64_t p, uint32_t D) {
  return is_karatsuba<E> || fft_accepts(p, D);
}

// The largest prime p with p^2 * N <= 2013265921, N the transform size of D:
// the largest field the FFT engine takes for degree D.
inline uint32_t largest_fft_prime(uint32_t D) {
  const uint64_t bound = 2013265921u / fft_size(D);
  uint64_t p = 1;
  while ((p + 1) * (p + 1) <= bound) ++p;
  while (!is_prime(p)) --p;
  return static_cast<uint32_t>(p);
}

// The largest prime p for which `primes` transform primes (narrow, or wide)
// are exact for every product whose shorter operand has `len` coefficients:
// (p - 1)^2 len below the product of the first `primes` transform primes. The
// fields where one more coefficient or one more unit of p takes one more
// prime.
inline uint32_t transform_prime_limit(uint64_t len, int primes, bool wide = false) {
  const uint64_t q[3] = {943718401u, 918552577u, 880803841u};
  const uint64_t w[2] = {1125899726487553u, 1125899462246401u};
  unsigned __int128 bound = 1;
  for (int i = 0; i < primes; ++i) bound *= wide ? w[i] : q[i];
  uint64_t p = 2;
  for (uint64_t step = uint64_t{1} << 31; step; step >>= 1) {
    const unsigned __int128 c = p + step;
    if (c < (uint64_t{1} << 31) && (c - 1) * (c - 1) * len < bound) p += step;
  }
  while (!is_prime(p)) --p;
  return static_cast<uint32_t>(p);
}

// The fields an engine is tested over for degrees up to D: GF(2), GF(3), a
// mid-sized prime and the largest prime the engine accepts (2^31 - 1 for
// Karatsuba; for the FFT engine 101 and the largest prime the transform takes).
template <class E>
std::vector<uint32_t> test_primes(uint32_t D) {
  if constexpr (is_karatsuba<E>) {
    return {2, 3, kMidPrime, kMaxPrime};
  } else {
    std::vector<uint32_t> ps{2, 3};
    const uint32_t top = D == 0 ? 44867 : largest_fft_prime(D);
    if (top > 101) ps.push_back(101);
    if (top > 3) ps.push_back(top);
    return ps;
  }
}

// The prime the block helpers below fill stale slots from. Set by
// EngineScope and by tests that use no engine.
inline uint32_t current_prime = 2;
inline void use_prime(uint32_t p) { current_prime = p; }

// An engine of type E with its workspace made for GF(p) and degree D for the
// scope's lifetime. ok() is false when the engine refused (it has printed why).
template <class E>
class EngineScope {
 public:
  EngineScope(uint32_t p, uint32_t D, int verbosity = 0) {
    use_prime(p);
    ok_ = engine.workspace_init(kelbo::field_make(p), D, kelbo::Progress{verbosity});
  }
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;
  bool ok() const { return ok_; }
  E* operator->() { return &engine; }
  E& operator*() { return engine; }

  E engine;

 private:
  bool ok_ = false;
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
