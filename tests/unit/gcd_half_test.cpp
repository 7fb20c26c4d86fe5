// The half-gcd against Euclid's algorithm: operand shapes that steer the
// remainder sequence (coprime pairs, planted common factors of every size,
// equal operands, a divisor of the other, all coefficients p - 1, unbalanced
// degrees, quotients of chosen degrees), at degrees on both sides of the
// half-gcd's base and of poly_gcd's crossover, with every
// destination, the operands left as they were and the arena given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/gcd_half.hpp"
#include "engine/product.hpp"
#include "kernels/arena.hpp"
#include "support/engines.hpp"

namespace {

using support::block_of;
using support::EngineScope;
using support::holds;
using support::Polynomial;
using support::recorded;


naive::Poly random_of(std::mt19937_64& rng, std::size_t d) { return support::random_poly(rng, d); }

naive::Poly all_top(std::size_t d) { return naive::Poly(d + 1, support::current_prime - 1); }

// A pair of degree n (> dg) whose remainder sequence has quotients of
// degrees drawn from [1, qmax] (the last one cut to reach n exactly), built
// upwards from the last remainder, of degree dg.
std::pair<naive::Poly, naive::Poly> from_quotients(std::mt19937_64& rng, std::size_t n, std::size_t dg,
                                                   uint32_t qmax) {
  const uint64_t p = support::current_prime;
  auto quotient = [&](std::size_t below) {
    return random_of(rng, std::min<std::size_t>(support::random_degree(rng, 1, qmax), n - below));
  };
  naive::Poly lo = random_of(rng, dg);
  naive::Poly hi = naive::mul(lo, quotient(dg), p);
  while (hi.size() - 1 < n) {
    naive::Poly next = naive::add(naive::mul(hi, quotient(hi.size() - 1), p), lo, p);
    lo = std::move(hi);
    hi = std::move(next);
  }
  return {hi, lo};
}

// The operand pairs, the larger of degree n (n >= 2), that every form is
// checked on.
struct Shape {
  const char* what;
  std::pair<naive::Poly, naive::Poly> (*make)(std::mt19937_64& rng, std::size_t n);
};

naive::Poly times(const naive::Poly& a, const naive::Poly& b) { return naive::mul(a, b, support::current_prime); }

const Shape shapes[] = {
    {"random, degrees n and n - 1", [](std::mt19937_64& r, std::size_t n) {
       return std::pair{random_of(r, n), random_of(r, n - 1)};
     }},
    {"random, equal degrees", [](std::mt19937_64& r, std::size_t n) {
       return std::pair{random_of(r, n), random_of(r, n)};
     }},
    {"common factor of degree 3", [](std::mt19937_64& r, std::size_t n) {
       const naive::Poly c = random_of(r, std::min<std::size_t>(3, n - 1));
       const std::size_t u = n - (c.size() - 1);
       return std::pair{times(c, random_of(r, u)), times(c, random_of(r, u - 1))};
     }},
    {"common factor of degree n / 2", [](std::mt19937_64& r, std::size_t n) {
       const naive::Poly c = random_of(r, std::max<std::size_t>(n / 2, 1));
       const std::size_t u = n - (c.size() - 1);
       return std::pair{times(c, random_of(r, u)), times(c, random_of(r, u / 2))};
     }},
    {"common factor of degree n - 2", [](std::mt19937_64& r, std::size_t n) {
       const std::size_t dc = n >= 3 ? n - 2 : 1;
       const naive::Poly c = random_of(r, dc);
       return std::pair{times(c, random_of(r, n - dc)), times(c, random_of(r, n - dc - 1))};
     }},
    {"equal operands", [](std::mt19937_64& r, std::size_t n) {
       const naive::Poly a = random_of(r, n);
       return std::pair{a, a};
     }},
    {"b divides a", [](std::mt19937_64& r, std::size_t n) {
       const naive::Poly b = random_of(r, std::max<std::size_t>(n / 3, 1));
       return std::pair{times(b, random_of(r, n - (b.size() - 1))), b};
     }},
    {"a divides b", [](std::mt19937_64& r, std::size_t n) {
       const naive::Poly a = random_of(r, n - n / 4);
       return std::pair{a, times(a, random_of(r, n / 4))};
     }},
    {"all coefficients p - 1, degrees n and (n - 1) / 2", [](std::mt19937_64&, std::size_t n) {
       return std::pair{all_top(n), all_top((n - 1) / 2)};  // gcd (x^g - 1) / (x - 1), g = gcd(n + 1, (n + 1) / 2)
     }},
    {"all coefficients p - 1, degrees n and n - 1", [](std::mt19937_64&, std::size_t n) {
       return std::pair{all_top(n), all_top(n - 1)};
     }},
    {"unbalanced, deg b about n / 10, common factor", [](std::mt19937_64& r, std::size_t n) {
       const naive::Poly c = random_of(r, std::max<std::size_t>(n / 20, 1));
       const std::size_t u = n - (c.size() - 1);
       return std::pair{times(c, random_of(r, u)), times(c, random_of(r, u / 10 + 1))};
     }},
    {"quotients of degree 1 to 3 down to a gcd of degree n / 8", [](std::mt19937_64& r, std::size_t n) {
       return from_quotients(r, n, n / 8, 3);
     }},
    {"quotients of degree 1 to 100 down to a gcd of degree 2", [](std::mt19937_64& r, std::size_t n) {
       return from_quotients(r, n, 2, 100);
     }},
};

enum class Form { plain, half, dispatch };

// gcd(a, b) by the form asked for, in a destination of max(deg a, deg b) + 1
// slots that is separate and then (with aliases) a and b; checks that the
// operands are unchanged and the arena back at its start.
template <class E>
::testing::AssertionResult gcd_is(E& e, Form form, uint32_t base, const naive::Poly& a, const naive::Poly& b,
                                  const naive::Poly& want, bool aliases = true) {
  const std::size_t room = std::max<std::size_t>({a.size(), b.size(), 1});
  for (int where = 0; where < (aliases ? 3 : 1); ++where) {
    Polynomial A = block_of(a, room), B = block_of(b, room);
    Polynomial out = where == 1 ? A : where == 2 ? B : block_of({}, room);
    if (form == Form::plain) e.poly_gcd_euclid(out.get(), A.get(), B.get());
    else if (form == Form::half) e.poly_gcd_half(out.get(), A.get(), B.get(), base);
    else e.poly_gcd(out.get(), A.get(), B.get());
    const char* dest = where == 1 ? "dest a" : where == 2 ? "dest b" : "separate dest";
    if (auto r = holds(out, want); !r) return r << " (" << dest << ")";
    if (where != 1 && recorded(A.get()) != (a.empty() ? naive::Poly{0} : a))
      return ::testing::AssertionFailure() << "a changed (" << dest << ")";
    if (where != 2 && recorded(B.get()) != (b.empty() ? naive::Poly{0} : b))
      return ::testing::AssertionFailure() << "b changed (" << dest << ")";
    if (e.ws.arena.top != 0) return ::testing::AssertionFailure() << "arena top left at " << e.ws.arena.top;
  }
  return ::testing::AssertionSuccess();
}

// Every shape at degrees around the default base and small bases that take
// the recursion down to its smallest tops, against the naive Euclid and the
// engine's own elimination steps, in a workspace made for exactly the larger
// degree.
TEST(GcdHalfTest, MatchesEuclidForEveryShape) {
  constexpr uint32_t base = kelbo::gcd_half_base;
  struct Size {
    std::size_t n;
    std::vector<uint32_t> bases;
    bool every_field = true;  // else only the smallest and the largest
  };
  const Size sizes[] = {
      {2, {1}},          {3, {1, 2}},       {5, {1, 3}},       {8, {1, 2}},       {17, {1, 4}},
      {33, {1, 5}},      {64, {2, 7}},      {100, {1, 12}},    {base - 1, {base, 3}},
      {base, {base, 16}}, {base + 1, {base, 9}}, {700, {base, 24}}, {2500, {base, 40}, false},
  };
  std::mt19937_64 rng(77);
  const std::vector<uint32_t> primes = support::test_primes();
  for (uint32_t p : primes) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (const Size& s : sizes) {
      if (!s.every_field && p != primes.front() && p != primes.back()) continue;
      for (const Shape& shape : shapes) {
        support::use_prime(p);
        const auto [a, b] = shape.make(rng, s.n);
        SCOPED_TRACE(std::string(shape.what) + ", n = " + std::to_string(s.n) + ", degrees " +
                     std::to_string(a.size() - 1) + " and " + std::to_string(b.size() - 1));
        ASSERT_EQ(std::max(a.size(), b.size()), s.n + 1);
        const naive::Poly want = naive::gcd(a, b, p);
        EngineScope scope(p, static_cast<uint32_t>(s.n));
        for (uint32_t bs : s.bases) {
          ASSERT_TRUE(gcd_is(*scope, Form::half, bs, a, b, want, bs == s.bases[0])) << "base " << bs;
        }
        ASSERT_TRUE(gcd_is(*scope, Form::plain, 0, a, b, want, false));
      }
    }
  }
}

