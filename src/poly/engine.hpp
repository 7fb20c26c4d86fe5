// The arithmetic engine: one generic component over a multiplication policy
// (KaratsubaMul or PrimalFftMul), instantiated once for each. An engine is a
// value: it owns its field, its workspace (the scratch arena and the policy's
// tables), the constants zero, one and x and its random generator, so that
// two engines never share mutable state.
//
// Operations take the destination first, write into its existing block,
// leave their results trimmed, never change an operand, and allocate nothing:
// temporaries come from the arena (only building a Modulus allocates). Each
// states the room its destination needs and what may alias. Operands have
// degree at most D, the degree the workspace was made for, and quotients have
// degree at most D.
#pragma once
#include <cstdint>
#include <vector>

#include "field/arena.hpp"
#include "field/field.hpp"
#include "field/kernels.hpp"
#include "field/poly_block.hpp"
#include "field/progress.hpp"
#include "field/random.hpp"
#include "poly/add_sub.hpp"

namespace kelbo {

// poly_gcd takes the half-gcd when the larger degree is at least this, and
// the half-gcd takes plain division steps below gcd_half_base (both measured
// by bench/gcd_bench.cpp).
inline constexpr uint32_t gcd_half_crossover = 40;
inline constexpr uint32_t gcd_half_base = 128;

// A divisor g of degree m >= 1 (trimmed, monic wherever the program builds
// one), owned by the Modulus, with v, the inverse of its reversal as a power
// series to precision q + 1, q = L - m, for dividends of degree up to L.
// Where the policy's transforms pay, it also keeps the spectra that make a
// remainder of a dividend of degree up to m + fast_q cost two transform-domain
// products (see the policy); `spectra` is empty otherwise. A short divisor
// keeps instead the rows x^(m+i) mod g, i <= m - 2, which reduce a product of
// two reduced polynomials by one matrix-vector product (rem_table.hpp).
struct Modulus {
  Polynomial g;
  Polynomial v;
  uint32_t L;
  std::vector<uint32_t> powers;  // m - 1 rows of m coefficients, or empty
  std::vector<uint32_t> spectra;
  uint32_t fast_q = 0;  // the longest quotient the spectra serve
  uint32_t primes = 0;  // transform primes of each spectrum
  uint64_t n1 = 0;      // length of the quotient's spectrum
  uint64_t n2 = 0;      // length of the divisor's spectrum
};

// A fixed factor b of many products, with its spectrum kept where the
// policy's transform pays for products with operands of up to other_len
// coefficients; `spectrum` is empty otherwise and the products go the plain
// way.
struct KeptFactor {
  Polynomial b = poly_new(0);
  std::vector<uint32_t> spectrum;
  uint64_t N = 0;         // the spectrum's length
  uint32_t primes = 0;    // its transform primes
  uint32_t other_len = 0; // the longest other operand it serves
};

// The powers of an inner polynomial h modulo f, built once and used by every
// composition g(h) mod f with that h and f: m rows of n = deg f coefficients
// and h^m mod f, also kept as the factor of the Horner steps. Building
// allocates; using it allocates nothing (compose.hpp).
struct CompositionTable {
  uint32_t n = 0;
  uint32_t m = 0;
  std::vector<uint32_t> rows;
  Polynomial hm = poly_new(0);
  KeptFactor hm_kept;
};

// g -> g^(p^k) mod f, the k-th power of the Frobenius map modulo f, which is
// g(h) mod f for h = x^(p^k) mod f: k successive p-th powers, or a composition
// through the table of h, whichever costs less (frobenius.hpp).
struct FrobeniusPower {
  uint32_t k = 0;
  bool by_powering = false;
  CompositionTable table;  // when composing
};

// Asks for g(h) mod f, f the polynomial of modulus, through the table of
// powers of h when the caller has built one for (h, f). Owns nothing.
struct CompositionRequest {
  const Polynomial& g;
  const Polynomial& h;
  const Modulus& modulus;
  const CompositionTable* table = nullptr;
};

// The engine's scratch: the arena every operation takes its temporaries from
// and the policy's own tables (the transform's roots and buffers), both made
// for a maximum degree D.
template <class Mul>
struct Workspace {
  ScratchArena arena;
  typename Mul::Tables tables{};
  uint32_t max_degree = 0;
  bool ready = false;
};

template <class Mul>
struct Engine {
  using Policy = Mul;
  Field field{};
  Kernels kernels = kernels_detect();
  Random rng{};
  Workspace<Mul> ws{};
  Polynomial zero, one, x;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Makes F the engine's field and sets the workspace up for polynomials of
  // degree at most D; false when the policy or the machine's memory refuses D
  // or the field (it has printed why). The "-vv" set-up note goes to sink.
  bool workspace_init(const Field& F, uint32_t D, const Progress& sink);
  // Ends the polynomial the workspace was made for; its storage may serve the
  // next one.
  void workspace_release();
  // Arena words that every operation on degree D fits in, and the bytes
  // factoring a polynomial of degree D holds at its peak (workspace, tables,
  // the stages' own polynomials, moduli and Frobenius tables), both in 64
  // bits for any 32-bit D.
  static uint64_t arena_need(uint32_t D);
  static uint64_t factoring_bytes(const Field& F, uint32_t D);

