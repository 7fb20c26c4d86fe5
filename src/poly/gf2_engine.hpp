// The GF(2) engine: the operations the factoring stages use, on polynomials
// packed 64 coefficients to a word (bit i of word j is the coefficient of
// x^(64j+i)), carried in the same blocks and handles as everywhere else: a
// block's degree field is the degree in bits, and its slots hold the words,
// two slots to a word. Only poly_import and poly_export see coefficients one
// per slot.
//
// The rules are those of Engine<Mul>: destination first, operands untouched,
// results trimmed, temporaries from the arena. The unused bits of a top word
// are zero. Over GF(2) every nonzero polynomial is monic, squaring is linear,
// and the Frobenius map is a squaring, so its powers go by repeated squaring
// modulo f and no composition is needed.
#pragma once
#include <cstdint>
#include <vector>

#include "field/arena.hpp"
#include "field/field.hpp"
#include "field/poly_block.hpp"
#include "field/progress.hpp"
#include "field/random.hpp"
#include "poly/gf2_kernel.hpp"
#include "poly/gf2_modulus.hpp"

namespace kelbo {

// The packed words of a block.
inline uint64_t* gf2_words(PolyBlock* b) { return reinterpret_cast<uint64_t*>(b->coeffs()); }
inline const uint64_t* gf2_words(const PolyBlock* b) { return reinterpret_cast<const uint64_t*>(b->coeffs()); }

// A packed divisor g with its kept inverse, for dividends of degree up to L.
struct Gf2ModulusOf {
  Polynomial g = poly_new(0);
  uint32_t L = 0;
  std::vector<uint64_t> storage;
  Gf2Modulus core;
};

// g -> g^(2^k) mod f: k squarings.
struct Gf2Frobenius {
  uint32_t k = 0;
};

struct Gf2Workspace {
  ScratchArena arena;
  uint32_t max_degree = 0;
  bool ready = false;
};

struct Gf2Engine {
  using Modulus = Gf2ModulusOf;
  Field field = field_make(2);
  Gf2Kernel kernel = gf2_kernel_best();
  Random rng{};
  Gf2Workspace ws{};
  Polynomial zero, one, x;

  Gf2Engine();
  ~Gf2Engine();
  Gf2Engine(const Gf2Engine&) = delete;
  Gf2Engine& operator=(const Gf2Engine&) = delete;

  // Sets the workspace up for polynomials of degree at most D; false, with
  // "Degree %u needs more memory than this machine has!\n" printed, when the
  // machine cannot hold refusal_bytes (the caller's engine estimate, which is
  // larger than this engine's own need).
  bool workspace_init(uint32_t D, uint64_t refusal_bytes);
  void workspace_release();
  static uint64_t arena_need(uint32_t D);

  // Single polynomials.
  Polynomial poly_new(uint32_t d);
  Polynomial poly_clone(const Polynomial& a);
  void poly_copy(PolyBlock* dest, const PolyBlock* src);
  void poly_set_constant(PolyBlock* dest, uint32_t c);
  void poly_trim(PolyBlock* a);
  uint32_t poly_lead(const PolyBlock* a) const;
  void poly_scale(PolyBlock*, uint32_t) {}  // the only nonzero scalar is 1
  void poly_pth_root(PolyBlock* dest, const PolyBlock* a);
  void poly_random(PolyBlock* dest, uint32_t n);
  void poly_linear(PolyBlock* dest, uint32_t c);
  Polynomial poly_import(const Polynomial& a);
  Polynomial poly_export(const Polynomial& a);

  // Arithmetic, with the contracts of Engine<Mul>'s operations of the same
  // names.
  void poly_add(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);
  void poly_sub(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) { poly_add(dest, a, b); }
  void poly_derivative(PolyBlock* dest, const PolyBlock* g);
  void poly_mul(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);
  Modulus modulus_build(const Polynomial& g, uint32_t L);
  void poly_rem_pre(PolyBlock* dest, const PolyBlock* a, const Modulus& M);
  void poly_mulmod(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b, const Modulus& M);
  void poly_div_exact(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);
  void poly_gcd(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);
  void poly_pow(PolyBlock* result, const PolyBlock* base, uint32_t e);
  void poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M);
  Gf2Frobenius frobenius_prepare(const Polynomial& h, uint32_t k, const Modulus& M, uint32_t uses);
  void frobenius_apply(PolyBlock* result, const PolyBlock* g, const Gf2Frobenius& F, const Modulus& M);

 private:
  // dest := the words z[0 .. n) as a polynomial, trimmed.
  void set_words(PolyBlock* dest, const uint64_t* z, std::size_t n);
  // dest := v, a polynomial of degree below 128.
  void set_u128(PolyBlock* dest, unsigned __int128 v);
};

}  // namespace kelbo
