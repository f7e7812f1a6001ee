// The scan engines, one template for two character types: the exported
// pair, which run on a copy of the caller's list, and the library's own
// entry, which takes the list by pointer and consumes it in place.
#include "input/engine.h"
#include "input/engine_entry.h"

namespace vel {

int ScanWith(ScanSource *source, const char *format, va_list *args) { return VelInput<char>(source, format, args); }

int ScanWith(ScanSource *source, const wchar_t *format, va_list *args) {
  return VelInput<wchar_t>(source, format, args);
}

int ScanString(const char *input, size_t bytes, const char *format, va_list *args) {
  return ScanStringOf(input, bytes, format, args);
}

int ScanString(const wchar_t *input, size_t bytes, const wchar_t *format, va_list *args) {
  return ScanStringOf(input, bytes, format, args);
}

}  // namespace vel

VEL_EXPORT int VelInputS(ScanSource *source, const char *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int result = vel::VelInput<char>(source, format, &copy);
  va_end(copy);
  return result;
}

VEL_EXPORT int VelInputSW(ScanSource *source, const wchar_t *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int result = vel::VelInput<wchar_t>(source, format, &copy);
  va_end(copy);
  return result;
}
