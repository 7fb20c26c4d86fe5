// The half-gcd matrix against naive Euclid at p = 2: M has determinant 1 and
// takes (a, b) to two consecutive remainders of Euclid's sequence, the first
// of degree at least ceil(deg a / 2) and the second below it or, where cut
// points were rounded to words, not far above.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gf2_support.hpp"
#include "gf2/gf2_halfgcd.hpp"
#include "gf2/gf2_poly.hpp"

namespace {

using gf2test::kernels;
using gf2test::packed;
using gf2test::unpacked;
using gf2test::Words;

struct Case {
  std::size_t da, db, dg;  // degrees of a and b before a common factor of degree dg
};

TEST(Gf2HalfGcd, ConsecutiveRemaindersAgainstNaive) {
  std::mt19937_64 rng(51);
  const Case cases[] = {{1, 0, 0},       {100, 99, 0},   {700, 400, 0},     {1000, 999, 0}, {1100, 1000, 30},
                        {2047, 2046, 0}, {2100, 900, 0}, {3000, 2999, 500}, {5000, 4999, 0}};
  const auto ks = kernels();
  for (const Case& c : cases) {
    for (bool all_ones : {false, true}) {
      const naive::Poly g = gf2test::random_poly(rng, c.dg);
      const naive::Poly a = naive::mul(g, all_ones ? gf2test::ones(c.da) : gf2test::random_poly(rng, c.da), 2);
      const naive::Poly b = naive::mul(g, gf2test::random_poly(rng, c.db), 2);
      const std::size_t n = a.size() - 1, m = (n + 1) / 2;
      // Euclid's remainders r_0 = a, r_1 = b, ...
      std::vector<naive::Poly> r{a, b};
      while (!r.back().empty()) r.push_back(naive::rem(r[r.size() - 2], r.back(), 2));
      const Words pa = packed(a), pb = packed(b);
      std::vector<std::vector<naive::Poly>> checked;  // matrices already found right
      for (const auto& nk : ks) {
        const std::size_t cap = kelbo::gf2_half_gcd_entry_words(pa.size());
        Words store(4 * cap), s(kelbo::gf2_half_gcd_scratch_words(pa.size()));
        kelbo::Gf2PolyMatrix M;
        M.cap = cap;
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j) M.e[i][j] = store.data() + (2 * i + j) * cap;
        kelbo::gf2_half_gcd(M, pa.data(), pa.size(), pb.data(), pb.size(), s.data(), nk.k);
        naive::Poly e[2][2];
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j) e[i][j] = unpacked(M.e[i][j], M.len[i][j]);
        const std::vector<naive::Poly> entries{e[0][0], e[0][1], e[1][0], e[1][1]};
        bool seen = false;
        for (const auto& c : checked) seen = seen || c == entries;
        if (seen) continue;
        checked.push_back(entries);
        const std::string where = nk.name + " deg " + std::to_string(n) + " / " + std::to_string(b.size() - 1);
        EXPECT_EQ(naive::add(naive::mul(e[0][0], e[1][1], 2), naive::mul(e[0][1], e[1][0], 2), 2), naive::Poly{1})
            << where;
        const naive::Poly x = naive::add(naive::mul(e[0][0], a, 2), naive::mul(e[0][1], b, 2), 2);
        const naive::Poly y = naive::add(naive::mul(e[1][0], a, 2), naive::mul(e[1][1], b, 2), 2);
        std::size_t j = 0;
        while (j + 1 < r.size() && r[j] != x) ++j;
        ASSERT_TRUE(j + 1 < r.size() && r[j + 1] == y) << where << ": not two consecutive remainders";
        EXPECT_GE(x.size(), m + 1) << where;
        if (b.size() - 1 >= m) {
          EXPECT_LT(y.size(), m + 1 + 64 * 8) << where;
        }
      }
    }
  }
}

}  // namespace
