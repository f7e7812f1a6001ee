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
    t.count = static_cast<size_t>(r);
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
  size_t length;
  wchar_t wide;
  bool ascii;

  template <typename Char>
  bool Load() {
    bytes = nl_langinfo(RADIXCHAR);
    length = bytes[0] == '\0' ? 0 : bytes[1] == '\0' ? 1 : strlen(bytes);
    ascii = length == 1 && static_cast<unsigned char>(bytes[0]) < 0x80;
    wide = static_cast<unsigned char>(bytes[0]);
    if (sizeof(Char) == 1 || ascii) return true;
    mbstate_t state{};
    return length > 0 && mbrtowc(&wide, bytes, length, &state) == length;
  }

  template <typename Char>
  size_t Units() const {
    return sizeof(Char) == 1 ? length : 1;
  }
};

// What one conversion writes, worked out before anything is written.
struct Plan {
  size_t pad;         // padding units
  char sign;          // 0 for none
  bool left;          // pad on the right
  bool zeros;         // pad with '0' after the sign
  bool scientific;
  bool point;         // a decimal point is shown
  const char *word;   // "inf" or "nan", else null
  const char *digits;
  DecimalDigits n;
  int32_t fraction;   // digits after the point
  char tail[5];       // exponent
  int32_t tailLength;
};

// Writes into a destination known to hold the whole field.
template <typename Char>
struct DirectWriter {
  Char *to;

  // Narrow pieces of four or more are moved as overlapping words, shorter
  // ones (most are none or one) by a loop that tests less.
  void Text(const char *s, size_t n) {
    if constexpr (sizeof(Char) == 1) {
      if (n < 4) {
        for (size_t i = 0; i < n; ++i) to[i] = s[i];
      } else if (n <= kShortCopyMax) {
        CopyShort(to, s, n);
      } else {
        memcpy(to, s, n);
      }
    } else {
      for (size_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(s[i]);
    }
    to += n;
  }
  void Short(const char *s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(s[i]);
    to += n;
  }
  void One(char c) { *to++ = static_cast<unsigned char>(c); }
  void Fill(char c, size_t n) {
    if constexpr (sizeof(Char) == 1) {
      if (n < 4) {
        for (size_t i = 0; i < n; ++i) to[i] = c;
      } else {
        FillShort(to, c, n);
      }
    } else {
      for (size_t i = 0; i < n; ++i) to[i] = static_cast<Char>(c);
    }
    to += n;
  }
  void Point(const Radix &radix) {
    if (sizeof(Char) == 1 || radix.ascii) {
      Text(radix.bytes, radix.length);
    } else {
      *to++ = static_cast<Char>(radix.wide);
    }
  }
};

// Writes through the cursor when the field may not fit: short pieces are
// gathered and written in one go, long runs of one character go to the
// cursor directly, and after the output ends nothing more is written.
template <typename Char>
class CursorWriter {
 public:
  explicit CursorWriter(OutputCursor<Char> &out) : out_(out) {}

  void Text(const char *s, size_t n) {
    if (n == 0) return;
    if (used_ + n > kSize) {
      Flush();
      if (n > kSize) {
        if (step_ == Step::kGo) step_ = Traits<Char>::WriteNumber(out_, s, n);
        return;
      }
    }
    memcpy(text_ + used_, s, n);
    used_ += n;
  }
  void Short(const char *s, int32_t n) { Text(s, n); }
  void One(char c) {
    if (used_ == kSize) Flush();
    text_[used_++] = c;
  }
  void Fill(char c, size_t n) {
    if (n == 0) return;
    if (used_ + n <= kSize) {
      memset(text_ + used_, c, n);
      used_ += n;
      return;
    }
    Flush();
    if (step_ == Step::kGo) step_ = out_.Repeat(static_cast<Char>(c), n);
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
  static constexpr size_t kSize = 96;

  void Flush() {
    if (used_ > 0 && step_ == Step::kGo) step_ = Traits<Char>::WriteNumber(out_, text_, used_);
    used_ = 0;
  }

  OutputCursor<Char> &out_;
  Step step_ = Step::kGo;
  size_t used_ = 0;
  char text_[kSize];
};

int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : v > high ? high : v; }

// A count of digits or zeros to write; never negative.
size_t Units(int64_t n) { return n > 0 ? static_cast<size_t>(n) : 0; }

template <typename Writer>
[[gnu::always_inline]] inline void Emit(Writer &w, const Plan &p, const Radix &radix) {
  if (!p.left && !p.zeros) w.Fill(' ', p.pad);
  if (p.sign != 0) w.One(p.sign);
  if (!p.left && p.zeros) w.Fill('0', p.pad);
  const char *digits = p.digits;
  const DecimalDigits n = p.n;
  if (p.word != nullptr) {
    w.Short(p.word, 3);
  } else if (p.scientific) {
    w.One(n.count == 0 ? '0' : digits[0]);
    if (p.point) w.Point(radix);
    const int64_t shown = Clamp(n.count - 1, 0, p.fraction);
    w.Text(digits + 1, Units(shown));
    w.Fill('0', Units(p.fraction - shown));
    w.Short(p.tail, p.tailLength);
  } else {
    if (n.count == 0 || n.point <= 0) {
      w.One('0');
    } else {
      const int32_t shown = n.count < n.point ? n.count : n.point;
      w.Text(digits, Units(shown));
      w.Fill('0', Units(n.point - shown));
    }
    if (p.point) w.Point(radix);
    // Place j after the point holds digit point + j.
    const int64_t lead =
        n.count == 0 ? p.fraction : Clamp(-static_cast<int64_t>(n.point), 0, p.fraction);
    w.Fill('0', Units(lead));
    const int32_t from = n.point > 0 ? n.point : 0;
    const int64_t shown = Clamp(static_cast<int64_t>(n.count) - from, 0, p.fraction - lead);
    w.Text(digits + from, Units(shown));
    w.Fill('0', Units(p.fraction - lead - shown));
  }
  if (p.left) w.Fill(' ', p.pad);
}

// Works out the digits and the shape of the field for a finite value.
void PlanNumber(Plan &p, double value, char lower, int32_t precision, bool hash,
                char (&digits)[kDigitBufferSize]) {
  p.digits = digits;
  if (lower == 'f') {
    p.n = VelFixedDigits(value, precision, digits);
    p.scientific = false;
    p.fraction = precision;
  } else if (lower == 'e') {
    p.n = VelScientificDigits(value, precision + 1, digits);
    p.scientific = true;
    p.fraction = precision;
  } else {
    // 'g': the digits of 'e' with `significant` digits, shown as 'f' when
    // the exponent is small, without trailing zeros unless '#' is given.
    const int32_t significant = precision == 0 ? 1 : precision;
    p.n = VelScientificDigits(value, significant, digits);
    const int32_t exponent = p.n.count == 0 ? 0 : p.n.point - 1;
    p.scientific = !(significant > exponent && exponent >= -4);
    p.fraction = p.scientific ? significant - 1 : significant - 1 - exponent;
    if (!hash) {
      while (p.n.count > 0 && digits[p.n.count - 1] == '0') --p.n.count;
      const int32_t shown = p.scientific ? p.n.count - 1 : p.n.count - p.n.point;
      p.fraction = static_cast<int32_t>(Clamp(shown, 0, p.fraction));
    }
  }
  p.point = p.fraction > 0 || hash;
}

}  // namespace