  // Sums, differences and derivatives (dest may be an operand; room as for
  // the free functions of add_sub.hpp).
  void poly_add(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) { kelbo::poly_add(field, dest, a, b); }
  void poly_sub(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) { kelbo::poly_sub(field, dest, a, b); }
  void poly_derivative(PolyBlock* dest, const PolyBlock* g) { kelbo::poly_derivative(field, dest, g); }

  // z := a * b for la, lb >= 1 coefficients, la, lb <= D + 1, by the method
  // the policy picks for the sizes. z gets la + lb - 1 coefficients and
  // overlaps neither operand.
  void mul_spans(uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
    Mul::product(*this, z, a, la, b, lb);
  }
  // dest := a * b, trimmed. dest needs deg a + deg b + 1 slots (of the trimmed
  // degrees; 1 when an operand is zero) and may be a or b.
  void poly_mul(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);

  // The Modulus of g (degree m >= 1, trimmed) for dividends of degree up to
  // L, m <= L <= m + D.
  Modulus modulus_build(const Polynomial& g, uint32_t L);
  // dest := a div g. deg a <= L; dest needs deg a - m + 1 slots (1 when
  // deg a < m) and may be a.
  void poly_quotient_pre(PolyBlock* dest, const PolyBlock* a, const Modulus& M);
  // dest := a mod g, trimmed. deg a <= L; dest needs min(deg a, m - 1) + 1
  // slots and may be a.
  void poly_rem_pre(PolyBlock* dest, const PolyBlock* a, const Modulus& M);
  // dest := a * b mod g. deg a + deg b <= L; dest needs m slots and may be a or b.
  void poly_mulmod(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b, const Modulus& M);
  // b kept as a factor of products with operands of up to other_len
  // coefficients (deg b, other_len <= D + 1). Allocates its spectrum.
  KeptFactor factor_keep(const PolyBlock* b, uint32_t other_len);
  // dest := a * B.b mod g, as poly_mulmod; a has at most B.other_len
  // coefficients.
  void poly_mulmod_kept(PolyBlock* dest, const PolyBlock* a, const KeptFactor& B, const Modulus& M);
  // dest := a / b for a b that divides a exactly (b nonzero, trimmed; deg a -
  // deg b <= D). dest needs deg a - deg b + 1 slots and may be a or b.
  void poly_div_exact(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);
  // dest := gcd(a, b), monic, except that gcd(0, b) = b and gcd(a, 0) = a for
  // a nonconstant a. a and b trimmed; dest may be a or b and needs
  // max(deg a, deg b) + 1 slots. By poly_gcd_euclid below degree
  // gcd_half_crossover, by poly_gcd_half from it on.
  void poly_gcd(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);
  // The same gcd by single elimination steps, O(n^2); room and aliasing as
  // for poly_gcd.
  void poly_gcd_euclid(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);
  // The same gcd by the half-gcd, O(M(n) log n), with plain division steps
  // for the stretches of degree below base; room and aliasing as for poly_gcd.
  void poly_gcd_half(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b, uint32_t base);

