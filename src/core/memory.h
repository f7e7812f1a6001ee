// Error classification shared by memcpy_s and its fast paths.
#pragma once

#include "core/result.h"

#include <cstring>

namespace vel {

// The combined success test of memcpy_s: one branch on the hot path.
inline bool CopyAccepted(void *dest, size_t dest_size, const void *src, size_t count, size_t limit) {
  return count - 1 < dest_size && dest_size <= limit &&  // 1 <= count <= dest_size <= limit
         dest != nullptr && src != nullptr && !RangesOverlap(dest, src, count) && dest != src;
}

// Classifies a copy the success test refused, clearing as the codes require.
errno_t ClassifyCopy(void *dest, size_t dest_size, const void *src, size_t count);

// Classifies a fill the success test refused.
errno_t ClassifyFill(void *dest, size_t dest_size, int fill, size_t count);

}  // namespace vel
