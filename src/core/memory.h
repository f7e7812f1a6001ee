// Success tests and error classification shared by the memory functions and
// their fast paths.
#pragma once

#include "core/result.h"
#include "core/short_copy.h"

#include <cstring>

// Internal routines are hidden: calls to them from other files are direct.
#pragma GCC visibility push(hidden)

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
#define VEL_COPY_ACCEPTED(size_test)                                        \
  asm("sub %[m], %[n], #1\n\t" size_test /* lo: count - 1 < dest_size */  \
      "ccmp %[d], #0, #4, lo\n\t"        /* ne: dest non-null */           \
      "ccmp %[s], #0, #4, ne\n\t"        /* ne: src non-null */            \
      "sub %[g], %[d], %[s]\n\t"                                          \
      "ccmp %[g], %[n], #0, ne\n\t"      /* hs: dest - src >= count */     \
      "ccmn %[g], %[m], #2, hs"          /* lo: src - dest >= count */     \
      : "=@cclo"(accepted), [m] "=&r"(m), [g] "=&r"(g)                      \
      : [n] "r"(count), [size] "r"(dest_size), [d] "r"(dest), [s] "r"(src))
  if constexpr (kLimit == SIZE_MAX) {
    VEL_COPY_ACCEPTED("cmp %[m], %[size]\n\t");
  } else {  // eq: dest_size <= SIZE_LIMIT, then the count
    VEL_COPY_ACCEPTED("tst %[size], #0xffffffff80000000\n\tccmp %[m], %[size], #2, eq\n\t");
  }
#undef VEL_COPY_ACCEPTED
  return accepted;
#elif defined(__x86_64__)
  // One fused compare-and-branch per condition, each falling through on
  // success, on values computed before the first: the compiler's own form
  // of the test turns flags into registers and combines them, a longer
  // chain. m = count - 1: d - s > m and s - d > m say that each pointer lies
  // at least count past the other.
  const uintptr_t d = Addr(dest);
  const uintptr_t s = Addr(src);
  const size_t m = count - 1;
  if constexpr (kLimit == SIZE_MAX) {
    asm goto("cmp %[size], %[m]\n\tjae %l[refused]\n\t"
             "test %[d], %[d]\n\tje %l[refused]\n\t"
             "test %[s], %[s]\n\tje %l[refused]\n\t"
             "cmp %[g], %[m]\n\tjae %l[refused]\n\t"
             "cmp %[h], %[m]\n\tjae %l[refused]"
             :
             : [m] "r"(m), [size] "r"(dest_size), [d] "r"(d), [s] "r"(s), [g] "r"(d - s),
               [h] "r"(s - d)
             : "cc"
             : refused);
  } else {
    // With the size limit, m < 2^31 once the first two tests pass, so the
    // two distances fold into one test: d - s lies outside [-m, m], where
    // the runs meet, exactly when d - s + m exceeds 2m.
    // Computed in the statement, in registers of its own, so that the
    // compiler keeps the arguments where they came; volatile, as its
    // outputs go unused.
    static_assert(kLimit == 0x7fffffff);
    uintptr_t m1, shifted, twice;
    asm volatile goto("lea -1(%[n]), %[m]\n\t"
             "cmp %[size], %[m]\n\tjae %l[refused]\n\t"
             "cmp $0x7fffffff, %[size]\n\tja %l[refused]\n\t"
             "test %[d], %[d]\n\tje %l[refused]\n\t"
             "test %[s], %[s]\n\tje %l[refused]\n\t"
             "lea (%[d],%[m]), %[shifted]\n\t"
             "sub %[s], %[shifted]\n\t"
             "lea (%[m],%[m]), %[twice]\n\t"
             "cmp %[twice], %[shifted]\n\tjbe %l[refused]"
             : [m] "=&r"(m1), [shifted] "=&r"(shifted), [twice] "=&r"(twice)
             : [n] "r"(count), [size] "r"(dest_size), [d] "r"(d), [s] "r"(s)
             : "cc"
             : refused);
  }
  return true;
