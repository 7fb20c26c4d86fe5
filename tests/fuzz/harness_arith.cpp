// The engine's arithmetic, every fast form against its plain form and the
// naive reference: products by each method, remainders by each method,
// products modulo f, exact quotients, the half-gcd against Euclid, kept
// compositions against the prescribed one, Frobenius powers by either way,
// powers, and the GF(2) engine against the general engine over GF(2).
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/context.hpp"
#include "engine/engine.hpp"
#include "engine/modulus_transforms.hpp"
#include "engine/product.hpp"
#include "engine/workspace.hpp"
#include "gf2/gf2_engine.hpp"
#include "harness.hpp"
#include "kernels/cpu.hpp"
#include "kernels/field.hpp"
#include "kernels/mul_karatsuba.hpp"
#include "kernels/rem_table.hpp"
#include "kernels/transform.hpp"
#include "reference/naive.hpp"
#include "reference/prescribed_compose.hpp"

namespace fuzzref {
namespace {

using kelbo::Polynomial;
using naive::Poly;

// Fields: the small ones, the largest below 2^16 and 2^31, primes at the
// edges of one and two transform primes for lengths around the crossovers,
// and the largest primes "--fft" takes at a few sizes.
constexpr uint32_t kPrimes[16] = {2,     3,    5,        101,      1153,      4093,       33151,      65521,
                                  22433, 1399, 35165287, 29081119, 536870909, 1000000007, 2147483629, 2147483647};

// The reading of one input: the choice bytes, then a generator for the rest.
struct Input {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint32_t number(uint32_t below) {
    const uint32_t v = static_cast<uint32_t>(byte()) << 8 | byte();
    return below ? v % below : 0;
  }
};

Poly random_poly(std::mt19937_64& rng, std::size_t d, uint64_t p, bool full, bool monic = false) {
  Poly a(d + 1);
  for (auto& c : a) c = full ? p - 1 : rng() % p;
  if (monic) a.back() = 1;
  else if (a.back() == 0) a.back() = 1;
  return a;
}

Polynomial block_of(const Poly& a) {
  Polynomial b = kelbo::poly_new(a.empty() ? 0 : static_cast<uint32_t>(a.size() - 1));
  b->deg = a.empty() ? 0 : static_cast<uint32_t>(a.size() - 1);
  for (std::size_t i = 0; i < a.size(); ++i) b[i] = static_cast<uint32_t>(a[i]);
  return b;
}

Poly naive_of(const kelbo::PolyBlock* b) {
  Poly a(b->coeffs(), b->coeffs() + b->deg + 1);
  naive::trim(a);
  return a;
}

std::string show(const Poly& a) {
  std::string s = "[";
  for (std::size_t i = 0; i < a.size() && i < 8; ++i) {
    if (i) s += ' ';
    s += std::to_string(a[i]);
  }
  if (a.size() > 8) {
    s += " ... ";
    s += std::to_string(a.size());
    s += " coefficients";
  }
  s += ']';
  return s;
}

std::string differ(const char* what, const Poly& got, const Poly& want) {
  if (got == want) return {};
  return std::string(what) + ": got " + show(got) + ", want " + show(want);
}

// One operation on the general engine (made for degree D).
std::string general_case(kelbo::Engine& e, uint32_t p, uint32_t op, uint32_t da, uint32_t db, bool full,
                         std::mt19937_64& rng) {
  const kelbo::Field& F = e.field;
  const Poly a = random_poly(rng, da, p, full), b = random_poly(rng, db, p, full);
  const Polynomial A = block_of(a), B = block_of(b);
  // Room for every result below, the gcds of the products by c (degree < 40)
  // included.
  Polynomial R = kelbo::poly_new(2 * (da + db) + 80);
  switch (op) {
    case 0: {  // the product by the engine, and by Karatsuba and the transform directly
      e.poly_mul(R.get(), A.get(), B.get());
      const Poly want = naive::mul(a, b, p);
      if (auto w = differ("product", naive_of(R.get()), want); !w.empty()) return w;
      std::vector<uint32_t> z(da + db + 1);
      kelbo::poly_mul_karatsuba(F, e.kernels, e.ws.arena, z.data(), A->coeffs(), da + 1, B->coeffs(), db + 1);
      Poly k(z.begin(), z.end());
      naive::trim(k);
      if (auto w = differ("Karatsuba product", k, want); !w.empty()) return w;
      if (kelbo::product_by_transform(e.ctx.tables, da + 1, db + 1)) {
        kelbo::ArenaMark mark(e.ws.arena);
        uint32_t* scratch = kelbo::arena_take(e.ws.arena, kelbo::mul_transform_scratch_words(da + 1, db + 1));
        kelbo::mul_transform(z.data(), A->coeffs(), da + 1, B->coeffs(), db + 1, e.ctx.tables.set, scratch);
        Poly t(z.begin(), z.end());
        naive::trim(t);
        if (auto w = differ("transform product", t, want); !w.empty()) return w;
      }
      return {};
    }
    case 1: {  // remainders by each method, and products modulo f
      const uint32_t n = std::max<uint32_t>(db, 1);
      const Poly f = random_poly(rng, n, p, full, true);
      const Polynomial Fp = block_of(f);
      kelbo::Modulus M = e.modulus_build(Fp, 2 * n);
      const Poly x = naive::rem(a, f, p), y = naive::rem(b, f, p);
      const Polynomial X = block_of(x.empty() ? Poly{0} : x), Y = block_of(y.empty() ? Poly{0} : y);
      const Poly xy = naive::mul(x, y, p), want = naive::rem(xy, f, p);
      e.poly_mulmod(R.get(), X.get(), Y.get(), M);
      if (auto w = differ("product modulo f", naive_of(R.get()), want); !w.empty()) return w;
      const Polynomial XY = block_of(xy.empty() ? Poly{0} : xy);
      for (int method = 0; method < 3; ++method) {
        kelbo::Modulus N = e.modulus_build(Fp, 2 * n);
        if (method == 1 && N.powers.empty() && n >= 2) kelbo::rem_table_build(F, N.powers, N.g->coeffs(), n);
        if (method != 1) N.powers.clear();
        if (method == 2 && N.spectra.words.empty())
          kelbo::modulus_keep_spectra(F, e.ctx.tables, e.ws.arena, N.spectra, N.g.get(), N.v.get(), N.L);
        if (method != 2) N.spectra = {};
        e.poly_rem_pre(R.get(), XY.get(), N);
        if (auto w = differ("remainder", naive_of(R.get()), want); !w.empty()) return w + " by method " + std::to_string(method);
      }
      return {};
    }
    case 2: {  // exact quotients and gcds by the half-gcd and by Euclid
      const Poly ab = naive::mul(a, b, p);
      const Polynomial AB = block_of(ab);
      e.poly_div_exact(R.get(), AB.get(), B.get());
      if (auto w = differ("exact quotient", naive_of(R.get()), a); !w.empty()) return w;
      const Poly c = random_poly(rng, rng() % 40, p, false);
      const Polynomial AC = block_of(naive::mul(a, c, p)), BC = block_of(naive::mul(b, c, p));
      Polynomial G = kelbo::poly_new(da + db + 40);
      e.poly_gcd(R.get(), AC.get(), BC.get());
      e.poly_gcd_euclid(G.get(), AC.get(), BC.get());
      if (auto w = differ("gcd against Euclid", naive_of(R.get()), naive_of(G.get())); !w.empty()) return w;
      if (da + db < 400) {
        if (auto w = differ("gcd", naive_of(R.get()), naive::gcd(naive::mul(a, c, p), naive::mul(b, c, p), p)); !w.empty())
          return w;
      }
      return {};
    }
    default: {  // compositions: tables of ceil_sqrt(n) and of other steps against the prescribed form
      const uint32_t n = std::max<uint32_t>(std::min<uint32_t>(db, 300), 1);
      const Poly f = random_poly(rng, n, p, full, true);
      const Polynomial Fp = block_of(f);
      const kelbo::Modulus M = e.modulus_build(Fp, 2 * n);
      const Polynomial G = block_of(naive::rem(a, f, p).empty() ? Poly{0} : naive::rem(a, f, p));
      const Polynomial H = block_of(naive::rem(b, f, p).empty() ? Poly{0} : naive::rem(b, f, p));
      Polynomial want = kelbo::poly_new(n);
      reference::prescribed_compose(e, want.get(), G.get(), H.get(), M);
      const kelbo::CompositionTable S = e.comp_table_build(H, M, kelbo::ceil_sqrt(n));
      e.poly_compose_table(R.get(), G.get(), S, M);
      if (auto w = differ("composition", naive_of(R.get()), naive_of(want.get())); !w.empty()) return w;
      const uint32_t m = 1 + static_cast<uint32_t>(rng() % (n + 2));
      const kelbo::CompositionTable T = e.comp_table_build(H, M, m);
      e.poly_compose_table(R.get(), G.get(), T, M);
      if (auto w = differ("kept composition", naive_of(R.get()), naive_of(want.get())); !w.empty())
        return w + " with " + std::to_string(m) + " steps";
      // One Frobenius step both ways.
      Polynomial xp = kelbo::poly_new(n);
      e.poly_powmod(xp.get(), e.x(), p, M);
      kelbo::FrobeniusPower by_power, by_table;
      by_power.k = by_table.k = 1;
      by_power.by_powering = true;
      by_table.table = e.comp_table_build(xp, M, kelbo::ceil_sqrt(n));
      Polynomial Q = kelbo::poly_new(n);
      e.frobenius_apply(R.get(), G.get(), by_power, M);
      e.frobenius_apply(Q.get(), G.get(), by_table, M);
      return differ("Frobenius step by powering and by composition", naive_of(R.get()), naive_of(Q.get()));
    }
  }
}

// The GF(2) engine against the general engine over GF(2), on the same
// operands, both with the kernels cpu allows.
std::string gf2_case(const kelbo::CpuFeatures& cpu, uint32_t op, uint32_t da, uint32_t db, std::mt19937_64& rng) {
  const uint32_t D = 2 * (da + db) + 2;
  const auto gctx = kelbo::gf2_context_build(cpu);
  const auto ctx = kelbo::context_build(2, D, cpu);
  kelbo::Workspace ws;
  kelbo::Gf2Engine g(*gctx, ws, D);
  kelbo::Engine e(*ctx, ws, D);
  const Poly a = random_poly(rng, da, 2, false), b = random_poly(rng, db, 2, false);
  const Polynomial A = block_of(a), B = block_of(b);
  const kelbo::Gf2Poly PA = g.poly_import(A.get()), PB = g.poly_import(B.get());
  Polynomial R = kelbo::poly_new(D);
  kelbo::Gf2Poly PR = g.poly_new(D);
  auto same = [&](const char* what) { return differ(what, naive_of(g.poly_export(PR).get()), naive_of(R.get())); };
  switch (op % 3) {
    case 0:
      e.poly_mul(R.get(), A.get(), B.get());
      g.poly_mul(PR.get(), PA.get(), PB.get());
      if (auto w = same("GF(2) product"); !w.empty()) return w;
      e.poly_gcd(R.get(), A.get(), B.get());
      g.poly_gcd(PR.get(), PA.get(), PB.get());
      return same("GF(2) gcd");
    case 1: {
      const uint32_t n = std::max<uint32_t>(db, 1);
      const Poly f = random_poly(rng, n, 2, false, true);
      const Polynomial Fp = block_of(f);
      const kelbo::Gf2Poly PF = g.poly_import(Fp.get());
      const auto M = e.modulus_build(Fp, 2 * n);
      const auto PM = g.modulus_build(PF, 2 * n);
      const Polynomial X = block_of(naive::rem(a, f, 2).empty() ? Poly{0} : naive::rem(a, f, 2));
      const kelbo::Gf2Poly PX = g.poly_import(X.get());
      e.poly_mulmod(R.get(), X.get(), X.get(), M);
      g.poly_mulmod(PR.get(), PX.get(), PX.get(), PM);
      if (auto w = same("GF(2) square modulo f"); !w.empty()) return w;
      const uint32_t k = 1 + static_cast<uint32_t>(rng() % 100000);
      e.poly_powmod(R.get(), X.get(), k, M);
      g.poly_powmod(PR.get(), PX.get(), k, PM);
      return same("GF(2) power modulo f");
    }
    default: {
      const Polynomial AB = block_of(naive::mul(a, b, 2));
      const kelbo::Gf2Poly PAB = g.poly_import(AB.get());
      e.poly_div_exact(R.get(), AB.get(), B.get());
      g.poly_div_exact(PR.get(), PAB.get(), PB.get());
      if (auto w = same("GF(2) exact quotient"); !w.empty()) return w;
      e.poly_derivative(R.get(), AB.get());
      g.poly_derivative(PR.get(), PAB.get());
      return same("GF(2) derivative");
    }
  }
}

}  // namespace

std::string run_arith_input(const uint8_t* data, std::size_t size) {
  if (size < 6) return {};
  Input in{data, size};
  const uint8_t choice = in.byte();
  const uint32_t p = kPrimes[choice & 15];
  const bool larger = choice & 16, full = choice & 32, portable = choice & 64, packed = choice & 128;
  const uint32_t op = in.byte() % 4;
  // Degrees up to a few thousand: past every product, remainder and gcd
  // crossover, with the naive checks still affordable.
  const uint32_t da = in.number(2600), db = in.number(2600);
  std::mt19937_64 rng(static_cast<uint64_t>(in.number(0xFFFF)) << 16 | in.number(0xFFFF));
  const kelbo::CpuFeatures cpu = portable ? kelbo::cpu_portable() : kelbo::cpu_probe();
  if (packed) return gf2_case(cpu, op, da, db, rng);
  // The engine covers operands of degree up to max(da, db) + 39 (the gcd
  // case) and their products; its context, as a session keeps one from a
  // longer polynomial, may cover a larger degree.
  const uint32_t D = 2 * (std::max(da, db) + 40) + 2;
  const auto ctx = kelbo::context_build(p, larger ? 3 * D : D, cpu);
  kelbo::Workspace ws;
  kelbo::Engine e(*ctx, ws, D);
  return general_case(e, p, op, da, db, full, rng);
}

}  // namespace fuzzref
