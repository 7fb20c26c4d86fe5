// One transform product on several threads. The caller lends a team: a way
// to run one body on a few threads at once, itself among them. The
// transforms are cut along their own recursion: the top levels into columns,
// the blocks below them whole, so the parts of one step are independent and
// every word is the one the whole kernels give; the parts are taken in order
// by whoever is free, and a part waits only for the step before its own, so
// a thread that joins late, or never, costs nothing but its share.
#pragma once
#include <cstdint>

#include "kernels/transform_set.hpp"

namespace kelbo {

struct TransformTeam {
  unsigned threads = 1;  // at most, the caller among them
  void* ctx = nullptr;
  // Runs body(arg) on up to `threads` threads at once, the calling one among
  // them, and returns when every run has returned.
  void (*run)(void* ctx, void (*body)(void*), void* arg) = nullptr;
};

// A team takes transforms from this cyclic length on (products of degree
// about 49000 and up): below it the words of a product move between the
// cores' caches for about as long as the product lasts on one core
// (kelbo_bench_transform, BM_TransformMulTeam: at 2^16 four threads took
// 0.6 to 0.9 of one thread's time and eight up to three times as long on a
// busy machine, and whole factorizations at degree 3 * 10^4 on 8 threads
// took 1.3 to 1.4 times as long; at 3 * 2^16 four threads took 0.5 to 0.6).
inline constexpr uint64_t transform_team_min_length = uint64_t{1} << 17;

// The operations of transform.hpp on a team: the same contracts and the
// same words. Each returns false, with nothing done, where the team does not
// take it (a form without kernels cut into parts, a length below
// transform_team_min_length, an operand spread over blocks too short).
bool team_forward(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, const uint32_t* a, uint64_t la,
                  const TransformTeam& team);
bool team_inverse(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, uint32_t* z, uint64_t lo,
                  uint64_t hi, const TransformTeam& team);
bool team_product_by(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* kept, const uint32_t* a,
                     uint64_t la, uint32_t* work, uint32_t* z, uint64_t lo, uint64_t hi, const TransformTeam& team);
// z[0 .. min(N, la + lb - 1)) := a * b mod x^N - 1 (a square when a == b and
// la == lb), scratch of 6N words as cyclic_product in transform.cpp.
bool team_cyclic_product(uint32_t* z, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                         const TransformSet& set, uint32_t k, uint64_t N, uint32_t* scratch,
                         const TransformTeam& team);

}  // namespace kelbo
