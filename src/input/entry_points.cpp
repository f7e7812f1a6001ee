// The twelve scanf_s entry points: check the pointers, wrap the input in a
// ScanSource, run the engine on the argument list (taken by pointer, so the
// list is never copied on the way), map every negative engine result to -1.
// The engine releases the source itself.
#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "core/result.h"
#include "input/engine_entry.h"
#include "input/source.h"

namespace vel {
namespace {

// Left undefined on purpose: only the char and wchar_t specializations below exist, so any other
// character type fails to compile.
template <typename Char>
struct EntryTraits;

// A narrow input is measured once, bounded one past the limit; glibc's
// wcsnlen costs more than wcslen, so a wide one is measured whole.
template <>
struct EntryTraits<char> {
  // An input longer than the limit yields kLimit + 1, which is enough for StringScan to reject it
  // without reading the rest; exactly kLimit characters still pass.
  static size_t Length(const char *s) { return strnlen(s, kLimit<char> + 1); }
  // The list goes by value, so its position is indeterminate afterwards; the caller may do nothing
  // more with it than va_end.
  static void Clear(const char *input, const char *format, va_list *arguments) {
    VelClearDestBuf(input, format, *arguments);
  }
};

template <>
struct EntryTraits<wchar_t> {
  static size_t Length(const wchar_t *s) { return wcslen(s); }
  static void Clear(const wchar_t *input, const wchar_t *format, va_list *arguments) {
    VelClearDestBufW(input, format, *arguments);
  }
};

// The engine's -2 (format error or null destination) becomes the same -1 as an early end of input,
// while 0, a mismatch before anything was stored, stays 0.
inline int EntryResult(int result) { return result >= 0 ? result : -1; }

template <typename Char>
[[gnu::always_inline]] inline int StringScan(const Char *input, const Char *format, va_list *arguments) {
  // Must precede the measuring, which dereferences input. Unlike the length failure below, this
  // path leaves the destinations alone.
  if (input == nullptr || format == nullptr) return -1;
  const size_t length = EntryTraits<Char>::Length(input);
  // An empty input never reaches the engine, so even an empty format gives -1 here, where the
  // engine would return 0.
  if (length == 0 || length > kLimit<Char>) {
    EntryTraits<Char>::Clear(input, format, arguments);
    return -1;
  }
  // The engine takes bytes, not characters: five wide characters of four bytes each are passed as
  // 20. The terminator is not counted, and the engine reports the end at that limit.
  return EntryResult(ScanString(input, length * sizeof(Char), format, arguments));
}

// Standard input is read a character at a time with fgetc / fgetwc, never
// through its buffer, under its lock for the whole scan like every stream.
template <typename Char>
int StdinScan(const Char *format, va_list *arguments) {
  FILE *const in = stdin;
  if (format == nullptr || in == nullptr) return -1;
  ScanSource source{};
  source.modeBits = SOURCE_STREAM_DIRECT;
  source.file = in;
  LockStream(in);
  const int result = ScanWith(&source, format, arguments);
  UnlockStream(in);
  return EntryResult(result);
}

// Standard input is always read a character at a time, never through the
// read buffer.
template <typename Char>
int FileScan(FILE *stream, const Char *format, va_list *arguments) {
  if (stream == nullptr || format == nullptr) return -1;
  // Compares the FILE pointers, so another FILE opened on the same descriptor takes the buffered
  // path.
  if (stream == stdin) return StdinScan(format, arguments);
  ScanSource source{};
  source.modeBits = SOURCE_FILE_BUFFERED;
  source.file = stream;
  return EntryResult(ScanWith(&source, format, arguments));
}

}  // namespace
}  // namespace vel

// The engine advances the list it is given, and the copy keeps the caller's list where it was. The
// copy is also needed for its type: where va_list is an array, the parameter is really a pointer
// and its address would not be a va_list *.
VEL_EXPORT int vsscanf_s(const char *input, const char *format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int result = vel::StringScan(input, format, &copy);
  va_end(copy);
  return result;
}

VEL_EXPORT int vswscanf_s(const wchar_t *input, const wchar_t *format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int result = vel::StringScan(input, format, &copy);
  va_end(copy);
  return result;
}

// Only the argument list is preserved for the caller; characters consumed from the stream stay
// consumed, so a second call reads on from there.
VEL_EXPORT int vfscanf_s(FILE *stream, const char *format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int result = vel::FileScan(stream, format, &copy);
  va_end(copy);
  return result;
}

VEL_EXPORT int vfwscanf_s(FILE *stream, const wchar_t *format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int result = vel::FileScan(stream, format, &copy);
  va_end(copy);
  return result;
}

// The null checks for both format and stdin are left to StdinScan.
VEL_EXPORT int vscanf_s(const char *format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int result = vel::StdinScan(format, &copy);
  va_end(copy);
  return result;
}

VEL_EXPORT int vwscanf_s(const wchar_t *format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int result = vel::StdinScan(format, &copy);
  va_end(copy);
  return result;
}

// The list is this function's own, so it goes by address without a copy. A %s takes two arguments,
// the buffer and an unsigned size: "12 ab" with "%d %s", &n, buf, 3u stores 12 and "ab" and
// returns 2.
VEL_EXPORT int sscanf_s(const char *input, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vel::StringScan(input, format, &arguments);
  va_end(arguments);
  return result;
}

// For %ls the size argument counts wchar_t elements, terminator included, not bytes.
VEL_EXPORT int swscanf_s(const wchar_t *input, const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vel::StringScan(input, format, &arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int fscanf_s(FILE *stream, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vel::FileScan(stream, format, &arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int fwscanf_s(FILE *stream, const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vel::FileScan(stream, format, &arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int scanf_s(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vel::StdinScan(format, &arguments);
  va_end(arguments);
  return result;
}

VEL_EXPORT int wscanf_s(const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vel::StdinScan(format, &arguments);
  va_end(arguments);
  return result;
}
