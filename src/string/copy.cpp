// String copy: strcpy_s, strncpy_s, their wide forms, and the result-only
// checks strcpy_error and strncpy_error.
#include "core/short_copy.h"
#include "string/text.h"

namespace vel {
namespace {

// Out of line where strcpy_s ends in a jump, so that it needs no frame.
#if defined(VEL_AVX2_SCAN)
#define VEL_REFUSE_COPY_INLINE __attribute__((noinline))
#else
#define VEL_REFUSE_COPY_INLINE
#endif

// A call the combined test of CopyText refused, classified in the fixed order.
template <typename Char>
VEL_REFUSE_COPY_INLINE errno_t RefuseCopy(Char *dest, size_t dest_size, const Char *src) {
  if (!SizeInRange<Char>(dest_size)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  if (src == nullptr) return Cleared(dest, EINVAL_CLEARED);
  // dest == src: a text that fits is already in place.
  if (BoundedLength(src, dest_size) == dest_size) return Cleared(dest, ERANGE_CLEARED);
  return ESUCCESS;
}

// strcpy_s and wcscpy_s after the combined test: the measure, the overlap
// test and the copy of the text and its terminator.
template <typename Char>
inline __attribute__((always_inline)) errno_t CopyAcceptedText(Char *dest, size_t dest_size,
                                                               const Char *src) {
  const size_t length = LengthOrPast(src, dest_size);  // dest_size >= 1 here
  if (VEL_UNLIKELY(length >= dest_size)) return Cleared(dest, ERANGE_CLEARED);
  if (VEL_UNLIKELY(RunsOverlap(dest, src, length))) return Cleared(dest, EOVERLAP_CLEARED);
  return CopyDisjoint(dest, src, (length + 1) * sizeof(Char), dest_size);
}

// The checks of strncpy_s and strncpy_error before the measure: ESUCCESS
// when the call goes on, else the final code with the destination cleared.
template <typename Char>
errno_t CheckBounded(Char *dest, size_t dest_size, const Char *src, size_t count) {
  if (!SizeInRange<Char>(dest_size)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  if (src == nullptr) return Cleared(dest, EINVAL_CLEARED);
  if (count > kLimit<Char>) return Cleared(dest, ERANGE_CLEARED);
  return ESUCCESS;
}

// The measure after CheckBounded. ESUCCESS leaves the copy length in *m,
// which is then below dest_size; ERANGE_CLEARED is final. A source shorter
// than the bound needs no terminator: at most `count` characters are read.
template <typename Char>
errno_t MeasureChecked(Char *dest, size_t dest_size, const Char *src, size_t count, size_t *m) {
  if (count < dest_size) {
    *m = BoundedLength(src, count);  // count 0 reads nothing and gives m = 0
    return ESUCCESS;
  }
  *m = BoundedLength(src, dest_size);
  return *m == dest_size ? Cleared(dest, ERANGE_CLEARED) : ESUCCESS;
}

// The checks strncpy_s and strncpy_error share, and the measure.
template <typename Char>
errno_t MeasureBounded(Char *dest, size_t dest_size, const Char *src, size_t count, size_t *m) {
  if (const errno_t code = CheckBounded(dest, dest_size, src, count)) return code;
  return MeasureChecked(dest, dest_size, src, count, m);
}

// The end of strncpy_s once m < dest_size is known: the overlap test, the
// copy and the terminator. With dest == src both forms cut the text in place
// at m, so the result always holds at most `count` characters and a
// terminator inside dest_size.
template <typename Char>
inline errno_t PlaceBounded(Char *dest, size_t dest_size, const Char *src, size_t m) {
  if (dest != src) {
    if (VEL_UNLIKELY(RunsOverlap(dest, src, m))) return Cleared(dest, EOVERLAP_CLEARED);
    if (m != 0) CopyDisjoint(dest, src, m * sizeof(Char), dest_size);
  }
  dest[m] = Char{0};
  return ESUCCESS;
}

// strncpy_s and wcsncpy_s after CheckBounded.
template <typename Char>
inline __attribute__((always_inline)) errno_t CopyChecked(Char *dest, size_t dest_size,
                                                          const Char *src, size_t count) {
  size_t m = 0;
  if (const errno_t code = MeasureChecked(dest, dest_size, src, count, &m)) return code;
  return PlaceBounded(dest, dest_size, src, m);
}

#if defined(VEL_AVX2_SCAN)
// On x86-64 the narrow forms are picked when the library is loaded: with
// AVX2, a 32-byte scan and 32-byte moves, with no call for texts up to
// kMidCopyMax; otherwise strnlen and CopyDisjoint.
VEL_KEEP_WHOLE errno_t CopyAcceptedNarrow(char *dest, size_t dest_size, const char *src) {
  return CopyAcceptedText(dest, dest_size, src);
}

// A text of `length` characters that fits, too long for the inline copy.
VEL_KEEP_WHOLE errno_t CopyNarrowMeasured(char *dest, size_t, const char *src, size_t length) {
  if (VEL_UNLIKELY(RunsOverlap(dest, src, length))) return Cleared(dest, EOVERLAP_CLEARED);
  memcpy(dest, src, length + 1);
  return ESUCCESS;
}

VEL_KEEP_WHOLE __attribute__((target("avx2"))) errno_t CopyAcceptedNarrowAvx2(char *dest,
                                                                              size_t dest_size,
                                                                              const char *src) {
  const size_t length = Avx2ScanLength(src, dest_size);
  if (VEL_UNLIKELY(length >= dest_size)) return Cleared(dest, ERANGE_CLEARED);
  if (length >= kMidCopyMax) return CopyNarrowMeasured(dest, dest_size, src, length);
  if (VEL_UNLIKELY(RunsOverlap(dest, src, length))) return Cleared(dest, EOVERLAP_CLEARED);
  Avx2CopyShort(dest, src, length + 1);
  return ESUCCESS;
}

VEL_KEEP_WHOLE errno_t CopyBoundedNarrow(char *dest, size_t dest_size, const char *src,
                                         size_t count) {
  return CopyChecked(dest, dest_size, src, count);
}

VEL_KEEP_WHOLE errno_t PlaceNarrow(char *dest, size_t dest_size, const char *src, size_t m) {
  return PlaceBounded(dest, dest_size, src, m);
}

VEL_KEEP_WHOLE __attribute__((target("avx2"))) errno_t CopyBoundedNarrowAvx2(char *dest,
                                                                             size_t dest_size,
                                                                             const char *src,
                                                                             size_t count) {
  const size_t bound = count < dest_size ? count : dest_size;  // count >= 1 here
  size_t m = Avx2ScanLength(src, bound);
  if (m >= bound) {  // no terminator among the first `bound` characters
    if (count >= dest_size) return Cleared(dest, ERANGE_CLEARED);
    m = count;
  }
  if (m >= kMidCopyMax) return PlaceNarrow(dest, dest_size, src, m);
  if (dest != src) {
    if (VEL_UNLIKELY(RunsOverlap(dest, src, m))) return Cleared(dest, EOVERLAP_CLEARED);
    if (m != 0) Avx2CopyShort(dest, src, m);
  }
  dest[m] = '\0';
  return ESUCCESS;
}
#endif

}  // namespace

#if defined(VEL_AVX2_SCAN)
// Run once, when the dynamic linker resolves the two routines below.
extern "C" {
decltype(&CopyAcceptedNarrow) VelResolveCopyNarrowText() {
  return HasAvx2() ? &CopyAcceptedNarrowAvx2 : &CopyAcceptedNarrow;
}
decltype(&CopyBoundedNarrow) VelResolveCopyNarrowBounded() {
  return HasAvx2() ? &CopyBoundedNarrowAvx2 : &CopyBoundedNarrow;
}
}

// strcpy_s after its combined test.
errno_t CopyNarrowText(char *dest, size_t dest_size, const char *src)
    __attribute__((ifunc("VelResolveCopyNarrowText")));
// strncpy_s from the measure on, count >= 1.
errno_t CopyNarrowBounded(char *dest, size_t dest_size, const char *src, size_t count)
    __attribute__((ifunc("VelResolveCopyNarrowBounded")));
#endif

namespace {

// strcpy_s, wcscpy_s. The common call passes one combined test and goes
// straight to the overlap test and the copy.
template <typename Char>
errno_t CopyText(Char *dest, size_t dest_size, const Char *src) {
  if (VEL_LIKELY(CopyArgumentsAccepted(dest, dest_size, src))) {
#if defined(VEL_AVX2_SCAN)
    if constexpr (sizeof(Char) == 1) return CopyNarrowText(dest, dest_size, src);
#endif
    return CopyAcceptedText(dest, dest_size, src);
  }
  return RefuseCopy(dest, dest_size, src);
}

// strncpy_s, wcsncpy_s.
template <typename Char>
errno_t CopyBounded(Char *dest, size_t dest_size, const Char *src, size_t count) {
  if (const errno_t code = CheckBounded(dest, dest_size, src, count)) return code;
#if defined(VEL_AVX2_SCAN)
  if constexpr (sizeof(Char) == 1) {
    if (count == 0) return Cleared(dest, ESUCCESS);  // reads nothing
    return CopyNarrowBounded(dest, dest_size, src, count);
  }
#endif
  return CopyChecked(dest, dest_size, src, count);
}

}  // namespace
}  // namespace vel

using namespace vel;

VEL_EXPORT errno_t strcpy_s(char *dest, size_t dest_size, const char *src) {
  return CopyText(dest, dest_size, src);
}

VEL_EXPORT errno_t wcscpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src) {
  return CopyText(dest, dest_size, src);
}

VEL_EXPORT errno_t strncpy_s(char *dest, size_t dest_size, const char *src, size_t count) {
  return CopyBounded(dest, dest_size, src, count);
}

VEL_EXPORT errno_t wcsncpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return CopyBounded(dest, dest_size, src, count);
}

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
