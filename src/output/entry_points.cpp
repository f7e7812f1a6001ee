// The sprintf_s family: argument checks, then the engine, then the mapping of
// its result to a count or -1 and what stays in the buffer.  The variadic
// forms run the engine over their own list; the v forms over a copy of the
// caller's, which stays where it was.
#include "output/engines.h"

namespace vel {
namespace {

template <typename Char>
bool Accepted(const Char *dest, size_t dest_size, const Char *format) {
  return SizeInRange<Char>(dest_size) && dest != nullptr && format != nullptr;
}

// A refused call empties the buffer when there is a usable one.
template <typename Char>
int Refuse(Char *dest, size_t dest_size) {
  if (dest != nullptr && SizeInRange<Char>(dest_size)) dest[0] = 0;
  return -1;
}

// Fails when the output does not fit, leaving the buffer empty.
template <typename Char>
int Sprintf(Char *dest, size_t dest_size, const Char *format, ArgList &args) {
  if (VEL_UNLIKELY(!Accepted(dest, dest_size, format))) return Refuse(dest, dest_size);
  const int r = VelFormatOutput(dest, dest_size, format, args);
  if (VEL_LIKELY(r >= 0)) return r;
  dest[0] = 0;
  return -1;
}

int Snprintf(char *dest, size_t dest_size, size_t count, const char *format, ArgList &args) {
  if (VEL_UNLIKELY(!Accepted(dest, dest_size, format) || count > size_t{SIZE_LIMIT} - 1)) {
    return Refuse(dest, dest_size);
  }
  if (dest_size <= count) return Sprintf(dest, dest_size, format, args);
  // The caller's count is the tighter limit: a cut keeps count characters.
  const int r = VelFormatOutput(dest, count + 1, format, args);
  if (VEL_LIKELY(r >= 0)) return r;
  if (r != OUTPUT_TRUNCATED) dest[0] = 0;
  return -1;
}

int SnprintfTruncated(char *dest, size_t dest_size, const char *format, ArgList &args) {
  if (VEL_UNLIKELY(!Accepted(dest, dest_size, format))) return Refuse(dest, dest_size);
  const int r = VelFormatOutput(dest, dest_size, format, args);
  if (VEL_LIKELY(r >= 0)) return r;
  if (r == OUTPUT_TRUNCATED) return static_cast<int>(dest_size - 1);
  dest[0] = 0;
  return -1;
}

}  // namespace
}  // namespace vel

using vel::ArgList;

VEL_EXPORT int vsprintf_s(char *dest, size_t dest_size, const char *format, va_list argList) {
  ArgList args;
  va_copy(args.ap, argList);
  const int r = vel::Sprintf(dest, dest_size, format, args);
  va_end(args.ap);
  return r;
}

VEL_EXPORT int sprintf_s(char *dest, size_t dest_size, const char *format, ...) {
  ArgList args;
  va_start(args.ap, format);
  const int r = vel::Sprintf(dest, dest_size, format, args);
  va_end(args.ap);
  return r;
}

VEL_EXPORT int vsnprintf_s(char *dest, size_t dest_size, size_t count, const char *format,
                           va_list argList) {
  ArgList args;
  va_copy(args.ap, argList);
  const int r = vel::Snprintf(dest, dest_size, count, format, args);
  va_end(args.ap);
  return r;
}

VEL_EXPORT int snprintf_s(char *dest, size_t dest_size, size_t count, const char *format, ...) {
  ArgList args;
  va_start(args.ap, format);
  const int r = vel::Snprintf(dest, dest_size, count, format, args);
  va_end(args.ap);
  return r;
}

VEL_EXPORT int vsnprintf_truncated_s(char *dest, size_t dest_size, const char *format,
                                     va_list argList) {
  ArgList args;
  va_copy(args.ap, argList);
  const int r = vel::SnprintfTruncated(dest, dest_size, format, args);
  va_end(args.ap);
  return r;
}

VEL_EXPORT int snprintf_truncated_s(char *dest, size_t dest_size, const char *format, ...) {
  ArgList args;
  va_start(args.ap, format);
  const int r = vel::SnprintfTruncated(dest, dest_size, format, args);
  va_end(args.ap);
  return r;
}

VEL_EXPORT int vswprintf_s(wchar_t *dest, size_t dest_size, const wchar_t *format,
                           va_list argList) {
  ArgList args;
  va_copy(args.ap, argList);
  const int r = vel::Sprintf(dest, dest_size, format, args);
  va_end(args.ap);
  return r;
}

VEL_EXPORT int swprintf_s(wchar_t *dest, size_t dest_size, const wchar_t *format, ...) {
  ArgList args;
  va_start(args.ap, format);
  const int r = vel::Sprintf(dest, dest_size, format, args);
  va_end(args.ap);
  return r;
}
