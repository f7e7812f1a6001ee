// The two exported engines: one template, two character types.
#include "output/engine.h"

VEL_EXPORT int VelVsnprintfImpl(char *dest, size_t dest_size, const char *format,
                                va_list argList) {
  return vel::VelFormatOutput(dest, dest_size, format, argList);
}

VEL_EXPORT int VelVswprintfImpl(wchar_t *dest, size_t dest_size, const wchar_t *format,
                                va_list argList) {
  return vel::VelFormatOutput(dest, dest_size, format, argList);
}
