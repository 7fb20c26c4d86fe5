// The "--fft" multiplication policy: the small-degree kernel, and above it an
// exact transform product modulo ntt_prime, which refuses fields and degrees
// for which the transform could be inexact.
#pragma once
#include <cstdint>

#include "fft/ntt.hpp"
#include "field/field.hpp"
#include "field/progress.hpp"

namespace kelbo {

template <class Mul>
struct Engine;

struct PrimalFftMul {
  using Tables = NttTables;  // absent (null) for D = 0
  // The transform limits for degree D over F, with their messages.
  static bool accepts(const Field& F, uint32_t D);
  static uint64_t table_words(uint32_t D);
  // Allocates and fills the tables for degree D (none for D = 0); with "-vv"
  // prints the set-up note.
  static void tables_build(Tables& t, const Field& F, uint32_t D, const Progress& sink);
  static void tables_free(Tables& t);
  static uint64_t product_words(uint32_t) { return 0; }
  static void product(Engine<PrimalFftMul>& E, uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b,
                      uint32_t lb);
};

}  // namespace kelbo
