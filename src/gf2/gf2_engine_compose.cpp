// Powers of the Frobenius map over GF(2): g -> g^(2^k) mod f by k squarings,
// each a square (cheap: squaring is linear) and a reduction (two products),
// or, where one G = x^(2^k) mod f serves many applications, by composition:
// g^(2^k) = g(G) mod f. The composition goes by baby and giant steps over
// kept powers of G: with T_i = G^i (i < m) and S = G^m, g(G) is the sum of
// B_j(G) S^j over the chunks B_j of m coefficients of g, and since the
// coefficients are bits, B_j(G) is a sum of table rows (no product). The
// sums B_j S^j go r chunks at a time, left unreduced and added, with the
// chunks above folded in by one product with S^r: about n / m (1 + 3 / r)
// products an application against 2 k for the squarings.
#include <algorithm>
#include <mutex>

#include "gf2/gf2_engine.hpp"
#include "gf2/gf2_modulus.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"
#include "gf2/gf2_scratch.hpp"
#include "kernels/field.hpp"

namespace kelbo {

namespace {

// Moduli of this degree and more compose, where the cost model says it pays
// (below about 1900 the table would be shorter than 64 rows, and it is not
// made). Whole factorizations of dense inputs, one core, composition against
// squarings with the interval factors kept (kelbo_bench_gen_dense 2 D seed,
// 4 10^8 / D^2 inputs a file, three interleaved runs each): 0.86 to 0.88 of
// the time at D = 2000 and 3000, 0.86 at 5000, 0.78 at 10^4; 0.74 at 10^5
// (one pair).
constexpr uint32_t gf2_compose_degree = 2000;

// Fewer applications than this keep squarings (the equal-degree stage's
// few): the table would cost more than it saves, and memory beside.
constexpr uint32_t gf2_compose_uses_min = 8;

// Chunks summed before one reduction (and chunks whose table sums are made
// at a time: each tile's sums of four rows serve them all).
constexpr uint32_t gf2_compose_rows = 64;

// Words of a tile of the table sums: a chunk's sum on a tile stays in
// registers while the sums of four rows are added in.
constexpr std::size_t gf2_compose_tile = 32;

// B_(j0 + i)(G) := the sum of rows T_s over the set bits s of chunk j0 + i
// of a (m bits a chunk, mw = m / 64 words), i < rq, rw words each, on the
// words [w_lo, w_hi) of each (w_lo a multiple of the tile); a tile of words
// at a time: the sixteen sums of rows 4u .. 4u + 3 for every u
// (`sums`, 4 m tiles), then each chunk's sum from one of them per u.
struct RowSums {
  const uint64_t* rows;
  std::size_t rw;
  uint32_t m;
  const uint64_t* a;
  std::size_t aw;
};

// With threads, from moduli of this many words a group's table sums and its
// products go to the threads in parts (runs of tiles, runs of chunks), not
// one product at a time. Whole factorizations of one dense input,
// kelbo_bench_gen_dense 2 D 7, parts against products split (three
// interleaved runs each, of 20 to 40 calls): on 3 threads 0.90 of the time
// at D = 6000 (94 words), 0.85 at 10^4; on 8 threads the same at 3000 and
// 6000, 0.86 at 2 10^4, 0.70 at 3 10^4; at 10^5 the compositions took 0.49
// of their time on 8 threads, 0.73 on 3.
constexpr std::size_t gf2_compose_split_words = 64;

// Eight words as one value (the arena's takes, and so the sums, are 64-byte
// aligned; the table's rows need not be).
typedef uint64_t Lane __attribute__((vector_size(64), may_alias));
typedef uint64_t LaneUnaligned __attribute__((vector_size(64), may_alias, aligned(8)));
constexpr std::size_t lanes = gf2_compose_tile / 8;

inline __attribute__((always_inline)) void row_sums_body(const RowSums& R, uint64_t* B, uint32_t j0, uint32_t rq,
                                                          std::size_t w_lo, std::size_t w_hi, uint64_t* sums) {
  constexpr std::size_t TW = gf2_compose_tile;
  const std::size_t rw = R.rw, mw = R.m / 64;
  alignas(64) uint64_t tail[TW];
  for (std::size_t w0 = w_lo; w0 < w_hi; w0 += TW) {
    const std::size_t tw = std::min(TW, w_hi - w0);
    for (uint32_t u = 0; u < R.m / 4; ++u) {
      Lane* T = reinterpret_cast<Lane*>(sums + std::size_t{u} * 16 * TW);
      for (std::size_t j = 0; j < lanes; ++j) T[j] = Lane{};
      for (unsigned b = 0; b < 4; ++b) {
        const uint64_t* row = R.rows + (4 * std::size_t{u} + b) * rw + w0;
        Lane t[lanes];
        if (tw == TW) {
          for (std::size_t j = 0; j < lanes; ++j) t[j] = reinterpret_cast<const LaneUnaligned*>(row)[j];
        } else {
          for (std::size_t j = 0; j < TW; ++j) tail[j] = j < tw ? row[j] : 0;
          for (std::size_t j = 0; j < lanes; ++j) t[j] = reinterpret_cast<const Lane*>(tail)[j];
        }
        for (std::size_t e = 0; e < (std::size_t{1} << b); ++e)
          for (std::size_t j = 0; j < lanes; ++j) T[((std::size_t{1} << b) + e) * lanes + j] = T[e * lanes + j] ^ t[j];
      }
    }
    for (uint32_t i = 0; i < rq; ++i) {
      Lane acc[lanes] = {};
      const std::size_t base = std::size_t{j0 + i} * mw;
      for (std::size_t uw = 0; uw < mw; ++uw) {
        uint64_t bits = base + uw < R.aw ? R.a[base + uw] : 0;
        const Lane* T = reinterpret_cast<const Lane*>(sums + uw * 16 * 16 * TW);
#pragma GCC unroll 4
        for (unsigned s = 0; s < 16; ++s, bits >>= 4) {
          const Lane* t = T + (s * 16 + (bits & 15)) * lanes;
          for (std::size_t j = 0; j < lanes; ++j) acc[j] ^= t[j];
        }
      }
      uint64_t* z = B + std::size_t{i} * rw + w0;
      if (tw == TW) {
        for (std::size_t j = 0; j < lanes; ++j) reinterpret_cast<LaneUnaligned*>(z)[j] = acc[j];
      } else {
        for (std::size_t j = 0; j < lanes; ++j) reinterpret_cast<Lane*>(tail)[j] = acc[j];
        for (std::size_t j = 0; j < tw; ++j) z[j] = tail[j];
      }
    }
  }
}

void row_sums_plain(const RowSums& R, uint64_t* B, uint32_t j0, uint32_t rq, std::size_t w_lo, std::size_t w_hi,
                    uint64_t* sums) {
  row_sums_body(R, B, j0, rq, w_lo, w_hi, sums);
}

// The same on wider registers, for the forms whose processors have them.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void row_sums_avx2(const RowSums& R, uint64_t* B, uint32_t j0, uint32_t rq,
                                                   std::size_t w_lo, std::size_t w_hi, uint64_t* sums) {
  row_sums_body(R, B, j0, rq, w_lo, w_hi, sums);
}

__attribute__((target("avx512f,avx2"))) void row_sums_avx512(const RowSums& R, uint64_t* B, uint32_t j0, uint32_t rq,
                                                             std::size_t w_lo, std::size_t w_hi, uint64_t* sums) {
  row_sums_body(R, B, j0, rq, w_lo, w_hi, sums);
}
#endif  // __x86_64__

}  // namespace

