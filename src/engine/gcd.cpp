// The greatest common divisor: a plain remainder sequence below the
// crossover degree, the half-gcd from it on.
#include <utility>

#include "engine/arena_block.hpp"
#include "engine/engine.hpp"
#include "kernels/euclid_lanes.hpp"

namespace kelbo {

void Engine::poly_gcd(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  const uint32_t top = a->deg > b->deg ? a->deg : b->deg;
  if (top < gcd_half_crossover) poly_gcd_euclid(dest, a, b);
  else poly_gcd_half(dest, a, b, gcd_half_base);
}

namespace {

// r[j] := (s r[j + 1] + t u[j + 1]) mod p for j < len: in vector lanes, or
// one coefficient at a time, where each step's leading coefficient is ready
// sooner (euclid_lanes.hpp for the room both need). s r + t u is below
// 2 p^2 < 2^63.
void eliminate(const Field& F, const GfpKernels* lanes, uint32_t* r, const uint32_t* u, uint32_t len, uint32_t s,
               uint32_t t) {
  if (lanes) {
    lanes->euclid_eliminate(F, r, u, len, s, t);
    return;
  }
  for (uint32_t j = 0; j < len; ++j)
    r[j] = field_reduce(F, static_cast<uint64_t>(s) * r[j + 1] + static_cast<uint64_t>(t) * u[j + 1]);
}

// The remainder sequence by single elimination steps on nonconstant a and
// b, swapping roles when the dividend falls below the divisor. No step
// inverts anything: R := s R - r x^shift S with r and s the leading
// coefficients is R's remainder sequence up to a nonzero factor, which the
// monic result drops; the one inversion is the last. Both are kept reversed
// (leading coefficient at place 0), so the multiple of S lines up with R
// without a shift and a step moves R down by one place, which the vector
// lanes do in registers (euclid_lanes.hpp). Each buffer has room for the
// larger degree and eight more words, and S is zero past its degree as far
// as a step reads it.
void gcd_reversed(Engine& E, PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  const Field& F = E.field;
  const GfpKernels* lanes = E.kernels.euclid_eliminate && euclid_lanes_fit(F) ? &E.kernels : nullptr;
  ArenaMark mark(E.ws.arena);
  const uint32_t top = a->deg > b->deg ? a->deg : b->deg;
  const uint32_t room = top + 9;
  uint32_t* R = arena_take(E.ws.arena, room);
  uint32_t* S = arena_take(E.ws.arena, room);
  uint32_t* R_base = R;
  uint32_t* S_base = S;
  const PolyBlock* big = a->deg > b->deg ? a : b;
  const PolyBlock* small = a->deg > b->deg ? b : a;
  uint32_t dr = big->deg, ds = small->deg;
  for (uint32_t j = 0; j <= dr; ++j) R[j] = (*big)[dr - j];
  for (uint32_t j = 0; j <= ds; ++j) S[j] = (*small)[ds - j];
  for (uint32_t j = dr + 1; j < room; ++j) R[j] = 0;
  for (uint32_t j = ds + 1; j < room; ++j) S[j] = 0;
  bool zero = false;  // R is the zero polynomial
  while (ds > 0) {
    const GfpKernels* in_lanes = dr >= gcd_lanes_degree ? lanes : nullptr;
    // R[0] cancels; R's trailing words past dr are read as S's would be,
    // only into places past the new degree.
    const uint32_t sl = S[0], t = F.p - R[0];
    // The next step's leading coefficient: when it is nonzero and R stays
    // at least as long as S, both steps go in one pass (below).
    const uint32_t next = dr > ds ? field_reduce(F, uint64_t{sl} * R[1] + uint64_t{t} * S[1]) : 0;
    if (next != 0) {
      // R := s (s R - r S) - r' S over both places at once: s^2, -s r and
      // -r' times R and S, three products below 3 p^2 < 2^64 a coefficient.
      const uint32_t s2 = field_mul(F, sl, sl), sr = field_mul(F, sl, t), t2 = F.p - next;
      if (in_lanes) {
        in_lanes->euclid_eliminate2(F, R, S, dr - 1, s2, sr, t2);
      } else {
        for (uint32_t j = 0; j + 1 < dr; ++j)
          R[j] = field_reduce(F, uint64_t{s2} * R[j + 2] + uint64_t{sr} * S[j + 2] + uint64_t{t2} * S[j + 1]);
      }
      dr -= 2;
    } else {
      eliminate(F, in_lanes, R, S, dr, sl, t);
      --dr;
    }
    // A zero leading coefficient moves out by moving R's start: its room
    // past the degree stays as it was.
    while (R[0] == 0 && dr > 0) {
      ++R;
      --dr;
    }
    zero = dr == 0 && R[0] == 0;
    if (dr < ds || zero) {
      // S becomes the remainder: zero past its degree up to where the next
      // steps read (the larger degree is now the old S's).
      // Back at the start of its buffer, so that S's room holds the larger
      // degree (the old S's) and eight more words.
      for (uint32_t j = 0; j <= dr; ++j) R_base[j] = R[j];
      R = R_base;
      std::swap(R, S);
      std::swap(R_base, S_base);
      std::swap(dr, ds);
      for (uint32_t j = ds + 1; j < dr + 9; ++j) S[j] = 0;
      if (zero) break;
    }
  }
  if (!zero && ds == 0) {
    // The sequence ended on a nonzero constant.
    E.poly_set_constant(dest, 1);
    return;
  }
  // S is zero and R the last nonzero remainder.
  KELBO_ROOM(dest, dr + 1);
  const uint32_t t = field_inv(F, R[0]);
  uint32_t* dc = dest->coeffs();
  for (uint32_t i = 0; i <= dr; ++i) dc[i] = field_mul(F, R[dr - i], t);
  dest->deg = dr;
}

}  // namespace

void Engine::poly_gcd_euclid(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  if (a->deg == 0) {
    if ((*a)[0] != 0) poly_set_constant(dest, 1);
    else poly_copy(dest, b);
    return;
  }
  if (b->deg == 0) {
    if ((*b)[0] != 0) poly_set_constant(dest, 1);
    else poly_copy(dest, a);
    return;
  }
  gcd_reversed(*this, dest, a, b);
}

}  // namespace kelbo
