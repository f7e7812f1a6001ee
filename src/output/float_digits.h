// Exact decimal digits of a double, rounded the way glibc rounds them: on the
// exact binary value, in the caller's rounding mode (to nearest: ties to
// even).  Integer arithmetic only: no flag is raised, and the mode is an
// argument, not read from the environment.
#pragma once

#include <cstdint>

#include "core/fenv.h"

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

// Which way a discarded nonzero part takes the kept digits: a rounding mode
// seen from the value's sign.
enum class RoundingRule : uint8_t { kNearestEven, kAwayFromZero, kTowardZero };

inline RoundingRule RuleFor(Rounding mode, bool negative) {
  switch (mode) {
    case Rounding::kNearest:
      return RoundingRule::kNearestEven;
    case Rounding::kUpward:
      return negative ? RoundingRule::kTowardZero : RoundingRule::kAwayFromZero;
    case Rounding::kDownward:
      return negative ? RoundingRule::kAwayFromZero : RoundingRule::kTowardZero;
    case Rounding::kTowardZero:
      break;
  }
  return RoundingRule::kTowardZero;
}

// Room for every significant digit of a double (at most 767) and one chunk of
// nine generated past them.
inline constexpr int32_t kDigitBufferSize = 800;

// |value| (finite) rounded to `fraction` digits after the point.
DecimalDigits VelFixedDigits(double value, int32_t fraction, RoundingRule rule,
                             char (&digits)[kDigitBufferSize]);

// |value| (finite) rounded to `significant` digits (at least 1).
DecimalDigits VelScientificDigits(double value, int32_t significant, RoundingRule rule,
                                  char (&digits)[kDigitBufferSize]);

}  // namespace vel

#pragma GCC visibility pop