refused:
  return false;
#else
  const uintptr_t d = Addr(dest);
  const uintptr_t s = Addr(src);
  return count - 1 < dest_size && dest_size <= kLimit && d != 0 && s != 0 && d - s >= count &&
         s - d >= count;
#endif
}

// The success test of memmove_s: count >= 1, count <= dest_size, dest_size
// <= SIZE_LIMIT, both pointers non-null and different.
inline __attribute__((always_inline)) bool MoveAccepted(void *dest, size_t dest_size,
                                                        const void *src, size_t count) {
#if defined(__aarch64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  static_assert(SIZE_LIMIT == 0x7fffffff);
  bool accepted;
  uintptr_t m;
  asm("sub %[m], %[n], #1\n\t"
      "tst %[size], #0xffffffff80000000\n\t"  // eq: dest_size <= SIZE_LIMIT
      "ccmp %[m], %[size], #2, eq\n\t"        // lo: count - 1 < dest_size
      "ccmp %[d], #0, #4, lo\n\t"             // ne: dest non-null
      "ccmp %[s], #0, #4, ne\n\t"             // ne: src non-null
      "ccmp %[d], %[s], #4, ne"                 // ne: dest != src
      : "=@ccne"(accepted), [m] "=&r"(m)
      : [n] "r"(count), [size] "r"(dest_size), [d] "r"(dest), [s] "r"(src));
  return accepted;
#elif defined(__x86_64__)
  // As CopyAccepted.
  static_assert(SIZE_LIMIT == 0x7fffffff);
  asm goto("cmp %[size], %[m]\n\tjae %l[refused]\n\t"
           "cmp $0x7fffffff, %[size]\n\tja %l[refused]\n\t"
           "test %[d], %[d]\n\tje %l[refused]\n\t"
           "test %[s], %[s]\n\tje %l[refused]\n\t"
           "cmp %[s], %[d]\n\tje %l[refused]"
           :
           : [m] "r"(count - 1), [size] "r"(dest_size), [d] "r"(dest), [s] "r"(src)
           : "cc"
           : refused);
  return true;
refused:
  return false;
#else
  return count - 1 < dest_size && dest_size <= SIZE_LIMIT && dest != nullptr && src != nullptr &&
         dest != src;
#endif
}

// The success test of memset_s: dest non-null, dest_size <= kLimit, count <=
// dest_size; dest_size 0 with count 0 passes. kLimit SIZE_MAX drops the limit.
template <size_t kLimit>
inline __attribute__((always_inline)) bool FillAccepted(void *dest, size_t dest_size,
                                                        size_t count) {
#if defined(__aarch64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  static_assert(kLimit == SIZE_MAX || kLimit == 0x7fffffff);
  bool accepted;
  if constexpr (kLimit == SIZE_MAX) {
    asm("cmp %[d], #0\n\t"                  // ne: dest non-null
        "ccmp %[n], %[size], #2, ne"          // ls: count <= dest_size
        : "=@ccls"(accepted)
        : [n] "r"(count), [size] "r"(dest_size), [d] "r"(dest));
  } else {
    asm("tst %[size], #0xffffffff80000000\n\t"  // eq: dest_size <= SIZE_LIMIT
        "ccmp %[d], #0, #4, eq\n\t"             // ne: dest non-null
        "ccmp %[n], %[size], #2, ne"              // ls: count <= dest_size
        : "=@ccls"(accepted)
        : [n] "r"(count), [size] "r"(dest_size), [d] "r"(dest));
  }
  return accepted;
#elif defined(__x86_64__)
  // As CopyAccepted.
  if constexpr (kLimit == SIZE_MAX) {
    asm goto("cmp %[size], %[n]\n\tja %l[refused]\n\t"
             "test %[d], %[d]\n\tje %l[refused]"
             :
             : [n] "r"(count), [size] "r"(dest_size), [d] "r"(dest)
             : "cc"
             : refused);
  } else {
    static_assert(kLimit == 0x7fffffff);
    asm goto("cmp %[size], %[n]\n\tja %l[refused]\n\t"
             "cmp $0x7fffffff, %[size]\n\tja %l[refused]\n\t"
             "test %[d], %[d]\n\tje %l[refused]"
             :
             : [n] "r"(count), [size] "r"(dest_size), [d] "r"(dest)
             : "cc"
             : refused);
  }
  return true;
refused:
  return false;
#else
  return dest != nullptr && dest_size <= kLimit && count <= dest_size;
#endif
}

