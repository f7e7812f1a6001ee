#include "output/float.h"

#include <langinfo.h>

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "output/float_digits.h"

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

template <typename Value>
FormattedFloat LibraryText(uint32_t flagBits, int32_t width, int32_t precision, char conv,
                           char *workBuffer, Value value) {
  FormattedFloat t{nullptr, 0, nullptr};
  const bool isLong = sizeof(Value) > sizeof(double);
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
  const int r = VelFormatFloat(buffer, size, directive, width, precision, value);
  if (r >= 0 && r < size) {
    t.text = buffer;
    t.count = r;
  }
  return t;
}

// Whether the current rounding mode is to-nearest, read the way glibc's
// printf reads it (its x87 control word on x86-64, FPCR on AArch64), without
// the math library.
bool RoundsToNearest() {
#if defined(__x86_64__)
  uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return (control & 0xc00) == 0;
#elif defined(__aarch64__)
  uint64_t control;
  __asm__ volatile("mrs %0, fpcr" : "=r"(control));
  return ((control >> 22) & 3) == 0;
#else
  return false;
#endif
}

// The decimal point of the calling thread's locale (uselocale included), as
// the bytes of the narrow text and as the one wide character of the wide.
struct Radix {
  const char *bytes;
  int32_t length;
  wchar_t wide;
  bool ascii;

  template <typename Char>
  bool Load() {
    bytes = nl_langinfo(RADIXCHAR);
    length = static_cast<int32_t>(strlen(bytes));
    ascii = length == 1 && static_cast<unsigned char>(bytes[0]) < 0x80;
    wide = static_cast<unsigned char>(bytes[0]);
    if (sizeof(Char) == 1 || ascii) return true;
    mbstate_t state{};
    return length > 0 &&
           mbrtowc(&wide, bytes, static_cast<size_t>(length), &state) == static_cast<size_t>(length);
  }

  template <typename Char>
  int64_t Units() const {
    return sizeof(Char) == 1 ? length : 1;
  }
};

// Gathers short pieces of text and writes them in one go; long runs of one
// character go to the cursor directly.  After the output ends, nothing more
// is written.
template <typename Char>
class Sink {
 public:
  explicit Sink(OutputCursor<Char> &out) : out_(out) {}

  void Text(const char *s, int64_t n) {
    if (n <= 0) return;
    if (used_ + n > kSize) {
      Flush();
      if (n > kSize) {
        if (step_ == Step::kGo) step_ = Traits<Char>::WriteNumber(out_, s, static_cast<int32_t>(n));
        return;
      }
    }
    memcpy(text_ + used_, s, static_cast<size_t>(n));
    used_ += static_cast<int32_t>(n);
  }

  void One(char c) {
    if (used_ == kSize) Flush();
    text_[used_++] = c;
  }

  void Fill(char c, int64_t n) {
    if (n <= 0) return;
    if (used_ + n <= kSize) {
      memset(text_ + used_, c, static_cast<size_t>(n));
      used_ += static_cast<int32_t>(n);
      return;
    }
    Flush();
    if (step_ == Step::kGo) step_ = out_.Repeat(static_cast<Char>(c), static_cast<int32_t>(n));
  }

  void Point(const Radix &radix) {
    if (sizeof(Char) == 1 || radix.ascii) {
      Text(radix.bytes, radix.length);
      return;
    }
    Flush();
    if (step_ == Step::kGo) step_ = out_.Put(static_cast<Char>(radix.wide));
  }

  Step Finish() {
    Flush();
    return step_;
  }

 private:
  static constexpr int32_t kSize = 96;

  void Flush() {
    if (used_ > 0 && step_ == Step::kGo) step_ = Traits<Char>::WriteNumber(out_, text_, used_);
    used_ = 0;
  }

  OutputCursor<Char> &out_;
  Step step_ = Step::kGo;
  int32_t used_ = 0;
  char text_[kSize];
};

// Writes what comes before a body of `body` units: the padding on the left,
// the sign, the zeros after it; returns the padding still due on the right.
template <typename Char>
int64_t Open(Sink<Char> &sink, char sign, int64_t body, int32_t width, uint32_t flags, bool zeros) {
  const int64_t total = body + (sign != 0 ? 1 : 0);
  const int64_t pad = width > total ? width - total : 0;
  const bool left = (flags & PF_MINUS) != 0;
  if (!left && !zeros) sink.Fill(' ', pad);
  if (sign != 0) sink.One(sign);
  if (!left && zeros) sink.Fill('0', pad);
  return left ? pad : 0;
}

int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : v > high ? high : v; }

}  // namespace

FormattedFloat VelFloatText(uint32_t flagBits, int32_t width, int32_t precision, char conv,
                            char *workBuffer, ArgList &args) {
  const long double value = va_arg(args.ap, long double);
  return LibraryText(flagBits, width, precision, conv, workBuffer, value);
}

