// Long GF(2) products on several threads: the top one or two Karatsuba
// levels are unrolled here, their operand sums made on the calling thread,
// the three or nine products below them spread over the pool, and the middle
// terms folded in afterwards, deepest first. The words are those of gf2_mul:
// a product has one value whatever computes it.
#include <algorithm>

#include "gf2/gf2_engine.hpp"
#include "gf2/gf2_bits.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {

namespace {

uint64_t* take(ScratchArena& a, std::size_t n) { return reinterpret_cast<uint64_t*>(arena_take(a, 2 * n)); }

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
  uint64_t* sa = take(arena, m);
  uint64_t* sb = take(arena, m);
  uint64_t* mid = take(arena, 2 * m);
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
  uint64_t* q = take(ws.arena, rw);
  uint64_t* p = take(ws.arena, 2 * rw + 1);
  gf2_extract(q, a, na, n, n);
  product_split(p, q, rw, C.v, rw);
  gf2_extract(q, p, 2 * rw, n - 1, n);
  product_split(p, q, rw, C.f, C.fw);
  for (std::size_t i = 0; i < rw; ++i) z[i] = (i < na ? a[i] : 0) ^ p[i];
  z[rw - 1] &= gf2_top_mask(n);
}

void Gf2Engine::product_split(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  ArenaMark mark(ws.arena);
  SplitPlan plan;
  // Nine parts once there are more threads than three.
  const unsigned levels = split_width() > 3 ? 2 : 1;
  unroll(plan, ws.arena, z, a, na, b, nb, levels, kernel.split_words / 2);
  split(plan.nleaves, [&](std::size_t i, Gf2Engine& v) {
    const Leaf& L = plan.leaves[i];
    ArenaMark part_mark(v.ws.arena);
    uint64_t* scratch = take(v.ws.arena, gf2_mul_scratch_words(L.na, L.nb));
    gf2_mul(L.z, L.a, L.na, L.b, L.nb, scratch, kernel);
  });
  for (std::size_t j = 0; j < plan.njoins; ++j) {
    const Join& J = plan.joins[j];
    gf2_add_to(J.mid, J.z, 2 * J.m);
    gf2_add_to(J.mid, J.z + 2 * J.m, J.ha + J.hb);
    gf2_add_to(J.z + J.m, J.mid, 2 * J.m);
  }
}

}  // namespace kelbo
