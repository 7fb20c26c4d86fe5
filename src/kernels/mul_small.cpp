#include "kernels/mul_small.hpp"

#include <utility>

namespace kelbo {
namespace {

// Coefficient K of S * L (degrees s <= l): the sum of L[j] * S[K - j] over the
// admissible j in increasing order. Each product is reduced on its own; the at
// most six reduced products are summed in 64 bits and reduced once, which
// gives the same residue as adding them one by one modulo p.
template <int s, int l, int K, int... J>
inline uint32_t column(const Field& F, const uint32_t* S, const uint32_t* L, std::integer_sequence<int, J...>) {
  constexpr int lo = K - s > 0 ? K - s : 0;
  uint64_t sum = (0 + ... + static_cast<uint64_t>(field_mul(F, L[lo + J], S[K - lo - J])));
  return field_reduce(F, sum);
}

template <int s, int l, int K>
inline uint32_t column(const Field& F, const uint32_t* S, const uint32_t* L) {
  constexpr int lo = K - s > 0 ? K - s : 0;
  constexpr int hi = K < l ? K : l;
  return column<s, l, K>(F, S, L, std::make_integer_sequence<int, hi - lo + 1>{});
}

template <int s, int l, int... K>
inline void columns(const Field& F, uint32_t* z, const uint32_t* S, const uint32_t* L,
                    std::integer_sequence<int, K...>) {
  ((z[K] = column<s, l, K>(F, S, L)), ...);
}

// One kernel case: all s + l + 1 coefficients, no loops and no tests.
template <int s, int l>
void kernel_case(const Field& F, uint32_t* z, const uint32_t* S, const uint32_t* L) {
  columns<s, l>(F, z, S, L, std::make_integer_sequence<int, s + l + 1>{});
}

using KernelCase = void (*)(const Field&, uint32_t*, const uint32_t*, const uint32_t*);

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

void poly_mul_small(const Field& F, uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
  if (lb < la) {
    std::swap(a, b);
    std::swap(la, lb);
  }
  kernel_table.entry[12 * (la - 1) + (lb - 1)](F, z, a, b);
}

}  // namespace kelbo
