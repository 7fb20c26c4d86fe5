#include "app/session.hpp"

#include "text/memory_check.hpp"

namespace kelbo {

Session::Session() : cpu(cpu_probe()), physical_memory(machine_memory_bytes()) {}

const Context& session_context(Session& s, uint32_t p, uint32_t D) {
  if (!s.gfp || !context_serves(*s.gfp, p, D, s.cpu)) {
    s.gfp.reset();  // the old tables go before the new ones are made
    s.gfp = context_build(p, D, s.cpu);
  }
  return *s.gfp;
}

const Gf2Context& session_gf2_context(Session& s) {
  const bool same = s.gf2 && s.gf2->cpu.pclmul == s.cpu.pclmul && s.gf2->cpu.vpclmul == s.cpu.vpclmul &&
                    s.gf2->cpu.avx2 == s.cpu.avx2;
  if (!same) s.gf2 = gf2_context_build(s.cpu);
  return *s.gf2;
}

}  // namespace kelbo
