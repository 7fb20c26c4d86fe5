// The engine's product on blocks: trimmed lengths, the zero answer, and an
// aliased destination, around the dispatcher's product of spans.
#include "engine/engine.hpp"
#include "engine/product.hpp"

namespace kelbo {

namespace {
// Runs body on this engine's thread and on as many of its helpers as are
// idle; the transforms use no workspace.
void run_on_pool(void* ctx, void (*body)(void*), void* arg) {
  Engine& E = *static_cast<Engine*>(ctx);
  E.pool->for_each(E.helpers + 1, E.ws, E.helpers, [&](std::size_t, Workspace&) { body(arg); });
}
}  // namespace

const TransformTeam* Engine::transform_team() {
  if (!pool || helpers == 0) return nullptr;
  team_ = TransformTeam{helpers + 1, this, run_on_pool};
  return &team_;
}

void Engine::mul_spans(uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
  product(field, kernels, ctx.tables, ws.arena, z, a, la, b, lb, transform_team());
}

void Engine::poly_mul(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  const uint32_t da = poly_trimmed_degree(a), db = poly_trimmed_degree(b);
  if ((da == 0 && (*a)[0] == 0) || (db == 0 && (*b)[0] == 0)) {
    poly_set_constant(dest, 0);
    return;
  }
  KELBO_ROOM(dest, da + db + 1);
  if (dest == a || dest == b) {
    // The product is written while the operands are read: build it aside.
    ArenaMark mark(ws.arena);
    uint32_t* z = arena_take(ws.arena, da + db + 1);
    mul_spans(z, a->coeffs(), da + 1, b->coeffs(), db + 1);
    uint32_t* d = dest->coeffs();
    for (uint32_t i = 0; i <= da + db; ++i) d[i] = z[i];
  } else {
    mul_spans(dest->coeffs(), a->coeffs(), da + 1, b->coeffs(), db + 1);
  }
  dest->deg = da + db;  // both leading coefficients are nonzero and p is prime
}

}  // namespace kelbo
