// The GF(p) engine: the operations the factoring stages use, on polynomials
// of one coefficient per slot. An Engine is a light view of a read-only
// Context (field, kernels, transform tables, constants), which threads share,
// and of a Workspace (arena, pool, random generator), which belongs to the
// thread that uses the view.
//
// Operations take the destination first, write into its existing block,
// leave their results trimmed, never change an operand, and allocate nothing:
// temporaries come from the arena (only building a Modulus, a kept factor or
// a composition table allocates). Each states the room its destination needs
// and what may alias. Operands have degree at most D, the degree the view was
// made for, and quotients have degree at most D.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/add_sub.hpp"
#include "engine/arena_block.hpp"
#include "engine/context.hpp"
#include "engine/interval_runs.hpp"
#include "engine/modulus_transforms.hpp"
#include "engine/poly_block.hpp"
#include "engine/split.hpp"
#include "engine/thread_pool.hpp"
#include "engine/unfilled_allocator.hpp"
#include "engine/view_share.hpp"
#include "engine/workspace.hpp"
#include "kernels/field.hpp"
#include "kernels/random.hpp"
#include "kernels/transform_team.hpp"

namespace kelbo {

// poly_gcd takes the half-gcd when the larger degree is at least this, and
// the half-gcd takes plain division steps below gcd_half_base (both measured
// by bench/gcd_bench.cpp: the remainder sequence, free of inversions, two
// steps a pass and in vector lanes, is ahead of the half-gcd on random pairs
// up to 400 over GF(3), GF(65521) and GF(2^31 - 1), by 1.15 to 1.4 times at
// 300 (the half-gcd's own steps free of inversions too), level near 450;
// but with the half-gcd from 700 the peer benchmark's mult-p65521-n1000,
// whose distinct-degree gcds have large common factors, took 1.04 times as
// long as with it from 250, and from 450 mult-p3-n3000 took 1.07 times the
// instructions. Bases of 128 to 192 are best over GF(3) and GF(65521), 64
// to 96 over GF(2^31 - 1) (1.05 to 1.1 times faster there at 1000 to 3000).
inline constexpr uint32_t gcd_half_crossover = 250;
inline constexpr uint32_t gcd_half_base = 128;
// Euclid's steps on a remainder of at least this degree go in vector lanes
// where the field fits them (bench/gcd_bench.cpp: a step in lanes takes
// longer to give the next leading coefficient, and pays from about this
// degree).
inline constexpr uint32_t gcd_lanes_degree = 24;

// A divisor g of degree m >= 1 (trimmed, monic wherever the program builds
// one), owned by the Modulus, with v, the inverse of its reversal as a power
// series to precision q + 1, q = L - m, for dividends of degree up to L.
// What makes its remainders fast belongs to the method that uses it: a short
// divisor keeps the rows x^(m+i) mod g, i <= m - 2, which reduce a product of
// two reduced polynomials by one matrix-vector product (rem_table.hpp); a long
// one, where the transform pays, the spectra of ModulusSpectra.
struct Modulus {
  Polynomial g;
  Polynomial v;
  uint32_t L;
  std::vector<uint32_t> powers;  // m - 1 rows of m coefficients, or empty
  ModulusSpectra spectra;
};

// The powers of an inner polynomial h modulo f, built once and used by every
// composition g(h) mod f with that h and f: m rows of n = deg f coefficients
// (in the strips of comp_combine.hpp; 16-bit words where the field's residues
// fit them, comp_rows16, else 32-bit) and h^m mod f, also kept as the factor
// of the Horner steps. Building allocates; using it allocates nothing.
struct CompositionTable {
  uint32_t n = 0;
  uint32_t m = 0;
  // Every word written by comp_table_build, in one of the two (the other
  // stays empty).
  std::vector<uint32_t, UnfilledAllocator<uint32_t>> rows;
  std::vector<uint16_t, UnfilledAllocator<uint16_t>> rows16;
  Polynomial hm{nullptr};  // no block until comp_table_build makes one
  KeptFactor hm_kept;
  // With threads: the groups go in chunks of `chunk` groups, each summed by
  // Horner's rule on its own; chunk c > 0's sum is multiplied by leaps[c -
  // 1] = h^(m chunk c) mod f, and the sums are added.
  uint32_t chunk = 0;
  std::vector<KeptFactor> leaps;
};

// g -> g^(p^k) mod f, the k-th power of the Frobenius map modulo f, which is
// g(h) mod f for h = x^(p^k) mod f: k successive p-th powers, or a composition
// through the table of h, whichever costs less (frobenius.cpp).
struct FrobeniusPower {
  uint32_t k = 0;
  bool by_powering = false;
  CompositionTable table;  // when composing
};

struct Engine {
  using Poly = Polynomial;
  using Block = PolyBlock;
  using Modulus = kelbo::Modulus;
  using Frobenius = FrobeniusPower;
  using IntervalFactors = IntervalRuns;

