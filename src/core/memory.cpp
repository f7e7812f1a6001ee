#include "core/memory.h"

#include "core/short_copy.h"

#if defined(VEL_MID_COPY)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace vel {

namespace {

#if !defined(__x86_64__)
// Longest fill kept out of memset.
inline constexpr size_t kInlineFillMax = 128;

// The first P bytes of a 16-byte fill pattern, stored at `to`.
template <size_t P>
inline __attribute__((always_inline)) void Put(unsigned char *to, short_copy::Piece<16> v) {
  if constexpr (P == 16) {
    short_copy::Store<16>(to, v);
  } else {
    __builtin_memcpy(to, &v, P);
  }
}

// Stores the low byte of fill into count bytes, 0 <= count <= kInlineFillMax:
// pieces from the start and pieces ending at the last byte, overlapping in the
// middle, all cut from one 16-byte pattern.
inline __attribute__((always_inline)) void FillShort(void *dest, int fill, size_t count) {
  auto *to = static_cast<unsigned char *>(dest);
  auto *end = to + count;
  const short_copy::Piece<16> v = short_copy::Piece<16>{} + static_cast<unsigned char>(fill);
  if (count > 64) {
    Put<16>(to + 32, v);
    Put<16>(to + 48, v);
    Put<16>(end - 64, v);
    Put<16>(end - 48, v);
  }
  if (count > 32) {
    Put<16>(to + 16, v);
    Put<16>(end - 32, v);
  }
  if (count > 16) {
    Put<16>(to, v);
    Put<16>(end - 16, v);
  } else if (count >= 8) {
    Put<8>(to, v);
    Put<8>(end - 8, v);
  } else if (count >= 4) {
    Put<4>(to, v);
    Put<4>(end - 4, v);
  } else if (count >= 2) {
    Put<2>(to, v);
    Put<2>(end - 2, v);
  } else if (count != 0) {
    Put<1>(to, v);
  }
}
#endif

// The checks a copy and a move share, in their fixed order: ESUCCESS when the
// call may go on, else the final code with the destination cleared as it says.
errno_t CheckCopyArguments(void *dest, size_t dest_size, const void *src, size_t count) {
  if (!SizeInRange(dest_size, SIZE_LIMIT)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  errno_t code = ESUCCESS;
  if (src == nullptr) {
    code = EINVAL_CLEARED;
  } else if (count > dest_size) {
    code = ERANGE_CLEARED;
  }
  if (code != ESUCCESS) memset(dest, 0, dest_size);
  return code;
}

__attribute__((noinline)) errno_t ClassifyMove(void *dest, size_t dest_size, const void *src,
                                               size_t count) {
  if (const errno_t code = CheckCopyArguments(dest, dest_size, src, count)) return code;
  if (dest != src && count != 0) memmove(dest, src, count);
  return ESUCCESS;
}

// memmove_s: short moves inline (CopyShort reads everything before it writes,
// so overlapping runs come out as memmove leaves them).
inline __attribute__((always_inline)) errno_t Move(void *dest, size_t dest_size, const void *src,
                                                   size_t count) {
  if (VEL_LIKELY(MoveAccepted(dest, dest_size, src, count))) {
#if defined(VEL_MID_COPY)
    return CopyAny(dest, src, count, dest_size);
#else
    if (count > kShortCopyMax) return MoveLong(dest, dest_size, src, count);
    CopyShort(dest, src, count);
    return ESUCCESS;
#endif
  }
  return ClassifyMove(dest, dest_size, src, count);
}

// The wide forms test count against the size before either pointer.
template <bool kMove>
errno_t WideMoveOrCopy(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  if (VEL_UNLIKELY(!SizeInRange(dest_size, WIDE_SIZE_LIMIT))) return ERANGE;
  if (VEL_UNLIKELY(count > dest_size)) {
    if (dest == nullptr) return ERANGE;
    memset(dest, 0, dest_size * sizeof(wchar_t));
    return ERANGE_CLEARED;
  }
  const size_t bytes = dest_size * sizeof(wchar_t);
  const size_t n = count * sizeof(wchar_t);
  if constexpr (kMove) {
    return Move(dest, bytes, src, n);
  } else {
    if (VEL_LIKELY(CopyAccepted<SIZE_LIMIT>(dest, bytes, src, n))) return CopyDisjoint(dest, src, n, bytes);
    return ClassifyCopy(dest, bytes, src, n);
  }
}

}  // namespace

#if defined(VEL_BLOCK_COPY)
// memcpy with CopyLong's result, for CopyLong (memory_aarch64.S) past the
// counts it moves itself: the frame a call needs stays out of CopyLong.
VEL_KEEP_WHOLE int CallMemcpy(void *dest, const void *src, size_t n) {
  memcpy(dest, src, n);
  return 0;
}
#elif !defined(VEL_MID_COPY)
VEL_KEEP_WHOLE int CopyLong(void *dest, size_t, const void *src, size_t n) {
  memcpy(dest, src, n);
  return 0;
}
#endif

#if defined(VEL_MID_COPY)
namespace {

// Longest copy and fill CopyMid and FillMid make with their own moves; from
// here on the C library's routines, whose string instructions and
// cache-aware stores win, are worth the call.
constexpr size_t kMidCopyMax = 2048;
constexpr size_t kMidFillMax = 2048;

// The processor has AVX2 and the system saves its registers. For the
// resolvers that pick a routine when the library is loaded.
bool HasAvx2() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return false;
  unsigned low = 0, high = 0;
  asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;  // the 16- and 32-byte register state
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & bit_AVX2) != 0;
}

