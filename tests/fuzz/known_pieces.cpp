/*
 * Makes test polynomials over GF(p) whose factorization is known because they are multiplied
 * together from irreducible pieces. field_prime picks p, computing the edges where arithmetic
 * changes method and searching for a prime on the wanted side. build_known and known_degree share
 * walk, which settles degrees and multiplicities without needing p, so a prime that depends on the
 * degree can be chosen before the pieces are built. build_known then draws the pieces, merges
 * equal ones, sorts them and expands the product. Randomness comes from the arguments alone, so
 * equal input gives equal polynomials.
 */
#include "known_pieces.hpp"

#include <algorithm>
#include <map>

namespace fuzzref {
namespace {

using naive::Poly;

// The product is formed in 128 bits, so it cannot overflow for 64-bit operands; m must not be
// zero.
uint64_t mul_mod(uint64_t a, uint64_t b, uint64_t m) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b % m);
}

uint64_t pow_mod(uint64_t b, uint64_t e, uint64_t m) {
  uint64_t r = 1 % m;
  for (b %= m; e; e >>= 1, b = mul_mod(b, b, m))
    if (e & 1) r = mul_mod(r, b, m);
  return r;
}

// Settles the root bit by bit from bit 31 down. The trial root stays below 2^32, so its square
// fits 64 bits. For n = 10 the bits 8 and 4 fail, 2 and then 3 pass, and the result is 3.
uint64_t isqrt(uint64_t n) {
  uint64_t r = 0;
  for (uint64_t bit = uint64_t{1} << 31; bit; bit >>= 1)
    if ((r | bit) * (r | bit) <= n) r |= bit;
  return r;
}

// A deterministic stream of words from a seed (splitmix64).
struct Stream {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  uint64_t below(uint64_t n) { return next() % n; }
};

// The smallest p - 1 = v for which a sum of `len` products of residues below
// p no longer fits 64 bits, that is floor((2^64 - 1) / v^2) < len.
uint64_t wide_sum_switch(uint64_t len) {
  const unsigned __int128 all = ~uint64_t{0};
  // The rounded-down root is only a starting point near the switch; the two loops move it to the
  // exact smallest v that meets the condition.
  uint64_t v = isqrt(static_cast<uint64_t>(all / len));
  while (v > 1 && all / (static_cast<unsigned __int128>(v - 1) * (v - 1)) < len) --v;
  while (all / (static_cast<unsigned __int128>(v) * v) >= len) ++v;
  return v;
}

// The largest v with v^2 len < bound: p - 1 = v still needs no more primes.
uint64_t prime_count_switch(unsigned __int128 bound, uint64_t len) {
  uint64_t v = isqrt(static_cast<uint64_t>(std::min<unsigned __int128>(bound / len, ~uint64_t{0})));
  while (static_cast<unsigned __int128>(v) * v * len >= bound) --v;
  while (static_cast<unsigned __int128>(v + 1) * (v + 1) * len < bound) ++v;
  return v;
}

// The prime `k` places below the largest one under 2^31.
uint64_t prime_below_2p31(uint32_t k) {
  uint64_t p = prime_at_or_below((uint64_t{1} << 31) - 1);
  while (k--) p = prime_at_or_below(p - 1);
  return p;
}

// r := r * f for a short f (lowest coefficient first), sums of products kept
// below 2^63 by taking off a multiple of p near it.
void mul_into(Poly& r, const Poly& f, uint64_t p) {
  // big is a multiple of p, so subtracting it keeps the residue. With p below 2^31 a product is
  // below 2^62, so a sum that starts below 2^63 cannot overflow before the test of its top bit.
  const uint64_t big = (uint64_t{1} << 63) / p * p;
  std::vector<uint64_t> sums(r.size() + f.size() - 1, 0);
  for (size_t j = 0; j < f.size(); ++j) {
    if (f[j] == 0) continue;
    for (size_t i = 0; i < r.size(); ++i) {
      uint64_t& s = sums[i + j];
      s += r[i] * f[j];
      if (s >> 63) s -= big;
    }
  }
  r.resize(sums.size());
  for (size_t k = 0; k < sums.size(); ++k) r[k] = sums[k] % p;
}

Poly monic_of(Poly a, uint64_t p) { return naive::monic(std::move(a), p); }

// f(u x + c), monic.
Poly affine_image(const Poly& f, uint64_t u, uint64_t c, uint64_t p) {
  // Horner's rule from the highest coefficient down. u must be nonzero modulo p, or the degree
  // would drop. Over GF(5), x^2 + 1 with u = 2, c = 1 becomes 4x^2 + 4x + 2, and x^2 + x + 3 once
  // monic.
  Poly r;
  const Poly lin{c, u};
  for (size_t i = f.size(); i-- > 0;) r = naive::add(naive::mul(r, lin, p), Poly{f[i]}, p);
  return monic_of(r, p);
}

