// The engine as the entry points call it: the argument list by pointer,
// consumed in place.  ScanString serves sources known to be strings.
#pragma once

#include <libproperty.h>

#include <cstdarg>
#include <cwchar>

namespace vel {

int ScanWith(ScanSource *source, const char *format, va_list *args);
int ScanWith(ScanSource *source, const wchar_t *format, va_list *args);
int ScanString(ScanSource *source, const char *format, va_list *args);
int ScanString(ScanSource *source, const wchar_t *format, va_list *args);

}  // namespace vel
