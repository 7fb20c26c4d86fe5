// The traversal of the vector transforms, written once over a lane type: the
// radix-2 and radix-4 passes, the three-point layer, the depth-first
// recursion above the cache, the operand's load, the product that goes
// forward, pointwise and back one block in cache at a time, and the parts a
// team cuts (transform_team.cpp). Every word equals the portable form's
// (transform_arith.hpp, transform_wide_arith.hpp), in every lane type.
//
// A translation unit of one processor includes this header once, with
// TF_TARGET defined as the target attribute of its lanes, and then defines
// its lane type L (below) and its line of the kernel table with
// tf_prime_kernels_of<L>(). Everything here has internal linkage, so the
// units of different targets never share a compiled function.
//
// A lane type L holds, as static members:
//   W, V, Prime             the word (uint32_t or uint64_t), the register and
//                           TransformPrimeOf<W>
//   step, base, in_cache    words per register; the block length of its last
//                           levels' kernel; the block length above which the
//                           traversal goes depth first
//   Consts, consts(P)       the registers of q the steps keep (each loop
//                           takes a copy of its own, which no store of words
//                           may alias)
//   Tw, twiddle(w, ws, at), no_twiddle()
//                           a twiddle broadcast over the lanes
//   load, store, add, sub, fold, zero, mul(x, tw, c)
//                           lane arithmetic; mul is tf_shoup by a twiddle
//   convert(a, r, c)        a[0 .. step) in the transform's form (times R,
//                           the twiddle r)
//   operand(P, a, la, j, c) words j .. j + step - 1 of the operand in the
//                           transform's form, zero past la
//   ct_base, gs_base        the last levels of `count` blocks of base words
//                           from block g0 of level t (the first has twiddle 1
//                           at its top level when unit_first), the forward
//                           one ending below 2q in tf_sixteen_order
//   pointwise               the Montgomery product of two spectra's words
//   fused                   whether a product goes forward, pointwise and
//                           back one block at a time (else in three steps)
//   forward_short, inverse_short
//                           the transforms whose family blocks are shorter
//                           than base
//   least, ct_least         (only where least < base) blocks of least words,
//                           which an operand spread over short blocks leaves
#ifndef TF_TARGET
#error "define TF_TARGET, the target attribute of the lanes, before including transform_traversal.hpp"
#endif

#include <cstdint>

#include "kernels/transform_kernels.hpp"
#include "kernels/transform_set.hpp"
#include "kernels/transform_spread.hpp"

// The steps are inlined into their passes: through a call, the constants held
// by reference might alias the words stored, and would be loaded again at
// every step.
#define TF_STEP TF_TARGET inline __attribute__((always_inline))

