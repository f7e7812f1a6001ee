// The two float writers: a double with its own exact digits, a long double
// with the C library's; one layout for both.
#include "output/float.h"

#include <cstring>

#include "core/errno_guard.h"
#include "core/fenv.h"
#include "output/float_layout.h"
#include "output/float_long_double.h"

namespace vel {

// A long double's class, sign and digits, made before the layout.
struct MadeDigits {
  FloatKind kind;
  bool negative;
  const char *digits;
  DecimalDigits n;
};

// A null `made` means the digits come from `value` inside the callback below. Otherwise sign,
// class and digits all come from the record and `value` is never read.
template <typename Char>
Step VelWriteDouble(OutputCursor<Char> &out, uint32_t flagBits, int32_t width,
                    int32_t directivePrecision, double value, char conv, const MadeDigits *made) {
  // A negative precision means none was given, so "%f" gets 6 places while an explicit 0 stays 0.
  const int32_t precision = directivePrecision < 0 ? 6 : directivePrecision;
  Radix radix;
  if (!radix.Load<Char>()) return Step::kError;
  bool negative;
  FloatKind kind;
  if (made == nullptr) [[likely]] {
    // Classified from its bits: a comparison would raise the invalid flag
    // on a signalling NaN.
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    negative = (bits >> 63) != 0;
    // An exponent field of all ones is not finite, and the 52 fraction bits then decide:
    // 0x7FF0000000000000 is infinite, 0x7FF8000000000000 a NaN.
    kind = ((bits >> 52) & 0x7ff) != 0x7ff           ? FloatKind::kFinite
           : (bits & ((uint64_t{1} << 52) - 1)) != 0 ? FloatKind::kNan
                                                     : FloatKind::kInfinite;
  } else {
    negative = made->negative;
    kind = made->kind;
  }
  // The sign matters because digits are made for the magnitude: rounding toward plus infinity
  // enlarges 2.5 but shrinks -2.5.
  const RoundingRule rule = RuleFor(CurrentRounding(), negative);
  char digits[kDigitBufferSize];
  return WriteFloatField(out, flagBits, width, precision, conv, kind, negative, radix,
                         [&](bool fixed, int32_t n, const char *&where) {
                           // Ready digits ignore `fixed` and `n`, so they must have been made for
                           // the same conversion and precision.
                           if (made != nullptr) [[unlikely]] {
                             where = made->digits;
                             return made->n;
                           }
                           where = digits;
                           return fixed ? VelFixedDigits(value, n, rule, digits)
                                        : VelScientificDigits(value, n, rule, digits);
                         });
}

template <typename Char>
Step VelWriteLongDouble(OutputCursor<Char> &out, uint32_t flagBits, int32_t width,
                        int32_t directivePrecision, char *workBuffer, ArgList &args, char conv) {
  // Both guards are declared first and so destroyed last, after the field has been written.
  const ErrnoGuard errnoGuard;
  const QuietEnvironment quiet;
  // Taken before any check, so the shared list moves past the argument whatever its class.
  const long double value = va_arg(args.ap, long double);
  const int32_t precision = directivePrecision < 0 ? 6 : directivePrecision;
  MadeDigits made;
  // The sign bit, unlike a comparison with zero, also catches -0.0.
  made.negative = __builtin_signbit(value);
  made.kind = __builtin_isnan(value)   ? FloatKind::kNan
              : __builtin_isinf(value) ? FloatKind::kInfinite
                                       : FloatKind::kFinite;
  made.digits = nullptr;
  made.n = {0, 0};
  LongDoubleDigits digits(value, workBuffer);
  if (made.kind == FloatKind::kFinite) {
    bool fixed;
    // Setting bit 0x20 turns 'F' (0x46) into 'f' (0x66), so both cases ask for the same digits;
    // the layout still receives the original letter.
    const int32_t wanted = DigitsWanted(static_cast<char>(conv | 0x20), precision, fixed);
    made.n = digits(fixed, wanted, made.digits);
    // A negative count means failure, returned before any output.
    if (made.n.count < 0) return Step::kError;
  }
  // `digits` must outlive this call, which reads through made.digits; 0.0 only fills the
  // parameter.
  return VelWriteDouble(out, flagBits, width, precision, 0.0, conv, &made);
}

// The template bodies are in this source file, so callers elsewhere link against these
// instantiations.
template Step VelWriteDouble<char>(OutputCursor<char> &, uint32_t, int32_t, int32_t, double,
                                   char, const MadeDigits *);
template Step VelWriteDouble<wchar_t>(OutputCursor<wchar_t> &, uint32_t, int32_t, int32_t,
                                      double, char, const MadeDigits *);
template Step VelWriteLongDouble<char>(OutputCursor<char> &, uint32_t, int32_t, int32_t, char *,
                                       ArgList &, char);
template Step VelWriteLongDouble<wchar_t>(OutputCursor<wchar_t> &, uint32_t, int32_t, int32_t,
                                          char *, ArgList &, char);

}  // namespace vel