// The answers for zero and constant operands, which do not depend on the
// degrees: gcd(0, b) = b and gcd(a, 0) = a unchanged for nonconstant a and b,
// a nonzero constant gives 1, gcd(0, 0) = 0.
TEST(GcdHalfTest, ZeroAndConstantOperands) {
  std::mt19937_64 rng(78);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{40}, std::size_t{kelbo::gcd_half_crossover},
                          std::size_t{600}}) {
      support::use_prime(p);
      const naive::Poly a = random_of(rng, n), top = all_top(n);
      const naive::Poly c{1 + rng() % (p - 1)};
      struct Row {
        naive::Poly a, b, gcd;
      };
      const Row rows[] = {{{}, {}, {}}, {{}, a, a},  {a, {}, a},    {{}, top, top}, {top, {}, top},
                          {c, a, {1}},  {a, c, {1}}, {c, {}, {1}}, {{}, c, c},     {c, c, {1}}};
      EngineScope scope(p, static_cast<uint32_t>(n));
      for (const Row& r : rows) {
        SCOPED_TRACE("n = " + std::to_string(n) + ": " + support::show(r.a) + ", " + support::show(r.b));
        for (uint32_t bs : {1u, kelbo::gcd_half_base}) EXPECT_TRUE(gcd_is(*scope, Form::half, bs, r.a, r.b, r.gcd));
        EXPECT_TRUE(gcd_is(*scope, Form::dispatch, 0, r.a, r.b, r.gcd));
      }
    }
  }
}

