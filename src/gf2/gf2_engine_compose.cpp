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

#include "gf2/gf2_engine.hpp"
#include "gf2/gf2_modulus.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"
#include "kernels/field.hpp"

namespace kelbo {

namespace {

uint64_t* take(ScratchArena& a, std::size_t n) { return reinterpret_cast<uint64_t*>(arena_take(a, 2 * n)); }
uint64_t arena_words64(uint64_t n) { return arena_words(2 * n); }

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

// Chunks summed before one reduction (and rows of the table sums made at a
// time).
constexpr uint32_t gf2_compose_rows = 32;

// Words of a tile of the table sums: sixteen sums of four rows fit the
// first-level cache beside the rows' tiles.
constexpr std::size_t gf2_compose_tile = 64;

}  // namespace

uint64_t Gf2Engine::frobenius_compose_words(uint32_t D) {
  const uint64_t W = uint64_t{D} / 64 + 2;
  // r chunks' table sums, the sum of their products, a product, the running
  // value, the sums of four rows.
  return arena_words64(gf2_compose_rows * W) + 2 * arena_words64(2 * W) + arena_words64(W) +
         arena_words64(16 * gf2_compose_tile) + product_rem_words(D);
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
  ArenaMark mark(ws.arena);
  uint64_t* p = take(ws.arena, 2 * rw);
  auto row = [&](uint32_t i) { return F.table.data() + std::size_t{i} * rw; };
  row(0)[0] = 1;
  gf2_copy(row(1), gf2_words(h.get()), std::min(rw, std::size_t{h->deg} / 64 + 1));
  // G^i for i < m, S = G^m and S^j for j <= r (at row m + j - 1): each a
  // square of a power before it or the product of the one before and the
  // first.
  auto power = [&](uint32_t i, const uint64_t* half, const uint64_t* before, const uint64_t* first) {
    check_cancel();
    if (half) {
      gf2_sqr(p, half, rw, kernel);
    } else {
      product_words(p, before, rw, first, rw);
    }
    rem_words(row(i), p, 2 * rw, M);
  };
  for (uint32_t i = 2; i < m; ++i) power(i, i % 2 == 0 ? row(i / 2) : nullptr, row(i - 1), row(1));
  power(m, nullptr, row(m - 1), row(1));
  for (uint32_t j = 2; j <= r; ++j) power(m + j - 1, j % 2 == 0 ? row(m + j / 2 - 1) : nullptr, row(m + j - 2), row(m));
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
  const std::size_t rw = M.core.rw, mw = m / 64, aw = std::size_t{g->deg} / 64 + 1;
  const uint32_t chunks = (n + m - 1) / m, groups = (chunks + r - 1) / r;
  const uint64_t* a = gf2_words(g);
  auto row = [&](uint32_t i) { return F.table.data() + std::size_t{i} * rw; };
  // The four coefficients 4u .. 4u + 3 of chunk j.
  auto nibble = [&](uint32_t j, uint32_t u) -> unsigned {
    const std::size_t w = j * mw + u / 16;
    return w < aw ? static_cast<unsigned>(a[w] >> (4 * (u % 16))) & 15 : 0;
  };
  ArenaMark mark(ws.arena);
  uint64_t* B = take(ws.arena, std::size_t{r} * rw);
  uint64_t* sum = take(ws.arena, 2 * rw);
  uint64_t* p = take(ws.arena, 2 * rw);
  uint64_t* acc = take(ws.arena, rw);
  uint64_t* sums = take(ws.arena, 16 * gf2_compose_tile);
  for (uint32_t q = groups; q-- > 0;) {
    check_cancel();
    const uint32_t j0 = q * r, rq = std::min(r, chunks - j0);
    gf2_zero(B, std::size_t{rq} * rw);
    // B_(j0 + i)(G) for i < rq, a tile of words at a time: the sixteen sums
    // of rows 4u .. 4u + 3, then each chunk's sum by its four coefficients.
    for (std::size_t w0 = 0; w0 < rw; w0 += gf2_compose_tile) {
      const std::size_t tw = std::min(gf2_compose_tile, rw - w0);
      for (uint32_t u = 0; u < m / 4; ++u) {
        gf2_zero(sums, tw);
        for (unsigned b = 0; b < 4; ++b) {
          const uint64_t* t = row(4 * u + b) + w0;
          for (unsigned s = 0; s < (1u << b); ++s) {
            uint64_t* z = sums + ((1u << b) + s) * gf2_compose_tile;
            const uint64_t* y = sums + s * gf2_compose_tile;
            for (std::size_t i = 0; i < tw; ++i) z[i] = y[i] ^ t[i];
          }
        }
        for (uint32_t i = 0; i < rq; ++i) {
          const unsigned c = nibble(j0 + i, u);
          if (c != 0) gf2_add_to(B + std::size_t{i} * rw + w0, sums + c * gf2_compose_tile, tw);
        }
      }
    }
    gf2_copy(sum, B, rw);
    gf2_zero(sum + rw, rw);
    for (uint32_t i = 1; i < rq; ++i) {
      product_words(p, B + std::size_t{i} * rw, rw, row(m + i - 1), rw);
      gf2_add_to(sum, p, 2 * rw);
    }
    if (q + 1 < groups) {  // the chunks above, times S^r
      product_words(p, acc, rw, row(m + r - 1), rw);
      gf2_add_to(sum, p, 2 * rw);
    }
    rem_words(acc, sum, 2 * rw, M);
  }
  set_words(result, acc, rw);
}

}  // namespace kelbo
