// The two exported scan engines: one template, two character types.
#include "input/engine.h"

VEL_EXPORT int VelInputS(ScanSource *source, const char *format, va_list args) {
  return vel::VelInput<char>(source, format, args);
}

VEL_EXPORT int VelInputSW(ScanSource *source, const wchar_t *format, va_list args) {
  return vel::VelInput<wchar_t>(source, format, args);
}
