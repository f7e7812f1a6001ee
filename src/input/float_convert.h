// The value of a gathered float text: exact, with '.' as the decimal point
// whatever the locale, straight to the target type.
#pragma once

#include <cstddef>

namespace vel {

// text[0, length) is the scan's float grammar: an optional '-', digits with
// at least one digit, an optional '.' and digits, an optional 'e' followed by
// an optional '-' and digits (possibly none); text[length] is NUL.  Stores
// what strtod (strtof) would give in the C locale under the current rounding
// mode, and leaves errno alone.  False when nothing converts.
bool ConvertDecimalText(const char *text, size_t length, double *value);
bool ConvertDecimalText(const char *text, size_t length, float *value);

}  // namespace vel
