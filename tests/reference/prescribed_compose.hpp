// The baby-step giant-step composition in its plain prescribed form, kept to
// check the fast one: a table of h^0 .. h^m mod f (m = ceil_sqrt(deg f)),
// baby steps one coefficient column at a time with every product reduced on
// its own, and giant steps that multiply each group by its own power of h^m
// (2m - 3 products). g's coefficients at m^2 and above are not used.
#pragma once
#include <cstdint>
#include <vector>

#include "kernels/field.hpp"
#include "engine/poly_block.hpp"
#include "engine/add_sub.hpp"

namespace reference {

// result := g(h) mod f, f = M.g, with E's products modulo f; deg h < deg f.
template <class E, class Modulus>
void prescribed_compose(E& e, kelbo::PolyBlock* result, const kelbo::PolyBlock* g, const kelbo::PolyBlock* h,
                        const Modulus& M) {
  using kelbo::Polynomial;
  const kelbo::Field& F = e.field;
  const uint32_t n = M.g->deg;
  if (n == 0) {
    kelbo::poly_set_constant(result, 0);
    return;
  }
  const uint32_t m = kelbo::ceil_sqrt(n);
  std::vector<Polynomial> T;
  for (uint32_t i = 0; i <= m; ++i) T.push_back(kelbo::poly_new(n));
  kelbo::poly_set_constant(T[0].get(), 1);
  for (uint32_t i = 1; i <= m; ++i) e.poly_mulmod(T[i].get(), T[i - 1].get(), h, M);
  std::vector<uint32_t> w(n + 2 * m + 1, 0);
  for (uint32_t i = 0; i <= g->deg && i < w.size(); ++i) w[i] = (*g)[i];
  std::vector<uint32_t> acc(m);
  for (uint32_t j = n; j-- > 0;) {
    for (uint32_t k = 0; k < m; ++k) acc[k] = 0;
    for (uint32_t l = m; l-- > 0;) {
      if (T[l]->deg < j) continue;
      const uint32_t c = T[l][j];
      for (uint32_t k = m; k-- > 0;) acc[k] = kelbo::field_add(F, acc[k], kelbo::field_mul(F, w[m * k + l], c));
    }
    for (uint32_t k = m; k-- > 0;) T[k][j] = acc[k];
  }
  for (uint32_t k = m; k-- > 0;) {
    T[k]->deg = n - 1;
    kelbo::poly_trim(T[k].get());
  }
  kelbo::poly_copy(result, T[0].get());
  if (m == 1) return;
  kelbo::poly_copy(T[0].get(), T[m].get());
  e.poly_mulmod(T[1].get(), T[0].get(), T[1].get(), M);
  kelbo::poly_add(F, result, result, T[1].get());
  for (uint32_t i = 2; i < m; ++i) {
    e.poly_mulmod(T[0].get(), T[0].get(), T[m].get(), M);
    e.poly_mulmod(T[i].get(), T[0].get(), T[i].get(), M);
    kelbo::poly_add(F, result, result, T[i].get());
  }
}

}  // namespace reference
