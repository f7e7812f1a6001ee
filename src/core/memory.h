// Error classification shared by memcpy_s and its fast paths.
#pragma once

#include "core/result.h"

#include <cstring>

namespace vel {

// The combined success test of memcpy_s: one branch on the hot path. The
// ranges are disjoint when the pointers lie at least count apart; with count
// >= 1 that also rules out dest == src. The distance is compared, not an end
// address: without the upper size limit (the Tc form) dest + count can wrap.
inline bool CopyAccepted(void *dest, size_t dest_size, const void *src, size_t count, size_t limit) {
  const uintptr_t d = Addr(dest);
  const uintptr_t s = Addr(src);
  const uintptr_t gap = d < s ? s - d : d - s;
  return (count - 1 < dest_size) & (dest_size <= limit) & (d != 0) & (s != 0) & (gap >= count);
}

// Classifies a copy the success test refused, clearing as the codes require.
errno_t ClassifyCopy(void *dest, size_t dest_size, const void *src, size_t count);

// Classifies a fill the success test refused.
errno_t ClassifyFill(void *dest, size_t dest_size, int fill, size_t count);

}  // namespace vel
