// The GF(2) engine: the operations the factoring stages use, on polynomials
// packed 64 coefficients to a word (bit i of word j is the coefficient of
// x^(64j+i)) in Gf2Block blocks, whose degree field counts bits. Only
// poly_import and poly_export see coefficients one per slot.
//
// The rules are those of the GF(p) engine: a light view of a read-only
// context and of a thread's workspace; destination first, operands
// untouched, results trimmed, temporaries from the arena. The unused bits of
// a top word are zero. Over GF(2) every nonzero polynomial is monic, squaring
// is linear, and the Frobenius map is a squaring, so its powers go by
// repeated squaring modulo f, or, where one power serves many applications,
// by composition with a table of powers of x^(2^k).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/arena_block.hpp"
#include "engine/poly_block.hpp"
#include "engine/split.hpp"
#include "engine/thread_pool.hpp"
#include "engine/view_share.hpp"
#include "engine/workspace.hpp"
#include "gf2/gf2_kernel.hpp"
#include "gf2/gf2_modulus.hpp"
#include "kernels/cpu.hpp"
#include "kernels/random.hpp"

namespace kelbo {

// The packed words of a block.
inline uint64_t* gf2_words(Gf2Block* b) { return b->coeffs(); }
inline const uint64_t* gf2_words(const Gf2Block* b) { return b->coeffs(); }

// What GF(2) factoring shares between threads: the kernel form with its
// crossovers, and the constants zero, one and x.
struct Gf2Context {
  CpuFeatures cpu;  // what the kernel was chosen from (none when it was given)
  Gf2Kernel kernel;
  const Gf2Block* zero = nullptr;
  const Gf2Block* one = nullptr;
  const Gf2Block* x = nullptr;

  Gf2Context() = default;
  Gf2Context(const Gf2Context&) = delete;
  Gf2Context& operator=(const Gf2Context&) = delete;

  alignas(8) uint32_t constant_words[3][block_words<uint64_t>(1)] = {};
};

// The context for the fastest form the processor runs.
std::unique_ptr<const Gf2Context> gf2_context_build(const CpuFeatures& cpu);
// The context of one given form (tests and benchmarks).
std::unique_ptr<const Gf2Context> gf2_context_build(const Gf2Kernel& kernel);

// A packed divisor g with its kept inverse, for dividends of degree up to L.
struct Gf2ModulusOf {
  Gf2Poly g;
  uint32_t L = 0;
  std::vector<uint64_t> storage;
  Gf2Modulus core;
};

// g -> g^(2^k) mod f: k squarings, or where tables pay (m > 0) the
// composition g(G), G = x^(2^k) mod f (gf2_engine_compose.cpp). The table
// holds T_i = G^i for i < m, then S^i for 1 <= i < r and S^r, S = G^m,
// each M.core.rw words.
struct Gf2Frobenius {
  uint32_t k = 0;
  uint32_t m = 0;
  uint32_t r = 0;
  std::vector<uint64_t> table;
};

// The factors H - h_k (k < l) of an interval product, kept in runs of
// `run` consecutive k: each run's product prod (Y - h_k) as a polynomial in
// Y over the ring modulo f, its coefficients below the leading 1 reduced
// modulo f (the coefficient of Y^i of run q in rows[q run + i], the last run
// shorter where run does not divide l; each row's block holds M.core.rw
// words, zero above its degree). The rows take the blocks of the h_k. run =
// 0: none kept, the products go factor by factor (gf2_engine_interval.cpp).
struct Gf2IntervalFactors {
  uint32_t run = 0;
  uint32_t l = 0;
  std::vector<Gf2Poly> rows;
};

struct Gf2Engine {
  using Poly = Gf2Poly;
  using Block = Gf2Block;
  using Modulus = Gf2ModulusOf;
  using Frobenius = Gf2Frobenius;
  using IntervalFactors = Gf2IntervalFactors;

  const Gf2Context& ctx;
  Workspace& ws;
  const Gf2Kernel& kernel;
  uint32_t max_degree;
  ThreadPool* pool = nullptr;  // where parts of one operation may go, or none
  unsigned helpers = 0;        // workers of the pool this polynomial may have
  const std::atomic<bool>* cancel = nullptr;  // the caller's flag, checked between steps

  // A view for polynomials of degree at most D; makes the workspace's arena
  // large enough for them.
  Gf2Engine(const Gf2Context& c, Workspace& w, uint32_t D, const ViewShare& share = {});
  Gf2Engine(const Gf2Engine&) = delete;
  Gf2Engine& operator=(const Gf2Engine&) = delete;

  static uint64_t arena_need(uint32_t D);

  ViewShare share() const { return {pool, helpers, cancel}; }
  // The arena the view's scratch blocks come from, for a scope (ArenaMark)
  // that gives them back.
  ScratchArena& scratch_arena() { return ws.arena; }
  // Throws Cancelled once the caller has asked the call to stop.
  void check_cancel() const { kelbo::check_cancel(cancel); }
  // Threads a split may use at most, this one included.
  unsigned split_width() const { return pool ? helpers + 1 : 1; }
  // part(i, engine) for every i < n, spread over idle workers of the pool
  // (split.hpp).
  template <class Part>
  void split(std::size_t n, Part&& part) {
    split_parts(*this, n, part);
  }

  uint32_t prime() const { return 2; }
  uint32_t inverse(uint32_t) const { return 1; }
  const Gf2Block* zero() const { return ctx.zero; }
  const Gf2Block* one() const { return ctx.one; }
  const Gf2Block* x() const { return ctx.x; }

