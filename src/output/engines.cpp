// The two exported engines: one template, two character types.  Each reads
// its own copy of the caller's argument list.
#include "output/engines.h"

#include "output/engine.h"

namespace vel {
template int VelFormatOutput<char>(char *, size_t, const char *, ArgList &);
template int VelFormatOutput<wchar_t>(wchar_t *, size_t, const wchar_t *, ArgList &);
}  // namespace vel

VEL_EXPORT int VelVsnprintfImpl(char *dest, size_t dest_size, const char *format, va_list argList) {
  vel::ArgList args;
  va_copy(args.ap, argList);
  const int r = vel::VelFormatOutput(dest, dest_size, format, args);
  va_end(args.ap);
  return r;
}

VEL_EXPORT int VelVswprintfImpl(wchar_t *dest, size_t dest_size, const wchar_t *format,
                                va_list argList) {
  vel::ArgList args;
  va_copy(args.ap, argList);
  const int r = vel::VelFormatOutput(dest, dest_size, format, args);
  va_end(args.ap);
  return r;
}