uint64_t Gf2Engine::frobenius_compose_words(uint32_t D) {
  const uint64_t W = uint64_t{D} / 64 + 2;
  // r chunks' table sums, the sum of their products, a product, the running
  // value, the sums of four rows on a tile (m <= 2 ceil_sqrt(D / 2)); with
  // threads, the calling thread's part of the products: its sum and product.
  const uint64_t m = 2 * uint64_t{ceil_sqrt(D >> 1)};
  return gf2_arena_words(gf2_compose_rows * W) + 4 * gf2_arena_words(2 * W) + gf2_arena_words(W) +
         gf2_arena_words(4 * m * gf2_compose_tile) + product_rem_words(D);
}

uint64_t Gf2Engine::frobenius_table_polys(uint32_t D) { return 2 * (uint64_t{ceil_sqrt(D >> 1)} + 1) + gf2_compose_rows; }

Gf2Frobenius Gf2Engine::frobenius_prepare(const Gf2Poly& h, uint32_t k, const Modulus& M, uint32_t uses) {
  Gf2Frobenius F{k, 0, 0, {}};
  const uint32_t n = M.g->deg;
  if (n < gf2_compose_degree || uses < gf2_compose_uses_min || h->deg >= n) return F;
  const uint32_t m = 2 * ceil_sqrt(n >> 1) / 64 * 64, r = gf2_compose_rows;
  if (m == 0) return F;
  // In products of reduced operands: the table (m + r products modulo f,
  // 2.5 products each on average) and each application's chunks.
  const double chunks = (n + m - 1) / m;
  const double table = 2.5 * (m + r), apply = chunks * (1 + 3.0 / r);
  if (table + uses * apply >= 2.0 * k * uses) return F;
  const std::size_t rw = M.core.rw;
  F.m = m;
  F.r = r;
  F.table.assign((std::size_t{m} + r) * rw, 0);
  auto row = [&](uint32_t i) { return F.table.data() + std::size_t{i} * rw; };
  row(0)[0] = 1;
  gf2_copy(row(1), gf2_words(h.get()), std::min(rw, std::size_t{h->deg} / 64 + 1));
  // G^i for i <= m (S = G^m at row m), then S^j for j <= r (at row
  // m + j - 1): the powers P_i of a base P_1 by doubling, those up to K
  // making those up to 2 K side by side, an even one the square of its half,
  // an odd one the product of the two around its half.
  auto powers = [&](uint64_t* first, uint32_t N) {
    auto P = [&](uint32_t i) { return first + std::size_t{i - 1} * rw; };
    for (uint32_t K = 1; K < N; K *= 2) {
      check_cancel();
      split(std::min(2 * K, N) - K, [&](std::size_t t, Gf2Engine& v) {
        const uint32_t i = K + 1 + static_cast<uint32_t>(t);
        ArenaMark part_mark(v.ws.arena);
        uint64_t* p = gf2_take(v.ws.arena, 2 * rw);
        if (i % 2 == 0) {
          gf2_sqr(p, P(i / 2), rw, kernel);
        } else {
          v.product_words(p, P(i / 2), rw, P(i / 2 + 1), rw);
        }
        v.rem_words(P(i), p, 2 * rw, M);
      });
    }
  };
  powers(row(1), m);
  powers(row(m), r);
  return F;
}

