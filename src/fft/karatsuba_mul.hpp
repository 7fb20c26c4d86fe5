// The default engine's policy: every field and degree (the memory check is
// the engine's), products by the kernel, the schoolbook product, Karatsuba or
// the multi-prime transform.
#pragma once
#include "fft/product_policy.hpp"

namespace kelbo {

struct AnyField {
  static bool accepts(const Field&, uint32_t) { return true; }
  static void note(uint32_t, const Progress&) {}
};

using KaratsubaMul = ProductPolicy<AnyField>;

}  // namespace kelbo
