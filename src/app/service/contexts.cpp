#include "service/contexts.hpp"

#include <algorithm>

namespace kelbo {

std::shared_ptr<const Context> Contexts::gfp(uint32_t p, uint32_t D, const CpuFeatures& cpu) {
  std::lock_guard<std::mutex> lock(m_);
  for (auto it = recent_.begin(); it != recent_.end(); ++it) {
    if (context_serves(**it, p, D, cpu)) {
      std::shared_ptr<const Context> c = *it;
      recent_.erase(it);
      recent_.push_back(c);
      return c;
    }
  }
  // A new one. Its tables, if it has any, replace every other kept table,
  // and those go before the new ones are made (unless a job still uses them).
  const bool tables = context_words(p, D) > 0;
  if (tables) {
    recent_.erase(std::remove_if(recent_.begin(), recent_.end(),
                                 [](const std::shared_ptr<const Context>& c) { return !c->tables.storage.empty(); }),
                  recent_.end());
  }
  if (recent_.size() >= kept) recent_.erase(recent_.begin());
  std::shared_ptr<const Context> c = context_build(p, D, cpu);
  recent_.push_back(c);
  return c;
}

std::shared_ptr<const Gf2Context> Contexts::gf2(const CpuFeatures& cpu) {
  std::lock_guard<std::mutex> lock(m_);
  if (!gf2_ || !(gf2_->cpu == cpu)) gf2_ = gf2_context_build(cpu);
  return gf2_;
}

}  // namespace kelbo
