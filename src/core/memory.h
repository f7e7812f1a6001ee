// Success tests and error classification shared by the memory functions and
// their fast paths.
#pragma once

#include "core/result.h"

#include <cstring>

namespace vel {

// The combined success test of memcpy_s: count >= 1, count <= dest_size,
// dest_size <= kLimit, both pointers non-null, and the count-byte runs at
// dest and src disjoint (which with count >= 1 rules out dest == src). The
// runs are disjoint when each pointer lies at least count past the other
// modulo 2^64: the larger distance and the wrapped smaller one. The wrapped
// distance falls short of count only for a run that wraps past the top of the
// address space; such a call is refused here and ClassifyCopy, which is exact,
// decides it. kLimit SIZE_MAX drops the size limit.
template <size_t kLimit>
inline __attribute__((always_inline)) bool CopyAccepted(void *dest, size_t dest_size,
                                                        const void *src, size_t count) {
#if defined(__aarch64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  // One chain of conditional compares and a single branch; the compiler
  // splits the same test into three branches and extra moves. With
  // m = count - 1 and g = dest - src, src - dest >= count is g + m not
  // carrying (g != 0 is known by then).
  static_assert(kLimit == SIZE_MAX || kLimit == 0x7fffffff);
  bool accepted;
  uintptr_t m, g;
  if constexpr (kLimit == SIZE_MAX) {
    asm("sub %[m], %[n], #1\n\t"
        "cmp %[m], %[size]\n\t"         // lo: count - 1 < dest_size
        "ccmp %[d], #0, #4, lo\n\t"     // ne: dest non-null
        "ccmp %[s], #0, #4, ne\n\t"     // ne: src non-null
        "sub %[g], %[d], %[s]\n\t"
        "ccmp %[g], %[n], #0, ne\n\t"   // hs: dest - src >= count
        "ccmn %[g], %[m], #2, hs"         // lo: src - dest >= count
        : "=@cclo"(accepted), [m] "=&r"(m), [g] "=&r"(g)
        : [n] "r"(count), [size] "r"(dest_size), [d] "r"(dest), [s] "r"(src));
  } else {
    asm("sub %[m], %[n], #1\n\t"
        "tst %[size], #0xffffffff80000000\n\t"  // eq: dest_size <= SIZE_LIMIT
        "ccmp %[m], %[size], #2, eq\n\t"        // lo: count - 1 < dest_size
        "ccmp %[d], #0, #4, lo\n\t"             // ne: dest non-null
        "ccmp %[s], #0, #4, ne\n\t"             // ne: src non-null
        "sub %[g], %[d], %[s]\n\t"
        "ccmp %[g], %[n], #0, ne\n\t"   // hs: dest - src >= count
        "ccmn %[g], %[m], #2, hs"         // lo: src - dest >= count
        : "=@cclo"(accepted), [m] "=&r"(m), [g] "=&r"(g)
        : [n] "r"(count), [size] "r"(dest_size), [d] "r"(dest), [s] "r"(src));
  }
  return accepted;
#else
  const uintptr_t d = Addr(dest);
  const uintptr_t s = Addr(src);
  return count - 1 < dest_size && dest_size <= kLimit && d != 0 && s != 0 && d - s >= count &&
         s - d >= count;
#endif
}

// The success test of memset_s; dest_size 0 with count 0 passes.
inline bool FillAccepted(void *dest, size_t dest_size, size_t count, size_t limit) {
  return dest != nullptr && dest_size <= limit && count <= dest_size;
}

// A copy the success test refused, classified in the fixed order and cleared
// as its code requires; a call that turns out valid is copied here.
errno_t ClassifyCopy(void *dest, size_t dest_size, const void *src, size_t count);

// A fill the success test refused.
errno_t ClassifyFill(void *dest, size_t dest_size, int fill, size_t count);

}  // namespace vel