namespace kelbo {
namespace {
namespace tf_traverse {

// The butterflies of transform_arith.hpp on registers, with a twiddle T of
// the lane type (broadcast, or one per lane).
template <class L, class T>
TF_STEP void ct(typename L::V& X, typename L::V& Y, const T& s, const typename L::Consts& c) {
  const typename L::V x = L::fold(X, c.q2), t = L::mul(Y, s, c);
  X = L::add(x, t);
  Y = L::sub(L::add(x, c.q2), t);
}
template <class L>
TF_STEP void ct_unit(typename L::V& X, typename L::V& Y, const typename L::Consts& c) {
  const typename L::V x = L::fold(X, c.q2), t = L::fold(Y, c.q2);
  X = L::add(x, t);
  Y = L::sub(L::add(x, c.q2), t);
}
template <class L, class T>
TF_STEP void gs(typename L::V& A, typename L::V& B, const T& s, const typename L::Consts& c) {
  const typename L::V a = A, b = B;
  A = L::fold(L::add(a, b), c.q2);
  B = L::mul(L::add(L::sub(a, b), c.q2), s, c);
}
template <class L>
TF_STEP void gs_unit(typename L::V& A, typename L::V& B, const typename L::Consts& c) {
  const typename L::V a = A, b = B;
  A = L::fold(L::add(a, b), c.q2);
  B = L::fold(L::add(L::sub(a, b), c.q2), c.q2);
}

template <class L>
struct Family {
  const typename L::W* w;
  const typename L::W* ws;
  bool unit;  // family 0: block 0 of every level has twiddle 1
};
template <class L>
Family<L> forward_family(const typename L::Prime& P, uint32_t f) {
  return {P.forward[f], P.forward_shoup[f], f == 0};
}
template <class L>
Family<L> inverse_family(const typename L::Prime& P, uint32_t f) {
  return {P.inverse[f], P.inverse_shoup[f], f == 0};
}

constexpr uint64_t all_columns = ~uint64_t{0};

// Level t of a block of n words at d alone, columns [k0, k1) of its halves.
template <class L, bool Unit>
TF_STEP void ct_radix2(typename L::W* d, uint64_t n, typename L::Tw s, const typename L::Consts& c, uint64_t k0,
                       uint64_t k1) {
  const uint64_t h = n / 2;
  for (uint64_t k = k0, end = k1 < h ? k1 : h; k < end; k += L::step) {
    typename L::V x = L::load(d + k), y = L::load(d + h + k);
    if (Unit) ct_unit<L>(x, y, c);
    else ct<L>(x, y, s, c);
    L::store(d + k, x);
    L::store(d + h + k, y);
  }
}

// Levels t and t + 1 of a block: s0 splits the block, s1 and s2 its halves.
template <class L, bool Unit>
TF_STEP void ct_radix4(typename L::W* d, uint64_t n, typename L::Tw s0, typename L::Tw s1, typename L::Tw s2,
                       const typename L::Consts& c, uint64_t k0, uint64_t k1) {
  const uint64_t m = n / 4;
  for (uint64_t k = k0, end = k1 < m ? k1 : m; k < end; k += L::step) {
    typename L::V a0 = L::load(d + k), a1 = L::load(d + m + k), a2 = L::load(d + 2 * m + k),
                  a3 = L::load(d + 3 * m + k);
    if (Unit) {
      ct_unit<L>(a0, a2, c);
      ct_unit<L>(a1, a3, c);
      ct_unit<L>(a0, a1, c);
    } else {
      ct<L>(a0, a2, s0, c);
      ct<L>(a1, a3, s0, c);
      ct<L>(a0, a1, s1, c);
    }
    ct<L>(a2, a3, s2, c);
    L::store(d + k, a0);
    L::store(d + m + k, a1);
    L::store(d + 2 * m + k, a2);
    L::store(d + 3 * m + k, a3);
  }
}

template <class L, bool Unit>
TF_STEP void gs_radix2(typename L::W* d, uint64_t n, typename L::Tw s, const typename L::Consts& c, uint64_t k0,
                       uint64_t k1) {
  const uint64_t h = n / 2;
  for (uint64_t k = k0, end = k1 < h ? k1 : h; k < end; k += L::step) {
    typename L::V x = L::load(d + k), y = L::load(d + h + k);
    if (Unit) gs_unit<L>(x, y, c);
    else gs<L>(x, y, s, c);
    L::store(d + k, x);
    L::store(d + h + k, y);
  }
}

template <class L, bool Unit>
TF_STEP void gs_radix4(typename L::W* d, uint64_t n, typename L::Tw s0, typename L::Tw s1, typename L::Tw s2,
                       const typename L::Consts& c, uint64_t k0, uint64_t k1) {
  const uint64_t m = n / 4;
  for (uint64_t k = k0, end = k1 < m ? k1 : m; k < end; k += L::step) {
    typename L::V a0 = L::load(d + k), a1 = L::load(d + m + k), a2 = L::load(d + 2 * m + k),
                  a3 = L::load(d + 3 * m + k);
    gs<L>(a2, a3, s2, c);
    if (Unit) {
      gs_unit<L>(a0, a1, c);
      gs_unit<L>(a0, a2, c);
      gs_unit<L>(a1, a3, c);
    } else {
      gs<L>(a0, a1, s1, c);
      gs<L>(a0, a2, s0, c);
      gs<L>(a1, a3, s0, c);
    }
    L::store(d + k, a0);
    L::store(d + m + k, a1);
    L::store(d + 2 * m + k, a2);
    L::store(d + 3 * m + k, a3);
  }
}

// The passes of block i of level t (n words at d), columns [k0, k1).
template <class L>
TF_TARGET void ct_pass2(const Family<L>& F, typename L::W* d, uint64_t n, uint64_t t, uint64_t i,
                        const typename L::Consts& consts, uint64_t k0 = 0, uint64_t k1 = all_columns) {
  const typename L::Consts c = consts;  // kept in registers: no store may alias it
  if (F.unit && i == 0) ct_radix2<L, true>(d, n, L::no_twiddle(), c, k0, k1);
  else ct_radix2<L, false>(d, n, L::twiddle(F.w, F.ws, (uint64_t{1} << t) + i), c, k0, k1);
}

template <class L>
TF_TARGET void ct_pass4(const Family<L>& F, typename L::W* d, uint64_t n, uint64_t t, uint64_t i,
                        const typename L::Consts& consts, uint64_t k0 = 0, uint64_t k1 = all_columns) {
  const typename L::Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l1 = (uint64_t{2} << t) + 2 * i;
  const typename L::Tw s2 = L::twiddle(F.w, F.ws, l1 + 1);
  if (F.unit && i == 0) {
    ct_radix4<L, true>(d, n, L::no_twiddle(), L::no_twiddle(), s2, c, k0, k1);
  } else {
    ct_radix4<L, false>(d, n, L::twiddle(F.w, F.ws, (uint64_t{1} << t) + i), L::twiddle(F.w, F.ws, l1), s2, c, k0,
                        k1);
  }
}

template <class L>
TF_TARGET void gs_pass2(const Family<L>& F, typename L::W* d, uint64_t n, uint64_t t, uint64_t i,
                        const typename L::Consts& consts, uint64_t k0 = 0, uint64_t k1 = all_columns) {
  const typename L::Consts c = consts;  // kept in registers: no store may alias it
  if (F.unit && i == 0) gs_radix2<L, true>(d, n, L::no_twiddle(), c, k0, k1);
  else gs_radix2<L, false>(d, n, L::twiddle(F.w, F.ws, (uint64_t{1} << t) + i), c, k0, k1);
}

template <class L>
TF_TARGET void gs_pass4(const Family<L>& F, typename L::W* d, uint64_t n, uint64_t t, uint64_t i,
                        const typename L::Consts& consts, uint64_t k0 = 0, uint64_t k1 = all_columns) {
  const typename L::Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l1 = (uint64_t{2} << t) + 2 * i;
  const typename L::Tw s2 = L::twiddle(F.w, F.ws, l1 + 1);
  if (F.unit && i == 0) {
    gs_radix4<L, true>(d, n, L::no_twiddle(), L::no_twiddle(), s2, c, k0, k1);
  } else {
    gs_radix4<L, false>(d, n, L::twiddle(F.w, F.ws, (uint64_t{1} << t) + i), L::twiddle(F.w, F.ws, l1), s2, c, k0,
                        k1);
  }
}

template <class L>
uint64_t levels_above_base(uint64_t n) {
  uint64_t u = 0;
  while ((L::base << u) < n) ++u;
  return u;
}

// The levels of block i of level t (n >= base words at d) above its blocks of
// base words, in cache: radix 4 from the top, one radix-2 level first when
// their number is odd.
template <class L>
TF_TARGET void ct_passes(const Family<L>& F, typename L::W* d, uint64_t n, uint64_t t, uint64_t i,
                         const typename L::Consts& c) {
  uint64_t u = levels_above_base<L>(n), count = 1;
  if (u % 2) {
    ct_pass2<L>(F, d, n, t, i, c);
    n /= 2;
    count *= 2;
    t += 1;
    i *= 2;
    u -= 1;
  }
  for (; u > 0; n /= 4, count *= 4, t += 2, i *= 4, u -= 2) {
    for (uint64_t j = 0; j < count; ++j) ct_pass4<L>(F, d + j * n, n, t, i + j, c);
  }
}

// The same levels of the inverse, radix-4 pairs from the bottom up, then the
// top level alone when their number is odd.
template <class L>
TF_TARGET void gs_passes(const Family<L>& F, typename L::W* d, uint64_t n, uint64_t t, uint64_t i,
                         const typename L::Consts& c) {
  const uint64_t u = levels_above_base<L>(n);
  for (uint64_t l = u; l >= 2; l -= 2) {
    const uint64_t tt = t + l - 2, nb = n >> (l - 2), count = uint64_t{1} << (l - 2);
    for (uint64_t j = 0; j < count; ++j) gs_pass4<L>(F, d + j * nb, nb, tt, (i << (l - 2)) + j, c);
  }
  if (u % 2) gs_pass2<L>(F, d, n, t, i, c);
}

// Every level of block i of level t (n >= base words at d): depth first
// above in_cache, by the same first pass as in cache.
template <class L>
TF_TARGET void ct_block(const Family<L>& F, typename L::W* d, uint64_t n, uint64_t t, uint64_t i,
                        const typename L::Consts& c) {
  const uint64_t u = levels_above_base<L>(n);
  if (n > L::in_cache) {
    if (u % 2) {
      ct_pass2<L>(F, d, n, t, i, c);
      for (uint64_t j = 0; j < 2; ++j) ct_block<L>(F, d + j * n / 2, n / 2, t + 1, 2 * i + j, c);
    } else {
      ct_pass4<L>(F, d, n, t, i, c);
      for (uint64_t j = 0; j < 4; ++j) ct_block<L>(F, d + j * n / 4, n / 4, t + 2, 4 * i + j, c);
    }
    return;
  }
  ct_passes<L>(F, d, n, t, i, c);
  L::ct_base(d, n / L::base, t + u, i << u, F.unit && i == 0, F.w, F.ws, c);
}

template <class L>
TF_TARGET void gs_block(const Family<L>& F, typename L::W* d, uint64_t n, uint64_t t, uint64_t i,
                        const typename L::Consts& c) {
  const uint64_t u = levels_above_base<L>(n);
  if (n > L::in_cache) {
    if (u % 2) {
      for (uint64_t j = 0; j < 2; ++j) gs_block<L>(F, d + j * n / 2, n / 2, t + 1, 2 * i + j, c);
      gs_pass2<L>(F, d, n, t, i, c);
    } else {
      for (uint64_t j = 0; j < 4; ++j) gs_block<L>(F, d + j * n / 4, n / 4, t + 2, 4 * i + j, c);
      gs_pass4<L>(F, d, n, t, i, c);
    }
    return;
  }
  L::gs_base(d, n / L::base, t + u, i << u, F.unit && i == 0, F.w, F.ws, c);
  gs_passes<L>(F, d, n, t, i, c);
}

// The product of a transform under way and a kept spectrum, block by block:
// the forward levels run on work, and each block in cache, once forward, is
// multiplied (Montgomery) by the kept words K into out (K or work) and taken
// back there, while it is in cache. The same steps as forward, pointwise and
// inverse one after the other.
template <class L>
struct Fused {
  Family<L> fwd, inv;
  const typename L::Prime& P;
};

// Block i of level t (n >= base words) of work, K and out.
template <class L>
TF_TARGET void fused_block(const Fused<L>& F, typename L::W* work, const typename L::W* K, typename L::W* out,
                           uint64_t n, uint64_t t, uint64_t i, const typename L::Consts& c) {
  const uint64_t u = levels_above_base<L>(n);
  if (n > L::in_cache) {
    const uint64_t parts = u % 2 ? 2 : 4, m = n / parts, levels = u % 2 ? 1 : 2;
    if (u % 2) ct_pass2<L>(F.fwd, work, n, t, i, c);
    else ct_pass4<L>(F.fwd, work, n, t, i, c);
    for (uint64_t j = 0; j < parts; ++j)
      fused_block<L>(F, work + j * m, K + j * m, out + j * m, m, t + levels, parts * i + j, c);
    if (u % 2) gs_pass2<L>(F.inv, out, n, t, i, c);
    else gs_pass4<L>(F.inv, out, n, t, i, c);
    return;
  }
  ct_passes<L>(F.fwd, work, n, t, i, c);
  L::ct_base(work, n / L::base, t + u, i << u, F.fwd.unit && i == 0, F.fwd.w, F.fwd.ws, c);
  L::pointwise(F.P, n, out, work, K);
  L::gs_base(out, n / L::base, t + u, i << u, F.inv.unit && i == 0, F.inv.w, F.inv.ws, c);
  gs_passes<L>(F.inv, out, n, t, i, c);
}

// The three-point layer over the three blocks of M words at d, columns
// [k0, k1), with the cube root om (omega forward, omega^-1 inverse).
template <class L>
TF_TARGET void radix3(typename L::W* d, uint64_t M, typename L::W om, typename L::W oms, const typename L::Consts& consts,
                      uint64_t k0 = 0, uint64_t k1 = all_columns) {
  const typename L::Consts c = consts;  // kept in registers: no store may alias it
  const typename L::Tw s = L::twiddle(&om, &oms, 0);
  for (uint64_t k = k0, end = k1 < M ? k1 : M; k < end; k += L::step) {
    const typename L::V a = L::load(d + k), b = L::load(d + M + k), e = L::load(d + 2 * M + k);
    const typename L::V m = L::mul(L::add(L::sub(b, e), c.q2), s, c);
    L::store(d + k, L::add(a, L::fold(L::add(b, e), c.q2)));
    L::store(d + M + k, L::add(L::fold(L::add(L::sub(a, e), c.q2), c.q2), m));
    L::store(d + 2 * M + k, L::sub(L::add(L::fold(L::add(L::sub(a, b), c.q2), c.q2), c.q2), m));
  }
}

// out := the converted operand spread over the blocks of s (or through the
// three-point layer), where the levels start.
template <class L>
TF_TARGET void load_operand(const typename L::Prime& P, const TfSpread& s, uint64_t N, typename L::W* out,
                            const uint32_t* a, uint64_t la, const typename L::Consts& consts) {
  const typename L::Consts c = consts;  // kept in registers: no store may alias it
  const typename L::Tw r = L::twiddle(&P.r, &P.r_shoup, 0);
  uint64_t j = 0;
  for (; j + L::step <= la; j += L::step) L::store(out + j, L::convert(a + j, r, c));
  if (j < la) {
    L::store(out + j, L::operand(P, a, la, j, c));
    j += L::step;
  }
  for (const uint64_t end = s.radix3 ? N : s.B; j < end; j += L::step) L::store(out + j, L::zero());
  if (s.radix3) {
    radix3<L>(out, s.M, P.omega, P.omega_shoup, c);
  } else {
    for (; j < N; j += s.B) {
      for (uint64_t k = 0; k < s.B; k += L::step) L::store(out + j + k, L::load(out + k));
    }
  }
}

// Columns [k0, k1) of load_operand: of every block of B words, or of the
// three blocks of M through the three-point layer.
template <class L>
TF_TARGET void load_columns(const typename L::Prime& P, const TfUnitOf<typename L::W>& u,
                            const typename L::Consts& consts) {
  const typename L::Consts c = consts;  // kept in registers: no store may alias it
  const TfSpread& s = u.s;
  typename L::W* out = u.work;
  if (s.radix3) {
    for (uint64_t k = u.k0; k < u.k1; k += L::step)
      for (uint64_t f = 0; f < 3; ++f) L::store(out + f * s.M + k, L::operand(P, u.a, u.la, f * s.M + k, c));
    radix3<L>(out, s.M, P.omega, P.omega_shoup, c, u.k0, u.k1);
    return;
  }
  for (uint64_t k = u.k0; k < u.k1; k += L::step) {
    const typename L::V v = L::operand(P, u.a, u.la, k, c);
    for (uint64_t j = 0; j < u.N; j += s.B) L::store(out + j + k, v);
  }
}

template <class L>
TF_TARGET void forward(const typename L::Prime& P, uint64_t N, typename L::W* out, const uint32_t* a, uint64_t la) {
  const TfSpread s = tf_spread(N, la);
  if (s.M < L::base) return L::forward_short(P, N, out, a, la);
  const typename L::Consts& c = L::consts(P);
  load_operand<L>(P, s, N, out, a, la, c);
  const uint64_t blocks = s.M / s.B;
  for (uint32_t f = 0; f < s.families; ++f) {
    const Family<L> F = forward_family<L>(P, f);
    typename L::W* d = out + f * s.M;
    if constexpr (L::least < L::base) {
      if (s.B < L::base) {
        L::ct_least(d, blocks, s.level, 0, F.unit, F.w, F.ws, c);
        continue;
      }
    }
    for (uint64_t i = 0; i < blocks; ++i) ct_block<L>(F, d + i * s.B, s.B, s.level, i, c);
  }
}

template <class L>
TF_TARGET void inverse(const typename L::Prime& P, uint64_t N, typename L::W* data) {
  const uint64_t M = tf_block_length(N);
  if (M < L::base) return L::inverse_short(P, N, data);
  const typename L::Consts& c = L::consts(P);
  if (M == N) return gs_block<L>(inverse_family<L>(P, 0), data, N, 0, 0, c);
  for (uint32_t f = 0; f < 3; ++f) gs_block<L>(inverse_family<L>(P, f), data + f * M, M, 0, 0, c);
  radix3<L>(data, M, P.omega_inverse, P.omega_inverse_shoup, c);
}

// out := the inverse transform of forward(a) times K (tf_product in
// transform_kernels.hpp).
template <class L>
TF_TARGET void product(const typename L::Prime& P, uint64_t N, const typename L::W* K, const uint32_t* a, uint64_t la,
                       typename L::W* work, typename L::W* out) {
  const TfSpread s = tf_spread(N, la);
  if (s.M < L::base || s.B < L::base) {
    forward<L>(P, N, work, a, la);
    L::pointwise(P, N, out, work, K);
    inverse<L>(P, N, out);
    return;
  }
  const typename L::Consts& c = L::consts(P);
  load_operand<L>(P, s, N, work, a, la, c);
  const uint64_t blocks = s.M / s.B;
  for (uint32_t f = 0; f < s.families; ++f) {
    const Fused<L> F{forward_family<L>(P, f), inverse_family<L>(P, f), P};
    const uint64_t at = f * s.M;
    for (uint64_t i = 0; i < blocks; ++i)
      fused_block<L>(F, work + at + i * s.B, K + at + i * s.B, out + at + i * s.B, s.B, s.level, i, c);
    // The levels the spread operand skipped, now on the whole family block.
    for (uint64_t l = s.level; l-- > 0;) {
      const uint64_t n = s.M >> l;
      for (uint64_t i = 0; i < (uint64_t{1} << l); ++i) gs_pass2<L>(F.inv, out + at + i * n, n, l, i, c);
    }
  }
  if (s.families == 3) radix3<L>(out, s.M, P.omega_inverse, P.omega_inverse_shoup, c);
}

// One part of a transform cut for a team (TfUnitOf in transform_kernels.hpp).
template <class L>
TF_TARGET void unit(const typename L::Prime& P, const TfUnitOf<typename L::W>& u) {
  const typename L::Consts& c = L::consts(P);
  const uint32_t f = u.family;
  const uint64_t at = f * u.s.M + u.i * u.n;
  const Family<L> fwd = forward_family<L>(P, f), inv = inverse_family<L>(P, f);
  switch (u.op) {
    case TfUnitOp::load:
      return load_columns<L>(P, u, c);
    case TfUnitOp::ct_pass:
      if (u.radix == 2) return ct_pass2<L>(fwd, u.work + at, u.n, u.t, u.i, c, u.k0, u.k1);
      return ct_pass4<L>(fwd, u.work + at, u.n, u.t, u.i, c, u.k0, u.k1);
    case TfUnitOp::gs_pass:
      if (u.radix == 2) return gs_pass2<L>(inv, u.out + at, u.n, u.t, u.i, c, u.k0, u.k1);
      return gs_pass4<L>(inv, u.out + at, u.n, u.t, u.i, c, u.k0, u.k1);
    case TfUnitOp::ct_block:
      return ct_block<L>(fwd, u.work + at, u.n, u.t, u.i, c);
    case TfUnitOp::gs_block:
      return gs_block<L>(inv, u.out + at, u.n, u.t, u.i, c);
    case TfUnitOp::fused_block:
      return fused_block<L>(Fused<L>{fwd, inv, P}, u.work + at, u.K + at, u.out + at, u.n, u.t, u.i, c);
    case TfUnitOp::radix3_inverse:
      return radix3<L>(u.out, u.s.M, P.omega_inverse, P.omega_inverse_shoup, c, u.k0, u.k1);
  }
}

}  // namespace tf_traverse

// The line of the kernel table for the primes of lane type L.
template <class L>
constexpr TfPrimeKernels<typename L::W> tf_prime_kernels_of() {
  return {&tf_traverse::forward<L>, &tf_traverse::inverse<L>, &L::pointwise,
          L::fused ? &tf_traverse::product<L> : nullptr, &tf_traverse::unit<L>, L::base};
}

}  // namespace
}  // namespace kelbo

#undef TF_STEP
