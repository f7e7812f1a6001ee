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
// so overlapping runs come out as memmove leaves them). kAvx2: the build of
// the calls for processors with AVX2 (x86-64).
template <bool kAvx2 = false>
inline __attribute__((always_inline)) errno_t Move(void *dest, size_t dest_size, const void *src,
                                                   size_t count) {
  if (VEL_LIKELY(MoveAccepted(dest, dest_size, src, count))) {
#if defined(VEL_MID_COPY)
    if constexpr (kAvx2) return CopyAnyAvx2(dest, src, count);
    return CopyAny(dest, src, count, dest_size);
#else
    if (count > kShortCopyMax) return MoveLong(dest, dest_size, src, count);
    CopyShort(dest, src, count);
    return ESUCCESS;
#endif
  }
  return ClassifyMove(dest, dest_size, src, count);
}

// memcpy_s.
template <bool kAvx2 = false>
inline __attribute__((always_inline)) errno_t CopyChecked(void *dest, size_t dest_size,
                                                          const void *src, size_t count) {
  if (VEL_LIKELY(CopyAccepted<SIZE_LIMIT>(dest, dest_size, src, count))) {
#if defined(VEL_MID_COPY)
    if constexpr (kAvx2) return CopyAnyAvx2(dest, src, count);
#endif
    return CopyDisjoint(dest, src, count, dest_size);
  }
  return ClassifyCopy(dest, dest_size, src, count);
}

// memset_s.
template <bool kAvx2 = false>
inline __attribute__((always_inline)) errno_t Fill(void *dest, size_t dest_size, int fill,
                                                   size_t count) {
  if (VEL_LIKELY(FillAccepted<SIZE_LIMIT>(dest, dest_size, count))) {
#if defined(__x86_64__)
    if constexpr (kAvx2) return FillAnyAvx2(dest, fill, count);
    return FillAny(dest, fill, count, dest_size);
#else
    if (count > kInlineFillMax) return FillLong(dest, dest_size, fill, count);
    FillShort(dest, fill, count);
    return ESUCCESS;
#endif
  }
  return ClassifyFill(dest, dest_size, fill, count);
}

// The wide forms test count against the size before either pointer.
template <bool kMove, bool kAvx2 = false>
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
    return Move<kAvx2>(dest, bytes, src, n);
  } else {
    return CopyChecked<kAvx2>(dest, bytes, src, n);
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

// cpuid written out: clang does not inline cpuid.h's instrumented helpers
// into a function built without instrumentation, and a call to them from a
// resolver would crash a coverage build.
struct CpuidRegisters {
  unsigned a, b, c, d;
};

VEL_LOAD_TIME inline CpuidRegisters Cpuid(unsigned leaf, unsigned subleaf) {
  CpuidRegisters r;
  asm("cpuid" : "=a"(r.a), "=b"(r.b), "=c"(r.c), "=d"(r.d) : "a"(leaf), "c"(subleaf));
  return r;
}

}  // namespace

VEL_LOAD_TIME bool HasAvx2() {
  if (Cpuid(0, 0).a < 7) return false;
  const unsigned features = Cpuid(1, 0).c;
  if ((features & bit_OSXSAVE) == 0 || (features & bit_AVX) == 0) return false;
  unsigned low = 0, high = 0;
  asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;  // the 16- and 32-byte register state
  return (Cpuid(7, 0).b & bit_AVX2) != 0;
}

namespace {

// CopyMid without AVX2: the C library's memmove, which also serves
// overlapping runs.
VEL_KEEP_WHOLE int CopyMidBaseline(void *dest, size_t, const void *src, size_t n) {
  memmove(dest, src, n);
  return 0;
}

// CopyMid with AVX2: the 32-byte moves of the AVX2 memory calls.
VEL_KEEP_WHOLE VEL_HOT VEL_AVX2_BUILD int CopyMidAvx2(void *dest, size_t, const void *src,
                                                       size_t n) {
  static_assert(kInlineCopyMax == 128);
  return CopyAbove64Avx2<false>(static_cast<unsigned char *>(dest),
                                static_cast<const unsigned char *>(src), n);
}

VEL_KEEP_WHOLE int FillMidBaseline(void *dest, size_t, int fill, size_t n) {
  memset(dest, fill, n);
  return 0;
}

// FillMid with AVX2: the 32-byte stores of the AVX2 memset_s.
VEL_KEEP_WHOLE VEL_HOT VEL_AVX2_BUILD int FillMidAvx2(void *dest, size_t, int fill, size_t n) {
  static_assert(kShortFillMax == 64);
  return FillAbove32Avx2(static_cast<unsigned char *>(dest), fill, n);
}

}  // namespace

// Run once, when the dynamic linker resolves CopyMid and FillMid. C names,
// for the ifunc attribute; hidden like every internal routine.
extern "C" {
VEL_LOAD_TIME decltype(&CopyMidBaseline) VelResolveCopyMid() {
  return HasAvx2() ? &CopyMidAvx2 : &CopyMidBaseline;
}
VEL_LOAD_TIME decltype(&FillMidBaseline) VelResolveFillMid() {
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

#if defined(VEL_MID_COPY)
VEL_TWO_BUILDS(errno_t, memcpy_s, (void *dest, size_t dest_size, const void *src, size_t count),
               CopyChecked<kAvx2>(dest, dest_size, src, count))
VEL_TWO_BUILDS(errno_t, memmove_s, (void *dest, size_t dest_size, const void *src, size_t count),
               Move<kAvx2>(dest, dest_size, src, count))
VEL_TWO_BUILDS(errno_t, memset_s, (void *dest, size_t dest_size, int fill, size_t count),
               Fill<kAvx2>(dest, dest_size, fill, count))
VEL_TWO_BUILDS(errno_t, wmemcpy_s,
               (wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count),
               (WideMoveOrCopy<false, kAvx2>(dest, dest_size, src, count)))
VEL_TWO_BUILDS(errno_t, wmemmove_s,
               (wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count),
               (WideMoveOrCopy<true, kAvx2>(dest, dest_size, src, count)))
#else
// AArch64: in memory_aarch64.S.
#if !defined(__aarch64__)
VEL_EXPORT VEL_HOT errno_t memcpy_s(void *dest, size_t dest_size, const void *src, size_t count) {
  return CopyChecked(dest, dest_size, src, count);
}
#endif

VEL_EXPORT VEL_HOT errno_t memmove_s(void *dest, size_t dest_size, const void *src, size_t count) {
  return Move(dest, dest_size, src, count);
}

VEL_EXPORT VEL_HOT errno_t memset_s(void *dest, size_t dest_size, int fill, size_t count) {
  return Fill(dest, dest_size, fill, count);
}

VEL_EXPORT VEL_HOT errno_t wmemcpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return WideMoveOrCopy<false>(dest, dest_size, src, count);
}

VEL_EXPORT VEL_HOT errno_t wmemmove_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return WideMoveOrCopy<true>(dest, dest_size, src, count);
}
#endif
