// Exact decimal digits of a double, rounded the way glibc rounds them: on the
// exact binary value, ties to even.  Integer arithmetic only, so the result
// does not depend on the floating-point environment.
#pragma once

#include <cstdint>

// Hidden: the float writer calls these directly, not through the global
// offset table.
#pragma GCC visibility push(hidden)

namespace vel {

// The rounded value is 0.d1 d2 ... dcount × 10^point, d1 never '0'; count 0
// is zero.  Digits past count are zeros.
struct DecimalDigits {
  int32_t count;
  int32_t point;
};

// Room for every significant digit of a double (at most 767) and one chunk of
// nine generated past them.
inline constexpr int32_t kDigitBufferSize = 800;

// |value| (finite) rounded to `fraction` digits after the point.
DecimalDigits VelFixedDigits(double value, int32_t fraction, char (&digits)[kDigitBufferSize]);

// |value| (finite) rounded to `significant` digits (at least 1).
DecimalDigits VelScientificDigits(double value, int32_t significant,
                                  char (&digits)[kDigitBufferSize]);

}  // namespace vel

#pragma GCC visibility pop
