/*
 * Builds a field's shared context, field and kernels first because the tables are made from both,
 * and tells whether an existing one can be reused.
 */
#include "engine/context.hpp"

namespace kelbo {

namespace {
const PolyBlock* place_constant(uint32_t* words, uint32_t deg, uint32_t c0, uint32_t c1) {
  PolyBlock* b = block_place<uint32_t>(words, 2);
  b->deg = deg;
  (*b)[0] = c0;
  (*b)[1] = c1;
  return b;
}
}  // namespace

std::unique_ptr<const Context> context_build(uint32_t p, uint32_t D, const CpuFeatures& cpu) {
  auto C = std::make_unique<Context>();
  C->field = field_make(p);
  C->cpu = cpu;
  C->kernels = gfp_kernels_for(cpu);
  C->max_degree = D;
  product_tables_build(C->tables, C->field, C->kernels, D);
  // These pointers lead into C's own array, so they stay valid only as long as C does.
  C->zero = place_constant(C->constant_words[0], 0, 0, 0);
  C->one = place_constant(C->constant_words[1], 0, 1, 0);
  C->x = place_constant(C->constant_words[2], 1, 0, 1);
  return C;
}

bool context_serves(const Context& C, uint32_t p, uint32_t D, const CpuFeatures& cpu) {
  // The kernels were chosen for C.cpu, so different features rule C out even over the same field.
  if (C.field.p != p || !(C.cpu == cpu)) return false;
  // Tables for a larger degree serve every smaller one; a larger degree
  // needs its own.
  return D <= C.max_degree;
}

uint64_t context_words(uint32_t p, uint32_t D) { return product_table_words(p, D); }

}  // namespace kelbo