  const Context& ctx;
  Workspace& ws;
  const Field& field;
  const GfpKernels& kernels;  // the context's, chosen once for the processor
  uint32_t max_degree;  // D: the largest degree of an operand
  ThreadPool* pool = nullptr;  // where parts of one operation may go, or none
  unsigned helpers = 0;        // workers of the pool this polynomial may have
  const std::atomic<bool>* cancel = nullptr;  // the caller's flag, checked between steps
  bool interval_runs = true;                  // runs of interval factors allowed (ViewShare)
  const std::atomic<bool>* enough = nullptr;  // set once the work under way is not needed (ViewShare)

  // A view for polynomials of degree at most D <= ctx.max_degree; makes the
  // workspace's arena large enough for them.
  Engine(const Context& c, Workspace& w, uint32_t D, const ViewShare& share = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Arena words that every operation on degree D fits in, in 64 bits for any
  // 32-bit D; with `interval_runs`, those of the interval runs too.
  static uint64_t arena_need(uint32_t D, bool interval_runs = true);

  ViewShare share() const { return {pool, helpers, cancel, interval_runs, enough}; }
  // The arena the view's scratch blocks come from, for a scope (ArenaMark)
  // that gives them back.
  ScratchArena& scratch_arena() { return ws.arena; }
  // Throws Cancelled once the caller has asked the call to stop, or once the
  // work under way is not needed (enough).
  void check_cancel() const {
    kelbo::check_cancel(cancel);
    kelbo::check_cancel(enough);
  }
  // Threads a split may use at most, this one included.
  unsigned split_width() const { return pool ? helpers + 1 : 1; }
  // The pool's idle workers as a team for the transforms of one product
  // (transform_team.hpp), or none without helpers.
  const TransformTeam* transform_team();
  // part(i, engine) for every i < n, spread over idle workers of the pool
  // (split.hpp).
  template <class Part>
  void split(std::size_t n, Part&& part) {
    split_parts(*this, n, part);
  }
  // Words held outside the arena by one Modulus of degree at most D (divisor,
  // inverse, table of powers or kept spectra) and by one Frobenius table at
  // degree D over GF(p).
  static uint64_t modulus_words(uint32_t D);
  static uint64_t frobenius_table_words(uint32_t p, uint32_t D);

  uint32_t prime() const { return field.p; }
  uint32_t inverse(uint32_t a) const { return field_inv(field, a); }
  const PolyBlock* zero() const { return ctx.zero; }
  const PolyBlock* one() const { return ctx.one; }
  const PolyBlock* x() const { return ctx.x; }

  // Sums, differences and derivatives (dest may be an operand; room as for
  // the free functions of add_sub.hpp).
  void poly_add(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) { kelbo::poly_add(field, dest, a, b); }
  void poly_sub(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) { kelbo::poly_sub(field, dest, a, b); }
  void poly_derivative(PolyBlock* dest, const PolyBlock* g) { kelbo::poly_derivative(field, dest, g); }

  // z := a * b for la, lb >= 1 coefficients, la, lb <= D + 1, by the method
  // the dispatcher picks for the sizes. z gets la + lb - 1 coefficients and
  // overlaps neither operand.
  void mul_spans(uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb);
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
  // The same with the spectrum's storage from the workspace's stash, for a
  // factor an operation keeps for its own length: no allocation and no fresh
  // pages each time. factor_return gives the storage back.
  KeptFactor factor_keep_stashed(const PolyBlock* b, uint32_t other_len);
  void factor_return(KeptFactor& B);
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
  // The table of the powers of h (deg h < deg f = n) modulo f = M.g with m
  // baby steps (1 <= m), and one composition through it: result := g(h) mod f
  // for deg g < m * ceil(n / m) (any degree works: every group is used);
  // result needs max(n, 1) slots and may be g. With a pool, large tables are
  // built and used in parallel parts (compose.cpp).
  // Without `spread` the table serves only compositions on one thread
  // (poly_compose_table_here): it takes no leaps between chunks.
  CompositionTable comp_table_build(const Polynomial& h, const Modulus& M, uint32_t m, bool spread = true);
  void poly_compose_table(PolyBlock* result, const PolyBlock* g, const CompositionTable& T, const Modulus& M);
  // The same on this thread alone, whatever the pool (for the parts of a
  // split that each make a whole composition).
  void poly_compose_table_here(PolyBlock* result, const PolyBlock* g, const CompositionTable& T, const Modulus& M);
  // The k-th power of the Frobenius map modulo f = M.g for h = x^(p^k) mod f,
  // prepared for `uses` applications, and one application: result :=
  // g^(p^k) mod f (deg g < deg f; result needs deg f slots and may be g).
  FrobeniusPower frobenius_prepare(const Polynomial& h, uint32_t k, const Modulus& M, uint32_t uses);
  void frobenius_apply(PolyBlock* result, const PolyBlock* g, const FrobeniusPower& F, const Modulus& M);
  // Whether applications of F pay to run side by side, one whole application
  // on each thread of a split (frobenius_apply_here), rather than each spread
  // over the threads: when F composes, from comp_split_degree on, and there
  // are threads to share (the stages say up to which degree their steps
  // run so).
  bool frobenius_batches(const FrobeniusPower& F, const Modulus& M) const;
  // One application of F on this thread alone, for the parts of a split.
  void frobenius_apply_here(PolyBlock* result, const PolyBlock* g, const FrobeniusPower& F, const Modulus& M);
  // F prepared for applications side by side alone, where frobenius_batches
  // holds: powering or composing as frobenius_prepare chooses, a table of
  // comp_steps_whole baby steps without leaps between chunks. The caller
  // holds no other table meanwhile (the memory estimate counts two).
  FrobeniusPower frobenius_prepare_whole(const Polynomial& h, uint32_t k, const Modulus& M, uint32_t uses);
  // What one application of the k-th power prepared for `uses` applications
  // costs, in products modulo f of the same degree.
  double frobenius_cost(uint32_t k, const Modulus& M, uint32_t uses) const;

  // The factors H - h_k, k < l = h.size(), of interval products modulo f =
  // M.g, kept in runs for about `uses` products where that pays (run > 0);
  // h is left as it is. Allocates the runs' rows and transform set.
  IntervalRuns interval_factors_prepare(std::vector<Polynomial>& h, uint32_t l, const Modulus& M, uint32_t uses);
  // What one interval product of l factors costs for about `uses` products,
  // in products modulo f (the runs' coefficients shared out among them):
  // l factor by factor, less where runs pay.
  double interval_product_cost(uint32_t l, const Modulus& M, uint32_t uses) const;
  // The same kept in runs of c factors (2 <= c <= interval_run_max, deg f =
  // M.g->deg from interval_runs_degree on, within the view's degree), whether
  // or not that pays.
  IntervalRuns interval_runs_build(const std::vector<Polynomial>& h, uint32_t l, const Modulus& M, uint32_t c);
  // I := prod (H - h_k) over k < K.l modulo f, for K with run > 0 and H
  // reduced modulo f; I needs deg f slots.
  void interval_product_kept(PolyBlock* I, const PolyBlock* H, const IntervalRuns& K, const Modulus& M);
  // Arena words interval_factors_prepare and interval_product_kept take at
  // degree D, given what a product modulo f takes there.
  static uint64_t interval_runs_arena_words(uint32_t D, uint64_t mulmod_words);
  // Words a kept IntervalRuns holds at degree D over GF(p) (rows of up to 2
  // ceil(sqrt(D / 2)) factors, and the set).
  static uint64_t interval_runs_words(uint32_t p, uint32_t D);

  // What the stages do with single polynomials, here so that an engine with
  // another representation can do it its own way. New blocks come from the
  // workspace's pool.
  Polynomial poly_new(uint32_t d) { return kelbo::poly_new(d, &ws.pool); }
  Polynomial poly_clone(const Polynomial& a) { return kelbo::poly_clone(a, &ws.pool); }
  Polynomial poly_constant(uint32_t c) {
    Polynomial a = poly_new(0);
    a[0] = c;
    return a;
  }
  void poly_copy(PolyBlock* dest, const PolyBlock* src) { kelbo::poly_copy(dest, src); }
  // A block of the arena with room for degree d, holding zero.
  PolyBlock* scratch_block(uint32_t d) { return arena_block(ws.arena, uint64_t{d} + 1); }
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
  // A value in [0, n) from the workspace's generator.
  uint32_t random_below(uint32_t n) { return kelbo::random_below(ws.rng, n); }
  // dest := a polynomial of degree below n >= 1 with coefficients from the
  // generator, trimmed; dest needs n slots.
  void poly_random(PolyBlock* dest, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) (*dest)[i] = kelbo::random_below(ws.rng, field.p);
    dest->deg = n - 1;
    kelbo::poly_trim(dest);
  }
  // dest := x + c; dest needs 2 slots.
  void poly_linear(PolyBlock* dest, uint32_t c) {
    dest->deg = 1;
    (*dest)[0] = c;
    (*dest)[1] = 1;
  }

