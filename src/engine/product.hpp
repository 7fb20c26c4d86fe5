// The engine's product of spans: the small-degree kernel, the schoolbook
// product, Karatsuba or the multi-prime transform, chosen by the sizes at
// measured crossovers. Every method meets the same contract: z gets
// la + lb - 1 coefficients and overlaps neither operand.
#pragma once
#include <cstdint>

#include <vector>

#include "engine/poly_block.hpp"
#include "kernels/arena.hpp"
#include "kernels/gfp_kernels.hpp"
#include "kernels/field.hpp"
#include "kernels/transform_set.hpp"
#include "kernels/transform_team.hpp"

namespace kelbo {

// The transform's tables for one field and maximum degree; none (max_len 0)
// when no product of that degree reaches the transform. The set points into
// the storage, so tables move but are never copied.
struct ProductTables {
  TransformSet set;
  std::vector<uint32_t> storage;

  ProductTables() = default;
  ProductTables(const ProductTables&) = delete;
  ProductTables& operator=(const ProductTables&) = delete;
};

// A fixed factor b of many products, with its spectrum kept where the
// transform pays for products with operands of up to other_len coefficients;
// `spectrum` is empty otherwise and the products go the plain way.
struct KeptFactor {
  Polynomial b{nullptr};  // no block until factor_keep makes one
  std::vector<uint32_t> spectrum;
  uint64_t N = 0;         // the spectrum's length
  uint32_t primes = 0;    // its transform primes
  uint32_t other_len = 0; // the longest other operand it serves
};

// A transform pays from this many coefficients of the shorter operand on,
// for products that need 1, 2 or 3 primes of a narrow set, and of a wide set
// (kelbo_bench_transform sets them: BM_TransformMul against BM_KaratsubaMul).
inline constexpr uint32_t transform_crossover[3] = {32, 80, 64};
inline constexpr uint32_t transform_wide_crossover[3] = {40, 40, 40};

// The cyclic length the tables cover for degree D: products of two operands
// of degree up to D, capped at the longest length there is.
uint64_t product_table_length(uint32_t D);
// Words of the tables for degree D over GF(p) (0 when none are built).
uint64_t product_table_words(uint32_t p, uint32_t D);
void product_tables_build(ProductTables& T, const Field& F, const GfpKernels& K, uint32_t D);

// Arena words one product of operands of degree at most D takes.
uint64_t product_scratch_words(uint32_t D);

// True when a product with these lengths goes through the transform.
bool product_by_transform(const ProductTables& T, uint32_t la, uint32_t lb);

// z := a * b for la, lb >= 1 coefficients (at most D + 1 each, D the degree
// of the tables); z overlaps neither operand.
// A team, where given, takes the transforms of long products.
void product(const Field& F, const GfpKernels& K, const ProductTables& T, ScratchArena& arena, uint32_t* z,
             const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb, const TransformTeam* team = nullptr);

// Keeps B.b's spectrum when products of it with operands of up to
// B.other_len coefficients go through the transform.
void product_keep_factor(const ProductTables& T, KeptFactor& B);

// The most words product_keep_factor keeps for a factor of lb coefficients
// and other operands of up to other_len (its products take at most
// product_scratch_words of the arena, a wrapped top included).
uint64_t kept_factor_words(uint32_t other_len, uint32_t lb);

// z := a * B.b through B's kept spectrum (la <= B.other_len); false, with
// nothing done, when B keeps none. z overlaps neither operand.
bool product_by_kept(const ProductTables& T, ScratchArena& arena, uint32_t* z, const uint32_t* a, uint32_t la,
                     const KeptFactor& B, const TransformTeam* team = nullptr);

}  // namespace kelbo