void Gf2Engine::frobenius_apply(Gf2Block* result, const Gf2Block* g, const Gf2Frobenius& F, const Modulus& M) {
  if (F.m > 0 && g->deg < M.g->deg) {
    frobenius_compose(result, g, F, M);
    return;
  }
  poly_copy(result, g);
  for (uint32_t i = 0; i < F.k; ++i) {
    if ((i & 63) == 0) check_cancel();
    poly_mulmod(result, result, result, M);
  }
}

void Gf2Engine::frobenius_compose(Gf2Block* result, const Gf2Block* g, const Gf2Frobenius& F, const Modulus& M) {
  const uint32_t n = M.g->deg, m = F.m, r = F.r;
  const std::size_t rw = M.core.rw, aw = std::size_t{g->deg} / 64 + 1;
  const uint32_t chunks = (n + m - 1) / m, groups = (chunks + r - 1) / r;
  const uint64_t* a = gf2_words(g);
  auto row = [&](uint32_t i) { return F.table.data() + std::size_t{i} * rw; };
  ArenaMark mark(ws.arena);
  uint64_t* B = gf2_take(ws.arena, std::size_t{r} * rw);
  uint64_t* sum = gf2_take(ws.arena, 2 * rw);
  uint64_t* p = gf2_take(ws.arena, 2 * rw);
  uint64_t* acc = gf2_take(ws.arena, rw);
  uint64_t* sums = gf2_take(ws.arena, 4 * std::size_t{m} * gf2_compose_tile);
  const RowSums R{F.table.data(), rw, m, a, aw};
#if defined(__x86_64__)
  auto row_sums = kernel.form == Gf2Form::vpclmul512 ? row_sums_avx512
                  : kernel.form == Gf2Form::vpclmul  ? row_sums_avx2
                                                     : row_sums_plain;
#else
  auto row_sums = row_sums_plain;
#endif
  const std::size_t tiles = (rw + gf2_compose_tile - 1) / gf2_compose_tile;
  const uint32_t parts = rw >= gf2_compose_split_words ? split_width() : 1;
  std::mutex join;  // the group's sum, while parts add theirs in
  for (uint32_t q = groups; q-- > 0;) {
    check_cancel();
    const uint32_t j0 = q * r, rq = std::min(r, chunks - j0);
    const bool above = q + 1 < groups;  // chunks above, folded in times S^r
    if (parts == 1) {
      row_sums(R, B, j0, rq, 0, rw, sums);
      gf2_copy(sum, B, rw);
      gf2_zero(sum + rw, rw);
      for (uint32_t i = 1; i < rq; ++i) {
        product_words(p, B + std::size_t{i} * rw, rw, row(m + i - 1), rw);
        gf2_add_to(sum, p, 2 * rw);
      }
      if (above) {
        product_words(p, acc, rw, row(m + r - 1), rw);
        gf2_add_to(sum, p, 2 * rw);
      }
    } else {
      // The table sums by runs of tiles, a sums table of its own for each
      // part on another thread; then the products by runs of chunks (the
      // last product the chunks above), each part adding its own sum into
      // the group's: sums of bits, the same whatever the order.
      const std::size_t tparts = std::min<std::size_t>(parts, tiles);
      split(tparts, [&](std::size_t t, Gf2Engine& v) {
        ArenaMark part_mark(v.ws.arena);
        uint64_t* s = &v == this ? sums : gf2_take(v.ws.arena, 4 * std::size_t{m} * gf2_compose_tile);
        const std::size_t lo = t * tiles / tparts * gf2_compose_tile;
        const std::size_t hi = std::min(rw, (t + 1) * tiles / tparts * gf2_compose_tile);
        row_sums(R, B, j0, rq, lo, hi, s);
      });
      gf2_copy(sum, B, rw);
      gf2_zero(sum + rw, rw);
      const uint32_t items = rq - 1 + (above ? 1 : 0), pparts = std::min(parts, items);
      split(pparts, [&](std::size_t t, Gf2Engine& v) {
        ArenaMark part_mark(v.ws.arena);
        uint64_t* part_sum = gf2_take(v.ws.arena, 2 * rw);
        uint64_t* prod = gf2_take(v.ws.arena, 2 * rw);
        uint64_t* scratch = gf2_take(v.ws.arena, gf2_mul_scratch_words(rw, rw));
        gf2_zero(part_sum, 2 * rw);
        for (uint32_t it = static_cast<uint32_t>(t * items / pparts); it < (t + 1) * items / pparts; ++it) {
          const bool chunk = it + 1 < rq;
          gf2_mul(prod, chunk ? B + std::size_t{it + 1} * rw : acc, rw, row(chunk ? m + it : m + r - 1), rw, scratch,
                  kernel);
          gf2_add_to(part_sum, prod, 2 * rw);
        }
        std::lock_guard<std::mutex> lock(join);
        gf2_add_to(sum, part_sum, 2 * rw);
      });
    }
    rem_words(acc, sum, 2 * rw, M);
  }
  set_words(result, acc, rw);
}

}  // namespace kelbo
