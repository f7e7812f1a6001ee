// String concatenation: strcat_s, strncat_s and their wide forms, one template.
#include "core/short_copy.h"
#include "string/text.h"

namespace vel {
namespace {

// kBounded: the strncat_s forms, which append at most `count` characters and
// measure the source against count alone; the strcat_s forms measure it
// against the room left behind the destination's text.
template <bool kBounded, typename Char, bool kAvx2 = false>
errno_t Append(Char *dest, size_t dest_size, const Char *src, size_t count) {
  if (!SizeInRange<Char>(dest_size)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  if (src == nullptr) return Cleared(dest, EINVAL_CLEARED);
  if (kBounded && count > kLimit<Char>) return Cleared(dest, ERANGE_CLEARED);

  const size_t dl = AppendLength(dest, dest_size);
  const bool unterminated = dl == dest_size;
  const size_t sl = AppendLength(src, kBounded ? count : dest_size - dl);

  // The result runs from dest through its new terminator at dl + sl, the
  // source from src through position sl.
  const uintptr_t d = Addr(dest);
  const uintptr_t s = Addr(src);
  const size_t w = sizeof(Char);
  if ((d < s && d + (dl + sl) * w >= s) || (s < d && s + sl * w >= d)) {
    // A source at or past the end of an unterminated destination area is
    // refused for the destination, not for the overlap.
    return Cleared(dest, unterminated && d + dl * w <= s ? EINVAL_CLEARED : EOVERLAP_CLEARED);
  }
  // Appending a text to itself never fits; an unterminated destination never
  // fits anything.
  if (dest == src || dl + sl >= dest_size) {
    return Cleared(dest, unterminated ? EINVAL_CLEARED : ERANGE_CLEARED);
  }
  if constexpr (kBounded) {
    if (sl != 0) RunCopy<kAvx2>(dest + dl, src, sl * w, dest_size);
    dest[dl + sl] = Char{0};
  } else {
    // src[sl] is its terminator, already read.
    TextCopy<kAvx2>(dest + dl, src, (sl + 1) * w, dest_size);
  }
  return ESUCCESS;
}

}  // namespace
}  // namespace vel

using namespace vel;

#if defined(VEL_MID_COPY)
VEL_TWO_BUILDS(errno_t, strcat_s, (char *dest, size_t dest_size, const char *src),
               (Append<false, char, kAvx2>(dest, dest_size, src, 0)))
VEL_TWO_BUILDS(errno_t, wcscat_s, (wchar_t *dest, size_t dest_size, const wchar_t *src),
               (Append<false, wchar_t, kAvx2>(dest, dest_size, src, 0)))
#else
VEL_EXPORT VEL_HOT errno_t strcat_s(char *dest, size_t dest_size, const char *src) {
  return Append<false>(dest, dest_size, src, 0);
}

VEL_EXPORT VEL_HOT errno_t wcscat_s(wchar_t *dest, size_t dest_size, const wchar_t *src) {
  return Append<false>(dest, dest_size, src, 0);
}
#endif

VEL_EXPORT VEL_HOT errno_t strncat_s(char *dest, size_t dest_size, const char *src, size_t count) {
  return Append<true>(dest, dest_size, src, count);
}

VEL_EXPORT VEL_HOT errno_t wcsncat_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return Append<true>(dest, dest_size, src, count);
}
