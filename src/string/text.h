// Helpers every string function shares: the bounded length scan, the clearing
// rule and the overlap test of runs of characters.
#pragma once

#include "core/result.h"
#include "core/short_copy.h"
#include "string/scan.h"

#include <cstring>
#include <cwchar>

namespace vel {

// Characters before the terminator among the first `bound`, or `bound` when
// none of them is the terminator. Narrow text is scanned inline; wide text
// by the C library, whose scans never touch a page the bounded range does not
// reach.
inline size_t BoundedLength(const char *s, size_t bound) { return BoundedScanLength(s, bound); }
inline size_t BoundedLength(const wchar_t *s, size_t bound) { return wcsnlen(s, bound); }

// As BoundedLength for a bound of 1 or more, except that a text with no
// terminator among the first `bound` characters may give any value of
// `bound` or more: for callers that only compare the length with the bound.
// On x86-64 strcpy_s and the appends measure with strnlen alone: for their
// texts, copied with the terminator, the block scanned inline first costs
// more past it than it saves below it.
inline size_t LengthOrPast(const char *s, size_t bound) {
#if defined(VEL_PREFIX_SCAN)
  return strnlen(s, bound);
#else
  return ScanLengthNonEmpty(s, bound);
#endif
}
inline size_t LengthOrPast(const wchar_t *s, size_t bound) { return wcsnlen(s, bound); }

// As BoundedLength, with strnlen alone on x86-64 as LengthOrPast: for the
// appends, which measure two texts.
inline size_t AppendLength(const char *s, size_t bound) {
#if defined(VEL_PREFIX_SCAN)
  return strnlen(s, bound);
#else
  return BoundedScanLength(s, bound);
#endif
}
inline size_t AppendLength(const wchar_t *s, size_t bound) { return wcsnlen(s, bound); }

// The common success test of a copy: dest_size valid, both pointers non-null
// and different.
template <typename Char>
inline __attribute__((always_inline)) bool CopyArgumentsAccepted(Char *dest, size_t dest_size,
                                                                 const Char *src) {
#if defined(__aarch64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  // One chain of conditional compares and a single branch.
  static_assert(SIZE_LIMIT == 0x7fffffff && WIDE_SIZE_LIMIT == 0x1fffffff);
  bool accepted;
#define VEL_COPY_ARGUMENTS_TEST(mask)                                    \
  asm("tst %[size], #" mask "\n\t"     /* eq: dest_size <= the limit */  \
      "ccmp %[size], #0, #4, eq\n\t"   /* ne: dest_size != 0 */          \
      "ccmp %[d], #0, #4, ne\n\t"      /* ne: dest non-null */           \
      "ccmp %[s], #0, #4, ne\n\t"      /* ne: src non-null */            \
      "ccmp %[d], %[s], #4, ne"          /* ne: dest != src */             \
      : "=@ccne"(accepted)                                               \
      : [size] "r"(dest_size), [d] "r"(dest), [s] "r"(src))
  if constexpr (sizeof(Char) == 1) {
    VEL_COPY_ARGUMENTS_TEST("0xffffffff80000000");
  } else {
    VEL_COPY_ARGUMENTS_TEST("0xffffffffe0000000");
  }
#undef VEL_COPY_ARGUMENTS_TEST
  return accepted;
#else
  return SizeInRange<Char>(dest_size) && dest != nullptr && src != nullptr && dest != src;
#endif
}

// The clearing rule of the string functions: the destination becomes the empty
// string and nothing else is written.
template <typename Char>
inline errno_t Cleared(Char *dest, errno_t code) {
  dest[0] = Char{0};
  return code;
}

// The run of n + 1 characters at `a` and the run of n + 1 characters at `b`
// share a position. Runs that only touch do not; callers decide the case of
// equal pointers themselves (the result is then false, or on AArch64 true).
template <typename Char>
inline bool RunsOverlap(const Char *a, const Char *b, size_t n) {
  const uintptr_t x = Addr(a);
  const uintptr_t y = Addr(b);
  const uintptr_t span = n * sizeof(Char);
#if defined(__aarch64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  // Disjoint when g = x - y and -g both exceed span: g > span, then g + span
  // not carrying. One chain and a single branch.
  bool overlap;
  asm("cmp %[g], %[span]\n\t"
      "ccmn %[g], %[span], #2, hi"  // hs: overlap
      : "=@cchs"(overlap)
      : [g] "r"(x - y), [span] "r"(span));
  return overlap;
#else
  return (x < y && x + span >= y) || (y < x && y + span >= x);
#endif
}

// The copies of the string calls, CopyTextRun (the text with its
// terminator) and CopyDisjoint; kAvx2: in the build of the calls for
// processors with AVX2 (x86-64), with 32-byte moves.
template <bool kAvx2>
inline __attribute__((always_inline)) int TextCopy(void *dest, const void *src, size_t n,
                                                   size_t passed_on) {
#if defined(VEL_MID_COPY)
  return CopyTextRun<kAvx2>(dest, src, n, passed_on);
#else
  return CopyTextRun(dest, src, n, passed_on);
#endif
}

template <bool kAvx2>
inline __attribute__((always_inline)) int RunCopy(void *dest, const void *src, size_t n,
                                                  size_t passed_on) {
#if defined(VEL_MID_COPY)
  if constexpr (kAvx2) return CopyAnyAvx2(dest, src, n);
#endif
  return CopyDisjoint(dest, src, n, passed_on);
}

}  // namespace vel
