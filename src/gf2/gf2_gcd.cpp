// The gcd: copies of both operands brought down by half-gcd steps while they
// are long (where the kernel asks for them), then by Euclid's word-level
// rounds.
#include "gf2/gf2_gcd.hpp"

#include <utility>

#include "gf2/gf2_euclid.hpp"
#include "gf2/gf2_halfgcd.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {

std::size_t gf2_gcd_scratch_words(std::size_t na, std::size_t nb) {
  const std::size_t L = (na > nb ? na : nb) + 2;
  return 4 * L + gf2_half_gcd_reduce_scratch_words(L);
}

std::size_t gf2_gcd(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                    uint64_t* scratch, const Gf2Kernel& k) {
  const std::size_t room = na > nb ? na : nb;
  const std::size_t L = room + 2;
  Gf2EuclidPair p;
  gf2_euclid_pair_load(p, scratch, L, a, na, b, nb);
  while (p.B.deg >= 0 && k.half_gcd_words != SIZE_MAX) {
    if (p.A.deg < p.B.deg) std::swap(p.A, p.B);
    if (p.B.len < k.half_gcd_words) break;
    if (p.A.deg == p.B.deg) {
      gf2_add_to(p.A.w, p.B.w, p.B.len);
      gf2_operand_settle(p.A, p.A.len);
      continue;
    }
    gf2_half_gcd_reduce(p.A, p.B, scratch + 4 * L, k);
  }
  gf2_euclid_reduce(p, -1, k);
  gf2_copy(z, p.A.w, p.A.len);
  for (std::size_t i = p.A.len; i < room; ++i) z[i] = 0;
  return p.A.len;
}

}  // namespace kelbo
