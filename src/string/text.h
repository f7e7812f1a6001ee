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
// appends, which measure two texts, and for strncpy_s there.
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

#if defined(VEL_MID_COPY)
// The 32-byte moves of the AVX2 builds of the string calls, written out.
// GCC gives any function that holds a 32-byte vector value a frame pointer
// (it might have to realign the stack to spill the value), and a string
// call, which keeps a frame around its scan anyway, pays for that register
// and its moves on every call, ~0.5 ns. Each block reads everything before
// it writes, as CopyAnyAvx2's pieces do, and clears the upper halves of the
// registers as the compiler would (VEL_CLEAR_UPPER).
namespace text_avx2 {

// n bytes, 32 <= n <= 64: the first 32 and the last 32.
inline __attribute__((always_inline)) void Move32To64(void *to, const void *from, size_t n) {
  asm volatile(
      "vmovdqu (%[f]), %%ymm0\n\t"
      "vmovdqu -32(%[f],%[n]), %%ymm1\n\t"
      "vmovdqu %%ymm0, (%[t])\n\t"
      "vmovdqu %%ymm1, -32(%[t],%[n])" VEL_CLEAR_UPPER
      :
      : [t] "r"(to), [f] "r"(from), [n] "r"(n)
      : VEL_VECTOR_REGISTERS, "memory");
}

// n bytes, 64 <= n <= 128: the first 64 and the last 64.
inline __attribute__((always_inline)) void Move64To128(void *to, const void *from, size_t n) {
  asm volatile(
      "vmovdqu (%[f]), %%ymm0\n\t"
      "vmovdqu 32(%[f]), %%ymm1\n\t"
      "vmovdqu -64(%[f],%[n]), %%ymm2\n\t"
      "vmovdqu -32(%[f],%[n]), %%ymm3\n\t"
      "vmovdqu %%ymm0, (%[t])\n\t"
      "vmovdqu %%ymm1, 32(%[t])\n\t"
      "vmovdqu %%ymm2, -64(%[t],%[n])\n\t"
      "vmovdqu %%ymm3, -32(%[t],%[n])" VEL_CLEAR_UPPER
      :
      : [t] "r"(to), [f] "r"(from), [n] "r"(n)
      : VEL_VECTOR_REGISTERS, "memory");
}

// n bytes, 128 <= n <= 256: the first 128 and the last 128.
inline __attribute__((always_inline)) void Move128To256(void *to, const void *from, size_t n) {
  asm volatile(
      "vmovdqu (%[f]), %%ymm0\n\t"
      "vmovdqu 32(%[f]), %%ymm1\n\t"
      "vmovdqu 64(%[f]), %%ymm2\n\t"
      "vmovdqu 96(%[f]), %%ymm3\n\t"
      "vmovdqu -128(%[f],%[n]), %%ymm4\n\t"
      "vmovdqu -96(%[f],%[n]), %%ymm5\n\t"
      "vmovdqu -64(%[f],%[n]), %%ymm6\n\t"
      "vmovdqu -32(%[f],%[n]), %%ymm7\n\t"
      "vmovdqu %%ymm0, (%[t])\n\t"
      "vmovdqu %%ymm1, 32(%[t])\n\t"
      "vmovdqu %%ymm2, 64(%[t])\n\t"
      "vmovdqu %%ymm3, 96(%[t])\n\t"
      "vmovdqu %%ymm4, -128(%[t],%[n])\n\t"
      "vmovdqu %%ymm5, -96(%[t],%[n])\n\t"
      "vmovdqu %%ymm6, -64(%[t],%[n])\n\t"
      "vmovdqu %%ymm7, -32(%[t],%[n])" VEL_CLEAR_UPPER
      :
      : [t] "r"(to), [f] "r"(from), [n] "r"(n)
      : VEL_VECTOR_REGISTERS, "memory");
}

// n bytes, 32 <= n <= 256, as CopyAnyAvx2 lays them out: 32 to 64 and 129
// to 256 fall straight through, 65 to 128 take one branch.
inline __attribute__((always_inline)) int Move32To256(void *to, const void *from, size_t n) {
  using short_copy::Zero;
  if (__builtin_expect(n > 64, 0)) {
    if (__builtin_expect(n > 128, 1)) {
      Move128To256(to, from, n);
      return Zero<51>();
    }
    Move64To128(to, from, n);
    return Zero<52>();
  }
  Move32To64(to, from, n);
  return Zero<53>();
}

}  // namespace text_avx2
#endif

// The copies of the string calls, CopyTextRun (the text with its
// terminator) and CopyDisjoint; kAvx2: in the build of the calls for
// processors with AVX2 (x86-64), with 32-byte moves up to kAvx2CopyMax
// bytes, as CopyMid's AVX2 build has them. Past 256 bytes they are the
// aligned blocks, inline: pieces from both ends would take up to twice the
// stores, and the call to memcpy cost ~2 ns at 257 bytes for the same loop.
// Past kAvx2CopyMax a text goes to memcpy, and any other run to CopyMid,
// which calls memmove there.
template <bool kAvx2>
inline __attribute__((always_inline)) int TextCopy(void *dest, const void *src, size_t n,
                                                   size_t passed_on) {
#if defined(VEL_MID_COPY)
  if constexpr (kAvx2) {
    if (n < 16) {
      short_copy::CopyBelow16(static_cast<unsigned char *>(dest),
                              static_cast<const unsigned char *>(src), n);
      return 0;
    }
    if (__builtin_expect(n > kTextCopyMidMax, 0)) {
      if (n <= kAvx2CopyMax) {
        avx2::BlocksForward(dest, src, n);
        return 0;
      }
      memcpy(dest, src, n);
      return 0;
    }
    if (n < 32) {
      short_copy::Pieces<16>(static_cast<unsigned char *>(dest),
                             static_cast<const unsigned char *>(src), n);
      return 0;
    }
    return text_avx2::Move32To256(dest, src, n);
  }
#endif
  return CopyTextRun(dest, src, n, passed_on);
}

template <bool kAvx2>
inline __attribute__((always_inline)) int RunCopy(void *dest, const void *src, size_t n,
                                                  size_t passed_on) {
#if defined(VEL_MID_COPY)
  if constexpr (kAvx2) {
    if (__builtin_expect(n > kTextCopyMidMax, 0)) {
      if (n > kAvx2CopyMax) return CopyMid(dest, passed_on, src, n);
      avx2::BlocksForward(dest, src, n);
      return 0;
    }
    if (__builtin_expect(n >= 32, 1)) return text_avx2::Move32To256(dest, src, n);
    return short_copy::CopyBelow32(static_cast<unsigned char *>(dest),
                                   static_cast<const unsigned char *>(src), n);
  }
#endif
  return CopyDisjoint(dest, src, n, passed_on);
}

}  // namespace vel
