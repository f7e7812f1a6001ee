// A long double's digits, from the C library: it rounds them in the current
// mode, and the engine lays them out as it does a double's.
#pragma once

#include <cfloat>
#include <cstdint>

#include "output/float_digits.h"

namespace vel {

class LongDoubleDigits {
 public:
  // Past this many places after the point, and past this many significant
  // digits, every digit of every long double is zero: the exact binary
  // fraction ends at 2^(LDBL_MIN_EXP - LDBL_MANT_DIG).
  static constexpr int32_t kExactPlaces = LDBL_MANT_DIG - LDBL_MIN_EXP;

  // The text goes to `workBuffer` (kWorkBufferSize bytes) when it fits,
  // else to a heap block freed with this object.
  LongDoubleDigits(long double value, char *workBuffer) : value_(value), work_(workBuffer) {}
  ~LongDoubleDigits();
  LongDoubleDigits(const LongDoubleDigits &) = delete;
  LongDoubleDigits &operator=(const LongDoubleDigits &) = delete;

  // n places after the point (fixed) or n significant digits of |value|; a
  // count of -1 when the C library fails or no memory is left.
  DecimalDigits operator()(bool fixed, int32_t n, const char *&digits);

 private:
  long double value_;
  char *work_;
  char *heap_ = nullptr;
};

}  // namespace vel
