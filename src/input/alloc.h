// The scan engines' heap blocks: the wide set bitmap and grown float text.
// Each is freed before
// the scan returns; tests make them fail by interposing malloc.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace vel {

inline void *ScanAlloc(size_t bytes) { return malloc(bytes); }

}  // namespace vel
