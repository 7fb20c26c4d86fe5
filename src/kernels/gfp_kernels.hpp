// The kernels of the GF(p) families, chosen once for a processor and carried
// in its context (as Gf2Kernel is for packed GF(2)): the transform's form,
// the combinations of a composition, the short products, the remainders by
// a table of powers, the products modulo a short divisor and the steps of
// Euclid's algorithm. Callers take the line's kernels and never test the
// processor themselves. Every form gives the same words; a null kernel leaves
// its family to the portable code.
#pragma once
#include <cstdint>

#include "kernels/cpu.hpp"
#include "kernels/field.hpp"
#include "kernels/transform_set.hpp"

namespace kelbo {

enum class GfpForm : uint8_t {
  portable,  // any processor
  avx2,      // 256-bit integer lanes
  avx512,    // 512-bit lanes with 52-bit multiply-adds, and the AVX2 kernels where it has no form of its own
};

// What a composition's combinations cost per product by the transform, for
// whole products and for products summed in halves (frobenius.hpp).
struct CombineCost {
  double whole, halves;
};

struct GfpKernels {
  GfpForm form = GfpForm::portable;
  TransformForm transform = TransformForm::portable;

  // comp_combine.hpp: the combinations (their contract) over tables of 32-bit
  // and of 16-bit words, and whether products
  // of primes above comp_combine_low_prime_max are summed in halves there.
  void (*combine)(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const uint32_t* B,
                  uint32_t m, uint32_t n) = nullptr;
  void (*combine16)(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const uint16_t* B,
                    uint32_t m, uint32_t n) = nullptr;
  bool combine_halves_large_primes = false;
  CombineCost combine_cost{0, 0};

  // mul_rows.hpp and mul_schoolbook.hpp: short products row by row, squares,
  // and the schoolbook product below its cutoff; wide when a coefficient's
  // sum can pass 64 bits.
  void (*mul_rows)(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s, const uint32_t* L, uint32_t l,
                   bool wide) = nullptr;
  void (*sqr_rows)(const Field& F, uint32_t* z, const uint32_t* a, uint32_t d, bool wide) = nullptr;
  void (*schoolbook)(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s, const uint32_t* L, uint32_t l,
                     bool wide) = nullptr;

  // rem_table.hpp and mulmod_rows.hpp.
  void (*rem_by_table)(const Field& F, uint32_t* d, const uint32_t* a, uint32_t n, const uint32_t* rows, uint32_t m,
                       bool wide) = nullptr;
  void (*mulmod_rows)(const Field& F, uint32_t* d, const uint32_t* a, uint32_t da, const uint32_t* b, uint32_t db,
                      const uint32_t* rows, uint32_t m, bool wide) = nullptr;

  // euclid_lanes.hpp, for the fields euclid_lanes_fit takes.
  void (*euclid_eliminate)(const Field& F, uint32_t* r, const uint32_t* u, uint32_t len, uint32_t s,
                           uint32_t t) = nullptr;
  void (*euclid_eliminate2)(const Field& F, uint32_t* r, const uint32_t* u, uint32_t len, uint32_t a, uint32_t b,
                            uint32_t c) = nullptr;
  void (*euclid_combine)(const Field& F, uint32_t* x, const uint32_t* y, const uint32_t* z, uint32_t len, uint32_t a,
                         uint32_t b, uint32_t c) = nullptr;
};

// A form's line (whether or not the processor runs it).
GfpKernels gfp_kernels_of(GfpForm form);

// The fastest form a processor with these features runs (AVX-512 needs F
// and IFMA, which the CPU probe reports as avx512ifma).
GfpKernels gfp_kernels_for(const CpuFeatures& cpu);

// Every family in its portable form.
inline GfpKernels gfp_kernels_portable() { return gfp_kernels_of(GfpForm::portable); }

}  // namespace kelbo