  // result := base^e. deg(base) * e <= D; result needs that + 1 slots and may
  // be base.
  void poly_pow(PolyBlock* result, const PolyBlock* base, uint32_t e);
  // result := base^e mod f, f = M.g, M built for dividends up to 2 deg f - 2;
  // deg base <= deg f; result needs deg f + 1 slots and may be base.
  void poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M);
  // result := g(h) mod f by baby steps and giant steps over the powers of h.
  // deg h < deg f, deg g < m^2 with m = ceil_sqrt(deg f); M built for
  // dividends up to 2 deg f - 2; result needs max(deg f, 1) slots and may be g
  // or h.
  void poly_compose_mod(PolyBlock* result, const PolyBlock* g, const PolyBlock* h, const Modulus& M);
  // The stages' one way to a composition.
  void assign_composition(Polynomial& result, const CompositionRequest& request);
  // The k-th power of the Frobenius map modulo f = M.g for h = x^(p^k) mod f,
  // prepared for `uses` applications, and one application: result :=
  // g^(p^k) mod f (deg g < deg f; result needs deg f slots and may be g).
  FrobeniusPower frobenius_prepare(const Polynomial& h, uint32_t k, const Modulus& M, uint32_t uses);
  void frobenius_apply(PolyBlock* result, const PolyBlock* g, const FrobeniusPower& F, const Modulus& M);

  // What the stages do with single polynomials, here so that an engine with
  // another representation can do it its own way. The blocks hold
  // coefficients one per slot.
  Polynomial poly_new(uint32_t d) { return kelbo::poly_new(d); }
  Polynomial poly_clone(const Polynomial& a) { return kelbo::poly_clone(a); }
  void poly_copy(PolyBlock* dest, const PolyBlock* src) { kelbo::poly_copy(dest, src); }
  void poly_set_constant(PolyBlock* dest, uint32_t c) { kelbo::poly_set_constant(dest, c); }
  void poly_trim(PolyBlock* a) { kelbo::poly_trim(a); }
  // The coefficient at the recorded degree.
  uint32_t poly_lead(const PolyBlock* a) const { return (*a)[a->deg]; }
  // Every coefficient times c.
  void poly_scale(PolyBlock* a, uint32_t c) {
    for (uint32_t i = 0; i <= a->deg; ++i) (*a)[i] = field_mul(field, (*a)[i], c);
  }
  // dest := the p-th root of a, a p-th power (its coefficients at multiples of
  // p); dest may be a.
  void poly_pth_root(PolyBlock* dest, const PolyBlock* a) {
    const uint32_t p = field.p, d = a->deg / p;
    for (uint32_t i = 0; i <= d; ++i) (*dest)[i] = (*a)[static_cast<std::size_t>(i) * p];
    dest->deg = d;
  }
  // dest := a polynomial of degree below n >= 1 with coefficients from the
  // engine's generator, trimmed; dest needs n slots.
  void poly_random(PolyBlock* dest, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) (*dest)[i] = random_below(rng, field.p);
    dest->deg = n - 1;
    kelbo::poly_trim(dest);
  }
  // dest := x + c; dest needs 2 slots.
  void poly_linear(PolyBlock* dest, uint32_t c) {
    dest->deg = 1;
    (*dest)[0] = c;
    (*dest)[1] = 1;
  }
  // A polynomial of one coefficient per slot in this engine's form, and back.
  Polynomial poly_import(const Polynomial& a) { return kelbo::poly_clone(a); }
  Polynomial poly_export(const Polynomial& a) { return a; }
};

}  // namespace kelbo
