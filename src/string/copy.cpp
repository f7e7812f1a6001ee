// String copy: strcpy_s, strncpy_s, their wide forms, and the result-only
// checks strcpy_error and strncpy_error.
#include "core/short_copy.h"
#include "string/text.h"

namespace vel {
namespace {


// strcpy_s with dest == src: a text that fits is already in place. Out of
// line on x86-64, so that strcpy_s keeps no register for this scan and saves
// three around the common call, not four.
#if defined(__x86_64__)
#define VEL_SELF_COPY_APART __attribute__((noinline, cold))
#else
#define VEL_SELF_COPY_APART inline __attribute__((always_inline))
#endif
template <typename Char>
VEL_SELF_COPY_APART errno_t CopyOntoItself(Char *dest, size_t dest_size, const Char *src) {
  if (BoundedLength(src, dest_size) == dest_size) return Cleared(dest, ERANGE_CLEARED);
  return ESUCCESS;
}

// A call the combined test of CopyText refused, classified in the fixed order.
template <typename Char>
errno_t RefuseCopy(Char *dest, size_t dest_size, const Char *src) {
  if (!SizeInRange<Char>(dest_size)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  if (src == nullptr) return Cleared(dest, EINVAL_CLEARED);
  return CopyOntoItself(dest, dest_size, src);
}

// The rest of a call CopyText accepted, once the source has been measured:
// the fit, the overlap and the copy of the text and its terminator.
template <typename Char, bool kAvx2 = false>
inline __attribute__((always_inline)) errno_t CopyMeasured(Char *dest, size_t dest_size,
                                                           const Char *src, size_t length) {
  if (VEL_UNLIKELY(length >= dest_size)) return Cleared(dest, ERANGE_CLEARED);
  if (VEL_UNLIKELY(RunsOverlap(dest, src, length))) return Cleared(dest, EOVERLAP_CLEARED);
  // The text and its terminator.
  return TextCopy<kAvx2>(dest, src, (length + 1) * sizeof(Char), dest_size);
}

// strcpy_s, wcscpy_s. The common call passes one combined test and goes
// straight to the overlap test and the copy.
template <typename Char, bool kAvx2 = false>
errno_t CopyText(Char *dest, size_t dest_size, const Char *src) {
  if (VEL_LIKELY(CopyArgumentsAccepted(dest, dest_size, src))) {
    // dest_size >= 1 here
    return CopyMeasured<Char, kAvx2>(dest, dest_size, src, LengthOrPast(src, dest_size));
  }
  return RefuseCopy(dest, dest_size, src);
}

// The checks strncpy_s and strncpy_error share. ESUCCESS leaves the copy
// length in *m, which is then below dest_size; any other code is final and the
// destination has been cleared as it requires. A source shorter than the
// bound needs no terminator: at most `count` characters are read.
// Inline into strncpy_s on x86-64, where GCC would otherwise split it out
// with a frame of its own once the file's other copies call memcpy.
#if defined(__x86_64__)
#define VEL_MEASURE_INLINE __attribute__((always_inline))
#else
#define VEL_MEASURE_INLINE
#endif
template <typename Char>
inline VEL_MEASURE_INLINE errno_t MeasureBounded(Char *dest, size_t dest_size, const Char *src,
                                                 size_t count, size_t *m) {
  if (!SizeInRange<Char>(dest_size)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  if (src == nullptr) return Cleared(dest, EINVAL_CLEARED);
  if (count > kLimit<Char>) return Cleared(dest, ERANGE_CLEARED);
  if (count < dest_size) {
    *m = BoundedLength(src, count);  // count 0 reads nothing and gives m = 0
    return ESUCCESS;
  }
  *m = BoundedLength(src, dest_size);
  return *m == dest_size ? Cleared(dest, ERANGE_CLEARED) : ESUCCESS;
}

#if defined(VEL_MID_COPY)
// MeasureBounded as strncpy_s has it on x86-64: one scan, bounded by the
// smaller of count and dest_size, whose result reaches dest_size only when
// the text does not fit. The scan is the C library's alone (AppendLength):
// once the calls keep no frame pointer, a block scanned inline first saves
// a little below 32 characters and costs more past them.
template <typename Char>
inline __attribute__((always_inline)) errno_t MeasureWithin(Char *dest, size_t dest_size,
                                                            const Char *src, size_t count,
                                                            size_t *m) {
  if (!SizeInRange<Char>(dest_size)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  if (src == nullptr) return Cleared(dest, EINVAL_CLEARED);
  if (count > kLimit<Char>) return Cleared(dest, ERANGE_CLEARED);
  const size_t bound = count < dest_size ? count : dest_size;
  *m = AppendLength(src, bound);  // a bound of 0 reads nothing
  return *m == dest_size ? Cleared(dest, ERANGE_CLEARED) : ESUCCESS;
}
#endif

// strncpy_s, wcsncpy_s. With dest == src both forms cut the text in place at
// m, so the result always holds at most `count` characters and a terminator
// inside dest_size.
template <typename Char, bool kAvx2 = false>
errno_t CopyBounded(Char *dest, size_t dest_size, const Char *src, size_t count) {
  size_t m = 0;
#if defined(VEL_MID_COPY)
  const errno_t code = MeasureWithin(dest, dest_size, src, count, &m);
#else
  const errno_t code = MeasureBounded(dest, dest_size, src, count, &m);
#endif
  if (code != ESUCCESS) return code;
  if (dest != src) {
    if (VEL_UNLIKELY(RunsOverlap(dest, src, m))) return Cleared(dest, EOVERLAP_CLEARED);
    if constexpr (sizeof(Char) == 1 || kAvx2) {
      // The terminator first, so that the copy can end the call; the runs
      // are disjoint through position m. (The wide form, whose scan is a
      // call, keeps its frame either way and gains nothing but in the AVX2
      // build, where a run past its inline moves then jumps to CopyMid.)
      dest[m] = Char{0};
      if (m != 0) return RunCopy<kAvx2>(dest, src, m * sizeof(Char), dest_size);
      return ESUCCESS;
    }
    if (m != 0) RunCopy<kAvx2>(dest, src, m * sizeof(Char), dest_size);
  }
  dest[m] = Char{0};
  return ESUCCESS;
}

}  // namespace

#if defined(__aarch64__)
// strcpy_s is written out for AArch64 (copy_aarch64.S): it measures a text
// that ends within 64 bytes of its first aligned block itself and hands
// everything else to these two.

// The whole call, for a call refused or a text that does not fit or
// overlaps: the codes and the clearing of strcpy_s.
errno_t StrcpyGeneral(char *dest, size_t dest_size, const char *src) {
  return CopyText(dest, dest_size, src);
}

// An accepted call whose text has no terminator in the 64 bytes before
// `block`, an aligned block that starts inside dest_size.
errno_t StrcpyPast(char *dest, size_t dest_size, const char *src, uintptr_t block) {
#if defined(VEL_BLOCK_SCAN)
  const size_t length = block_scan::ScanRest(Addr(src), block, dest_size);
#else
  const size_t at = block - Addr(src);
  const size_t length = at + strnlen(src + at, dest_size - at);
#endif
  return CopyMeasured(dest, dest_size, src, length);
}
#endif

}  // namespace vel

using namespace vel;

#if defined(VEL_MID_COPY)
VEL_TWO_BUILDS(errno_t, strcpy_s, (char *dest, size_t dest_size, const char *src),
               (CopyText<char, kAvx2>(dest, dest_size, src)))
VEL_TWO_BUILDS(errno_t, wcscpy_s, (wchar_t *dest, size_t dest_size, const wchar_t *src),
               (CopyText<wchar_t, kAvx2>(dest, dest_size, src)))
VEL_TWO_BUILDS(errno_t, strncpy_s, (char *dest, size_t dest_size, const char *src, size_t count),
               (CopyBounded<char, kAvx2>(dest, dest_size, src, count)))
VEL_TWO_BUILDS(errno_t, wcsncpy_s,
               (wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count),
               (CopyBounded<wchar_t, kAvx2>(dest, dest_size, src, count)))
#else
// AArch64: in copy_aarch64.S.
#if !defined(__aarch64__)
VEL_EXPORT VEL_HOT errno_t strcpy_s(char *dest, size_t dest_size, const char *src) {
  return CopyText(dest, dest_size, src);
}
#endif

VEL_EXPORT VEL_HOT errno_t wcscpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src) {
  return CopyText(dest, dest_size, src);
}

VEL_EXPORT VEL_HOT errno_t strncpy_s(char *dest, size_t dest_size, const char *src, size_t count) {
  return CopyBounded(dest, dest_size, src, count);
}

VEL_EXPORT VEL_HOT errno_t wcsncpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return CopyBounded(dest, dest_size, src, count);
}
#endif

// The result strcpy_s would give, without comparing pointers and without
// copying. An empty source always fits.
VEL_EXPORT errno_t strcpy_error(char *dest, size_t dest_size, const char *src) {
  if (!SizeInRange(dest_size, SIZE_LIMIT)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  if (src == nullptr) return Cleared(dest, EINVAL_CLEARED);
  if (BoundedLength(src, dest_size) == dest_size) return Cleared(dest, ERANGE_CLEARED);
  return ESUCCESS;
}

// The result strncpy_s would give, without comparing pointers and without
// copying; count 0 empties the destination as strncpy_s does.
VEL_EXPORT errno_t strncpy_error(char *dest, size_t dest_size, const char *src, size_t count) {
  size_t m = 0;
  const errno_t code = MeasureBounded(dest, dest_size, src, count, &m);
  if (code == ESUCCESS && count == 0) dest[0] = '\0';
  return code;
}
