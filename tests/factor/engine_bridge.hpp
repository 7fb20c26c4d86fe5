// Glue between the naive reference polynomials and the program's blocks, and
// the scaffolding every engine test needs: the two engine instances as a type
// list, a scoped workspace, and an independent statement of when the FFT
// engine takes a field.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "fft/fft_mul.hpp"
#include "field/field.hpp"
#include "field/poly_block.hpp"
#include "poly/engine.hpp"
#include "poly/karatsuba_mul.hpp"
#include "reference/naive.hpp"

namespace bridge {

using Engines = ::testing::Types<kelbo::KaratsubaMul, kelbo::PrimalFftMul>;

// A new block holding a (the zero polynomial when a is empty), with room for
// at least `room` coefficients.
inline kelbo::Polynomial to_block(const naive::Poly& a, uint32_t room = 0) {
  const uint32_t deg = a.empty() ? 0 : static_cast<uint32_t>(a.size() - 1);
  kelbo::Polynomial r = kelbo::poly_new(room > deg + 1 ? room - 1 : deg);
  r->deg = deg;
  r[0] = 0;
  for (uint32_t i = 0; i < a.size(); ++i) r[i] = static_cast<uint32_t>(a[i]);
  return r;
}

// The coefficients 0 .. recorded degree of a block, trailing zeros dropped.
inline naive::Poly to_naive(const kelbo::PolyBlock* a) {
  naive::Poly r(a->coeffs(), a->coeffs() + a->deg + 1);
  naive::trim(r);
  return r;
}
inline naive::Poly to_naive(const kelbo::Polynomial& a) { return to_naive(a.get()); }

// The largest transform a degree bound needs: the smallest power of two above 2D.
inline uint64_t transform_size(uint32_t D) {
  uint64_t n = 1;
  while (n <= 2 * uint64_t{D}) n <<= 1;
  return n;
}

// The FFT engine multiplies exactly only while p^2 N_max stays below the
// transform prime; a constant (D = 0) needs no transform at all.
inline bool fft_accepts(uint64_t p, uint32_t D) {
  return D == 0 || p * p * transform_size(D) <= 2013265921u;
}

template <class Mul>
inline bool engine_takes(uint64_t p, uint32_t D) {
  return !std::is_same_v<Mul, kelbo::PrimalFftMul> || fft_accepts(p, D);
}

// The engine's workspace for one test body: made on entry, released on exit.
template <class Mul>
class WorkspaceScope {
 public:
  explicit WorkspaceScope(uint32_t D) : ok_(kelbo::Engine<Mul>::workspace_init(D)) {}
  ~WorkspaceScope() {
    if (ok_) kelbo::Engine<Mul>::workspace_release();
  }
  WorkspaceScope(const WorkspaceScope&) = delete;
  WorkspaceScope& operator=(const WorkspaceScope&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace bridge
