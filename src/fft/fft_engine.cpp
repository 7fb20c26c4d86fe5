// The PrimalFftMul instance of the engine: its product, its tables, and the
// instantiation of the generic operations.
#include "fft/fft_mul.hpp"

#include "poly/engine_setup.hpp"
#include "poly/mul_small.hpp"

namespace kelbo {

void PrimalFftMul::product(Engine<PrimalFftMul>& E, uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b,
                           uint32_t lb) {
  if (poly_mul_small_fits(la - 1, lb - 1)) {
    poly_mul_small(E.field, z, a, la, b, lb);
    return;
  }
  const uint32_t c = la + lb - 1;
  uint32_t L = 0;
  while ((uint32_t{1} << L) < c) ++L;  // the smallest power of two holding c coefficients
  const NttTables& t = E.ws.tables;
  ntt_convolve(t, E.field, E.kernels, a, la - 1, b, lb - 1, L);
  const uint32_t* r = t.ntt_buffer_b;
  for (uint32_t i = 0; i < c; ++i) z[i] = r[i];
}

bool PrimalFftMul::accepts(const Field& F, uint32_t D) {
  if (D == 0) return true;  // a constant needs no transform
  // The limits depend on D and the field alone, so they are checked before
  // anything is allocated. Sizes past 2^31 stand in as 2^28: too large, and
  // still a power of two.
  const uint64_t n_max = ntt_size_for(D);
  const uint32_t n = n_max > ntt_max_size ? 2 * ntt_max_size : static_cast<uint32_t>(n_max);
  return ntt_check(n, F.p);
}

uint64_t PrimalFftMul::table_words(uint32_t D) { return D == 0 ? 0 : ntt_table_words(ntt_size_for(D)); }

void PrimalFftMul::tables_build(Tables& t, const Field& F, uint32_t D, const Progress& sink) {
  if (D == 0) return;
  const uint64_t n_max = ntt_size_for(D);
  const uint64_t half = n_max / 2;
  t.ntt_roots = new uint32_t[half];
  t.ntt_inverse_roots = new uint32_t[half];
  t.ntt_buffer_a = new uint32_t[n_max];
  t.ntt_buffer_b = new uint32_t[n_max];
  t.ntt_stage_tables = new uint32_t[4 * n_max];
  ntt_build_tables(t, D, F.p);  // accepts() has passed the same limits
  progress_detail(sink, "FFT multiplication for deg %u over GF(%u) initialised.\n", static_cast<uint32_t>(n_max),
                  ntt_prime);
}

void PrimalFftMul::tables_free(Tables& t) {
  delete[] t.ntt_roots;
  delete[] t.ntt_inverse_roots;
  delete[] t.ntt_buffer_a;
  delete[] t.ntt_buffer_b;
  delete[] t.ntt_stage_tables;
  t = {};
}

template struct Engine<PrimalFftMul>;

}  // namespace kelbo
