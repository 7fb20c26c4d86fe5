// An allocator whose value-initialisation leaves the storage as it is, for a
// vector that its maker fills whole afterwards: resizing a large table then
// costs no serial pass of zeros, and its pages are first touched by the
// threads that write them (or zero them in slices).
#pragma once
#include <memory>
#include <new>
#include <utility>

namespace kelbo {

template <class T>
struct UnfilledAllocator : std::allocator<T> {
  UnfilledAllocator() = default;
  template <class U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  friend bool operator==(const UnfilledAllocator&, const UnfilledAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace kelbo
