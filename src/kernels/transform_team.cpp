// Transforms on a team (transform_team.hpp). A plan lists the steps of the
// operation for every prime; a step of one prime is cut into parts, and
// steps carry a group number: the parts of one group are independent, and a
// group starts when every part of the groups before it is done. The primes'
// steps run side by side in the same groups.
//
// A block of a transform splits like the kernels' recursion: one radix-2
// level first when the levels above the kernels' base are odd in number,
// radix-4 pairs after, so the top levels cut into columns and the blocks
// below them, run whole, give the words of the whole kernels.
#include "kernels/transform_team.hpp"

#include <atomic>
#include <thread>

#include "kernels/transform.hpp"
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_spread.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelbo {

#if defined(__x86_64__)
namespace {

// Parts of a column step of one prime, the blocks below the top levels of
// one prime at least, and the fewest columns of a part. Few top levels: a
// column part holds 2^levels rows a power of two apart, which share the
// cache's sets; with 32 blocks wanted instead of 12 the team's plan on one
// thread took 1.6 times the plain product's time at degree 10^5, with 12
// 1.14 (kelbo_bench_transform, BM_TransformMulTeam solo:1).
constexpr uint64_t parts_per_step = 16;
constexpr uint64_t blocks_wanted = 12;
constexpr uint64_t min_columns = 128;
constexpr uint32_t max_steps = 192;

enum class Kind : uint8_t { columns_forward, blocks, columns_inverse, crt };
enum class BlockOp : uint8_t { ct, gs, fused, ct_then_fused };

// The top levels of blocks of n words from level t on, cut into passes
// until there are blocks_wanted blocks (`blocks` to start).
struct Top {
  uint32_t count = 0;
  uint32_t radix[8] = {};
  uint64_t t[8] = {}, n[8] = {};
  uint64_t t_end = 0, n_end = 0;
};

// One step of one prime, or the recombination. Pointers are to 32-bit
// storage words (a wide prime's words take two). A column step works on the
// words whose index is, modulo the blocks' length n_end, in its range: the
// top levels pair only such words, so a part runs every top level of its
// columns, the load or the three-point layer and the recombination included.
struct Step {
  Kind kind = Kind::columns_forward;
  BlockOp block_op = BlockOp::ct;
  uint32_t group = 0;
  uint32_t prime = 0;  // j in the set
  uint64_t units = 0;
  uint64_t chunks = 1;
  TfSpread s;
  Top T;
  uint64_t N = 0;
  uint32_t* work = nullptr;  // forward: the spectrum; blocks: the first operand's
  uint32_t* work2 = nullptr;  // blocks: the fused operand's transform
  const uint32_t* K = nullptr;
  uint32_t* out = nullptr;
  const uint32_t* a = nullptr;
  uint64_t la = 0;
  // The recombination of coefficients [lo, hi) of k primes from the spectra
  // at u into z: its own step, or the end of a column step (k = 1).
  bool crt = false;
  uint32_t k = 0;
  const uint32_t* u = nullptr;
  uint32_t* z = nullptr;
  uint64_t lo = 0, hi = 0;
};

struct Plan {
  const TransformSet* set = nullptr;
  Step steps[max_steps];
  uint32_t count = 0;
  bool full = false;
  uint64_t first[max_steps + 1] = {};        // the first part of each step
  uint64_t group_first[max_steps + 1] = {};  // the first part of the group of each step
  uint64_t total = 0;

  Step& add(uint32_t group) {
    if (count == max_steps) {
      full = true;
      return steps[0];
    }
    Step& s = steps[count++];
    s = Step{};
    s.group = group;
    return s;
  }
};

bool wide_prime(const TransformSet& set, uint32_t j) { return set.width == TransformWidth::wide && j == 0; }
const TfFormKernels& kernels(const TransformSet& set) { return tf_form_kernels(set.form); }
uint64_t base_of(const TransformSet& set, uint32_t j) {
  return wide_prime(set, j) ? kernels(set).wide->unit_base : kernels(set).narrow->unit_base;
}
uint64_t offset(const TransformSet& set, uint32_t j, uint64_t N) { return transform_point_words(set.width, j) * N; }

uint64_t levels_above(uint64_t base, uint64_t n) {
  uint64_t u = 0;
  while ((base << u) < n) ++u;
  return u;
}

// Chunk c of `chunks` of cols columns, its start: on 16 words (a step of
// every vector kernel) except the end.
uint64_t cut(uint64_t cols, uint64_t c, uint64_t chunks) { return c >= chunks ? cols : cols * c / chunks / 16 * 16; }
uint64_t chunks_for(uint64_t cols, uint64_t wanted) {
  const uint64_t most = cols / min_columns;
  return wanted < most ? (wanted ? wanted : 1) : (most ? most : 1);
}

Top top_levels(uint64_t blocks, uint64_t t, uint64_t n, uint64_t base) {
  Top T;
  uint64_t u = levels_above(base, n);
  while (blocks < blocks_wanted && u >= 1 && T.count < 8) {
    const uint32_t r = u % 2 ? 2 : 4;
    T.radix[T.count] = r;
    T.t[T.count] = t;
    T.n[T.count] = n;
    ++T.count;
    blocks *= r;
    t += r == 2 ? 1 : 2;
    n /= r;
    u -= r == 2 ? 1 : 2;
  }
  T.t_end = t;
  T.n_end = n;
  return T;
}
Top top_of(const TransformSet& set, uint32_t j, const TfSpread& s) {
  return top_levels(s.families * (s.M / s.B), s.level, s.B, base_of(set, j));
}

// The load and the top levels of the transform of a (la words) into work.
void add_columns_forward(Plan& P, uint32_t group, uint32_t j, uint64_t N, const TfSpread& s, uint32_t* work,
                         const uint32_t* a, uint64_t la) {
  Step& st = P.add(group);
  st.kind = Kind::columns_forward;
  st.prime = j;
  st.s = s;
  st.T = top_of(*P.set, j, s);
  st.N = N;
  st.work = work;
  st.a = a;
  st.la = la;
  st.chunks = chunks_for(st.T.n_end, parts_per_step);
  st.units = st.chunks;
}

// Every block below the top levels T of spread s: op on work (ct), on out
// (gs), fused from work2 and K into out, or ct on work and then fused.
void add_blocks(Plan& P, uint32_t group, uint32_t j, uint64_t N, const TfSpread& s, const Top& T, BlockOp op,
                uint32_t* work, uint32_t* work2, const uint32_t* K, uint32_t* out) {
  Step& st = P.add(group);
  st.kind = Kind::blocks;
  st.block_op = op;
  st.prime = j;
  st.s = s;
  st.T = T;
  st.N = N;
  st.work = work;
  st.work2 = work2;
  st.K = K;
  st.out = out;
  st.units = s.families * (uint64_t{1} << T.t_end);
}

// The inverse top levels T of spread s on out, the levels the spread
// skipped and the three-point layer, and the recombination where k is 1.
Step& add_columns_inverse(Plan& P, uint32_t group, uint32_t j, uint64_t N, const TfSpread& s, const Top& T,
                          uint32_t* out) {
  Step& st = P.add(group);
  st.kind = Kind::columns_inverse;
  st.prime = j;
  st.s = s;
  st.T = T;
  st.N = N;
  st.out = out;
  st.chunks = chunks_for(T.n_end, parts_per_step);
  st.units = st.chunks;
  return st;
}

void set_crt(Step& st, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo, uint64_t hi) {
  st.crt = true;
  st.k = k;
  st.N = N;
  st.u = u;
  st.z = z;
  st.lo = lo;
  st.hi = hi;
}

void add_crt(Plan& P, uint32_t group, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo,
             uint64_t hi) {
  Step& st = P.add(group);
  st.kind = Kind::crt;
  set_crt(st, k, N, u, z, lo, hi);
  st.chunks = chunks_for(hi - lo, parts_per_step);
  st.units = hi > lo ? st.chunks : 0;
}

// Whether the team's kernels take operands of la words at length N for
// every prime of the set.
bool spread_fits(const TransformSet& set, uint32_t k, uint64_t N, uint64_t la) {
  const TfSpread s = tf_spread(N, la);
  for (uint32_t j = 0; j < k; ++j)
    if (s.B < 4 * base_of(set, j)) return false;
  return true;
}

// The team takes forms whose kernels are cut into parts for every prime of
// the set, from the form's measured length.
bool takes(const TransformSet& set, uint64_t N, const TransformTeam& team) {
  const TfFormKernels& K = kernels(set);
  const bool cut = K.narrow->unit && (set.width == TransformWidth::narrow || K.wide->unit);
  return team.threads > 1 && team.run && cut && K.team_min_length && N >= K.team_min_length;
}

// A kernel unit of a step for a prime of words W: block `block` of level t
// counts the blocks of every family.
template <class W>
TfUnitOf<W> unit_of(const Step& st, TfUnitOp op, uint32_t radix, uint64_t block, uint64_t t, uint64_t n, uint64_t k0,
                    uint64_t k1, uint32_t* work, const uint32_t* K, uint32_t* out) {
  TfUnitOf<W> u;
  u.op = op;
  u.radix = radix;
  u.family = static_cast<uint32_t>(block >> t);
  u.t = t;
  u.i = block & ((uint64_t{1} << t) - 1);
  u.n = n;
  u.k0 = k0;
  u.k1 = k1;
  u.s = st.s;
  u.N = st.N;
  u.work = reinterpret_cast<W*>(work);
  u.K = reinterpret_cast<const W*>(K);
  u.out = reinterpret_cast<W*>(out);
  u.a = st.a;
  u.la = st.la;
  return u;
}

// One kernel unit of prime j of a step.
struct Caller {
  const TransformSet& set;
  const Step& st;
  void operator()(TfUnitOp op, uint32_t radix, uint64_t block, uint64_t t, uint64_t n, uint64_t k0, uint64_t k1,
                  uint32_t* work, const uint32_t* K, uint32_t* out) const {
    if (wide_prime(set, st.prime)) {
      kernels(set).wide->unit(set.wide, unit_of<uint64_t>(st, op, radix, block, t, n, k0, k1, work, K, out));
    } else {
      const TransformPrime& P = set.prime[set.width == TransformWidth::wide ? st.prime - 1 : st.prime];
      kernels(set).narrow->unit(P, unit_of<uint32_t>(st, op, radix, block, t, n, k0, k1, work, K, out));
    }
  }
};

// Coefficients [lo, hi) of the recombination.
void crt_range(const TransformSet& set, const Step& st, uint64_t lo, uint64_t hi) {
  if (lo >= hi) return;
  if (set.width == TransformWidth::wide) {
    const uint32_t* u2 = st.k >= 2 ? st.u + 2 * st.N : nullptr;
    const uint32_t* u3 = st.k == 3 ? st.u + 3 * st.N : nullptr;
    kernels(set).wide_crt(set, st.k, st.N, reinterpret_cast<const uint64_t*>(st.u), u2, u3, st.z + (lo - st.lo), lo,
                          hi);
  } else {
    kernels(set).crt(set, st.k, st.N, st.u, st.z + (lo - st.lo), lo, hi);
  }
}

// Part `part` of step st.
void run_part(const TransformSet& set, const Step& st, uint64_t part) {
  const Caller call{set, st};
  const TfSpread& s = st.s;
  const Top& T = st.T;
  const uint64_t nL = T.n_end;
  switch (st.kind) {
    case Kind::columns_forward: {
      const uint64_t r0 = cut(nL, part, st.chunks), r1 = cut(nL, part + 1, st.chunks);
      const uint64_t loaded = s.radix3 ? s.M : s.B;
      for (uint64_t x = 0; x < loaded; x += nL)
        call(TfUnitOp::load, 0, 0, 0, 0, x + r0, x + r1, st.work, nullptr, nullptr);
      for (uint32_t p = 0; p < T.count; ++p) {
        const uint64_t cols = T.n[p] / T.radix[p];
        for (uint64_t b = 0; b < (s.families << T.t[p]); ++b)
          for (uint64_t x = 0; x < cols; x += nL)
            call(TfUnitOp::ct_pass, T.radix[p], b, T.t[p], T.n[p], x + r0, x + r1, st.work, nullptr, nullptr);
      }
      return;
    }
    case Kind::blocks: {
      const uint64_t t = T.t_end;
      switch (st.block_op) {
        case BlockOp::ct:
          return call(TfUnitOp::ct_block, 0, part, t, nL, 0, 0, st.work, nullptr, nullptr);
        case BlockOp::gs:
          return call(TfUnitOp::gs_block, 0, part, t, nL, 0, 0, nullptr, nullptr, st.out);
        case BlockOp::fused:
          return call(TfUnitOp::fused_block, 0, part, t, nL, 0, 0, st.work2, st.K, st.out);
        case BlockOp::ct_then_fused:
          call(TfUnitOp::ct_block, 0, part, t, nL, 0, 0, st.work, nullptr, nullptr);
          return call(TfUnitOp::fused_block, 0, part, t, nL, 0, 0, st.work2, st.K, st.out);
      }
      return;
    }
    case Kind::columns_inverse: {
      const uint64_t r0 = cut(nL, part, st.chunks), r1 = cut(nL, part + 1, st.chunks);
      for (uint32_t p = T.count; p-- > 0;) {
        const uint64_t cols = T.n[p] / T.radix[p];
        for (uint64_t b = 0; b < (s.families << T.t[p]); ++b)
          for (uint64_t x = 0; x < cols; x += nL)
            call(TfUnitOp::gs_pass, T.radix[p], b, T.t[p], T.n[p], x + r0, x + r1, nullptr, nullptr, st.out);
      }
      for (uint64_t l = s.level; l-- > 0;) {
        const uint64_t n = s.M >> l, cols = n / 2;
        for (uint64_t b = 0; b < (s.families << l); ++b)
          for (uint64_t x = 0; x < cols; x += nL)
            call(TfUnitOp::gs_pass, 2, b, l, n, x + r0, x + r1, nullptr, nullptr, st.out);
      }
      if (s.families == 3)
        for (uint64_t x = 0; x < s.M; x += nL)
          call(TfUnitOp::radix3_inverse, 0, 0, 0, 0, x + r0, x + r1, nullptr, nullptr, st.out);
      if (st.crt)
        for (uint64_t x = st.lo / nL * nL; x < st.hi; x += nL) {
          const uint64_t lo = x + r0 > st.lo ? x + r0 : st.lo, hi = x + r1 < st.hi ? x + r1 : st.hi;
          crt_range(set, st, lo, hi);
        }
      return;
    }
    case Kind::crt: {
      const uint64_t n = st.hi - st.lo;
      return crt_range(set, st, st.lo + cut(n, part, st.chunks), st.lo + cut(n, part + 1, st.chunks));
    }
  }
}

struct Job {
  const Plan* plan = nullptr;
  std::atomic<uint64_t> next{0};      // the next part nobody has taken
  std::atomic<uint64_t> finished{0};  // parts done
};

// One thread's share: parts in order while there are any, each after every
// part of the groups before its own is done.
void participate(void* arg) {
  Job& J = *static_cast<Job*>(arg);
  const Plan& P = *J.plan;
  uint32_t s = 0;
  for (;;) {
    const uint64_t u = J.next.fetch_add(1, std::memory_order_relaxed);
    if (u >= P.total) return;
    while (P.first[s + 1] <= u) ++s;
    // The parts before are under way on other threads: watch, and let the
    // processor go now and then, in case one of them waits for it.
    for (unsigned spins = 1; J.finished.load(std::memory_order_acquire) < P.group_first[s]; ++spins) {
      _mm_pause();
      if (spins % 512 == 0) std::this_thread::yield();
    }
    run_part(*P.set, P.steps[s], u - P.first[s]);
    J.finished.fetch_add(1, std::memory_order_release);
  }
}

void run_plan(Plan& P, const TransformTeam& team) {
  // Steps in the order of their groups (stable: the order they were added).
  for (uint32_t i = 1; i < P.count; ++i) {
    const Step s = P.steps[i];
    uint32_t j = i;
    for (; j > 0 && P.steps[j - 1].group > s.group; --j) P.steps[j] = P.steps[j - 1];
    P.steps[j] = s;
  }
  P.total = 0;
  uint64_t group_first = 0;
  for (uint32_t i = 0; i < P.count; ++i) {
    if (i == 0 || P.steps[i].group != P.steps[i - 1].group) group_first = P.total;
    P.first[i] = P.total;
    P.group_first[i] = group_first;
    P.total += P.steps[i].units;
  }
  P.first[P.count] = P.total;
  Job J;
  J.plan = &P;
  team.run(team.ctx, participate, &J);
}

}  // namespace

bool team_forward(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, const uint32_t* a, uint64_t la,
                  const TransformTeam& team) {
  if (!takes(set, N, team) || !spread_fits(set, k, N, la)) return false;
  Plan P;
  P.set = &set;
  const TfSpread s = tf_spread(N, la);
  for (uint32_t j = 0; j < k; ++j) {
    uint32_t* d = spectra + offset(set, j, N);
    add_columns_forward(P, 0, j, N, s, d, a, la);
    add_blocks(P, 1, j, N, s, top_of(set, j, s), BlockOp::ct, d, nullptr, nullptr, nullptr);
  }
  if (P.full) return false;
  run_plan(P, team);
  return true;
}

bool team_inverse(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, uint32_t* z, uint64_t lo,
                  uint64_t hi, const TransformTeam& team) {
  if (!takes(set, N, team)) return false;
  Plan P;
  P.set = &set;
  // An inverse starts from whole blocks: the spread of a full operand.
  const TfSpread s = tf_spread(N, N);
  for (uint32_t j = 0; j < k; ++j) {
    uint32_t* d = spectra + offset(set, j, N);
    const Top T = top_of(set, j, s);
    add_blocks(P, 0, j, N, s, T, BlockOp::gs, nullptr, nullptr, nullptr, d);
    Step& st = add_columns_inverse(P, 1, j, N, s, T, d);
    if (k == 1) set_crt(st, k, N, spectra, z, lo, hi);
  }
  if (k > 1) add_crt(P, 2, k, N, spectra, z, lo, hi);
  if (P.full) return false;
  run_plan(P, team);
  return true;
}

bool team_product_by(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* kept, const uint32_t* a,
                     uint64_t la, uint32_t* work, uint32_t* z, uint64_t lo, uint64_t hi, const TransformTeam& team) {
  if (!takes(set, N, team) || !spread_fits(set, k, N, la)) return false;
  Plan P;
  P.set = &set;
  const TfSpread s = tf_spread(N, la);
  for (uint32_t j = 0; j < k; ++j) {
    uint32_t* w = work + offset(set, j, N);
    const Top T = top_of(set, j, s);
    add_columns_forward(P, 0, j, N, s, w, a, la);
    add_blocks(P, 1, j, N, s, T, BlockOp::fused, nullptr, w, kept + offset(set, j, N), w);
    Step& st = add_columns_inverse(P, 2, j, N, s, T, w);
    if (k == 1) set_crt(st, k, N, work, z, lo, hi);
  }
  if (k > 1) add_crt(P, 3, k, N, work, z, lo, hi);
  if (P.full) return false;
  run_plan(P, team);
  return true;
}

bool team_cyclic_product(uint32_t* z, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                         const TransformSet& set, uint32_t k, uint64_t N, uint32_t* scratch,
                         const TransformTeam& team) {
  if (!takes(set, N, team) || !spread_fits(set, k, N, la) || !spread_fits(set, k, N, lb)) return false;
  const bool square = a == b && la == lb;
  const uint64_t len = N < la + lb - 1 ? N : la + lb - 1;
  // The second operand's spectra after the first's, on an 8-byte boundary,
  // where the 6N words hold both; else one prime after the other, through
  // one spectrum of the second operand.
  const uint64_t spectra = offset(set, k, N);
  uint32_t* other = scratch + (spectra + 1) / 2 * 2;
  const bool side_by_side = (spectra + 1) / 2 * 2 + spectra <= 6 * N;
  const TfSpread sa = tf_spread(N, la), sb = tf_spread(N, lb);
  Plan P;
  P.set = &set;
  uint32_t g = 0, end = 0;
  for (uint32_t j = 0; j < k; ++j) {
    uint32_t* s = scratch + offset(set, j, N);
    const Top Ta = top_of(set, j, sa), Tb = top_of(set, j, sb);
    uint32_t next;
    if (square) {
      // Forward, squared and back block by block: each block's own words
      // are the kept factor when the pointwise step reaches it.
      add_columns_forward(P, g, j, N, sa, s, a, la);
      add_blocks(P, g + 1, j, N, sa, Ta, BlockOp::fused, nullptr, s, s, s);
      next = g + 2;
    } else {
      uint32_t* o = side_by_side ? other + offset(set, j, N) : other;
      add_columns_forward(P, g, j, N, sa, s, a, la);
      add_columns_forward(P, g, j, N, sb, o, b, lb);
      if (Ta.t_end == Tb.t_end && sa.families == sb.families) {
        add_blocks(P, g + 1, j, N, sb, Tb, BlockOp::ct_then_fused, s, o, s, s);
        next = g + 2;
      } else {
        add_blocks(P, g + 1, j, N, sa, Ta, BlockOp::ct, s, nullptr, nullptr, nullptr);
        add_blocks(P, g + 2, j, N, sb, Tb, BlockOp::fused, nullptr, o, s, s);
        next = g + 3;
      }
    }
    Step& st = add_columns_inverse(P, next, j, N, sb, Tb, s);
    if (k == 1) set_crt(st, k, N, scratch, z, 0, len);
    end = next + 1 > end ? next + 1 : end;
    if (!side_by_side && !square) g = end;
  }
  if (k > 1) add_crt(P, end, k, N, scratch, z, 0, len);
  if (P.full) return false;
  run_plan(P, team);
  return true;
}

#else

bool team_forward(const TransformSet&, uint32_t, uint64_t, uint32_t*, const uint32_t*, uint64_t,
                  const TransformTeam&) {
  return false;
}
bool team_inverse(const TransformSet&, uint32_t, uint64_t, uint32_t*, uint32_t*, uint64_t, uint64_t,
                  const TransformTeam&) {
  return false;
}
bool team_product_by(const TransformSet&, uint32_t, uint64_t, const uint32_t*, const uint32_t*, uint64_t, uint32_t*,
                     uint32_t*, uint64_t, uint64_t, const TransformTeam&) {
  return false;
}
bool team_cyclic_product(uint32_t*, const uint32_t*, uint64_t, const uint32_t*, uint64_t, const TransformSet&,
                         uint32_t, uint64_t, uint32_t*, const TransformTeam&) {
  return false;
}

#endif

}  // namespace kelbo
