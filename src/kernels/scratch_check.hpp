// Bound checks of scratch areas and tables: with KELBO_ROOM_CHECKS (Debug
// builds) a violated bound aborts with the function's name; release builds
// carry none of this.
#pragma once

namespace kelbo {

#ifdef KELBO_ROOM_CHECKS
void scratch_assert(bool ok, const char* where);
#define KELBO_SCRATCH(ok) ::kelbo::scratch_assert((ok), __func__)
#else
#define KELBO_SCRATCH(ok) ((void)0)
#endif

}  // namespace kelbo