  // Single polynomials; new blocks come from the workspace's pool.
  Gf2Poly poly_new(uint32_t d);
  Gf2Poly poly_clone(const Gf2Poly& a);
  Gf2Poly poly_constant(uint32_t c);
  void poly_copy(Gf2Block* dest, const Gf2Block* src);
  Gf2Block* scratch_block(uint32_t d);
  void poly_set_constant(Gf2Block* dest, uint32_t c);
  void poly_trim(Gf2Block* a);
  uint32_t poly_lead(const Gf2Block* a) const;
  void poly_scale(Gf2Block*, uint32_t) {}  // the only nonzero scalar is 1
  void poly_pth_root(Gf2Block* dest, const Gf2Block* a);
  uint32_t random_below(uint32_t n) { return kelbo::random_below(ws.rng, n); }
  void poly_random(Gf2Block* dest, uint32_t n);
  void poly_linear(Gf2Block* dest, uint32_t c);
  Gf2Poly poly_import(const PolyBlock* a);
  Polynomial poly_export(const Gf2Poly& a);
  // A copy on the heap, whose only handle may move to another thread.
  Gf2Poly poly_detach(const Gf2Poly& a);

  // Arithmetic, with the contracts of the GF(p) engine's operations of the
  // same names.
  void poly_add(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b);
  void poly_sub(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b) { poly_add(dest, a, b); }
  void poly_derivative(Gf2Block* dest, const Gf2Block* g);
  void poly_mul(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b);
  Modulus modulus_build(const Gf2Poly& g, uint32_t L);
  void poly_rem_pre(Gf2Block* dest, const Gf2Block* a, const Modulus& M);
  void poly_mulmod(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b, const Modulus& M);
  void poly_div_exact(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b);
  void poly_gcd(Gf2Block* dest, const Gf2Block* a, const Gf2Block* b);
  void poly_pow(Gf2Block* result, const Gf2Block* base, uint32_t e);
  void poly_powmod(Gf2Block* result, const Gf2Block* base, uint32_t e, const Modulus& M);
  Gf2Frobenius frobenius_prepare(const Gf2Poly& h, uint32_t k, const Modulus& M, uint32_t uses);
  void frobenius_apply(Gf2Block* result, const Gf2Block* g, const Gf2Frobenius& F, const Modulus& M);
  // The squarings of an application already share the threads: applications
  // never run side by side.
  bool frobenius_batches(const Gf2Frobenius&, const Modulus&) const { return false; }
  Gf2Frobenius frobenius_prepare_whole(const Gf2Poly& h, uint32_t k, const Modulus& M, uint32_t uses) {
    return frobenius_prepare(h, k, M, uses);
  }
  void frobenius_apply_here(Gf2Block* result, const Gf2Block* g, const Gf2Frobenius& F, const Modulus& M) {
    frobenius_apply(result, g, F, M);
  }
  // One application is k squarings modulo f, a product each (the stage's
  // plan counts them so even where a table composes instead).
  double frobenius_cost(uint32_t k, const Modulus&, uint32_t) const { return k; }
  // The factors H - h_k, k < l = h.size(), of interval products modulo f =
  // M.g, for about `uses` products, kept where that pays (run > 0): then
  // their rows take h's blocks and h is left empty.
  Gf2IntervalFactors interval_factors_prepare(std::vector<Gf2Poly>& h, uint32_t l, const Modulus& M, uint32_t uses);
  // I := prod (H - h_k) over k < K.l modulo f, for K with run > 0 and H
  // reduced.
  void interval_product_kept(Gf2Block* I, const Gf2Block* H, const Gf2IntervalFactors& K, const Modulus& M);
  // Arena words interval_product_kept takes for f of degree D.
  static uint64_t interval_kept_words(uint32_t D);
  // Arena words frobenius_apply takes by composition for f of degree D.
  static uint64_t frobenius_compose_words(uint32_t D);
  // Polynomials of degree below D a Frobenius table holds at most.
  static uint64_t frobenius_table_polys(uint32_t D);

 private:
  // dest := the words z[0 .. n) as a polynomial, trimmed.
  void set_words(Gf2Block* dest, const uint64_t* z, std::size_t n);
  // dest := v, a polynomial of degree below 128.
  void set_u128(Gf2Block* dest, unsigned __int128 v);
  // True where a product of na by nb words goes to several threads.
  bool product_splits(std::size_t na, std::size_t nb) const;
  // Arena words product_split and rem_split take at most for operands of n words.
  static uint64_t product_split_words(std::size_t n);
  // z := a b (na + nb words, disjoint from a and b), its parts on the pool's
  // threads (gf2_engine_split.cpp).
  void product_split(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb);
  // The same by Toom-3 (na >= nb, gf2_toom3_fits): five products on the threads.
  void product_split_toom3(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb);
  // z := a mod f for deg a < 2 deg f (na words; z gets M.core.rw words and may
  // equal a), its products split.
  void rem_split(uint64_t* z, const uint64_t* a, std::size_t na, const Modulus& M);
  // On words of M.core.rw (z of 2 rw words for a product): z := a b, z := a
  // mod f for deg a < 2 deg f (na words, z may equal a), each split where
  // that pays. The arena words they take at most, for a modulus of degree D.
  void product_words(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb);
  void rem_words(uint64_t* z, const uint64_t* a, std::size_t na, const Modulus& M);
  static uint64_t product_rem_words(uint32_t D);
  // e := the coefficients below the leading 1 of prod (Y + h_k) over k0 <= k
  // < k0 + d, reduced, M.core.rw words each.
  void run_product(uint64_t* e, const std::vector<Gf2Poly>& h, uint32_t k0, uint32_t d, const Modulus& M);
  // result := g(G) mod f by F's table.
  void frobenius_compose(Gf2Block* result, const Gf2Block* g, const Gf2Frobenius& F, const Modulus& M);
};

}  // namespace kelbo
