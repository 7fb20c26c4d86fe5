// The arithmetic engine: one generic component over a multiplication policy
// (KaratsubaMul or PrimalFftMul), instantiated once for each. Every instance
// has its own static Workspace and constants; field_prime is shared.
//
// Operations take the destination first, write into its existing block,
// allocate nothing (only building a Modulus does) and leave their results
// trimmed. Each states the room its destination needs and what may alias.
#pragma once
#include <cstdint>

#include "field/field.hpp"
#include "field/poly_block.hpp"
#include "field/workspace.hpp"
#include "poly/add_sub.hpp"

namespace kelbo {

// A divisor g (degree m, monic wherever the program builds one) with v, the
// inverse of its reversal as a power series to precision q + 1, q = L - m,
// for dividends of degree up to L. L itself is recorded nowhere.
struct Modulus {
  Polynomial v;  // owned: capacity q + 1
  Polynomial g;  // shared with the caller
};

// Asks for g(h) mod f, f the polynomial of modulus. Owns nothing.
struct CompositionRequest {
  const Polynomial& g;
  const Polynomial& h;
  const Modulus& modulus;
};

template <class Mul>
struct Engine {
  static inline Workspace<Mul> ws{};
  static inline Polynomial zero{nullptr};
  static inline Polynomial one{nullptr};
  static inline Polynomial x{nullptr};

  // Sets up the constants and the workspace for polynomials of degree at most
  // D; false when the engine refuses D or the field (it has printed why).
  static bool workspace_init(uint32_t D);
  // Releases everything workspace_init made.
  static void workspace_release();

  // dest := a * b, trimmed; a and b are trimmed in place. KaratsubaMul: dest
  // differs from a and b and needs max(da + db, 2h + 2) + 1 slots, h =
  // max(da, db) / 2 (2D + 1 always suffices). PrimalFftMul: dest may be an
  // operand and needs da + db + 1 slots. Both operands of degree at most D.
  static void poly_mul(PolyBlock* dest, PolyBlock* a, PolyBlock* b);

  // The Modulus of g (degree m, trimmed) for dividends of degree up to L >= m.
  static Modulus modulus_build(const Polynomial& g, uint32_t L);
  // dest := a div g. deg a <= L; dest needs deg a - m + 1 slots (1 when
  // deg a < m) and may be a or quotient_reversed.
  static void poly_quotient_pre(PolyBlock* dest, PolyBlock* a, const Modulus& M);
  // dest := a mod g. deg a <= L; dest needs m slots for a trimmed a of degree
  // >= m, deg a + 1 otherwise; dest may be a.
  static void poly_rem_pre(PolyBlock* dest, PolyBlock* a, const Modulus& M);
  // dest := gcd(a, b), monic, except that gcd(0, b) = b and gcd(a, 0) = a for
  // a nonconstant a. a and b trimmed, degrees at most D; dest may be a or b and
  // needs max(deg a, deg b) + 1 slots.
  static void poly_gcd(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);

  // result := base^e. deg(base) * e <= D; result needs that + 1 slots and may
  // be base.
  static void poly_pow(PolyBlock* result, const PolyBlock* base, uint32_t e);
  // result := base^e mod f, f = M.g, M built for dividends up to 2 deg f;
  // deg base <= deg f; result needs deg f + 1 slots and may be base.
  static void poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M);
  // result := g(h) mod f by baby steps and giant steps over the powers of h.
  // deg h < deg f, deg g < m^2 with m = ceil_sqrt(deg f); result needs
  // max(deg f, 1) slots and may be g or h.
  static void poly_compose_mod(PolyBlock* result, const PolyBlock* g, const PolyBlock* h,
                               const Modulus& M);
  // The stages' one way to a composition.
  static void assign_composition(Polynomial& result, const CompositionRequest& request) {
    poly_compose_mod(result.get(), request.g.get(), request.h.get(), request.modulus);
  }
};

}  // namespace kelbo
