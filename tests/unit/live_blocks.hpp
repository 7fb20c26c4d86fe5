// Counts live allocations made through the global operator new: all of them,
// their bytes and the peak of those, and those of one watched byte size. The test binary that links
// live_blocks.cpp replaces the global operator new and delete (plain and
// aligned), so a test can see exactly when a block of a size nothing else
// uses is freed, and whether a piece of work gives back everything it took.
#pragma once
#include <cstddef>
#include <cstdint>

namespace unit {

// Starts counting allocations of exactly `bytes` bytes, from zero.
void watch_allocations_of(std::size_t bytes);
// Allocations of the watched size made since then and not yet freed.
int64_t live_watched();
// Allocations of any size made since the program started and not yet freed.
int64_t live_allocations();
// Bytes of all live allocations, and their highest value since restart_peak()
// (which starts it from the bytes live now).
uint64_t live_bytes_now();
void restart_peak();
uint64_t peak_live_bytes();

}  // namespace unit
