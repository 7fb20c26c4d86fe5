// The KaratsubaMul instance of the engine: its product, and the instantiation
// of the generic operations.
#include "poly/karatsuba_mul.hpp"

#include "poly/engine_setup.hpp"
#include "poly/mul_karatsuba.hpp"

namespace kelbo {

uint64_t KaratsubaMul::product_words(uint32_t D) { return karatsuba_scratch_words(uint64_t{D} + 1); }

void KaratsubaMul::product(Engine<KaratsubaMul>& E, uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b,
                           uint32_t lb) {
  poly_mul_karatsuba(E.field, E.kernels, E.ws.arena, z, a, la, b, lb);
}

template struct Engine<KaratsubaMul>;

}  // namespace kelbo
