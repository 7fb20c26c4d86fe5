/*
 * Multiplies coefficient spans by one of three methods: a small kernel for short operands,
 * transforms once the shorter operand reaches a crossover, and Karatsuba for the rest. The
 * transforms depend on tables built beforehand by product_tables_build. For a factor used many
 * times, product_keep_factor stores its spectrum once, and product_by_kept then transforms only
 * the other operand. A false from product_by_kept means nothing was written and the caller has to
 * multiply another way. Scratch comes from the arena under a mark, so it is given back on return.
 */
#include "engine/product.hpp"

#include "kernels/mul_karatsuba.hpp"
#include "kernels/mul_small.hpp"
#include "kernels/transform.hpp"

namespace kelbo {

uint64_t product_table_length(uint32_t D) {
  if (uint64_t{D} + 1 < transform_crossover[0]) return 0;  // no product reaches the transform (either width)
  const uint64_t len = transform_length(2 * uint64_t{D} + 1);
  // Where no transform length covers 2D + 1 coefficients, tables of the greatest length still
  // serve shorter products; product_by_transform turns the longer ones away.
  return len == 0 ? transform_max_length : len;
}

uint64_t product_table_words(uint32_t p, uint32_t D) {
  const uint64_t len = product_table_length(D);
  if (len == 0) return 0;
  // Either width, whichever the kernels take.
  const uint64_t narrow = transform_set_words(len, transform_primes_needed(p, len), TransformWidth::narrow);
  const uint64_t wide =
      transform_set_words(len, transform_primes_needed(p, len, TransformWidth::wide), TransformWidth::wide);
  return narrow > wide ? narrow : wide;
}

void product_tables_build(ProductTables& T, const Field& F, const GfpKernels& K, uint32_t D) {
  // Both members are reset ahead of the early return, so rebuilding for a small D leaves nothing
  // of an earlier set.
  T.set = TransformSet{};
  T.storage.clear();
  const uint64_t len = product_table_length(D);
  if (len == 0) return;
  const TransformForm form = K.transform;
  const TransformWidth width = transform_width_for(F.p, len, form);
  const uint32_t primes = transform_primes_needed(F.p, len, width);
  T.storage.resize(static_cast<std::size_t>(transform_set_words(len, primes, width)));
  transform_set_build(T.set, F.p, len, T.storage.data(), primes, width);
  T.set.form = form;
}

uint64_t product_scratch_words(uint32_t D) {
  const uint64_t n = uint64_t{D} + 1;
  const uint64_t transform = product_table_length(D) ? mul_transform_scratch_words(n, n) : 0;
  const uint64_t karatsuba = karatsuba_scratch_words(n);
  // A product runs only one of the two methods, so the larger need is enough.
  return arena_words(transform > karatsuba ? transform : karatsuba);
}

bool product_by_transform(const ProductTables& T, uint32_t la, uint32_t lb) {
  if (T.set.max_len == 0) return false;
  const uint32_t shorter = la < lb ? la : lb;
  const uint32_t* crossover = T.set.width == TransformWidth::wide ? transform_wide_crossover : transform_crossover;
  if (shorter < crossover[0]) return false;
  const uint64_t N = transform_length(uint64_t{la} + lb - 1);
  if (N == 0 || N > T.set.max_len) return false;
  // The primes needed follow from the shorter length, since a product coefficient sums at most
  // that many terms: lengths 3 and 10 give sums of at most 3. With k primes, the shorter operand
  // must reach crossover[k - 1].
  return shorter >= crossover[transform_primes_for(T.set, shorter) - 1];
}

void product(const Field& F, const GfpKernels& K, const ProductTables& T, ScratchArena& arena, uint32_t* z,
             const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb, const TransformTeam* team) {
  // Both lengths must be at least 1, as la - 1 and lb - 1 would wrap for an empty span.
  if (poly_mul_small_fits(la - 1, lb - 1)) {
    poly_mul_small(F, z, a, la, b, lb);
    return;
  }
  if (product_by_transform(T, la, lb)) {
    ArenaMark mark(arena);
    uint32_t* scratch = arena_take(arena, static_cast<std::size_t>(mul_transform_scratch_words(la, lb)));
    mul_transform(z, a, la, b, lb, T.set, scratch, team);
    return;
  }
  poly_mul_karatsuba(F, K, arena, z, a, la, b, lb);
}

void product_keep_factor(const ProductTables& T, KeptFactor& B) {
  const uint32_t lb = B.b->deg + 1;
  // Returning here leaves B.spectrum untouched; an empty one is how product_by_kept knows that no
  // spectrum was kept.
  if (!product_by_transform(T, B.other_len, lb)) return;
  // Products may wrap: their top comes from the tops of the operands.
  const uint64_t N = transform_product_length(B.other_len, lb);
  // Chosen for the longest partner allowed, so the same primes also serve shorter ones.
  const uint32_t k = transform_primes_for(T.set, B.other_len < lb ? B.other_len : lb);
  B.N = N;
  B.primes = k;
  B.spectrum.resize(static_cast<std::size_t>(transform_spectrum_words(T.set, k, N)));
  transform_forward(T.set, k, N, B.spectrum.data(), B.b->coeffs(), lb);
}

uint64_t kept_factor_words(uint32_t other_len, uint32_t lb) {
  return transform_spectrum_words_max(transform_length(uint64_t{other_len} + lb - 1));
}

// z must not overlap a or B's block: when the product wraps, the tops of both operands are read
// again after z has been written.
bool product_by_kept(const ProductTables& T, ScratchArena& arena, uint32_t* z, const uint32_t* a, uint32_t la,
                     const KeptFactor& B, const TransformTeam* team) {
  // N and the primes were fixed for partners of up to other_len coefficients, so a longer a is
  // refused.
  if (B.spectrum.empty() || la > B.other_len) return false;
  const uint32_t k = B.primes;
  ArenaMark mark(arena);
  uint32_t* points = arena_take(arena, static_cast<std::size_t>(transform_spectrum_words(T.set, k, B.N)));
  // B's degree is its length less one, so len is the full product length. With la = 5, degree 4
  // and N = 8, len is 9 and the coefficient of x^8 lands on that of x^0.
  const uint64_t len = uint64_t{la} + B.b->deg, N = B.N;
  transform_product_by(T.set, k, N, B.spectrum.data(), a, la, points, z, 0, len < N ? len : N, team);
  if (len > N) {
    // The top e coefficients wrapped onto 0 .. e - 1.
    const uint64_t e = len - N;
    uint32_t* top = arena_take(arena, static_cast<std::size_t>(e));
    uint32_t* scratch = arena_take(arena, static_cast<std::size_t>(transform_wrapped_top_words(e)));
    // The top e coefficients of the product depend only on the top e of each operand. In the
    // example e = 1, and top[0] is a[4] times B's coefficient 4.
    transform_wrapped_top(top, a + la - e, B.b->coeffs() + B.b->deg + 1 - e, e, T.set, scratch, team);
    const uint32_t p = T.set.p;
    for (uint64_t s = 0; s < e; ++s) {
      z[N + s] = top[s];
      // Takes the wrapped part back out modulo p without leaving 0 .. p - 1: for p = 7, z[s] = 2
      // and top[s] = 5 the result is 2 + 7 - 5 = 4.
      z[s] = z[s] >= top[s] ? z[s] - top[s] : z[s] + p - top[s];
    }
  }
  return true;
}

}  // namespace kelbo