// x^d f(1/x), monic; f(0) != 0.
Poly reversal(const Poly& f, uint64_t p) { return monic_of(Poly(f.rbegin(), f.rend()), p); }

// A monic irreducible polynomial of degree d drawn from s.
Poly find_irreducible(uint64_t p, uint32_t d, Stream& s) {
  // The top coefficient stays 1 while the others are redrawn until the test passes. About one
  // monic polynomial in d is irreducible, so some d draws are expected.
  Poly f(d + 1);
  f[d] = 1;
  for (;;) {
    for (uint32_t i = 0; i < d; ++i) f[i] = s.below(p);
    if (factorcheck::is_irreducible(f, p)) return f;
  }
}

// Walks the cycle of build_known: calls take(kind index, round, multiplicity)
// for every copy; returns the degree reached.
template <class Take>
uint32_t walk(const std::vector<PieceSpec>& kinds, uint32_t target, Take take) {
  // Each degree must be at least 1, or total would never reach the target. For one kind of degree
  // 3 and multiplicity 5 with target 10, 15 exceeds 13, so m becomes 13 / 3 = 4 and the walk ends
  // at 12.
  uint32_t total = 0;
  for (size_t i = 0; total < target; ++i) {
    const PieceSpec& s = kinds[i % kinds.size()];
    uint32_t m = s.multiplicity;
    // No piece passes the target by more than its own degree.
    if (total + uint64_t{s.degree} * m > uint64_t{target} + s.degree) m = (target + s.degree - total) / s.degree;
    // Lowering leaves at least 1 because total is still below target; this catches a multiplicity
    // given as 0, which would loop forever.
    if (m == 0) m = 1;
    take(i % kinds.size(), static_cast<uint32_t>(i / kinds.size()), m);
    total += s.degree * m;
  }
  return total;
}

}  // namespace

bool is_prime32(uint64_t n) {
  if (n < 2) return false;
  // Handles the small primes themselves and leaves only odd n above 13, so no base below is a
  // multiple of n.
  for (uint64_t q : {2u, 3u, 5u, 7u, 11u, 13u})
    if (n % q == 0) return n == q;
  uint64_t d = n - 1;
  int r = 0;
  while (!(d & 1)) d >>= 1, ++r;
  // These bases decide every n below 2.1 * 10^12.
  for (uint64_t a : {2u, 3u, 5u, 7u, 11u}) {
    uint64_t x = pow_mod(a, d, n);
    if (x == 1 || x == n - 1) continue;
    bool composite = true;
    // A prime n must reach n - 1 within these r - 1 squarings if the first power was neither 1 nor
    // n - 1; a base that never does proves n composite.
    for (int i = 1; i < r && composite; ++i) {
      x = mul_mod(x, x, n);
      composite = x != n - 1;
    }
    if (composite) return false;
  }
  return true;
}

uint64_t prime_at_or_below(uint64_t n) {
  while (!is_prime32(n)) --n;
  return n;
}

uint64_t prime_at_or_above(uint64_t n) {
  while (!is_prime32(n)) ++n;
  return n;
}

uint64_t fft_size(uint32_t D) {
  // A product of two polynomials of degree D has 2D + 1 coefficients, hence the strict bound: D =
  // 4 needs 9 places and gets 16, not 8.
  uint64_t n = 1;
  while (n <= 2 * uint64_t{D}) n <<= 1;
  return n;
}

uint64_t fft_largest_prime(uint32_t D) {
  // p^2 N <= limit is solved for p. D must stay below 2^27, since from there the root falls to 1
  // and the search finds no prime below it.
  return prime_at_or_below(std::min<uint64_t>(44869, isqrt(2013265921u / fft_size(D))));
}

uint64_t field_prime(FieldClass c, uint8_t pick, uint32_t D) {
  static constexpr uint64_t small[16] = {5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 97, 101};
  // The shorter lengths at which products change method or prime count.
  static constexpr uint64_t lengths[8] = {32, 64, 80, 128, 512, 2048, 4096, 8192};
  static constexpr uint64_t wide_lengths[6] = {5, 8, 16, 32, 64, 96};
  const bool above = pick & 1;
  switch (c) {
    case FieldClass::kTwo:
      return 2;
    case FieldClass::kThree:
      return 3;
    case FieldClass::kSmall:
      return small[pick & 15];
    case FieldClass::kMid: {
      // Below 2^8 .. 2^30, stepped down by sixteenths.
      const uint32_t bits = 8 + pick % 23;
      // pick % 23 sets the bit length and pick / 23 (0 to 11) the number of sixteenths taken off.
      // For pick = 25 that is 10 bits and one step: 1023 - 64 = 959, giving the prime 953.
      return prime_at_or_below((uint64_t{1} << bits) - 1 - (uint64_t{pick / 23u} << (bits - 4)));
    }
    case FieldClass::kNear2p31:
      return prime_below_2p31(pick & 31);
    case FieldClass::kWideSum: {
      // The switch is given as p - 1, so adding 1 turns it into the first p that needs wide sums.
      const uint64_t first_wide = wide_sum_switch(wide_lengths[(pick >> 1) % 6]) + 1;
      return above ? prime_at_or_above(first_wide) : prime_at_or_below(first_wide - 1);
    }
    case FieldClass::kPrimeCount: {
      const unsigned __int128 q1 = 943718401u, q2 = 918552577u;
      const unsigned __int128 bound = (pick & 2) ? q1 * q2 : q1;
      // Bit 1 of pick chose the bound, bits 2 to 4 choose the length and bit 0 the side of the
      // edge.
      const uint64_t last_fewer = prime_count_switch(bound, lengths[(pick >> 2) & 7]) + 1;
      return above ? prime_at_or_above(last_fewer + 1) : prime_at_or_below(last_fewer);
    }
    case FieldClass::kFftEdge: {
      const uint64_t largest = fft_largest_prime(D == 0 ? 1 : D);
      return above ? prime_at_or_above(largest + 1) : largest;
    }
  }
  return 2;
}