 private:
  TransformTeam team_;
  // The run length the cost model takes (0: factor by factor) and the cost
  // of an interval product with it, in products modulo f.
  struct RunsChoice {
    uint32_t run;
    double cost;
  };
  RunsChoice interval_runs_choice(uint32_t l, const Modulus& M, uint32_t uses) const;
  // e[0 .. d) := the coefficients below the leading 1 of prod (Y - h_k), k0
  // <= k < k0 + d, reduced modulo f, by halving (interval_runs.cpp); with
  // `keep`, each goes through e[0] into keep's rows k0 .. k0 + d - 1.
  void run_coefficients(PolyBlock* const* e, const std::vector<Polynomial>& h, uint32_t k0, uint32_t d,
                        const Modulus& M, const IntervalRuns& K, IntervalRuns* keep = nullptr);

 public:
  // A polynomial of one coefficient per slot in this engine's form (a new
  // block of the pool), and back.
  Polynomial poly_import(const PolyBlock* a) { return kelbo::poly_clone(a, &ws.pool); }
  // A copy on the heap, whose only handle may move to another thread.
  Polynomial poly_detach(const Polynomial& a) { return kelbo::poly_clone(a); }
  Polynomial poly_export(const Polynomial& a) { return a; }
};

}  // namespace kelbo
