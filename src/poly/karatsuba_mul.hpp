// The default multiplication policy: the small-degree kernel, the schoolbook
// product and Karatsuba recursion with its temporaries on the arena.
#pragma once
#include <cstdint>

#include "field/field.hpp"
#include "field/progress.hpp"

namespace kelbo {

template <class Mul>
struct Engine;

struct KaratsubaMul {
  struct Tables {};
  // Takes every field and degree (the memory check is the engine's).
  static bool accepts(const Field&, uint32_t) { return true; }
  static uint64_t table_words(uint32_t) { return 0; }
  static void tables_build(Tables&, const Field&, uint32_t, const Progress&) {}
  static void tables_free(Tables&) {}
  // Arena words one product of operands of degree at most D takes.
  static uint64_t product_words(uint32_t D);
  // The product contract of Engine::mul_spans.
  static void product(Engine<KaratsubaMul>& E, uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b,
                      uint32_t lb);
};

}  // namespace kelbo
