// Floating-point conversions: 'e', 'E', 'f', 'F', 'g', 'G'.  The engine lays
// every field out itself, in the thread's radix and the caller's rounding
// mode; a double's digits are its own exact ones, a long double's come from
// the C library (float_long_double.cpp).
#pragma once

#include "output/traits.h"

namespace vel {

struct MadeDigits;

// Formats a double from the parsed directive straight into the output.  The
// directive's fields come by value, so that the engine's record never has
// its address taken.
// Hidden, like the others the engine calls: direct calls, no global offset
// table.  `made`, null from the engine, stands for the value when the long
// double writer has made its digits already.
template <typename Char>
__attribute__((visibility("hidden"))) Step VelWriteDouble(OutputCursor<Char> &out,
                                                          uint32_t flagBits, int32_t width,
                                                          int32_t precision, double value,
                                                          char conv, const MadeDigits *made);

// The same for a long double, which it takes from the argument list itself:
// the C library work around it, the argument's load included, runs with the
// caller's errno and floating-point flags kept.  Its digits made, the field
// is laid out by VelWriteDouble.
template <typename Char>
__attribute__((visibility("hidden"))) Step VelWriteLongDouble(OutputCursor<Char> &out,
                                                              uint32_t flagBits, int32_t width,
                                                              int32_t precision,
                                                              char *workBuffer, ArgList &args,
                                                              char conv);

extern template __attribute__((visibility("hidden"))) Step VelWriteDouble<char>(
    OutputCursor<char> &, uint32_t, int32_t, int32_t, double, char, const MadeDigits *);
extern template __attribute__((visibility("hidden"))) Step VelWriteDouble<wchar_t>(
    OutputCursor<wchar_t> &, uint32_t, int32_t, int32_t, double, char, const MadeDigits *);
extern template __attribute__((visibility("hidden"))) Step VelWriteLongDouble<char>(
    OutputCursor<char> &, uint32_t, int32_t, int32_t, char *, ArgList &, char);
extern template __attribute__((visibility("hidden"))) Step VelWriteLongDouble<wchar_t>(
    OutputCursor<wchar_t> &, uint32_t, int32_t, int32_t, char *, ArgList &, char);

template <typename Char>
[[gnu::always_inline]] inline Step ConvertFloat(OutputCursor<Char> &out, PrintDirective<Char> &d,
                                                ArgList &args, Char conv) {
  // The out-of-line calls see a copy: the engine's own cursor never has its
  // address taken, so it stays in registers on every other path.
  OutputCursor<Char> copy = out;
  Step s;
  if ((d.flagBits & PF_LONG_DOUBLE) == 0) {
    s = VelWriteDouble(copy, d.flagBits, d.width, d.precision, va_arg(args.ap, double),
                       static_cast<char>(conv), nullptr);
  } else {
    s = VelWriteLongDouble(copy, d.flagBits, d.width, d.precision, d.workBuffer, args,
                           static_cast<char>(conv));
  }
  out = copy;
  return s;
}

}  // namespace vel
