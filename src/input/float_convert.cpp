// fast_float does the conversion under round-to-nearest, the rounding mode
// in force almost always; any other mode goes to strtod_l in the C locale,
// which honours it.
#include "input/float_convert.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cstdlib>

#include <fast_float.h>

namespace vel {
namespace {

// 1 + tiny equals 1 - tiny only when both round to nearest.
bool RoundsToNearest() {
  volatile float tiny = FLT_MIN;
  const float t = tiny;
  return t + 1.0f == 1.0f - t;
}

template <typename T>
[[gnu::noinline]] bool ConvertInLocaleC(const char *text, T *value) {
  // glibc hands out its static C locale here: nothing is allocated.
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c == static_cast<locale_t>(0)) return false;
  const int savedErrno = errno;
  char *end = nullptr;
  if constexpr (sizeof(T) == sizeof(float)) {
    *value = strtof_l(text, &end, c);
  } else {
    *value = strtod_l(text, &end, c);
  }
  errno = savedErrno;
  freelocale(c);
  return end != text;
}

template <typename T>
bool Convert(const char *text, size_t length, T *value) {
  if (!RoundsToNearest()) [[unlikely]] {
    return ConvertInLocaleC(text, value);
  }
  // The grammar never gives 'inf', 'nan' or hexadecimal text, and an
  // exponent letter without digits ends the number as it does for strtod.
  const fast_float::from_chars_result r =
      fast_float::from_chars(text, text + length, *value, fast_float::chars_format::general);
  return r.ec == std::errc() && r.ptr != text;
}

}  // namespace

bool ConvertDecimalText(const char *text, size_t length, double *value) { return Convert(text, length, value); }

bool ConvertDecimalText(const char *text, size_t length, float *value) { return Convert(text, length, value); }

}  // namespace vel
