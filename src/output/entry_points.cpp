// The sprintf_s family: argument checks, then the engine, then the mapping of
// its result to a count or -1 and what stays in the buffer.
#include "output/format_tables.h"

#include "core/result.h"

namespace {

// A refused call empties the buffer when there is a usable one.
template <typename Char>
int Refuse(Char *dest, size_t dest_size) {
  if (dest != nullptr && vel::SizeInRange<Char>(dest_size)) dest[0] = 0;
  return -1;
}

template <typename Char>
bool Accepted(const Char *dest, size_t dest_size, const Char *format) {
  return vel::SizeInRange<Char>(dest_size) && dest != nullptr && format != nullptr;
}

// Fails when the output does not fit, leaving the buffer empty.
template <typename Char>
int FitOrEmpty(int r, Char *dest) {
  if (VEL_LIKELY(r >= 0)) return r;
  dest[0] = 0;
  return -1;
}

}  // namespace

VEL_EXPORT int vsprintf_s(char *dest, size_t dest_size, const char *format, va_list argList) {
  if (VEL_UNLIKELY(!Accepted(dest, dest_size, format))) return Refuse(dest, dest_size);
  va_list args;
  va_copy(args, argList);
  const int r = VelVsnprintfImpl(dest, dest_size, format, args);
  va_end(args);
  return FitOrEmpty(r, dest);
}

VEL_EXPORT int sprintf_s(char *dest, size_t dest_size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int r = vsprintf_s(dest, dest_size, format, args);
  va_end(args);
  return r;
}

VEL_EXPORT int vsnprintf_s(char *dest, size_t dest_size, size_t count, const char *format,
                           va_list argList) {
  if (VEL_UNLIKELY(!Accepted(dest, dest_size, format) || count > size_t{SIZE_LIMIT} - 1)) {
    return Refuse(dest, dest_size);
  }
  va_list args;
  va_copy(args, argList);
  int r;
  if (dest_size > count) {
    // The caller's count is the tighter limit: a cut keeps count characters.
    r = VelVsnprintfImpl(dest, count + 1, format, args);
    if (r == vel::OUTPUT_TRUNCATED) r = -1;
    else r = FitOrEmpty(r, dest);
  } else {
    r = FitOrEmpty(VelVsnprintfImpl(dest, dest_size, format, args), dest);
  }
  va_end(args);
  return r;
}

VEL_EXPORT int snprintf_s(char *dest, size_t dest_size, size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int r = vsnprintf_s(dest, dest_size, count, format, args);
  va_end(args);
  return r;
}

VEL_EXPORT int vsnprintf_truncated_s(char *dest, size_t dest_size, const char *format,
                                     va_list argList) {
  if (VEL_UNLIKELY(!Accepted(dest, dest_size, format))) return Refuse(dest, dest_size);
  va_list args;
  va_copy(args, argList);
  int r = VelVsnprintfImpl(dest, dest_size, format, args);
  va_end(args);
  if (r == vel::OUTPUT_TRUNCATED) return static_cast<int>(dest_size - 1);
  return FitOrEmpty(r, dest);
}

VEL_EXPORT int snprintf_truncated_s(char *dest, size_t dest_size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int r = vsnprintf_truncated_s(dest, dest_size, format, args);
  va_end(args);
  return r;
}

VEL_EXPORT int vswprintf_s(wchar_t *dest, size_t dest_size, const wchar_t *format,
                           va_list argList) {
  if (VEL_UNLIKELY(!Accepted(dest, dest_size, format))) return Refuse(dest, dest_size);
  va_list args;
  va_copy(args, argList);
  const int r = VelVswprintfImpl(dest, dest_size, format, args);
  va_end(args);
  return FitOrEmpty(r, dest);
}

VEL_EXPORT int swprintf_s(wchar_t *dest, size_t dest_size, const wchar_t *format, ...) {
  va_list args;
  va_start(args, format);
  const int r = vswprintf_s(dest, dest_size, format, args);
  va_end(args);
  return r;
}
