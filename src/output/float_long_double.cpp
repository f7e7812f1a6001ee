#include "output/float_long_double.h"

#include <cstdio>
#include <cstdlib>

#include "output/directive.h"

namespace vel {

LongDoubleDigits::~LongDoubleDigits() { free(heap_); }

DecimalDigits LongDoubleDigits::operator()(bool fixed, int32_t n, const char *&digits) {
  // Digits past the exact ones are zeros, which the layout writes itself:
  // the C library's text stays bounded whatever the precision.
  const int32_t asked = n < kExactPlaces ? n : kExactPlaces;
  const char *format = fixed ? "%.*Lf" : "%.*Le";
  const int32_t precision = fixed ? asked : asked - 1;
  char *text = work_;
  int r = snprintf(text, kWorkBufferSize, format, precision, value_);
  if (r >= kWorkBufferSize) {
    heap_ = static_cast<char *>(malloc(static_cast<size_t>(r) + 1));
    if (heap_ == nullptr) return {-1, 0};
    text = heap_;
    r = snprintf(text, static_cast<size_t>(r) + 1, format, precision, value_);
  }
  if (r < 0) return {-1, 0};

  // [-]digits[radix digits][e±digits]: the digits are moved to the front
  // of the text, the radix (any bytes) and the sign dropped.
  const char *from = text;
  const char *const end = text + r;
  if (from < end && *from == '-') ++from;
  int32_t count = 0;
  int32_t whole = -1;
  for (; from < end && *from != 'e'; ++from) {
    if (*from >= '0' && *from <= '9') {
      text[count++] = *from;
    } else if (whole < 0) {
      whole = count;
    }
  }
  if (whole < 0) whole = count;
  int32_t exponent = 0;
  if (from < end) {
    ++from;
    const bool minus = *from == '-';
    for (++from; from < end; ++from) exponent = exponent * 10 + (*from - '0');
    if (minus) exponent = -exponent;
  }
  // 0.d1 d2 ... × 10^point, d1 not '0'.
  int32_t point = fixed ? whole : exponent + 1;
  int32_t lead = 0;
  while (lead < count && text[lead] == '0') ++lead;
  if (lead == count) return {0, 0};
  digits = text + lead;
  point -= fixed ? lead : 0;
  return {count - lead, point};
}

}  // namespace vel