uint32_t known_degree(const std::vector<PieceSpec>& kinds, uint32_t target) {
  return walk(kinds, target, [](size_t, uint32_t, uint32_t) {});
}

KnownFactorization build_known(uint64_t p, uint64_t lead, const std::vector<PieceSpec>& kinds, uint32_t target) {
  KnownFactorization k;
  k.p = p;
  k.lead = lead % p;
  std::vector<Poly> first(kinds.size());
  std::map<Poly, uint32_t> counts;
  k.degree = walk(kinds, target, [&](size_t i, uint32_t round, uint32_t m) {
    const PieceSpec& s = kinds[i];
    // Kind index, round, degree and seed sit in separate bit ranges, so two kinds with the same
    // degree and seed still draw from different streams, and a copy does not depend on those built
    // before it.
    Stream stream{(p * 0x100000001B3u) ^ (uint64_t{s.seed} << 40) ^ (uint64_t{s.degree} << 32) ^ (uint64_t{round} << 8) ^ i};
    Poly piece;
    if (round == 0 || ((s.variant & 2) && s.degree <= 12)) {
      piece = find_irreducible(p, s.degree, stream);
      if (round == 0) first[i] = piece;
    } else {
      // u lies in 1 .. p - 1, so the substitution can be undone and the image stays irreducible
      // with the same degree.
      piece = affine_image(first[i], 1 + stream.below(p - 1), stream.below(p), p);
      // Reversing a piece with zero constant term, which can only be x itself, would lose its
      // degree.
      if ((s.variant & 1) && piece[0] != 0) piece = reversal(piece, p);
    }
    // Different copies can turn out equal, more often in small fields; their multiplicities add up
    // here so that the factors stay distinct.
    counts[piece] += m;
  });
  for (const auto& [f, m] : counts) k.factors.push_back({m, f});
  // Orders by multiplicity, then degree, then coefficients from the highest down.
  std::sort(k.factors.begin(), k.factors.end(), [](const factorcheck::Factor& a, const factorcheck::Factor& b) {
    if (a.count != b.count) return a.count < b.count;
    if (a.poly.size() != b.poly.size()) return a.poly.size() < b.poly.size();
    return std::lexicographical_compare(a.poly.rbegin(), a.poly.rend(), b.poly.rbegin(), b.poly.rend());
  });
  k.poly = Poly{k.lead};
  for (const factorcheck::Factor& f : k.factors)
    for (uint32_t j = 0; j < f.count; ++j) mul_into(k.poly, f.poly, p);
  naive::trim(k.poly);
  return k;
}

std::string KnownFactorization::result_line() const {
  std::vector<factorcheck::Factor> line;
  if (lead != 1) line.push_back({1, Poly{lead}});
  line.insert(line.end(), factors.begin(), factors.end());
  return factorcheck::format_result_line(line);
}

std::vector<std::pair<uint32_t, uint32_t>> KnownFactorization::part_degrees() const {
  std::map<uint32_t, uint32_t> parts;
  // Adds each factor's degree once, not times its multiplicity: degrees 2 and 3 with count 1 and
  // degree 1 with count 2 give (1, 5) and (2, 1).
  for (const factorcheck::Factor& f : factors) parts[static_cast<uint32_t>(f.count)] += static_cast<uint32_t>(f.poly.size() - 1);
  return {parts.begin(), parts.end()};
}

std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> KnownFactorization::group_sizes() const {
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> groups;
  for (const factorcheck::Factor& f : factors) ++groups[{static_cast<uint32_t>(f.count), static_cast<uint32_t>(f.poly.size() - 1)}];
  std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> out;
  for (const auto& [key, r] : groups) out.push_back({key.first, {key.second, r}});
  return out;
}

}  // namespace fuzzref