// poly_gcd on both sides of its crossover, where it changes form.
TEST(GcdHalfTest, DispatchAcrossTheCrossover) {
  constexpr std::size_t X = kelbo::gcd_half_crossover;
  std::mt19937_64 rng(79);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (std::size_t n : {X - 1, X, X + 1}) {
      for (const Shape& shape : {shapes[0], shapes[3], shapes[6], shapes[12]}) {
        support::use_prime(p);
        auto [a, b] = shape.make(rng, n);
        SCOPED_TRACE(std::string(shape.what) + ", n = " + std::to_string(n));
        EngineScope scope(p, static_cast<uint32_t>(n));
        ASSERT_TRUE(gcd_is(*scope, Form::dispatch, 0, a, b, naive::gcd(a, b, p)));
      }
    }
  }
}

// The half-gcd stays within the arena words it declares for its degree:
// run in an arena cut down to exactly that need (aborting past it), for every
// shape and several bases, at degrees on both sides of powers of two.
TEST(GcdHalfTest, FitsTheArenaItDeclares) {
  std::mt19937_64 rng(80);
  for (uint32_t D : {2u, 3u, 31u, 32u, 33u, 127u, 128u, 129u, 511u, 512u, 513u, 1500u}) {
    const std::vector<uint32_t> ps = support::test_primes();
    for (uint32_t p : {ps.front(), ps.back()}) {
      SCOPED_TRACE("D = " + std::to_string(D) + ", p = " + std::to_string(p));
      EngineScope scope(p, D);
      uint64_t need = kelbo::detail::gcd_half_words(D);
      need += kelbo::product_scratch_words(D);
      kelbo::arena_free(scope->ws.arena);
      kelbo::arena_reserve(scope->ws.arena, need);
      for (const Shape& shape : shapes) {
        support::use_prime(p);
        const auto [a, b] = shape.make(rng, D);
        SCOPED_TRACE(shape.what);
        ASSERT_EQ(std::max(a.size(), b.size()), D + 1);
        const naive::Poly want = naive::gcd(a, b, p);
        for (uint32_t bs : {1u, 8u, kelbo::gcd_half_base}) {
          ASSERT_TRUE(gcd_is(*scope, Form::half, bs, a, b, want, false)) << "base " << bs;
        }
      }
    }
  }
}

}  // namespace
