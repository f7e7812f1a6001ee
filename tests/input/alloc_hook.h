// malloc and free interposed in this test binary only (the library calls
// them through the dynamic linker, so it sees these too): a test can make
// the next allocation of one size fail, and count the blocks of that size
// still live.
#pragma once

#include <cstddef>

namespace test {

// The next allocation of exactly `size` bytes returns null (0: none).
void FailNextAllocationOf(size_t size);
// Allocations of `size` bytes from now on are tracked until freed.
void TrackAllocationsOf(size_t size);
// Blocks of the tracked size allocated and not yet freed.
int LiveTrackedBlocks();
// Allocations of the tracked size made since TrackAllocationsOf.
int TrackedAllocations();

}  // namespace test