#define VEL_AVX2 __attribute__((target("avx2"), always_inline)) inline

VEL_AVX2 __m256i Load32(const unsigned char *p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
VEL_AVX2 void Store32(unsigned char *p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// n bytes, 32K <= n <= 64K, in K 32-byte pieces from the start and K ending
// at the last byte, all loaded before the first store.
template <size_t... I>
VEL_AVX2 void Avx2Pieces(unsigned char *to, const unsigned char *from, size_t n,
                         std::index_sequence<I...>) {
  constexpr size_t K = sizeof...(I);
  const __m256i head[K] = {Load32(from + 32 * I)...};
  const __m256i tail[K] = {Load32(from + n - 32 * (K - I))...};
  (Store32(to + 32 * I, head[I]), ...);
  (Store32(to + n - 32 * (K - I), tail[I]), ...);
}

// K 32-byte stores of v from `to` and K ending at `end`.
template <size_t... I>
VEL_AVX2 void Avx2Fill(unsigned char *to, unsigned char *end, __m256i v,
                       std::index_sequence<I...>) {
  constexpr size_t K = sizeof...(I);
  (Store32(to + 32 * I, v), ...);
  (Store32(end - 32 * (K - I), v), ...);
}

// n bytes, n > 256, in 128-byte blocks, as memmove: forward unless the
// destination starts inside the source, with the block the loop does not
// reach (the last, or going backward the first) loaded before the loop and
// stored after it. A forward store ends where the next load starts or before,
// a backward one starts where the last load started or after.
VEL_AVX2 void Avx2Blocks(unsigned char *to, const unsigned char *from, size_t n) {
  if (Addr(to) - Addr(from) >= n) {
    const __m256i t0 = Load32(from + n - 128), t1 = Load32(from + n - 96);
    const __m256i t2 = Load32(from + n - 64), t3 = Load32(from + n - 32);
    for (size_t i = 0; i < n - 128; i += 128) {
      const __m256i a = Load32(from + i), b = Load32(from + i + 32);
      const __m256i c = Load32(from + i + 64), d = Load32(from + i + 96);
      Store32(to + i, a);
      Store32(to + i + 32, b);
      Store32(to + i + 64, c);
      Store32(to + i + 96, d);
    }
    Store32(to + n - 128, t0);
    Store32(to + n - 96, t1);
    Store32(to + n - 64, t2);
    Store32(to + n - 32, t3);
  } else {
    const __m256i h0 = Load32(from), h1 = Load32(from + 32);
    const __m256i h2 = Load32(from + 64), h3 = Load32(from + 96);
    for (size_t i = n; i > 128; i -= 128) {
      const __m256i a = Load32(from + i - 128), b = Load32(from + i - 96);
      const __m256i c = Load32(from + i - 64), d = Load32(from + i - 32);
      Store32(to + i - 32, d);
      Store32(to + i - 64, c);
      Store32(to + i - 96, b);
      Store32(to + i - 128, a);
    }
    Store32(to, h0);
    Store32(to + 32, h1);
    Store32(to + 64, h2);
    Store32(to + 96, h3);
  }
}

// CopyMid without AVX2: the C library's memmove, which also serves
// overlapping runs.
VEL_KEEP_WHOLE int CopyMidBaseline(void *dest, size_t, const void *src, size_t n) {
  memmove(dest, src, n);
  return 0;
}

// CopyMid with AVX2: eight or sixteen 32-byte pieces up to 512 bytes,
// 128-byte blocks up to kMidCopyMax.
VEL_KEEP_WHOLE VEL_HOT __attribute__((target("avx2"))) int CopyMidAvx2(void *dest, size_t,
                                                                const void *src, size_t n) {
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  static_assert(kInlineCopyMax == 128);
  if (VEL_LIKELY(n <= 256)) {
    Avx2Pieces(to, from, n, std::make_index_sequence<4>{});
    return short_copy::Zero<20>();
  }
  if (VEL_LIKELY(n <= 512)) {  // all sixteen registers, without a loop
    Avx2Pieces(to, from, n, std::make_index_sequence<8>{});
    return short_copy::Zero<25>();
  }
  if (VEL_LIKELY(n <= kMidCopyMax)) {
    Avx2Blocks(to, from, n);
    return short_copy::Zero<21>();
  }
  memmove(dest, src, n);
  return 0;
}

VEL_KEEP_WHOLE int FillMidBaseline(void *dest, size_t, int fill, size_t n) {
  memset(dest, fill, n);
  return 0;
}

// FillMid with AVX2: four, eight or sixteen 32-byte stores up to 512 bytes,
// 128-byte blocks and a final block ending at the last byte up to
// kMidFillMax.
VEL_KEEP_WHOLE VEL_HOT __attribute__((target("avx2"))) int FillMidAvx2(void *dest, size_t, int fill,
                                                                size_t n) {
  auto *to = static_cast<unsigned char *>(dest);
  unsigned char *const end = to + n;
  static_assert(kShortFillMax == 64);
  const __m256i v = _mm256_set1_epi8(static_cast<char>(fill));
  if (VEL_LIKELY(n <= 128)) {
    Store32(to, v);
    Store32(to + 32, v);
    Store32(end - 64, v);
    Store32(end - 32, v);
    return short_copy::Zero<22>();
  }
  if (VEL_LIKELY(n <= 256)) {
    Store32(to, v);
    Store32(to + 32, v);
    Store32(to + 64, v);
    Store32(to + 96, v);
    Store32(end - 128, v);
    Store32(end - 96, v);
    Store32(end - 64, v);
    Store32(end - 32, v);
    return short_copy::Zero<23>();
  }
  if (VEL_LIKELY(n <= 512)) {  // the first and the last 256 bytes, without a loop
    Avx2Fill(to, end, v, std::make_index_sequence<8>{});
    return short_copy::Zero<26>();
  }
  if (VEL_LIKELY(n <= kMidFillMax)) {
    for (unsigned char *p = to; p < end - 128; p += 128) {
      Store32(p, v);
      Store32(p + 32, v);
      Store32(p + 64, v);
      Store32(p + 96, v);
    }
    Store32(end - 128, v);
    Store32(end - 96, v);
    Store32(end - 64, v);
    Store32(end - 32, v);
    return short_copy::Zero<24>();
  }
  memset(dest, fill, n);
  return 0;
}

}  // namespace

// Run once, when the dynamic linker resolves CopyMid and FillMid. C names,
// for the ifunc attribute; hidden like every internal routine.
extern "C" {
decltype(&CopyMidBaseline) VelResolveCopyMid() {
  return HasAvx2() ? &CopyMidAvx2 : &CopyMidBaseline;
}
decltype(&FillMidBaseline) VelResolveFillMid() {
  return HasAvx2() ? &FillMidAvx2 : &FillMidBaseline;
}
}

int CopyMid(void *dest, size_t unused, const void *src, size_t n)
    __attribute__((ifunc("VelResolveCopyMid")));
int FillMid(void *dest, size_t unused, int fill, size_t n)
    __attribute__((ifunc("VelResolveFillMid")));
#endif

errno_t ClassifyCopy(void *dest, size_t dest_size, const void *src, size_t count) {
  if (const errno_t code = CheckCopyArguments(dest, dest_size, src, count)) return code;
  if (RangesOverlap(dest, src, count)) {
    memset(dest, 0, dest_size);
    return EOVERLAP_CLEARED;
  }
  if (count != 0 && dest != src) memcpy(dest, src, count);
  return ESUCCESS;
}

VEL_KEEP_WHOLE errno_t MoveLong(void *dest, size_t, const void *src, size_t count) {
  memmove(dest, src, count);
  return ESUCCESS;
}

VEL_KEEP_WHOLE errno_t FillLong(void *dest, size_t, int fill, size_t count) {
  memset(dest, fill, count);
  return ESUCCESS;
}

errno_t ClassifyFill(void *dest, size_t dest_size, int fill, size_t count) {
  if (!SizeInRange(dest_size, SIZE_LIMIT)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  (void)count;  // the caller's success test already failed on it
  memset(dest, fill, dest_size);
  return ERANGE_CLEARED;
}

}  // namespace vel

using namespace vel;

// AArch64: in memory_aarch64.S.
#if !defined(__aarch64__)
VEL_EXPORT VEL_HOT errno_t memcpy_s(void *dest, size_t dest_size, const void *src, size_t count) {
  if (VEL_LIKELY(CopyAccepted<SIZE_LIMIT>(dest, dest_size, src, count))) {
    return CopyDisjoint(dest, src, count, dest_size);
  }
  return ClassifyCopy(dest, dest_size, src, count);
}
#endif

VEL_EXPORT VEL_HOT errno_t memmove_s(void *dest, size_t dest_size, const void *src, size_t count) {
  return Move(dest, dest_size, src, count);
}

VEL_EXPORT VEL_HOT errno_t memset_s(void *dest, size_t dest_size, int fill, size_t count) {
  if (VEL_LIKELY(FillAccepted<SIZE_LIMIT>(dest, dest_size, count))) {
#if defined(__x86_64__)
    return FillAny(dest, fill, count, dest_size);
#else
    if (count > kInlineFillMax) return FillLong(dest, dest_size, fill, count);
    FillShort(dest, fill, count);
    return ESUCCESS;
#endif
  }
  return ClassifyFill(dest, dest_size, fill, count);
}

VEL_EXPORT VEL_HOT errno_t wmemcpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return WideMoveOrCopy<false>(dest, dest_size, src, count);
}

VEL_EXPORT VEL_HOT errno_t wmemmove_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return WideMoveOrCopy<true>(dest, dest_size, src, count);
}