// A copy the success test refused, classified in the fixed order and cleared
// as its code requires; a call that turns out valid is copied here.
__attribute__((noinline)) errno_t ClassifyCopy(void *dest, size_t dest_size, const void *src,
                                               size_t count);

// A fill the success test refused.
__attribute__((noinline)) errno_t ClassifyFill(void *dest, size_t dest_size, int fill,
                                               size_t count);

// memmove for moves too long to inline, with memmove_s's arguments; returns 0.
__attribute__((noinline)) errno_t MoveLong(void *dest, size_t unused, const void *src, size_t count);

// memset for fills too long to inline, with memset_s's arguments; returns 0.
__attribute__((noinline)) errno_t FillLong(void *dest, size_t unused, int fill, size_t count);

#if defined(__x86_64__)
// Longest fill kept inline.
inline constexpr size_t kShortFillMax = 64;

// Fills count bytes, count > kShortFillMax, with the low byte of fill and
// returns 0; chosen once when the library is loaded and declared as CopyMid
// is. Arguments as memset_s's.
__attribute__((visibility("default"))) int FillMid(void *dest, size_t unused, int fill,
                                                   size_t count);

// The bytes of a 16-byte piece, all the low byte of fill.
inline __attribute__((always_inline)) short_copy::Piece<16> FillPattern(int fill) {
  return short_copy::Piece<16>{} + static_cast<unsigned char>(fill);
}

// 0 to 31 bytes of the low byte of fill, for FillAny and FillAnyAvx2. The
// fewer the bytes the fewer the branches taken: 0 to 3 bytes fall straight
// through, as single bytes, the other classes take one branch each.
inline __attribute__((always_inline)) int FillBelow32(unsigned char *to, int fill, size_t count) {
  using short_copy::Zero;
  unsigned char *const end = to + count;
  if (VEL_UNLIKELY(count >= 16)) {
    const auto v = FillPattern(fill);
    short_copy::Store<16>(to, v);
    short_copy::Store<16>(end - 16, v);
    return Zero<11>();
  }
  // 4 to 15 bytes: pieces of one 8-byte pattern.
  const uint64_t p = 0x0101010101010101u * static_cast<unsigned char>(fill);
  if (VEL_UNLIKELY(count >= 8)) {
    __builtin_memcpy(to, &p, 8);
    __builtin_memcpy(end - 8, &p, 8);
    return Zero<12>();
  }
  if (VEL_UNLIKELY(count >= 4)) {
    __builtin_memcpy(to, &p, 4);
    __builtin_memcpy(end - 4, &p, 4);
    return Zero<13>();
  }
  // The first, the middle and the last byte, the same byte more than once
  // where they coincide.
  if (count != 0) {
    const auto v = static_cast<unsigned char>(fill);
    to[0] = v;
    to[count / 2] = v;
    end[-1] = v;
  }
  return 0;
}

