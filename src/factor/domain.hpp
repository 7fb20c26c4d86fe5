// What the stages require of a coefficient domain's engine: the GF(p) engine
// (one coefficient per slot) and the GF(2) engine (packed words) both meet
// it, and the stages are written once against it.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "engine/poly_block.hpp"
#include "engine/view_share.hpp"
#include "kernels/arena.hpp"

namespace kelbo {

// A part of a split, as the stages hand it over: part(i, view) with the
// view of the thread that runs it.
template <class E>
using SplitPartOf = void (*)(std::size_t, E&);

template <class E>
concept FactorDomain = requires(E& e, const E& ce, typename E::Poly& p, const typename E::Poly& cp,
                                typename E::Block* d, const typename E::Block* a, const PolyBlock* plain,
                                const typename E::Modulus& M, const typename E::Frobenius& F, uint32_t u,
                                SplitPartOf<E> part) {
  // Threads and scratch: how many threads a split may use, the split itself
  // (parts on idle workers of the pool, each through a view of its own
  // thread), the caller's cancel check, and blocks of the arena, given back
  // when the arena's scope (an ArenaMark) ends.
  { ce.split_width() } -> std::convertible_to<unsigned>;
  e.split(std::size_t{2}, part);
  ce.check_cancel();
  { e.scratch_arena() } -> std::same_as<ScratchArena&>;
  { e.scratch_block(u) } -> std::same_as<typename E::Block*>;
  // Polynomials: handles of the engine's own blocks.
  { ce.prime() } -> std::same_as<uint32_t>;
  { ce.inverse(u) } -> std::same_as<uint32_t>;
  { ce.zero() } -> std::same_as<const typename E::Block*>;
  { ce.one() } -> std::same_as<const typename E::Block*>;
  { ce.x() } -> std::same_as<const typename E::Block*>;
  { e.poly_new(u) } -> std::same_as<typename E::Poly>;
  { e.poly_clone(cp) } -> std::same_as<typename E::Poly>;
  { e.poly_constant(u) } -> std::same_as<typename E::Poly>;
  { e.poly_import(plain) } -> std::same_as<typename E::Poly>;
  { e.poly_export(cp) } -> std::same_as<Polynomial>;
  { e.poly_detach(cp) } -> std::same_as<typename E::Poly>;
  e.poly_copy(d, a);
  e.poly_set_constant(d, u);
  e.poly_trim(d);
  { ce.poly_lead(a) } -> std::same_as<uint32_t>;
  e.poly_scale(d, u);
  e.poly_pth_root(d, a);
  { e.random_below(u) } -> std::same_as<uint32_t>;
  e.poly_random(d, u);
  e.poly_linear(d, u);
  // Arithmetic.
  e.poly_add(d, a, a);
  e.poly_sub(d, a, a);
  e.poly_derivative(d, a);
  e.poly_mul(d, a, a);
  { e.modulus_build(cp, u) } -> std::same_as<typename E::Modulus>;
  e.poly_mulmod(d, a, a, M);
  e.poly_div_exact(d, a, a);
  e.poly_gcd(d, a, a);
  e.poly_pow(d, a, u);
  e.poly_powmod(d, a, u, M);
  { e.frobenius_prepare(cp, u, M, u) } -> std::same_as<typename E::Frobenius>;
  e.frobenius_apply(d, a, F, M);
  { ce.frobenius_cost(u, M, u) } -> std::convertible_to<double>;
  // Whether applications of F go side by side, one whole on each thread of a
  // split, and one application on the calling thread alone.
  { ce.frobenius_batches(F, M) } -> std::same_as<bool>;
  e.frobenius_apply_here(d, a, F, M);
  // The same power prepared for applications side by side alone.
  { e.frobenius_prepare_whole(cp, u, M, u) } -> std::same_as<typename E::Frobenius>;
  // The divisor of a Modulus.
  { M.g->deg } -> std::convertible_to<uint32_t>;
};

}  // namespace kelbo
