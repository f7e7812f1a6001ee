// Floating-point conversions: 'e', 'E', 'f', 'F', 'g', 'G'.  A double is
// formatted by the engine itself, exactly as the C library would; a long
// double, or any value under a rounding mode other than to-nearest, is
// formatted by the C library into a text the engine sizes and then writes.
#pragma once

#include <cstdlib>

#include "output/traits.h"

namespace vel {

// A floating-point text: `count` bytes at `text`, none when the conversion
// was skipped or the C library produced nothing that fits; `heap` is the
// block to free, if one was taken.
struct FormattedFloat {
  const char *text;
  size_t count;
  char *heap;
};

// Takes a long double from the argument list in every case, so that later
// directives read their own arguments, and has the C library format it from
// the parsed directive.
__attribute__((visibility("hidden"))) FormattedFloat VelFloatText(uint32_t flagBits,
                                                                   int32_t width,
                                                                   int32_t precision, char conv,
                                                                   char *workBuffer,
                                                                   ArgList &args);

// Writes a C library text and frees its heap block.
template <typename Char>
[[gnu::always_inline]] inline Step WriteFormattedFloat(OutputCursor<Char> &out,
                                                       const FormattedFloat &t) {
  const Step s = t.count > 0 ? Traits<Char>::WriteNarrow(out, t.text, t.count) : Step::kGo;
  if (t.heap != nullptr) free(t.heap);
  return s;
}

// Formats a double from the parsed directive straight into the output.  The
// directive's fields come by value, so that the engine's record never has
// its address taken.
// Hidden, like the others the engine calls: direct calls, no global offset
// table.
template <typename Char>
__attribute__((visibility("hidden"))) Step VelWriteDouble(OutputCursor<Char> &out,
                                                          uint32_t flagBits, int32_t width,
                                                          int32_t precision, char *workBuffer,
                                                          double value, char conv);

extern template __attribute__((visibility("hidden"))) Step VelWriteDouble<char>(
    OutputCursor<char> &, uint32_t, int32_t, int32_t, char *, double, char);
extern template __attribute__((visibility("hidden"))) Step VelWriteDouble<wchar_t>(
    OutputCursor<wchar_t> &, uint32_t, int32_t, int32_t, char *, double, char);

template <typename Char>
[[gnu::always_inline]] inline Step ConvertFloat(OutputCursor<Char> &out, PrintDirective<Char> &d,
                                                ArgList &args, Char conv) {
  // The out-of-line calls see a copy: the engine's own cursor never has its
  // address taken, so it stays in registers on every other path.
  OutputCursor<Char> copy = out;
  Step s;
  if ((d.flagBits & PF_LONG_DOUBLE) == 0) {
    s = VelWriteDouble(copy, d.flagBits, d.width, d.precision, d.workBuffer,
                       va_arg(args.ap, double), static_cast<char>(conv));
  } else {
    s = WriteFormattedFloat(copy, VelFloatText(d.flagBits, d.width, d.precision,
                                               static_cast<char>(conv), d.workBuffer, args));
  }
  out = copy;
  return s;
}

}  // namespace vel
