// What every thread factoring over one field shares, read-only once built:
// the field, the processor's kernels, the transform tables for the products
// of polynomials up to a degree bound, and the constants zero, one and x. A
// context is kept from one polynomial to the next while the field stays and
// its tables cover the degree (context_serves), so a stream over one field
// builds its tables once.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/poly_block.hpp"
#include "engine/product.hpp"
#include "kernels/cpu.hpp"
#include "kernels/field.hpp"
#include "kernels/gfp_kernels.hpp"

namespace kelbo {

struct Context {
  Field field;
  CpuFeatures cpu;
  GfpKernels kernels;  // chosen once for cpu
  uint32_t max_degree = 0;  // polynomials of degree up to this
  ProductTables tables;
  const PolyBlock* zero = nullptr;
  const PolyBlock* one = nullptr;
  const PolyBlock* x = nullptr;

  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  alignas(8) uint32_t constant_words[3][block_words(2)] = {};  // where zero, one and x live
};

// The context of GF(p) (2 <= p < 2^31) for polynomials of degree up to D,
// with the kernels cpu allows.
std::unique_ptr<const Context> context_build(uint32_t p, uint32_t D, const CpuFeatures& cpu);

// True when C serves GF(p) at degree D with these kernels.
bool context_serves(const Context& C, uint32_t p, uint32_t D, const CpuFeatures& cpu);

// Words a context of GF(p) for degree D holds (its tables; the rest is
// fixed and small).
uint64_t context_words(uint32_t p, uint32_t D);

}  // namespace kelbo
