// Powering by sliding windows: e's bits from the top down, a squaring per bit
// and, for each window of up to w bits that starts and ends with a 1, one
// product by the window's odd power of the base, taken from a table of b, b^3,
// .., b^top made once. With the table's spectra kept, a product by one of them
// costs about a squaring, and fewer windows than set bits save products: for
// p = 65521 (16 bits, 13 of them set) 15 squarings and 12 products become 14
// squarings and 7 products, the table's included; for 2^31 - 1, 30 and 30
// become 29 and 13.
#pragma once
#include <cstdint>

namespace kelbo {

// Powers modulo f go by windows from this degree of f on. BM_FrobeniusStep, one
// core, binary against windows: at degree 64 18.7 against 12.2 us (p =
// 65521), 48.5 against 36.4 (2^31 - 1), 1.52 against 1.33 (p = 3); at 32
// windows still pay for the two larger primes (5.6 against 4.4 us, 15.4
// against 11.3) but not for p = 3 (0.48 against 0.59), whose exponent saves
// no product.
inline constexpr uint32_t power_windows_degree = 64;

// The window of e that starts at its set bit i: the lowest set bit j of the
// w bits i .. i - w + 1 (no lower than 0), and the window's value u (odd).
struct PowerWindow {
  uint32_t low;
  uint32_t value;
};
inline PowerWindow power_window_at(uint32_t e, uint32_t i, uint32_t w) {
  uint32_t j = i + 1 >= w ? i + 1 - w : 0;
  while (!((e >> j) & 1)) ++j;
  return {j, (e >> j) & ((uint32_t{2} << (i - j)) - 1)};
}

// What a powering by windows of w bits costs for e >= 1: its squarings and
// products, the table's included, and the table's largest power.
struct PowerWindowsCount {
  uint32_t w = 1;
  uint32_t squarings = 0;
  uint32_t products = 0;
  uint32_t top = 1;
};
inline PowerWindowsCount power_windows_count(uint32_t e, uint32_t w) {
  PowerWindowsCount c;
  c.w = w;
  uint32_t i = 31;
  while (!((e >> i) & 1)) --i;
  bool first = true;
  for (;;) {
    if ((e >> i) & 1) {
      const PowerWindow win = power_window_at(e, i, w);
      if (win.value > c.top) c.top = win.value;
      if (!first) {
        c.squarings += i - win.low + 1;
        ++c.products;
      }
      first = false;
      if (win.low == 0) break;
      i = win.low - 1;
    } else {
      ++c.squarings;
      if (i == 0) break;
      --i;
    }
  }
  // b^2, then b^3, b^5, .., b^top by products with it.
  if (c.top >= 3) {
    ++c.squarings;
    c.products += (c.top - 1) / 2;
  }
  return c;
}

// The widest window considered: its table holds at most 8 powers.
inline constexpr uint32_t power_window_max = 4;

// The window width of fewest operations for e (the narrower on a tie: its
// table is smaller), a product counted as a squaring.
inline PowerWindowsCount power_windows_plan(uint32_t e) {
  PowerWindowsCount best = power_windows_count(e, 1);
  for (uint32_t w = 2; w <= power_window_max; ++w) {
    const PowerWindowsCount c = power_windows_count(e, w);
    if (c.squarings + c.products < best.squarings + best.products) best = c;
  }
  return best;
}

}  // namespace kelbo