template <typename Char>
Step VelWriteDouble(OutputCursor<Char> &out, PrintDirective<Char> &d, double value, char conv) {
  const int32_t precision = d.precision < 0 ? 6 : d.precision;
  if (precision > kDoublePrecisionLimit) return Step::kGo;
  Radix radix;
  // glibc rounds in the current rounding mode; only to-nearest is done here.
  if (!RoundsToNearest() || !radix.Load<Char>()) {
    return WriteFormattedFloat(
        out, LibraryText(d.flagBits, d.width, precision, conv, d.workBuffer, value));
  }
  const uint32_t flags = d.flagBits;
  const bool upper = conv == 'E' || conv == 'F' || conv == 'G';
  const char sign = std::signbit(value)        ? '-'
                    : (flags & PF_PLUS) != 0  ? '+'
                    : (flags & PF_SPACE) != 0 ? ' '
                                              : 0;
  Sink<Char> sink(out);
  if (!std::isfinite(value)) {
    // Padded with spaces, whatever the '0' flag says.
    const int64_t right = Open(sink, sign, 3, d.width, flags, false);
    sink.Text(std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
    sink.Fill(' ', right);
    return sink.Finish();
  }

  char digits[kDigitBufferSize];
  const bool hash = (flags & PF_HASH) != 0;
  const char lower = static_cast<char>(conv | 0x20);
  DecimalDigits n;
  bool scientific;
  int32_t fraction;  // digits after the point
  if (lower == 'f') {
    n = VelFixedDigits(value, precision, digits);
    scientific = false;
    fraction = precision;
  } else if (lower == 'e') {
    n = VelScientificDigits(value, precision + 1, digits);
    scientific = true;
    fraction = precision;
  } else {
    // 'g': the digits of 'e' with `significant` digits, shown as 'f' when
    // the exponent is small, without trailing zeros unless '#' is given.
    const int32_t significant = precision == 0 ? 1 : precision;
    n = VelScientificDigits(value, significant, digits);
    const int32_t exponent = n.count == 0 ? 0 : n.point - 1;
    scientific = !(significant > exponent && exponent >= -4);
    fraction = scientific ? significant - 1 : significant - 1 - exponent;
    if (!hash) {
      while (n.count > 0 && digits[n.count - 1] == '0') --n.count;
      const int32_t shown = scientific ? n.count - 1 : n.count - n.point;
      fraction = static_cast<int32_t>(Clamp(shown, 0, fraction));
    }
  }
  const bool point = fraction > 0 || hash;
  const int64_t pointUnits = point ? radix.Units<Char>() : 0;

  if (scientific) {
    const int32_t exponent = n.count == 0 ? 0 : n.point - 1;
    const uint32_t magnitude = exponent < 0 ? 0u - static_cast<uint32_t>(exponent)
                                            : static_cast<uint32_t>(exponent);
    char tail[5] = {upper ? 'E' : 'e', exponent < 0 ? '-' : '+'};
    int32_t tailLength = 2;
    if (magnitude >= 100) tail[tailLength++] = static_cast<char>('0' + magnitude / 100);
    tail[tailLength++] = static_cast<char>('0' + magnitude / 10 % 10);
    tail[tailLength++] = static_cast<char>('0' + magnitude % 10);
    const int64_t right =
        Open(sink, sign, 1 + pointUnits + fraction + tailLength, d.width, flags, (flags & PF_ZERO) != 0);
    sink.One(n.count == 0 ? '0' : digits[0]);
    if (point) sink.Point(radix);
    const int64_t shown = Clamp(n.count - 1, 0, fraction);
    sink.Text(digits + 1, shown);
    sink.Fill('0', fraction - shown);
    sink.Text(tail, tailLength);
    sink.Fill(' ', right);
    return sink.Finish();
  }

  const bool zeroWhole = n.count == 0 || n.point <= 0;
  const int64_t whole = zeroWhole ? 1 : n.point;
  const int64_t right =
      Open(sink, sign, whole + pointUnits + fraction, d.width, flags, (flags & PF_ZERO) != 0);
  if (zeroWhole) {
    sink.One('0');
  } else {
    const int64_t shown = n.count < n.point ? n.count : n.point;
    sink.Text(digits, shown);
    sink.Fill('0', n.point - shown);
  }
  if (point) sink.Point(radix);
  // Place j after the point holds digit point + j.
  const int64_t lead = n.count == 0 ? fraction : Clamp(-static_cast<int64_t>(n.point), 0, fraction);
  sink.Fill('0', lead);
  const int32_t from = n.point > 0 ? n.point : 0;
  const int64_t shown = Clamp(static_cast<int64_t>(n.count) - from, 0, fraction - lead);
  sink.Text(digits + from, shown);
  sink.Fill('0', fraction - lead - shown);
  sink.Fill(' ', right);
  return sink.Finish();
}

template Step VelWriteDouble<char>(OutputCursor<char> &, PrintDirective<char> &, double, char);
template Step VelWriteDouble<wchar_t>(OutputCursor<wchar_t> &, PrintDirective<wchar_t> &, double,
                                      char);

}  // namespace vel
