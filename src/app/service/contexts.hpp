// The contexts a run keeps between polynomials, for whichever thread asks:
// the few most recent GF(p) ones (a stream that moves between a few fields
// builds each once) and the GF(2) one. Only the newest context with transform
// tables is kept besides those in use, so the tables kept stay within what
// the memory check counts for one polynomial.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/context.hpp"
#include "gf2/gf2_engine.hpp"
#include "kernels/cpu.hpp"

namespace kelbo {

class Contexts {
 public:
  // A context of GF(p), p > 2, serving degree D with these kernels.
  std::shared_ptr<const Context> gfp(uint32_t p, uint32_t D, const CpuFeatures& cpu);
  // The GF(2) context for these kernels.
  std::shared_ptr<const Gf2Context> gf2(const CpuFeatures& cpu);

 private:
  // Without tables a context is a few hundred bytes: sixteen serve a stream
  // that moves among many fields (the peer benchmark's ten fields built a
  // context for two lines in three with four kept, 1.2 % of its
  // instructions).
  static constexpr std::size_t kept = 16;
  std::mutex m_;
  std::vector<std::shared_ptr<const Context>> recent_;  // most recent last
  std::shared_ptr<const Gf2Context> gf2_;
};

// The contexts one thread used last: a run of lines over one field asks the
// shared Contexts once.
struct RecentContexts {
  std::shared_ptr<const Context> gfp;
  std::shared_ptr<const Gf2Context> gf2;
};

}  // namespace kelbo
