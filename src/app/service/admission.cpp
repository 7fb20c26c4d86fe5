/*
 * Makes large jobs wait until their bytes fit together: a Scope admits on construction and
 * releases on destruction.
 */
#include "service/admission.hpp"

#include "service/memory_budget.hpp"

namespace kelbo {

MemoryAdmission::MemoryAdmission(uint64_t known, unsigned threads)
    : floor_(memory_budget(known) / (4 * uint64_t{threads})), limit_(memory_budget(known)) {}

void MemoryAdmission::limit(uint64_t known, unsigned threads) {
  floor_ = memory_budget(known) / (4 * uint64_t{threads});
  limit_ = memory_budget(known);
}

// A job below the floor keeps a null pointer, so the destructor releases nothing. With 4 GiB and 8
// threads the floor is 128 MiB.
MemoryAdmission::Scope::Scope(MemoryAdmission* a, uint64_t bytes) : a_(a && bytes >= a->floor_ ? a : nullptr), bytes_(bytes) {
  if (a_) a_->admit(bytes_);
}

MemoryAdmission::Scope::~Scope() {
  if (a_) a_->release(bytes_);
}

void MemoryAdmission::admit(uint64_t bytes) {
  std::unique_lock<std::mutex> lock(m_);
  // With no job in flight even an oversized one passes, or it would wait forever.
  freed_.wait(lock, [&] { return jobs_ == 0 || in_flight_ + bytes <= limit_; });
  in_flight_ += bytes;
  ++jobs_;
}

void MemoryAdmission::release(uint64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(m_);
    in_flight_ -= bytes;
    --jobs_;
  }
  freed_.notify_all();
}

}  // namespace kelbo
