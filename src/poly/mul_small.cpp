#include "poly/mul_small.hpp"

#include <utility>

#include "field/field.hpp"
#include "poly/add_sub.hpp"

namespace kelbo {
namespace {

// Coefficient K of S * L (degrees s <= l): the sum of L[j] * S[K - j] over the
// admissible j in increasing order. Each product is reduced on its own; the at
// most six reduced products are summed in 64 bits and reduced once, which
// gives the same residue as adding them one by one modulo p.
template <int s, int l, int K, int... J>
inline uint32_t column(const uint32_t* S, const uint32_t* L, std::integer_sequence<int, J...>) {
  constexpr int lo = K - s > 0 ? K - s : 0;
  uint64_t sum = (0 + ... + static_cast<uint64_t>(field_mul(L[lo + J], S[K - lo - J])));
  return field_reduce(sum);
}

template <int s, int l, int K>
inline uint32_t column(const uint32_t* S, const uint32_t* L) {
  constexpr int lo = K - s > 0 ? K - s : 0;
  constexpr int hi = K < l ? K : l;
  return column<s, l, K>(S, L, std::make_integer_sequence<int, hi - lo + 1>{});
}

template <int s, int l, int... K>
inline void columns(uint32_t* d, const uint32_t* S, const uint32_t* L, std::integer_sequence<int, K...>) {
  ((d[K] = column<s, l, K>(S, L)), ...);
}

// One kernel case: all s + l + 1 coefficients, no loops and no tests.
template <int s, int l>
void kernel_case(PolyBlock* dest, const PolyBlock* S, const PolyBlock* L) {
  dest->deg = s + l;  // both leading coefficients are nonzero and p is prime
  columns<s, l>(dest->coeffs(), S->coeffs(), L->coeffs(), std::make_integer_sequence<int, s + l + 1>{});
}

using KernelCase = void (*)(PolyBlock*, const PolyBlock*, const PolyBlock*);

// Entry 12 s + l; pairs with s > l cannot occur and lead, like (0, 0), to the
// product of two constants.
template <int i>
constexpr KernelCase kernel_entry() {
  constexpr int s = i / 12, l = i % 12;
  if constexpr (s > l) {
    return &kernel_case<0, 0>;
  } else {
    return &kernel_case<s, l>;
  }
}

template <int... I>
constexpr auto make_table(std::integer_sequence<int, I...>) {
  struct Table {
    KernelCase entry[sizeof...(I)];
  };
  return Table{{kernel_entry<I>()...}};
}

constexpr auto kernel_table = make_table(std::make_integer_sequence<int, 72>{});

}  // namespace

void poly_mul_small(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  const PolyBlock* S = a;
  const PolyBlock* L = b;
  if (b->deg < a->deg) std::swap(S, L);
  KELBO_ROOM(dest, a->deg + b->deg + 1);
  kernel_table.entry[12 * S->deg + L->deg](dest, S, L);
}

bool poly_mul_small_cases(PolyBlock* dest, PolyBlock* a, PolyBlock* b, PolyBlock* aside) {
  poly_trim(a);
  poly_trim(b);
  if (poly_is_zero(a) || poly_is_zero(b)) {
    poly_set_constant(dest, 0);
    return true;
  }
  if (!poly_mul_small_fits(a->deg, b->deg)) return false;
  if (aside && (dest == a || dest == b)) {
    poly_mul_small(aside, a, b);
    poly_copy(dest, aside);
  } else {
    poly_mul_small(dest, a, b);
  }
  return true;
}

}  // namespace kelbo
