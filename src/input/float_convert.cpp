// fast_float does the conversion when the environment lets its arithmetic
// run exactly and silently: rounding to nearest, every trap disabled.  Any
// other state, and any text fast_float does not settle itself, goes to
// strtod_l in the C locale, which honours the rounding mode; the caller's
// errno, exception flags and traps come back as they were either way.
#include "input/float_convert.h"

#include <clocale>
#include <cstdlib>

#include <fast_float.h>

#include "core/errno_guard.h"
#include "core/fenv.h"

namespace vel {
namespace {

template <typename T>
[[gnu::noinline]] bool ConvertInLocaleC(const char *text, T *value) {
  // glibc hands out its static C locale here: nothing is allocated.
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c == static_cast<locale_t>(0)) return false;
  const ErrnoGuard errnoGuard;
  const QuietEnvironment quiet;
  char *end = nullptr;
  if constexpr (sizeof(T) == sizeof(float)) {
    *value = strtof_l(text, &end, c);
  } else {
    *value = strtod_l(text, &end, c);
  }
  freelocale(c);
  return end != text;
}

template <typename T>
bool Convert(const char *text, size_t length, T *value) {
  {
    const ArithmeticFlagsGuard guard;
    if (guard.Usable()) [[likely]] {
      // The grammar never gives 'inf', 'nan' or hexadecimal text, and an
      // exponent letter without digits ends the number as it does for
      // strtod.  Only a plain result is taken: releases from 4.0 on report
      // overflow and underflow as result_out_of_range (3.9 as success, with
      // the infinity or zero), and strtod_l settles those.
      T result;
      const fast_float::from_chars_result r =
          fast_float::from_chars(text, text + length, result, fast_float::chars_format::general);
      if (r.ec == std::errc() && r.ptr != text) {
        *value = result;
        return true;
      }
    }
  }
  return ConvertInLocaleC(text, value);
}

}  // namespace

bool ConvertDecimalText(const char *text, size_t length, double *value) { return Convert(text, length, value); }

bool ConvertDecimalText(const char *text, size_t length, float *value) { return Convert(text, length, value); }

}  // namespace vel
