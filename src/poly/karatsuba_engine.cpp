// The KaratsubaMul instance of the engine: its product, its workspace, and the
// instantiation of the generic operations.
#include "poly/karatsuba_mul.hpp"

#include "poly/compose.hpp"
#include "poly/divide.hpp"
#include "poly/engine.hpp"
#include "poly/mul_schoolbook.hpp"
#include "poly/mul_small.hpp"
#include "poly/power.hpp"
#include "poly/workspace_setup.hpp"

namespace kelbo {

using KEngine = Engine<KaratsubaMul>;

template <>
void KEngine::poly_mul(PolyBlock* dest, PolyBlock* a, PolyBlock* b) {
  if (poly_mul_small_cases(dest, a, b, nullptr)) return;
  const uint32_t da = a->deg, db = b->deg;
  if ((da < db ? da : db) < schoolbook_cutoff) {
    poly_mul_schoolbook(dest, a, b);
    return;
  }

  // Split both operands at x^(h+1); the low halves are views: lowering the
  // degree field hides the high slots, which stay in place.
  const uint32_t h = (da > db ? da : db) >> 1;
  KELBO_ROOM(dest, (da + db > 2 * h + 2 ? da + db : 2 * h + 2) + 1);
  auto& st = ws.mul;
  const std::size_t mark = st.top;
  const std::size_t need = 6 * std::size_t{h} + 12;
  KELBO_SCRATCH(mark + need <= st.words);
  uint32_t* w = st.karatsuba_scratch + mark;
  PolyBlock* a_hi = block_carve(w, h + 1);
  PolyBlock* b_hi = block_carve(w + (h + 3), h + 1);
  PolyBlock* mid = block_carve(w + 2 * (h + 3), 2 * h + 1);
  PolyBlock* p2 = block_carve(w + 2 * (h + 3) + (2 * h + 3), 2 * h + 1);
  st.top = mark + need;
  poly_set_constant(a_hi, 0);
  poly_set_constant(b_hi, 0);
  poly_set_constant(mid, 0);
  poly_set_constant(p2, 0);

  if (da > h) {
    a->deg = h;
    const uint32_t* src = a->coeffs() + h + 1;
    for (uint32_t j = 0; j < da - h; ++j) (*a_hi)[j] = src[j];
    a_hi->deg = da - h - 1;
  }
  if (db > h) {
    b->deg = h;
    const uint32_t* src = b->coeffs() + h + 1;
    for (uint32_t j = 0; j < db - h; ++j) (*b_hi)[j] = src[j];
    b_hi->deg = db - h - 1;
  }

  poly_mul(dest, a, b);      // P0 = a_lo * b_lo
  poly_mul(p2, a_hi, b_hi);  // P2 = a_hi * b_hi
  poly_add(a_hi, a_hi, a);
  poly_add(b_hi, b_hi, b);
  poly_mul(mid, a_hi, b_hi);
  poly_sub(mid, mid, p2);
  poly_sub(mid, mid, dest);  // a_lo * b_hi + a_hi * b_lo

  // dest = P0 + x^(h+1) mid + x^(2h+2) P2.
  uint32_t* z = dest->coeffs();
  const uint32_t d0 = dest->deg;
  const uint32_t t = h + 1 + mid->deg;
  for (uint32_t j = d0 + 1; j <= h; ++j) z[j] = 0;
  const uint32_t* mc = mid->coeffs() - (h + 1);
  uint32_t j = h + 1;
  for (; j <= d0 && j <= t; ++j) z[j] = field_add(mc[j], z[j]);
  for (; j <= t; ++j) z[j] = mc[j];
  const uint32_t d1 = d0 > t ? d0 : t;

  const uint32_t c = 2 * h + 2 + p2->deg;
  for (uint32_t i = d1 + 1; i <= 2 * h + 1; ++i) z[i] = 0;
  const uint32_t* pc = p2->coeffs() - (2 * h + 2);
  j = 2 * h + 2;
  for (; j <= d1 && j <= c; ++j) z[j] = field_add(pc[j], z[j]);
  for (; j <= c; ++j) z[j] = pc[j];
  dest->deg = d1 > c ? d1 : c;
  poly_trim(dest);

  a->deg = da;
  b->deg = db;
  st.top = mark;
}

template <>
bool KEngine::workspace_init(uint32_t D) {
  if (!memory_allows(D, karatsuba_scratch_words(D))) return false;
  workspace_make_front<KaratsubaMul>(D);
  auto& st = ws.mul;
  st.words = static_cast<std::size_t>(karatsuba_scratch_words(D));
  st.karatsuba_scratch = st.words ? new uint32_t[st.words] : nullptr;
  st.top = 0;
  workspace_make_rest<KaratsubaMul>(D);
  return true;
}

template <>
void KEngine::workspace_release() {
  workspace_drop_product<KaratsubaMul>();
  delete[] ws.mul.karatsuba_scratch;
  ws.mul = {};
  workspace_drop_rest<KaratsubaMul>();
}

template struct Engine<KaratsubaMul>;

}  // namespace kelbo