FormattedFloat VelFloatText(uint32_t flagBits, int32_t width, int32_t precision, char conv,
                            char *workBuffer, ArgList &args) {
  const long double value = va_arg(args.ap, long double);
  return LibraryText(flagBits, width, precision, conv, workBuffer, value);
}

template <typename Char>
Step VelWriteDouble(OutputCursor<Char> &out, uint32_t flagBits, int32_t width,
                    int32_t directivePrecision, char *workBuffer, double value, char conv) {
  const int32_t precision = directivePrecision < 0 ? 6 : directivePrecision;
  if (precision > kDoublePrecisionLimit) return Step::kGo;
  Radix radix;
  // glibc rounds in the current rounding mode; only to-nearest is done here.
  if (!RoundsToNearest() || !radix.Load<Char>()) {
    return WriteFormattedFloat(
        out, LibraryText(flagBits, width, precision, conv, workBuffer, value));
  }
  const uint32_t flags = flagBits;
  const bool upper = conv == 'E' || conv == 'F' || conv == 'G';
  Plan p;
  p.sign = std::signbit(value)        ? '-'
           : (flags & PF_PLUS) != 0  ? '+'
           : (flags & PF_SPACE) != 0 ? ' '
                                     : 0;
  p.left = (flags & PF_MINUS) != 0;
  char digits[kDigitBufferSize];
  size_t body;
  if (!std::isfinite(value)) {
    // Padded with spaces, whatever the '0' flag says.
    p.zeros = false;
    p.word = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    body = 3;
  } else {
    p.zeros = (flags & PF_ZERO) != 0;
    p.word = nullptr;
    PlanNumber(p, value, static_cast<char>(conv | 0x20), precision, (flags & PF_HASH) != 0,
               digits);
    const size_t pointUnits = p.point ? radix.Units<Char>() : 0;
    if (p.scientific) {
      const int32_t exponent = p.n.count == 0 ? 0 : p.n.point - 1;
      const uint32_t magnitude = exponent < 0 ? 0u - static_cast<uint32_t>(exponent)
                                              : static_cast<uint32_t>(exponent);
      p.tail[0] = upper ? 'E' : 'e';
      p.tail[1] = exponent < 0 ? '-' : '+';
      p.tailLength = 2;
      if (magnitude >= 100) p.tail[p.tailLength++] = static_cast<char>('0' + magnitude / 100);
      p.tail[p.tailLength++] = static_cast<char>('0' + magnitude / 10 % 10);
      p.tail[p.tailLength++] = static_cast<char>('0' + magnitude % 10);
      body = 1 + pointUnits + Units(p.fraction) + Units(p.tailLength);
    } else {
      const size_t whole = p.n.count == 0 || p.n.point <= 0 ? 1 : Units(p.n.point);
      body = whole + pointUnits + Units(p.fraction);
    }
  }
  const size_t total = body + (p.sign != 0 ? 1 : 0);
  const size_t field = Units(width);
  p.pad = field > total ? field - total : 0;
  if (total + p.pad <= out.room) {
    DirectWriter<Char> w{out.next};
    Emit(w, p, radix);
    out.Advance(total + p.pad);
    return Step::kGo;
  }
  CursorWriter<Char> w(out);
  Emit(w, p, radix);
  return w.Finish();
}

template Step VelWriteDouble<char>(OutputCursor<char> &, uint32_t, int32_t, int32_t, char *, double,
                                   char);
template Step VelWriteDouble<wchar_t>(OutputCursor<wchar_t> &, uint32_t, int32_t, int32_t, char *,
                                      double, char);

}  // namespace vel
