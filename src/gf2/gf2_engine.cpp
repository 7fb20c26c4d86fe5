/*
 * Arithmetic on GF(2) polynomials packed 64 coefficients to a word, in blocks that record a degree
 * beside their words. Operations size their loops from that recorded degree, which may exceed the
 * true one after cancellation, so results whose top can vanish end in set_words, which finds the
 * degree again. Products, remainders, quotients and gcds are built in arena scratch and copied out
 * last. Short quotients and gcds run in one or two machine words instead; larger work goes to the
 * word-array routines with the context's kernel, or to the split products. The constructor
 * reserves the arena from arena_need, which therefore has to cover what the operations take.
 */
#include "gf2/gf2_engine.hpp"

#include <algorithm>

#include "engine/powering.hpp"
#include "gf2/gf2_divide.hpp"
#include "gf2/gf2_gcd.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"
#include "gf2/gf2_scratch.hpp"

namespace kelbo {
namespace {

// Words of a packed polynomial of recorded degree d.
std::size_t words_of(uint32_t d) { return static_cast<std::size_t>(d) / 64 + 1; }

// The even-indexed bits of w, packed into its low half.
uint64_t even_bits(uint64_t w) {
  // Each step closes the gaps between kept bits by doubling the group size. For w = 0b10101 the
  // first step gives 0b10011, the second 0b111: bits 0, 2 and 4 have become bits 0, 1 and 2.
  w &= 0x5555555555555555u;
  w = (w | (w >> 1)) & 0x3333333333333333u;
  w = (w | (w >> 2)) & 0x0F0F0F0F0F0F0F0Fu;
  w = (w | (w >> 4)) & 0x00FF00FF00FF00FFu;
  w = (w | (w >> 8)) & 0x0000FFFF0000FFFFu;
  w = (w | (w >> 16)) & 0x00000000FFFFFFFFu;
  return w;
}

// Polynomials of degree below 128 as one integer, for the short divisions and
// gcds where the general routines' set-up would cost more than the work.
using u128 = unsigned __int128;

// Gives -1 for zero, so a division loop testing d >= db stops once the dividend has cancelled
// completely. The zero tests also keep __builtin_clzll away from 0, where its result is undefined.
int degree128(u128 a) {
  const uint64_t hi = static_cast<uint64_t>(a >> 64), lo = static_cast<uint64_t>(a);
  if (hi) return 127 - __builtin_clzll(hi);
  return lo ? 63 - __builtin_clzll(lo) : -1;
}

bool fits128(const Gf2Block* a) { return a->deg < 128; }

// Word 1 is read only when the recorded degree reaches it, since a block of degree below 64 need
// not have a second word.
u128 load128(const Gf2Block* a) {
  const uint64_t* w = gf2_words(a);
  return a->deg < 64 ? u128{w[0]} : (u128{w[1]} << 64) | w[0];
}

// q, r := a div b, a mod b for b != 0.
void divide128(u128 a, u128 b, u128& q, u128& r) {
  // Each pass cancels the dividend's leading bit, so d strictly falls. For a = x^3 + 1 (9) and b =
  // x + 1 (3), a goes 9, 5, 3, 0 while q goes 4, 6, 7: the quotient is x^2 + x + 1 and the
  // remainder 0.
  const int db = degree128(b);
  q = 0;
  for (int d = degree128(a); d >= db; d = degree128(a)) {
    a ^= b << (d - db);
    q |= u128{1} << (d - db);
  }
  r = a;
}

// The same in one word, for divisors and dividends below degree 64 (the
// 128-bit form's degree and shifts cost twice as much there); b != 0.
void divide64(uint64_t a, uint64_t b, uint64_t& q, uint64_t& r) {
  const int db = 63 - __builtin_clzll(b);
  q = 0;
  while (a != 0) {
    // The loop condition has already ruled out a = 0, for which the count of leading zeros is
    // undefined.
    const int d = 63 - __builtin_clzll(a);
    if (d < db) break;
    a ^= b << (d - db);
    q |= uint64_t{1} << (d - db);
  }
  r = a;
}

// Builds the block inside the caller's words, so it lives only as long as they do. The zero
// polynomial is recorded with degree 0, like the constant 1; only word 0 tells them apart.
const Gf2Block* place_constant(uint32_t* words, uint64_t bits, uint32_t deg) {
  Gf2Block* b = block_place<uint64_t>(words, 1);
  b->deg = deg;
  (*b)[0] = bits;
  return b;
}

std::unique_ptr<const Gf2Context> make_context(const CpuFeatures& cpu, const Gf2Kernel& kernel) {
  // The constants point into the context's own constant_words. The context sits on the heap, so
  // handing over the unique_ptr leaves those pointers valid.
  auto C = std::make_unique<Gf2Context>();
  C->cpu = cpu;
  C->kernel = kernel;
  C->zero = place_constant(C->constant_words[0], 0, 0);
  C->one = place_constant(C->constant_words[1], 1, 0);
  C->x = place_constant(C->constant_words[2], 2, 1);
  return C;
}

}  // namespace

// Pairs the caller's kernel with the portable CPU description, whatever the machine offers.
std::unique_ptr<const Gf2Context> gf2_context_build(const Gf2Kernel& kernel) {
  return make_context(cpu_portable(), kernel);
}

std::unique_ptr<const Gf2Context> gf2_context_build(const CpuFeatures& cpu) {
  return make_context(cpu, gf2_kernel_for(cpu));
}

Gf2Engine::Gf2Engine(const Gf2Context& c, Workspace& w, uint32_t D, const ViewShare& share)
    : ctx(c), ws(w), kernel(c.kernel), max_degree(D), pool(share.pool), helpers(share.helpers), cancel(share.cancel) {
  arena_reserve(ws.arena, arena_need(D));
}

// The peak arena use of operations on inputs up to degree D. Each sum adds the pieces alive
// together in one operation, nested calls included, and the result is the largest sum because the
// alternatives do not overlap. A new gf2_take in an operation needs its term here.
uint64_t Gf2Engine::arena_need(uint32_t D) {
  // Both counts leave a spare word: D = 100 occupies 2 words and gets W = 3, and degree 200
  // occupies 4 and gets W2 = 5.
  const uint64_t W = uint64_t{D} / 64 + 2, W2 = 2 * uint64_t{D} / 64 + 2;
  const uint64_t mod = gf2_modulus_scratch_words(D);
  const uint64_t mul = gf2_arena_words(2 * W) + gf2_arena_words(gf2_mul_scratch_words(W, W));
  const uint64_t rem = gf2_arena_words(W) + gf2_arena_words(mod) + gf2_arena_words(W2) + gf2_arena_words(W) +
                       gf2_arena_words(gf2_divrem_scratch_words(W2, W));
  const uint64_t build = gf2_arena_words(gf2_modulus_build_scratch_words(D));
  const uint64_t mulmod = 3 * gf2_arena_words(W) + gf2_arena_words(mod) + mul + rem;
  const uint64_t quotient = gf2_arena_words(W) + gf2_arena_words(gf2_divrem_scratch_words(W, W));
  const uint64_t gcd = gf2_arena_words(W) + gf2_arena_words(gf2_gcd_scratch_words(W, W));
  const uint64_t block = arena_block_words<uint64_t>(W);
  const uint64_t pow = 2 * block + mul;  // running square, result, and their product
  const uint64_t powmod = 2 * block + std::max(mulmod, rem);
  // Split products: the operands, the product and the remainder's quotient
  // and product, beside the split's own words.
  const uint64_t split = 2 * block + 5 * gf2_arena_words(W) + 2 * gf2_arena_words(2 * W) + gf2_arena_words(2 * W + 1) +
                         product_split_words(W + 1);
  return std::max({mul, rem, build, mulmod, quotient, gcd, pow, powmod, split, interval_kept_words(D), frobenius_compose_words(D)});
}

void Gf2Engine::set_u128(Gf2Block* dest, unsigned __int128 v) {
  const uint64_t z[2] = {static_cast<uint64_t>(v), static_cast<uint64_t>(v >> 64)};
  set_words(dest, z, 2);
}

// Stores n words as a normalized value: zero top words are dropped and the degree is taken from
// the highest set bit. z may be dest's own words, which is how poly_trim and the in-place
// operations renormalize. Zero needs its own branch, having no leading bit; it becomes degree 0
// with word 0 cleared.
void Gf2Engine::set_words(Gf2Block* dest, const uint64_t* z, std::size_t n) {
  n = gf2_trim(z, n);
  uint64_t* d = gf2_words(dest);
  if (n == 0) {
    dest->deg = 0;
    d[0] = 0;
    return;
  }
  KELBO_ROOM(dest, n);
  if (d != z) std::copy(z, z + n, d);
  dest->deg = static_cast<uint32_t>(gf2_degree(d, n));
}

// Reserves room for degree d but holds the value zero. Only word 0 is set here, so code that ORs
// bits into higher words has to clear them first, as poly_import does.
Gf2Poly Gf2Engine::poly_new(uint32_t d) {
  Gf2Poly p(block_alloc<uint64_t>(words_of(d), &ws.pool));
  p->deg = 0;
  gf2_words(p.get())[0] = 0;
  return p;
}

Gf2Poly Gf2Engine::poly_clone(const Gf2Poly& a) {
  Gf2Poly p(block_alloc<uint64_t>(words_of(a->deg), &ws.pool));
  poly_copy(p.get(), a.get());
  return p;
}

// Copies like poly_clone, but allocates without the workspace's pool.
Gf2Poly Gf2Engine::poly_detach(const Gf2Poly& a) {
  Gf2Poly p(block_alloc<uint64_t>(words_of(a->deg)));
  poly_copy(p.get(), a.get());
  return p;
}

Gf2Poly Gf2Engine::poly_constant(uint32_t c) {
  Gf2Poly p = poly_new(0);
  poly_set_constant(p.get(), c);
  return p;
}

Gf2Block* Gf2Engine::scratch_block(uint32_t d) { return arena_gf2_block(ws.arena, words_of(d)); }

// Copies the words and the recorded degree as they stand, without normalizing; a caller that needs
// the true degree follows with poly_trim.
void Gf2Engine::poly_copy(Gf2Block* dest, const Gf2Block* src) {
  const std::size_t n = words_of(src->deg);
  KELBO_ROOM(dest, n);
  dest->deg = src->deg;
  if (dest != src) std::copy(gf2_words(src), gf2_words(src) + n, gf2_words(dest));
}

void Gf2Engine::poly_set_constant(Gf2Block* dest, uint32_t c) {
  dest->deg = 0;
  gf2_words(dest)[0] = c & 1;
}

void Gf2Engine::poly_trim(Gf2Block* a) { set_words(a, gf2_words(a), words_of(a->deg)); }

// Yields 0 for the zero polynomial, and also when the recorded degree lies above the true one.
uint32_t Gf2Engine::poly_lead(const Gf2Block* a) const {
  return static_cast<uint32_t>((gf2_words(a)[a->deg / 64] >> (a->deg % 64)) & 1);
}

void Gf2Engine::poly_pth_root(Gf2Block* dest, const Gf2Block* a) {
  // Over GF(2) the square root keeps the coefficients at even powers.
  const std::size_t na = words_of(a->deg), nd = words_of(a->deg / 2);
  // Result word j takes its low half from source word 2j and its high half from 2j + 1. The upper
  // one may not exist: degree 130 has 3 words and its root 2, so for j = 1 the word s[3] is
  // replaced by zero. Reads never fall behind the writes, so dest may be a.
  const uint64_t* s = gf2_words(a);
  uint64_t* d = gf2_words(dest);
  for (std::size_t j = 0; j < nd; ++j) {
    const uint64_t lo = even_bits(s[2 * j]);
    const uint64_t hi = 2 * j + 1 < na ? even_bits(s[2 * j + 1]) : 0;
    d[j] = lo | (hi << 32);
  }
  dest->deg = a->deg / 2;
}

// Draws n random coefficients, so the degree is below n and may be much lower. n must be at least
// 1, because the mask goes on word words - 1.
void Gf2Engine::poly_random(Gf2Block* dest, uint32_t n) {
  const std::size_t words = gf2_words_of_bits(n);
  uint64_t* d = gf2_words(dest);
  for (std::size_t j = 0; j < words; ++j) d[j] = random_next(ws.rng);
  d[words - 1] &= gf2_top_mask(n);
  set_words(dest, d, words);
}

void Gf2Engine::poly_linear(Gf2Block* dest, uint32_t c) {
  dest->deg = 1;
  gf2_words(dest)[0] = 2 | (c & 1);
}

Gf2Poly Gf2Engine::poly_import(const PolyBlock* a) {
  Gf2Poly p = poly_new(a->deg);
  uint64_t* d = gf2_words(p.get());
  const std::size_t n = words_of(a->deg);
  std::fill(d, d + n, uint64_t{0});
  for (uint32_t i = 0; i <= a->deg; ++i) d[i / 64] |= uint64_t{(*a)[i] & 1} << (i % 64);
  // Only the parity of each coefficient is kept, so an even leading coefficient vanishes and the
  // degree has to be found again.
  set_words(p.get(), d, n);
  return p;
}

Polynomial Gf2Engine::poly_export(const Gf2Poly& a) {
  Polynomial p = kelbo::poly_new(a->deg, &ws.pool);
  const uint64_t* s = gf2_words(a.get());
  for (uint32_t i = 0; i <= a->deg; ++i) p[i] = static_cast<uint32_t>((s[i / 64] >> (i % 64)) & 1);
  p->deg = a->deg;
  return p;
}

void Gf2Engine::poly_add(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b) {
  const std::size_t na = words_of(a->deg), nb = words_of(b->deg), n = std::max(na, nb);
  KELBO_ROOM(dest, n);
  const uint64_t* x = gf2_words(a);
  const uint64_t* y = gf2_words(b);
  uint64_t* z = gf2_words(dest);
  // Word i of both operands is read before it is written, so dest may be either one. Equal leading
  // terms cancel, as in (x^70 + 1) + x^70 = 1, hence the renormalizing below.
  for (std::size_t i = 0; i < n; ++i) z[i] = (i < na ? x[i] : 0) ^ (i < nb ? y[i] : 0);
  set_words(dest, z, n);
}

void Gf2Engine::poly_derivative(Gf2Block* dest, const Gf2Block* g) {
  // The coefficient of x^i is (i + 1) g_(i+1): g_(i+1) at even i, 0 at odd i.
  if (g->deg == 0) {
    poly_set_constant(dest, 0);
    return;
  }
  const std::size_t n = words_of(g->deg), nd = words_of(g->deg - 1);
  const uint64_t* s = gf2_words(g);
  uint64_t* d = gf2_words(dest);
  // Shifting down one place moves g_(i+1) to x^i, and the mask drops odd i. For x^3 + x^2 + 1
  // (0b1101) the shift gives 0b110 and the mask 0b100, that is x^2. The bit entering from word j +
  // 1 is read before that word is overwritten, so dest may be g.
  for (std::size_t j = 0; j < nd; ++j) {
    const uint64_t shifted = (s[j] >> 1) | (j + 1 < n ? s[j + 1] << 63 : 0);
    d[j] = shifted & 0x5555555555555555u;
  }
  set_words(dest, d, nd);
}

void Gf2Engine::poly_mul(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b) {
  // True degrees rather than recorded ones: they expose a zero operand and keep zero top words out
  // of the product.
  const int64_t da = gf2_degree(gf2_words(a), words_of(a->deg));
  const int64_t db = gf2_degree(gf2_words(b), words_of(b->deg));
  if (da < 0 || db < 0) {
    poly_set_constant(dest, 0);
    return;
  }
  const std::size_t na = static_cast<std::size_t>(da) / 64 + 1, nb = static_cast<std::size_t>(db) / 64 + 1;
  ArenaMark mark(ws.arena);
  uint64_t* z = gf2_take(ws.arena, na + nb);
  // Operands with equal words are squared even when they are different blocks, as squaring needs
  // only one of them. The product goes to z, not dest, so dest may be an operand.
  if (a == b || (na == nb && std::equal(gf2_words(a), gf2_words(a) + na, gf2_words(b)))) {
    gf2_sqr(z, gf2_words(a), na, kernel);
  } else if (product_splits(na, nb)) {
    product_split(z, gf2_words(a), na, gf2_words(b), nb);
  } else {
    uint64_t* scratch = gf2_take(ws.arena, gf2_mul_scratch_words(na, nb));
    gf2_mul(z, gf2_words(a), na, gf2_words(b), nb, scratch, kernel);
  }
  set_words(dest, z, na + nb);
}

Gf2Engine::Modulus Gf2Engine::modulus_build(const Gf2Poly& g, uint32_t L) {
  Modulus M{poly_clone(g), L, {}, {}};
  // The degree n sizes the precomputed storage and the later reductions, so it must be g's true
  // degree.
  poly_trim(M.g.get());
  const uint32_t n = M.g->deg;
  M.storage.resize(gf2_modulus_words(n));
  ArenaMark mark(ws.arena);
  uint64_t* scratch = gf2_take(ws.arena, gf2_modulus_build_scratch_words(n));
  gf2_modulus_build(M.core, M.storage.data(), gf2_words(M.g.get()), words_of(n), scratch, kernel);
  return M;
}

void Gf2Engine::poly_rem_pre(Gf2Block* dest, const Gf2Block* a, const Modulus& M) {
  const uint32_t n = M.g->deg;
  if (a->deg < n) {
    poly_copy(dest, a);
    return;
  }
  const std::size_t na = words_of(a->deg);
  ArenaMark mark(ws.arena);
  // The precomputed reduction covers degrees up to 2n - 1, enough for a product of two reduced
  // operands, which reaches 2n - 2. With n = 100, degree 199 is still reduced this way, while 200
  // takes the general division below.
  if (a->deg <= 2 * n - 1) {
    uint64_t* z = gf2_take(ws.arena, std::max(na, M.core.rw));
    if (product_splits(M.core.rw, M.core.rw)) {
      rem_split(z, gf2_words(a), na, M);
      set_words(dest, z, M.core.rw);
      return;
    }
    uint64_t* scratch = gf2_take(ws.arena, gf2_modulus_scratch_words(n));
    gf2_rem(z, gf2_words(a), na, M.core, scratch);
    set_words(dest, z, M.core.rw);
    return;
  }
  const std::size_t ng = words_of(n);
  uint64_t* q = gf2_take(ws.arena, na - ng + 1);
  uint64_t* r = gf2_take(ws.arena, ng);
  uint64_t* scratch = gf2_take(ws.arena, gf2_divrem_scratch_words(na, ng));
  gf2_divrem(q, r, gf2_words(a), na, gf2_words(M.g.get()), ng, scratch, kernel);
  set_words(dest, r, ng);
}

void Gf2Engine::poly_mulmod(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b, const Modulus& M) {
  const uint32_t n = M.g->deg;
  const std::size_t rw = M.core.rw;
  if (a->deg >= n || b->deg >= n) {  // operands not reduced: the product, then its remainder
    ArenaMark mark(ws.arena);
    Gf2Block* prod = arena_gf2_block(ws.arena, words_of(a->deg) + words_of(b->deg));
    poly_mul(prod, a, b);
    poly_rem_pre(dest, prod, M);
    return;
  }
  ArenaMark mark(ws.arena);
  // The modular routines work on operands of exactly rw words, so shorter ones are copied and
  // zero-filled. The copies also let dest be a or b.
  uint64_t* x = gf2_take(ws.arena, rw);
  const std::size_t na = words_of(a->deg), nb = words_of(b->deg);
  std::copy(gf2_words(a), gf2_words(a) + na, x);
  std::fill(x + na, x + rw, uint64_t{0});
  if (product_splits(rw, rw)) {
    uint64_t* xy = gf2_take(ws.arena, 2 * rw);
    if (a == b) {
      gf2_sqr(xy, x, rw, kernel);
    } else {
      uint64_t* y = gf2_take(ws.arena, rw);
      std::copy(gf2_words(b), gf2_words(b) + nb, y);
      std::fill(y + nb, y + rw, uint64_t{0});
      product_split(xy, x, rw, y, rw);
    }
    // x has served its purpose once the product is formed, so it is reused for the remainder.
    rem_split(x, xy, 2 * rw, M);
    set_words(dest, x, rw);
    return;
  }
  uint64_t* scratch = gf2_take(ws.arena, gf2_modulus_scratch_words(n));
  if (a == b) {
    gf2_sqrmod(x, x, M.core, scratch);
  } else {
    uint64_t* y = gf2_take(ws.arena, rw);
    std::copy(gf2_words(b), gf2_words(b) + nb, y);
    std::fill(y + nb, y + rw, uint64_t{0});
    gf2_mulmod(x, x, y, M.core, scratch);
  }
  set_words(dest, x, rw);
}

void Gf2Engine::poly_div_exact(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b) {
  // The true degree of a decides whether there is any quotient; a zero dividend has degree -1 and
  // gives 0. b's recorded degree is used unchecked, so b must be normalized and nonzero.
  const int64_t da = gf2_degree(gf2_words(a), words_of(a->deg));
  const uint32_t db = b->deg;
  if (da < static_cast<int64_t>(db)) {
    poly_set_constant(dest, 0);
    return;
  }
  if (db == 0) {  // b = 1
    poly_copy(dest, a);
    // The copy carries over a's recorded degree, which may be too high.
    poly_trim(dest);
    return;
  }
  // Here b's degree is at most a's, so b fits in one word as well. The remainder is discarded.
  if (a->deg < 64) {
    uint64_t q, r;
    divide64(gf2_words(a)[0], gf2_words(b)[0], q, r);
    set_u128(dest, q);
    return;
  }
  if (fits128(a)) {
    u128 q, r;
    divide128(load128(a), load128(b), q, r);
    set_u128(dest, q);
    return;
  }
  const std::size_t na = static_cast<std::size_t>(da) / 64 + 1, nb = words_of(db);
  ArenaMark mark(ws.arena);
  uint64_t* q = gf2_take(ws.arena, na - nb + 1);
  uint64_t* scratch = gf2_take(ws.arena, gf2_divrem_scratch_words(na, nb));
  gf2_quo(q, gf2_words(a), na, gf2_words(b), nb, scratch, kernel);
  set_words(dest, q, na - nb + 1);
}

// A nonzero constant makes the gcd 1, and a zero operand gives back the other one, so gcd(0, 0) is
// 0. No scaling is needed at the end, since every nonzero polynomial over GF(2) is monic.
void Gf2Engine::poly_gcd(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b) {
  if (a->deg == 0) {
    if (gf2_words(a)[0] != 0) poly_set_constant(dest, 1);
    else poly_copy(dest, b);
    return;
  }
  if (b->deg == 0) {
    if (gf2_words(b)[0] != 0) poly_set_constant(dest, 1);
    else poly_copy(dest, a);
    return;
  }
  if (a->deg < 64 && b->deg < 64) {
    uint64_t x = gf2_words(a)[0], y = gf2_words(b)[0], q, r;
    // Euclid's algorithm; if x has the smaller degree, the first pass merely swaps the two. For
    // x^2 + 1 (5) and x + 1 (3) the remainder is 0 at once, leaving 3, that is x + 1.
    while (y != 0) {
      divide64(x, y, q, r);
      x = y;
      y = r;
    }
    set_u128(dest, x);
    return;
  }
  if (fits128(a) && fits128(b)) {
    u128 x = load128(a), y = load128(b), q, r;
    while (y != 0) {
      divide128(x, y, q, r);
      x = y;
      y = r;
    }
    set_u128(dest, x);
    return;
  }
  const std::size_t na = words_of(a->deg), nb = words_of(b->deg);
  ArenaMark mark(ws.arena);
  uint64_t* z = gf2_take(ws.arena, std::max(na, nb));
  uint64_t* scratch = gf2_take(ws.arena, gf2_gcd_scratch_words(na, nb));
  const std::size_t n = gf2_gcd(z, gf2_words(a), na, gf2_words(b), nb, scratch, kernel);
  set_words(dest, z, n);
}

void Gf2Engine::poly_pow(Gf2Block* result, const Gf2Block* base, uint32_t e) {
  power_plain(*this, result, base, e, max_degree);
}

void Gf2Engine::poly_powmod(Gf2Block* result, const Gf2Block* base, uint32_t e, const Modulus& M) {
  // The shared powering routine gets this engine as its arithmetic; the powmod term in arena_need
  // allows for two blocks beside one modular product or remainder.
  power_mod(*this, result, base, e, M);
}

}  // namespace kelbo
