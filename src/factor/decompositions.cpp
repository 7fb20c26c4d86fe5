/*
 * Three decompositions and a square-free test, built from the factoring stages. The decompositions
 * first make the input monic, then split it by multiplicity with the square-free stage; roots and
 * degree groups are worked out from those parts, one multiplicity at a time. Results leave the
 * engine's form through poly_export, and a constant input ends the work before any stage runs. The
 * square-free test skips the stages and needs one gcd.
 */
#include "factor/decompositions.hpp"

#include <algorithm>
#include <map>

#include "engine/engine.hpp"
#include "factor/distinct_degree.hpp"
#include "factor/equal_degree.hpp"
#include "factor/square_free.hpp"
#include "gf2/gf2_engine.hpp"

namespace kelbo {
namespace {

// The monic input in the engine's form, or nothing for a constant;
// leading := its leading coefficient.
template <FactorDomain E>
bool monic_import(E& eng, const PolyBlock* input, uint32_t& leading, typename E::Poly& f) {
  const uint32_t n = poly_trimmed_degree(input);
  // Set before the constant check, so a caller gets the right leading coefficient for a constant
  // too: 5 gives 5, zero gives 0. Returning there also keeps zero away from the inverse below.
  leading = (*input)[n];
  if (n == 0) return false;
  f = eng.poly_import(input);
  eng.poly_trim(f.get());
  eng.poly_scale(f.get(), eng.inverse(leading));
  return true;
}

}  // namespace

template <FactorDomain E>
void find_roots(E& eng, const PolyBlock* input, std::vector<RootEntry>& out, const Progress& sink) {
  using Poly = typename E::Poly;
  out.clear();
  uint32_t leading = 0;
  Poly f = eng.poly_new(0);
  if (!monic_import(eng, input, leading, f)) return;
  SquareFreeMapOf<Poly> parts;
  square_free_factor(eng, f, parts, sink);
  const uint32_t p = eng.prime();
  for (auto& [m, s] : parts) {
    const uint32_t n = s->deg;
    // r := gcd(s, x^p - x), the product of the distinct linear factors of s.
    Poly r = eng.poly_new(n);
    // A linear s always divides x^p - x, so it is its own gcd and needs no powering.
    if (n == 1) {
      eng.poly_copy(r.get(), s.get());
    } else {
      const auto M = eng.modulus_build(s, 2 * n);
      Poly X = eng.poly_new(n);
      // Powering modulo s keeps degrees below n however large p is, and leaves the gcd with s
      // unchanged. If s splits wholly into linear factors, X becomes 0 and the gcd is s.
      eng.poly_powmod(X.get(), eng.x(), p, M);
      eng.poly_sub(X.get(), X.get(), eng.x());
      eng.poly_gcd(r.get(), s.get(), X.get());
    }
    if (r->deg == 0) continue;
    FactorListOf<Poly> linear;
    equal_degree_factor(eng, r, linear, 1, sink);
    for (auto& e : linear) {
      const Polynomial plain = eng.poly_export(e.poly);  // x + c: the root is -c
      const uint32_t c = (*plain.get())[0];
      // Keeps roots in 0 .. p - 1: for p = 7, x + 3 gives 4, while x + 0 must give 0, not 7.
      out.push_back({c == 0 ? 0 : p - c, m});
    }
  }
  // Roots arrive grouped by multiplicity. The parts share no factor, so no root occurs twice and
  // the order has no ties.
  std::sort(out.begin(), out.end(), [](const RootEntry& a, const RootEntry& b) { return a.root < b.root; });
}

template <FactorDomain E>
void square_free_decompose(E& eng, const PolyBlock* input, Factored& out, const Progress& sink) {
  using Poly = typename E::Poly;
  out.factors.clear();
  Poly f = eng.poly_new(0);
  if (!monic_import(eng, input, out.leading, f)) return;
  SquareFreeMapOf<Poly> parts;
  square_free_factor(eng, f, parts, sink);
  for (auto& [m, s] : parts) out.factors.push_back({m, eng.poly_export(s)});
}

template <FactorDomain E>
void distinct_degree_decompose(E& eng, const PolyBlock* input, Factored& out, const Progress& sink) {
  using Poly = typename E::Poly;
  out.factors.clear();
  Poly f = eng.poly_new(0);
  if (!monic_import(eng, input, out.leading, f)) return;
  const uint32_t n = f->deg;
  SquareFreeMapOf<Poly> parts;
  square_free_factor(eng, f, parts, sink);
  // degree -> product of the factors of that degree, multiplicities
  // included; each block as large as its product, so that all of them hold
  // no more than f.
  std::map<uint32_t, Poly> by_degree;
  Poly T = eng.poly_new(n);
  for (auto& [m, s] : parts) {
    FactorListOf<Poly> groups;
    // Divides s in place down to its leftover, so s no longer holds the whole part after this
    // call.
    distinct_degree_factor(eng, s, groups, sink);
    for (auto& [d, g] : groups) {
      eng.check_cancel();
      // g^m divides f, so its degree fits T's n.
      eng.poly_pow(T.get(), g.get(), m);
      // Parts of different multiplicity can hold the same degree: x (x + 1)^2 gives degree 1
      // twice, and the entry grows from degree 1 to 3.
      auto it = by_degree.find(d);
      Poly product = eng.poly_new(it == by_degree.end() ? T->deg : it->second->deg + T->deg);
      if (it == by_degree.end()) {
        eng.poly_copy(product.get(), T.get());
        by_degree.emplace(d, std::move(product));
      } else {
        eng.poly_mul(product.get(), it->second.get(), T.get());
        it->second = std::move(product);
      }
    }
  }
  for (auto& [d, g] : by_degree) out.factors.push_back({d, eng.poly_export(g)});
}

template <FactorDomain E>
bool polynomial_is_square_free(E& eng, const PolyBlock* input) {
  using Poly = typename E::Poly;
  const uint32_t n = poly_trimmed_degree(input);
  if (n == 0) return (*input)[0] != 0;
  Poly f = eng.poly_import(input);
  // No scaling to monic here: a constant factor does not change the gcd's degree.
  eng.poly_trim(f.get());
  // gcd(f, f') = 1; a p-th power has f' = 0 and gcd(f, 0) = f.
  Poly D = eng.poly_new(n), G = eng.poly_new(n);
  eng.poly_derivative(D.get(), f.get());
  eng.poly_gcd(G.get(), f.get(), D.get());
  return G->deg == 0;
}

// The templates are defined in this source file, so another engine type needs its own
// instantiations here to link.
template bool polynomial_is_square_free(Engine&, const PolyBlock*);
template bool polynomial_is_square_free(Gf2Engine&, const PolyBlock*);
template void find_roots(Engine&, const PolyBlock*, std::vector<RootEntry>&, const Progress&);
template void find_roots(Gf2Engine&, const PolyBlock*, std::vector<RootEntry>&, const Progress&);
template void square_free_decompose(Engine&, const PolyBlock*, Factored&, const Progress&);
template void square_free_decompose(Gf2Engine&, const PolyBlock*, Factored&, const Progress&);
template void distinct_degree_decompose(Engine&, const PolyBlock*, Factored&, const Progress&);
template void distinct_degree_decompose(Gf2Engine&, const PolyBlock*, Factored&, const Progress&);

}  // namespace kelbo
