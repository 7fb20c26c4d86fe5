// The multiplication policy both engines share: the product dispatcher, its
// tables, and remainders through the spectra a Modulus keeps. The engines
// differ only in which fields and degrees they take (Acceptance) and in the
// set-up note "--fft" prints at "-vv".
#pragma once
#include <cstdint>

#include "fft/modulus_transforms.hpp"
#include "fft/product.hpp"
#include "field/field.hpp"
#include "field/kernels.hpp"
#include "field/progress.hpp"

namespace kelbo {

template <class Mul>
struct Engine;

template <class Acceptance>
struct ProductPolicy {
  using Tables = ProductTables;
  // Acceptance::accepts prints why it refuses.
  static bool accepts(const Field& F, uint32_t D) { return Acceptance::accepts(F, D); }
  static uint64_t table_words(const Field& F, uint32_t D) { return product_table_words(F.p, D); }
  static void tables_build(Tables& T, const Field& F, const Kernels& K, uint32_t D, const Progress& sink) {
    product_tables_build(T, F, K, D);
    Acceptance::note(D, sink);
  }
  static void tables_free(Tables& T) { product_tables_free(T); }
  // The "-vv" set-up note, for an engine that takes this policy's fields
  // but not its products (GF(2)).
  static void note(uint32_t D, const Progress& sink) { Acceptance::note(D, sink); }
  static uint64_t product_words(uint32_t D) { return product_scratch_words(D); }
  static uint64_t rem_fast_words(uint32_t D) { return rem_by_spectra_words(D); }
  static uint64_t modulus_kept_words(uint32_t D) { return modulus_spectra_words(D); }
  static uint64_t factor_kept_words(uint32_t other_len, uint32_t lb) { return kept_factor_words(other_len, lb); }

  template <class E>
  static void product(E& e, uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
    kelbo::product(e.field, e.kernels, e.ws.tables, e.ws.arena, z, a, la, b, lb);
  }
  template <class E>
  static void keep_spectra(E& e, Modulus& M) {
    modulus_keep_spectra(e.field, e.ws.tables, e.ws.arena, M);
  }
  template <class E>
  static void keep_factor(E& e, KeptFactor& B) {
    product_keep_factor(e.ws.tables, B);
  }
  template <class E>
  static bool mul_kept(E& e, uint32_t* z, const uint32_t* a, uint32_t la, const KeptFactor& B) {
    return product_by_kept(e.ws.tables, e.ws.arena, z, a, la, B);
  }
  template <class E>
  static bool rem_fast(E& e, PolyBlock* dest, const uint32_t* a, uint32_t n, const Modulus& M) {
    return rem_by_spectra(e.field, e.ws.tables, e.ws.arena, dest, a, n, M);
  }
};

}  // namespace kelbo
