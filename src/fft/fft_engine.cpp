// The PrimalFftMul instance of the engine: its product, its workspace, and the
// instantiation of the generic operations.
#include "fft/fft_mul.hpp"

#include <cstdio>

#include "app/state.hpp"
#include "fft/ntt.hpp"
#include "poly/compose.hpp"
#include "poly/divide.hpp"
#include "poly/engine.hpp"
#include "poly/mul_small.hpp"
#include "poly/power.hpp"
#include "poly/workspace_setup.hpp"

namespace kelbo {

using FEngine = Engine<PrimalFftMul>;

template <>
void FEngine::poly_mul(PolyBlock* dest, PolyBlock* a, PolyBlock* b) {
  // The kernel writes while it reads, so an aliased small product is built
  // aside in product_scratch.
  if (poly_mul_small_cases(dest, a, b, ws.product_scratch)) return;
  const uint32_t da = a->deg, db = b->deg;
  const uint32_t s = da + db;
  const uint32_t c = s + 1;
  uint32_t L = 0;
  while ((uint32_t{1} << L) < c) ++L;  // the smallest power of two holding c coefficients
  KELBO_SCRATCH(L <= ws.mul.ntt_log_size);
  ntt_convolve(ws.mul, a->coeffs(), da, b->coeffs(), db, L);
  // Both operands have been read completely: dest may be one of them.
  KELBO_ROOM(dest, s + 1);
  const uint32_t* r = ws.mul.ntt_buffer_b;
  uint32_t* z = dest->coeffs();
  dest->deg = s;
  for (uint32_t i = s + 1; i-- > 0;) z[i] = r[i];
  poly_trim(dest);
}

namespace {
void free_tables(NttTables& t) {
  delete[] t.ntt_roots;
  delete[] t.ntt_inverse_roots;
  delete[] t.ntt_buffer_a;
  delete[] t.ntt_buffer_b;
  delete[] t.ntt_stage_tables;
  t = {};
}
}  // namespace

template <>
bool FEngine::workspace_init(uint32_t D) {
  uint64_t n_max = 0;
  if (D > 0) {
    // The limits depend on D and the field alone, so they are checked before
    // the tables are allocated.
    n_max = ntt_size_for(D);
    // Sizes past 2^31 stand in as 2^28: too large, and still a power of two.
    const uint32_t n = n_max > ntt_max_size ? 2 * ntt_max_size : static_cast<uint32_t>(n_max);
    if (!ntt_check(n)) return false;
  }
  if (!memory_allows(D, ntt_table_words(n_max))) return false;
  workspace_make_front<PrimalFftMul>(D);
  if (D > 0) {
    const uint64_t half = n_max / 2;
    ws.mul.ntt_roots = new uint32_t[half];
    ws.mul.ntt_inverse_roots = new uint32_t[half];
    ws.mul.ntt_buffer_a = new uint32_t[n_max];
    ws.mul.ntt_buffer_b = new uint32_t[n_max];
    ws.mul.ntt_stage_tables = new uint32_t[4 * n_max];
    if (!ntt_build_tables(ws.mul, D)) {
      workspace_drop_product<PrimalFftMul>();
      free_tables(ws.mul);
      workspace_drop_constants<PrimalFftMul>();
      return false;
    }
    if (verbosity > 1) {
      std::fprintf(stderr, "FFT multiplication for deg %u over GF(%u) initialised.\n",
                   static_cast<uint32_t>(n_max), ntt_prime);
      std::fflush(stderr);
    }
  }
  workspace_make_rest<PrimalFftMul>(D);
  return true;
}

template <>
void FEngine::workspace_release() {
  workspace_drop_product<PrimalFftMul>();
  free_tables(ws.mul);
  workspace_drop_rest<PrimalFftMul>();
}

template struct Engine<PrimalFftMul>;

}  // namespace kelbo
