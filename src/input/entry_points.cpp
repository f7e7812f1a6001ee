// The twelve scanf_s entry points: check the pointers, wrap the input in a
// ScanSource, run the engine on a copy of the argument list, map every
// negative engine result to -1.  The engine releases the source itself.
#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "core/result.h"

namespace vel {
namespace {

template <typename Char>
struct EntryTraits;

template <>
struct EntryTraits<char> {
  static size_t Length(const char *s) { return strlen(s); }
  static int Engine(ScanSource *source, const char *format, va_list arguments) {
    return VelInputS(source, format, arguments);
  }
  static void Clear(const char *input, const char *format, va_list arguments) {
    VelClearDestBuf(input, format, arguments);
  }
};

template <>
struct EntryTraits<wchar_t> {
  static size_t Length(const wchar_t *s) { return wcslen(s); }
  static int Engine(ScanSource *source, const wchar_t *format, va_list arguments) {
    return VelInputSW(source, format, arguments);
  }
  static void Clear(const wchar_t *input, const wchar_t *format, va_list arguments) {
    VelClearDestBufW(input, format, arguments);
  }
};

template <typename Char>
int RunEngine(ScanSource *source, const Char *format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int result = EntryTraits<Char>::Engine(source, format, copy);
  va_end(copy);
  return result >= 0 ? result : -1;
}

template <typename Char>
int StringScan(const Char *input, const Char *format, va_list arguments) {
  if (input == nullptr || format == nullptr) return -1;
  const size_t length = EntryTraits<Char>::Length(input);
  if (length == 0 || length > kLimit<Char>) {
    va_list copy;
    va_copy(copy, arguments);
    EntryTraits<Char>::Clear(input, format, copy);
    va_end(copy);
    return -1;
  }
  ScanSource source{};
  source.modeBits = SOURCE_STRING;
  source.readPos = reinterpret_cast<const char *>(input);
  source.unreadBytes = length * sizeof(Char);
  return RunEngine(&source, format, arguments);
}

template <typename Char>
int StdinScan(const Char *format, va_list arguments) {
  FILE *const in = stdin;
  if (format == nullptr || in == nullptr) return -1;
  ScanSource source{};
  source.modeBits = SOURCE_STREAM_DIRECT;
  source.file = in;
  return RunEngine(&source, format, arguments);
}

// Standard input is always read a character at a time, never through the
// read buffer.
template <typename Char>
int FileScan(FILE *stream, const Char *format, va_list arguments) {
  if (stream == nullptr || format == nullptr) return -1;
  if (stream == stdin) {
    va_list copy;
    va_copy(copy, arguments);
    const int result = StdinScan(format, copy);
    va_end(copy);
    return result;
  }
  ScanSource source{};
  source.modeBits = SOURCE_FILE_BUFFERED;
  source.file = stream;
  return RunEngine(&source, format, arguments);
}

}  // namespace
}  // namespace vel

VEL_EXPORT int vsscanf_s(const char *input, const char *format, va_list arguments) {
  return vel::StringScan(input, format, arguments);
}

VEL_EXPORT int vswscanf_s(const wchar_t *input, const wchar_t *format, va_list arguments) {
  return vel::StringScan(input, format, arguments);
}

VEL_EXPORT int vfscanf_s(FILE *stream, const char *format, va_list arguments) {
  return vel::FileScan(stream, format, arguments);
}

VEL_EXPORT int vfwscanf_s(FILE *stream, const wchar_t *format, va_list arguments) {
  return vel::FileScan(stream, format, arguments);
}

VEL_EXPORT int vscanf_s(const char *format, va_list arguments) {
  return vel::StdinScan(format, arguments);
}

VEL_EXPORT int vwscanf_s(const wchar_t *format, va_list arguments) {
  return vel::StdinScan(format, arguments);
}

VEL_EXPORT int sscanf_s(const char *input, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vsscanf_s(input, format, arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int swscanf_s(const wchar_t *input, const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vswscanf_s(input, format, arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int fscanf_s(FILE *stream, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vfscanf_s(stream, format, arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int fwscanf_s(FILE *stream, const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vfwscanf_s(stream, format, arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int scanf_s(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vscanf_s(format, arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int wscanf_s(const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vwscanf_s(format, arguments);
  va_end(arguments);
  return result;
}
