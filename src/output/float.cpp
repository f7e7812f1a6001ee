// The two float writers: a double with its own exact digits, a long double
// with the C library's; one layout for both.
#include "output/float.h"

#include <cstring>

#include "core/errno_guard.h"
#include "core/fenv.h"
#include "output/float_layout.h"
#include "output/float_long_double.h"

namespace vel {

template <typename Char>
Step VelWriteDouble(OutputCursor<Char> &out, uint32_t flagBits, int32_t width,
                    int32_t directivePrecision, double value, char conv) {
  const int32_t precision = directivePrecision < 0 ? 6 : directivePrecision;
  Radix radix;
  if (!radix.Load<Char>()) return Step::kError;
  // Classified from its bits: a comparison would raise the invalid flag on
  // a signalling NaN.
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const FloatKind kind = ((bits >> 52) & 0x7ff) != 0x7ff           ? FloatKind::kFinite
                         : (bits & ((uint64_t{1} << 52) - 1)) != 0 ? FloatKind::kNan
                                                                   : FloatKind::kInfinite;
  const RoundingRule rule = RuleFor(CurrentRounding(), negative);
  char digits[kDigitBufferSize];
  return WriteFloatField(out, flagBits, width, precision, conv, kind, negative, radix,
                         [&](bool fixed, int32_t n, const char *&where) {
                           where = digits;
                           return fixed ? VelFixedDigits(value, n, rule, digits)
                                        : VelScientificDigits(value, n, rule, digits);
                         });
}

template <typename Char>
Step VelWriteLongDouble(OutputCursor<Char> &out, uint32_t flagBits, int32_t width,
                        int32_t directivePrecision, char *workBuffer, ArgList &args, char conv) {
  const ErrnoGuard errnoGuard;
  const QuietEnvironment quiet;
  const long double value = va_arg(args.ap, long double);
  const int32_t precision = directivePrecision < 0 ? 6 : directivePrecision;
  Radix radix;
  if (!radix.Load<Char>()) return Step::kError;
  const bool negative = __builtin_signbit(value);
  const FloatKind kind = __builtin_isnan(value)   ? FloatKind::kNan
                         : __builtin_isinf(value) ? FloatKind::kInfinite
                                                  : FloatKind::kFinite;
  LongDoubleDigits digits(value, workBuffer);
  // The C library call dominates: the cursor's writer alone will do.
  return WriteFloatField<false>(out, flagBits, width, precision, conv, kind, negative, radix,
                                digits);
}

template Step VelWriteDouble<char>(OutputCursor<char> &, uint32_t, int32_t, int32_t, double,
                                   char);
template Step VelWriteDouble<wchar_t>(OutputCursor<wchar_t> &, uint32_t, int32_t, int32_t,
                                      double, char);
template Step VelWriteLongDouble<char>(OutputCursor<char> &, uint32_t, int32_t, int32_t, char *,
                                       ArgList &, char);
template Step VelWriteLongDouble<wchar_t>(OutputCursor<wchar_t> &, uint32_t, int32_t, int32_t,
                                          char *, ArgList &, char);

}  // namespace vel
