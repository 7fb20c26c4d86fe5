/*
 * Prints the failing function's name to stderr, then aborts; compiled only under
 * KELBO_ROOM_CHECKS.
 */
#include "kernels/scratch_check.hpp"

#include <cstdio>
#include <cstdlib>

namespace kelbo {

#ifdef KELBO_ROOM_CHECKS
void scratch_assert(bool ok, const char* where) {
  if (!ok) {
    std::fprintf(stderr, "%s: scratch bound exceeded\n", where);
    std::abort();
  }
}
#endif

}  // namespace kelbo
