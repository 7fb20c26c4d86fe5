// Counts live allocations of one watched byte size made through the global
// operator new. The test binary that links live_blocks.cpp replaces the global
// operator new and delete, so a test can see exactly when a block of a size
// nothing else uses is freed; other allocations (the test framework's, the
// room-check table's) do not disturb the count.
#pragma once
#include <cstddef>
#include <cstdint>

namespace unit {

// Starts counting allocations of exactly `bytes` bytes, from zero.
void watch_allocations_of(std::size_t bytes);
// Allocations of the watched size made since then and not yet freed.
int64_t live_watched();

}  // namespace unit
