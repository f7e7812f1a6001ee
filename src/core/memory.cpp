#include "core/memory.h"

namespace vel {

// The checks a copy and a move share, in their fixed order: ESUCCESS when the
// call may go on, else the final code with the destination cleared as it says.
static errno_t CheckCopyArguments(void *dest, size_t dest_size, const void *src, size_t count) {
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

errno_t ClassifyCopy(void *dest, size_t dest_size, const void *src, size_t count) {
  if (const errno_t code = CheckCopyArguments(dest, dest_size, src, count)) return code;
  if (RangesOverlap(dest, src, count)) {
    memset(dest, 0, dest_size);
    return EOVERLAP_CLEARED;
  }
  return ESUCCESS;  // count 0 or dest == src: nothing to move
}

errno_t ClassifyFill(void *dest, size_t dest_size, int fill, size_t count) {
  (void)count;  // the caller's success test already failed on it
  if (!SizeInRange(dest_size, SIZE_LIMIT)) return ERANGE;
  if (dest == nullptr) return EINVAL;
  memset(dest, fill, dest_size);
  return ERANGE_CLEARED;
}

static errno_t Move(void *dest, size_t dest_size, const void *src, size_t count) {
  if (const errno_t code = CheckCopyArguments(dest, dest_size, src, count)) return code;
  if (dest != src && count != 0) memmove(dest, src, count);
  return ESUCCESS;
}

// The wide forms test count against the size before either pointer.
template <bool kMove>
static errno_t WideMoveOrCopy(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  if (!SizeInRange(dest_size, WIDE_SIZE_LIMIT)) return ERANGE;
  if (count > dest_size) {
    if (dest == nullptr) return ERANGE;
    memset(dest, 0, dest_size * sizeof(wchar_t));
    return ERANGE_CLEARED;
  }
  const size_t bytes = dest_size * sizeof(wchar_t);
  const size_t n = count * sizeof(wchar_t);
  if constexpr (kMove) return Move(dest, bytes, src, n);
  if (VEL_LIKELY(CopyAccepted(dest, bytes, src, n, SIZE_LIMIT))) {
    memcpy(dest, src, n);
    return ESUCCESS;
  }
  return ClassifyCopy(dest, bytes, src, n);
}

}  // namespace vel

using namespace vel;

VEL_EXPORT errno_t memcpy_s(void *dest, size_t dest_size, const void *src, size_t count) {
  if (VEL_LIKELY(CopyAccepted(dest, dest_size, src, count, SIZE_LIMIT))) {
    memcpy(dest, src, count);
    return ESUCCESS;
  }
  return ClassifyCopy(dest, dest_size, src, count);
}

VEL_EXPORT errno_t memmove_s(void *dest, size_t dest_size, const void *src, size_t count) {
  return Move(dest, dest_size, src, count);
}

VEL_EXPORT errno_t memset_s(void *dest, size_t dest_size, int fill, size_t count) {
  if (VEL_LIKELY(dest != nullptr && dest_size <= SIZE_LIMIT && count <= dest_size)) {
    memset(dest, fill, count);
    return ESUCCESS;
  }
  return ClassifyFill(dest, dest_size, fill, count);
}

VEL_EXPORT errno_t wmemcpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return WideMoveOrCopy<false>(dest, dest_size, src, count);
}

VEL_EXPORT errno_t wmemmove_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count) {
  return WideMoveOrCopy<true>(dest, dest_size, src, count);
}
