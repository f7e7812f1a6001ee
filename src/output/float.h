// Floating-point conversions: 'e', 'E', 'f', 'F', 'g', 'G'.  The C library
// formats the value; the engine sizes the text and writes it.
#pragma once

#include <cstdlib>

#include "output/traits.h"

namespace vel {

// A floating-point text: `count` bytes at `text`, none when the conversion
// was skipped or the C library produced nothing that fits; `heap` is the
// block to free, if one was taken.
struct FormattedFloat {
  const char *text;
  int32_t count;
  char *heap;
};

// Takes the value (a long double with PF_LONG_DOUBLE, else a double) from the
// argument list in every case, so that later directives read their own
// arguments, and formats it from the parsed directive.
FormattedFloat VelFloatText(uint32_t flagBits, int32_t width, int32_t precision, char conv,
                       char *workBuffer, ArgList &args);

template <typename Char>
[[gnu::always_inline]] inline Step ConvertFloat(OutputCursor<Char> &out, PrintDirective<Char> &d,
                                                ArgList &args, Char conv) {
  const FormattedFloat t =
      VelFloatText(d.flagBits, d.width, d.precision, static_cast<char>(conv), d.workBuffer, args);
  const Step s = t.count > 0 ? Traits<Char>::WriteNarrow(out, t.text, t.count) : Step::kGo;
  if (t.heap != nullptr) free(t.heap);
  return s;
}

}  // namespace vel
