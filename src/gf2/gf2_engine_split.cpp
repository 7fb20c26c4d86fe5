// Long GF(2) products on several threads: the top one or two Karatsuba
// levels are unrolled here, their operand sums made on the calling thread,
// the three or nine products below them spread over the pool, and the middle
// terms folded in afterwards, deepest first. The words are those of gf2_mul:
// a product has one value whatever computes it.
#include <algorithm>

#include "gf2/gf2_bits.hpp"
#include "gf2/gf2_engine.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"
#include "gf2/gf2_scratch.hpp"

namespace kelbo {

namespace {

// A product left for a thread: z := a b, z of na + nb words.
struct Leaf {
  uint64_t* z;
  const uint64_t* a;
  std::size_t na;
  const uint64_t* b;
  std::size_t nb;
};

// A Karatsuba split whose three products are done: z holds a0 b0 in its
// first 2m words and a1 b1 above, mid the product of the sums.
struct Join {
  uint64_t* z;
  uint64_t* mid;
  std::size_t m, ha, hb;
};

struct SplitPlan {
  Leaf leaves[9];
  Join joins[4];
  std::size_t nleaves = 0, njoins = 0;
};

// Unrolls `levels` Karatsuba levels of z := a b (na >= nb) into plan; an
// operand pair too short or too unequal for a split stays one leaf. Joins
// come after those of their parts.
void unroll(SplitPlan& plan, ScratchArena& arena, uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b,
            std::size_t nb, unsigned levels, std::size_t least) {
  if (na < nb) {
    std::swap(a, b);
    std::swap(na, nb);
  }
  const std::size_t m = (na + 1) / 2;
  if (levels == 0 || nb <= m || nb - m < least / 2) {
    plan.leaves[plan.nleaves++] = {z, a, na, b, nb};
    return;
  }
  const std::size_t ha = na - m, hb = nb - m;
  uint64_t* sa = gf2_take(arena, m);
  uint64_t* sb = gf2_take(arena, m);
  uint64_t* mid = gf2_take(arena, 2 * m);
  for (std::size_t i = 0; i < m; ++i) sa[i] = a[i] ^ (i < ha ? a[m + i] : 0);
  for (std::size_t i = 0; i < m; ++i) sb[i] = b[i] ^ (i < hb ? b[m + i] : 0);
  unroll(plan, arena, z, a, m, b, m, levels - 1, least);
  unroll(plan, arena, z + 2 * m, a + m, ha, b + m, hb, levels - 1, least);
  unroll(plan, arena, mid, sa, m, sb, m, levels - 1, least);
  plan.joins[plan.njoins++] = {z, mid, m, ha, hb};
}

}  // namespace

bool Gf2Engine::product_splits(std::size_t na, std::size_t nb) const {
  return split_width() > 1 && std::min(na, nb) >= kernel.split_words;
}

uint64_t Gf2Engine::product_split_words(std::size_t n) {
  // Two levels of sums and middle products (m = ceil(n / 2) words at the
  // top, at most m' = ceil(m / 2) in each of the three below), and the
  // scratch of a part done here.
  const std::size_t m = (n + 1) / 2, m2 = (m + 1) / 2;
  return 2 * arena_words(2 * m) + arena_words(4 * m) + 3 * (2 * arena_words(2 * m2) + arena_words(4 * m2)) +
         arena_words(2 * gf2_mul_scratch_words(m, m));
}

void Gf2Engine::rem_split(uint64_t* z, const uint64_t* a, std::size_t na, const Modulus& M) {
  // The Barrett remainder of gf2_rem, its two products split.
  const Gf2Modulus& C = M.core;
  const std::size_t n = C.n, rw = C.rw;
  ArenaMark mark(ws.arena);
  uint64_t* q = gf2_take(ws.arena, rw);
  uint64_t* p = gf2_take(ws.arena, 2 * rw + 1);
  gf2_extract(q, a, na, n, n);
  product_split(p, q, rw, C.v, rw);
  gf2_extract(q, p, 2 * rw, n - 1, n);
  product_split(p, q, rw, C.f, C.fw);
  for (std::size_t i = 0; i < rw; ++i) z[i] = (i < na ? a[i] : 0) ^ p[i];
  z[rw - 1] &= gf2_top_mask(n);
}

// From this many threads and this many words a balanced product splits by
// Toom-3 into five products of a third (one round on the threads) rather
// than by two Karatsuba levels into nine of a quarter (two rounds on eight
// threads, the second with one). BM_Gf2MulmodThreads on 8 threads, Toom-3
// split against Karatsuba split (two interleaved runs): 1.6 times the time
// at 1563 words, 1.2 at 4688, 0.96 to 1.1 at 9375, 0.84 at 15625 (the
// values and the combination stay on the calling thread). Long operands also
// keep its values (10 m + 8 words, m = ceil(na / 3), with the arena's
// rounding) within the Karatsuba split's words.
constexpr unsigned toom_split_threads = 5;
constexpr std::size_t toom_split_words = 12288;

void Gf2Engine::product_split(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  if (na < nb) {
    std::swap(a, b);
    std::swap(na, nb);
  }
  if (split_width() >= toom_split_threads && nb >= toom_split_words && nb >= kernel.toom_words &&
      gf2_toom3_fits(na, nb)) {
    product_split_toom3(z, a, na, b, nb);
    return;
  }
  ArenaMark mark(ws.arena);
  SplitPlan plan;
  // Nine parts once there are more threads than three.
  const unsigned levels = split_width() > 3 ? 2 : 1;
  unroll(plan, ws.arena, z, a, na, b, nb, levels, kernel.split_words / 2);
  split(plan.nleaves, [&](std::size_t i, Gf2Engine& v) {
    const Leaf& L = plan.leaves[i];
    ArenaMark part_mark(v.ws.arena);
    uint64_t* scratch = gf2_take(v.ws.arena, gf2_mul_scratch_words(L.na, L.nb));
    gf2_mul(L.z, L.a, L.na, L.b, L.nb, scratch, kernel);
  });
  for (std::size_t j = 0; j < plan.njoins; ++j) {
    const Join& J = plan.joins[j];
    gf2_add_to(J.mid, J.z, 2 * J.m);
    gf2_add_to(J.mid, J.z + 2 * J.m, J.ha + J.hb);
    gf2_add_to(J.z + J.m, J.mid, 2 * J.m);
  }
}

void Gf2Engine::product_split_toom3(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b,
                                    std::size_t nb) {
  ArenaMark mark(ws.arena);
  const std::size_t m = gf2_toom3_piece_words(na);
  uint64_t* ea = gf2_take(ws.arena, 3 * m + 2);  // a's values at x, x + 1 and 1
  uint64_t* eb = gf2_take(ws.arena, 3 * m + 2);
  uint64_t* ux = gf2_take(ws.arena, 2 * m + 2);
  uint64_t* sx = gf2_take(ws.arena, 2 * m + 2);
  gf2_toom3_values(ea, a, na, m);
  gf2_toom3_values(eb, b, nb, m);
  const Leaf leaves[5] = {{ux, ea, m + 1, eb, m + 1},
                          {sx, ea + m + 1, m + 1, eb + m + 1, m + 1},
                          {z + 2 * m, ea + 2 * m + 2, m, eb + 2 * m + 2, m},
                          {z, a, m, b, m},
                          {z + 4 * m, a + 2 * m, na - 2 * m, b + 2 * m, nb - 2 * m}};
  split(5, [&](std::size_t i, Gf2Engine& v) {
    const Leaf& L = leaves[i];
    ArenaMark part_mark(v.ws.arena);
    uint64_t* scratch = gf2_take(v.ws.arena, gf2_mul_scratch_words(L.na, L.nb));
    gf2_mul(L.z, L.a, L.na, L.b, L.nb, scratch, kernel);
  });
  gf2_toom3_combine(z, na, nb, ux, sx, ea);
}

}  // namespace kelbo
