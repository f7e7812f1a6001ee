// Emptying the first text destination of a string scan that is refused
// before the engine runs.  Only the format's first specification is looked
// at, and at most one zero element is written.
#include <cstdarg>
#include <cstring>

#include "core/result.h"
#include "input/directive.h"

namespace vel {
namespace {

template <typename Char>
bool IsTextConversion(Char c) {
  return c == 'c' || c == 'C' || c == 's' || c == 'S' || c == '[';
}

// A set that is not closed within the format is a failed directive for the
// engine; it names no destination to clear here either.
template <typename Char>
bool SetIsClosed(const Char *open) {
  const Char *p = open + 1;
  if (*p == '^') ++p;
  if (*p == ']') ++p;
  for (; *p != ']'; ++p)
    if (*p == 0) return false;
  return true;
}

template <typename Char>
void ClearFirstTextDestination(const Char *input, const Char *format, va_list arguments) {
  const Char *cursor = format;
  while (*cursor != '%') {
    if (*cursor == 0) return;
    ++cursor;
  }
  ScanDirective directive{};
  ResetScanDirective(&directive);
  if (VelDecodeScanFlag<Char>(&cursor, &directive) != 0) return;
  const Char c = *cursor;
  if (directive.charKind == 0) directive.charKind = (c == 'C' || c == 'S') ? 1 : -1;
  if (directive.noAssign) return;
  if (!IsTextConversion(c)) return;
  if (c == '[' && !SetIsClosed(cursor)) return;
  // A non-empty input was refused for its length: only %s is cleared then.
  if (input[0] != 0 && c != 's' && c != 'S') return;

  va_list copy;
  va_copy(copy, arguments);
  void *destination = va_arg(copy, void *);
  const unsigned size = va_arg(copy, unsigned);
  va_end(copy);
  if (size == 0 || destination == nullptr) return;
  // A zero wchar_t for a wide destination, else one zero byte; stored bytewise
  // so that no alignment is assumed of the caller's pointer.
  memset(destination, 0, directive.charKind >= 1 ? sizeof(wchar_t) : 1);
}

}  // namespace
}  // namespace vel

VEL_EXPORT void VelClearDestBuf(const char *input, const char *format, va_list arguments) {
  vel::ClearFirstTextDestination(input, format, arguments);
}

VEL_EXPORT void VelClearDestBufW(const wchar_t *input, const wchar_t *format, va_list arguments) {
  vel::ClearFirstTextDestination(input, format, arguments);
}