// Stores the low byte of fill into count bytes and returns 0, laid out as
// CopyAny: 32 to 64 bytes fall straight through, longer fills go to FillMid.
inline __attribute__((always_inline)) int FillAny(void *dest, int fill, size_t count,
                                                  size_t passed_on) {
  auto *to = static_cast<unsigned char *>(dest);
  auto *end = to + count;
  if (VEL_LIKELY(count - 32 <= kShortFillMax - 32)) {
    const auto v = FillPattern(fill);
    short_copy::Store<16>(to, v);
    short_copy::Store<16>(to + 16, v);
    short_copy::Store<16>(end - 32, v);
    short_copy::Store<16>(end - 16, v);
    return short_copy::Zero<10>();
  }
  if (count > kShortFillMax) return FillMid(dest, passed_on, fill, count);
  return FillBelow32(to, fill, count);
}

// Longest fill the AVX2 routines make with their own stores.
inline constexpr size_t kAvx2FillMax = 2048;

// count bytes, count > 256, in 32-byte stores; returns 0. The loop's
// stores are 32-byte aligned, as Blocks' are; the first 32 bytes and the
// last 128 are stored unaligned around it.
VEL_AVX2 int FillAbove256Avx2(unsigned char *to, __m256i v, int fill, size_t n) {
  using avx2::Store32;
  unsigned char *const end = to + n;
  if (VEL_LIKELY(n <= kAvx2FillMax)) {
    Store32(to, v);
    auto *p = reinterpret_cast<unsigned char *>((reinterpret_cast<uintptr_t>(to) + 31) & ~uintptr_t{31});
    for (; p < end - 128; p += 128) {
      Store32(p, v);
      Store32(p + 32, v);
      Store32(p + 64, v);
      Store32(p + 96, v);
    }
    Store32(end - 128, v);
    Store32(end - 96, v);
    Store32(end - 64, v);
    Store32(end - 32, v);
    return short_copy::Zero<51>();
  }
  memset(to, fill, n);
  return 0;
}

// count bytes, count > 32, in 32-byte stores; returns 0. Each class up to
// 256 bytes takes one branch at most.
VEL_AVX2 int FillAbove32Avx2(unsigned char *to, int fill, size_t n) {
  using short_copy::Zero;
  unsigned char *const end = to + n;
  const __m256i v = _mm256_set1_epi8(static_cast<char>(fill));
  if (VEL_UNLIKELY(n > 128)) {
    if (VEL_UNLIKELY(n > 256)) return FillAbove256Avx2(to, v, fill, n);
    avx2::Fill(to, end, v, std::make_index_sequence<4>{});
    return Zero<52>();
  }
  if (VEL_UNLIKELY(n > 64)) {
    avx2::Fill(to, end, v, std::make_index_sequence<2>{});
    return Zero<53>();
  }
  avx2::Fill(to, end, v, std::make_index_sequence<1>{});
  return Zero<54>();
}

// FillAny in 32-byte stores, for callers built for AVX2, laid out as
// CopyAnyAvx2: 32 to 64 bytes and 129 to 256 fall straight through.
VEL_AVX2 int FillAnyAvx2(void *dest, int fill, size_t count) {
  using short_copy::Zero;
  auto *to = static_cast<unsigned char *>(dest);
  unsigned char *const end = to + count;
  if (VEL_UNLIKELY(count > 64)) {
    const __m256i v = _mm256_set1_epi8(static_cast<char>(fill));
    if (VEL_LIKELY(count > 128)) {
      if (VEL_UNLIKELY(count > 256)) return FillAbove256Avx2(to, v, fill, count);
      avx2::Fill(to, end, v, std::make_index_sequence<4>{});
      return Zero<56>();
    }
    avx2::Fill(to, end, v, std::make_index_sequence<2>{});
    return Zero<57>();
  }
  if (VEL_LIKELY(count >= 32)) {
    avx2::Fill(to, end, _mm256_set1_epi8(static_cast<char>(fill)), std::make_index_sequence<1>{});
    return Zero<55>();
  }
  return FillBelow32(to, fill, count);
}

#endif

}  // namespace vel

#pragma GCC visibility pop
