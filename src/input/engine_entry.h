// The engine as the entry points call it: the argument list by pointer,
// consumed in place.  ScanString serves the string scans of the entry points.
#pragma once

#include <libproperty.h>

#include <cstdarg>
#include <cwchar>

namespace vel {

int ScanWith(ScanSource *source, const char *format, va_list *args);
int ScanWith(ScanSource *source, const wchar_t *format, va_list *args);
// input: bytes bytes of string (its terminator behind them).
int ScanString(const char *input, size_t bytes, const char *format, va_list *args);
int ScanString(const wchar_t *input, size_t bytes, const wchar_t *format, va_list *args);

}  // namespace vel
