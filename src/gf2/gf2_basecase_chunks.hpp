// The base cases' products of operands longer than one chunk: z is cleared,
// then each pair of chunks adds its product. kernel(std::bool_constant<add>,
// z, a, na, b, nb) writes (add: adds) one chunk's product, 1 <= na, nb <= Chunk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kelbo {

template <std::size_t Chunk, class Kernel>
inline void gf2_mul_in_chunks(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                              Kernel kernel) {
  if (na <= Chunk && nb <= Chunk) {
    kernel(std::false_type{}, z, a, na, b, nb);
    return;
  }
  for (std::size_t i = 0; i < na + nb; ++i) z[i] = 0;
  for (std::size_t oa = 0; oa < na; oa += Chunk) {
    const std::size_t ca = na - oa < Chunk ? na - oa : Chunk;
    for (std::size_t ob = 0; ob < nb; ob += Chunk)
      kernel(std::true_type{}, z + oa + ob, a + oa, ca, b + ob, nb - ob < Chunk ? nb - ob : Chunk);
  }
}

}  // namespace kelbo
