// How many threads a run uses: KELBO_THREADS when it holds a decimal number
// from 1 to 1024, otherwise the number of CPUs the process may run on.
#pragma once
#include <string>

#include "service/service.hpp"

namespace kelbo {

struct ThreadCount {
  unsigned threads = 1;
  std::string warning;  // for standard error at start-up, when the variable was set but unusable
};

// The count from the variable's value (null when it is not set) and the
// default.
ThreadCount thread_count(const char* value, unsigned default_threads);

// The CPUs in this process's affinity mask, as nproc counts them (at least 1).
unsigned cpus_available();

}  // namespace kelbo
