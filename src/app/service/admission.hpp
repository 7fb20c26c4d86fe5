// The admission of polynomials by memory among calls that run at once (the
// program's stream workers), so that polynomials in flight together never
// need more than one alone could have had. Polynomials below a floor need
// none: one per thread of them fits in a quarter of the memory.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kelbo {

class MemoryAdmission {
 public:
  // For `threads` calls at once within the budget of `known` bytes
  // (memory_budget.hpp).
  MemoryAdmission(uint64_t known, unsigned threads);
  // The same figures again, before any call runs (the memory read again once
  // the workers run).
  void limit(uint64_t known, unsigned threads);

  // Holds `bytes` counted in from when it is made (waiting until they fit
  // beside what is in flight, or nothing is) until it goes.
  class Scope {
   public:
    Scope(MemoryAdmission* a, uint64_t bytes);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    MemoryAdmission* a_;
    uint64_t bytes_;
  };

 private:
  void admit(uint64_t bytes);
  void release(uint64_t bytes);

  uint64_t floor_;
  uint64_t limit_;
  std::mutex m_;
  std::condition_variable freed_;
  uint64_t in_flight_ = 0;
  unsigned jobs_ = 0;
};

}  // namespace kelbo
