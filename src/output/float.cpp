#include "output/float.h"

#include <cstdio>

namespace vel {

namespace {

constexpr int32_t kDoublePrecisionLimit = 214748011;
constexpr int32_t kDoubleSlack = 351;  // sign, 309 integer digits, point, room
constexpr int32_t kLongDoublePrecisionLimit = 214743388;
constexpr int32_t kLongDoubleSlack = 4974;

// The C library call, bounded by the text buffer; the directive asks for
// exactly these three arguments.
template <typename Value>
int VelFormatFloat(char *buffer, int32_t size, const char *directive, int32_t width,
                   int32_t precision, Value value) {
  return snprintf(buffer, static_cast<size_t>(size), directive, width, precision, value);
}

// The directive is rebuilt from what the engine parsed, not cut from the
// format: the C library then reads exactly the width, the precision and the
// value the engine passes, whatever size letters or repeated '*' the format
// held.  At most "%-+ #0*.*Lf": it always fits in 16 characters.
void BuildDirective(char (&text)[16], uint32_t flags, char conv) {
  char *p = text;
  *p++ = '%';
  if ((flags & PF_MINUS) != 0) *p++ = '-';
  if ((flags & PF_PLUS) != 0) *p++ = '+';
  if ((flags & PF_SPACE) != 0) *p++ = ' ';
  if ((flags & PF_HASH) != 0) *p++ = '#';
  if ((flags & PF_ZERO) != 0) *p++ = '0';
  *p++ = '*';
  *p++ = '.';
  *p++ = '*';
  if ((flags & PF_LONG_DOUBLE) != 0) *p++ = 'L';
  *p++ = conv;
  *p = '\0';
}

}  // namespace

FormattedFloat VelFloatText(uint32_t flagBits, int32_t width, int32_t precision, char conv,
                       char *workBuffer, ArgList &args) {
  FormattedFloat t{nullptr, 0, nullptr};
  const bool isLong = (flagBits & PF_LONG_DOUBLE) != 0;
  long double longValue = 0;
  double value = 0;
  if (isLong) {
    longValue = va_arg(args.ap, long double);
  } else {
    value = va_arg(args.ap, double);
  }
  if (precision < 0) precision = 6;
  if (precision > (isLong ? kLongDoublePrecisionLimit : kDoublePrecisionLimit)) return t;

  int32_t size = precision + (isLong ? kLongDoubleSlack : kDoubleSlack);
  // A field exactly as wide as the size would not fit with its NUL.
  if (width >= size) size = width + 2;
  char *buffer = workBuffer;
  if (size > kWorkBufferSize) {
    t.heap = static_cast<char *>(malloc(static_cast<size_t>(size)));
    if (t.heap == nullptr) return t;
    buffer = t.heap;
  }

  char directive[16];
  BuildDirective(directive, flagBits, conv);
  const int r = isLong ? VelFormatFloat(buffer, size, directive, width, precision, longValue)
                       : VelFormatFloat(buffer, size, directive, width, precision, value);
  if (r >= 0 && r < size) {
    t.text = buffer;
    t.count = r;
  }
  return t;
}

}  // namespace vel
