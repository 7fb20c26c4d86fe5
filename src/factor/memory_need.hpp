// What factoring one polynomial holds at its peak, for the refusal of a
// degree whose working memory the machine does not have: the context's
// tables, which threads share, and what each workspace and the stages add.
#pragma once
#include <cstdint>

namespace kelbo {

// The words the stages hold themselves at degree D, beside the engine's
// workspace: the polynomial handed to the driver and what each stage
// declares beside its code (square_free_words, distinct_degree_words,
// equal_degree_words).
uint64_t stage_words(uint32_t D);

// The words factoring a polynomial of degree D over GF(2) holds at its peak
// on the packed engine, which GF(2) takes in either mode: 64 coefficients a
// word in the stages, a coefficient a word in the parsed polynomial and the
// factors found.
uint64_t gf2_factoring_words(uint32_t D);

// Bytes factoring a polynomial of degree D over GF(p) holds at its peak on
// one thread: tables, arena, the stages' polynomials, one modulus and two
// Frobenius tables (the equal-degree trace builds the next power's table
// while it still holds the last one), and with `interval_runs` the interval
// products' runs and their arena; over GF(2), gf2_factoring_words. Without
// the runs this is the least a factorization needs, which decides refusals.
uint64_t factoring_bytes(uint32_t p, uint32_t D, bool interval_runs = false);

// Bytes one more thread adds when it helps with that polynomial: its own
// arena (with the runs' share under `interval_runs`), the polynomials of its
// part of a round of the distinct-degree stage and of the joins of a
// composition's chunks.
uint64_t helper_bytes(uint32_t p, uint32_t D, bool interval_runs = false);

}  // namespace kelbo
