// Integer and pointer conversions: 'd', 'i', 'u', 'o', 'x', 'X', 'p'.
#pragma once

#include <bit>
#include <type_traits>

#include "output/emit.h"

namespace vel {

struct DigitPairs {
  char text[200];
};

constexpr DigitPairs MakeDigitPairs() {
  DigitPairs t{};
  for (int i = 0; i < 100; ++i) {
    t.text[2 * i] = static_cast<char>('0' + i / 10);
    t.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}

// "00".."99": two decimal digits per division.
inline constexpr DigitPairs velDigitPairs = MakeDigitPairs();
static_assert(velDigitPairs.text[0] == '0' && velDigitPairs.text[199] == '9' &&
              velDigitPairs.text[84] == '4' && velDigitPairs.text[85] == '2');

// Writes the decimal digits of v backwards, ending just before end; returns
// the first digit.  Zero has no digits.  Values that fit 32 bits divide in
// 32 bits, which is cheaper on every target.
template <typename U>
inline char *DecimalBackwardsIn(U v, char *end) {
  char *p = end;
  while (v >= 100) {
    const unsigned pair = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    p -= 2;
    memcpy(p, velDigitPairs.text + pair, 2);
  }
  if (v >= 10) {
    p -= 2;
    memcpy(p, velDigitPairs.text + v * 2, 2);
  } else if (v != 0) {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

inline char *DecimalBackwards(uint64_t v, char *end) {
  if (v <= 0xffffffffu) return DecimalBackwardsIn(static_cast<uint32_t>(v), end);
  // Split off the low nine digits so that the rest runs in 32 bits as well.
  const uint64_t high = v / 1000000000;
  char *p = DecimalBackwardsIn(static_cast<uint32_t>(v - high * 1000000000), end);
  while (p > end - 9) *--p = '0';
  return DecimalBackwards(high, p);
}

// The eight hexadecimal digits of v as one word, the most significant first
// in memory order, leading zeros included; `letters` is what lifts the digit
// ten above '9': 'a' - '0' - 10, or 'A' - '0' - 10.
inline uint64_t HexWord(uint32_t v, uint64_t letters) {
  // Spread the nibbles over the bytes: byte i holds nibble i.
  uint64_t x = v;
  x = (x | x << 16) & 0x0000ffff0000ffffu;
  x = (x | x << 8) & 0x00ff00ff00ff00ffu;
  x = (x | x << 4) & 0x0f0f0f0f0f0f0f0fu;
  // 1 in each byte whose nibble is 10 or more.
  const uint64_t above_nine = ((x + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
  x += 0x3030303030303030u + above_nine * letters;
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  return x;
}

// Writes the hexadecimal digits of v backwards, ending just before end, one
// word per 32 bits; returns the first digit.  The words also leave '0' in
// front of the digits, up to the first 8 or 16 characters before end: those
// are returned in `zeros`.
inline char *HexBackwards(uint64_t v, char *end, const char *digits, char *&zeros) {
  const uint64_t letters = static_cast<unsigned char>(digits[10]) - uint64_t{'0' + 10};
  const uint64_t low = HexWord(static_cast<uint32_t>(v), letters);
  memcpy(end - 8, &low, 8);
  zeros = end - 8;
  if (v > 0xffffffffu) {
    const uint64_t high = HexWord(static_cast<uint32_t>(v >> 32), letters);
    memcpy(end - 16, &high, 8);
    zeros = end - 16;
  }
  // Zero has no digits; otherwise one per started nibble.
  const int bits = v == 0 ? 0 : 64 - __builtin_clzll(v);
  return end - (bits + 3) / 4;
}

inline char *PowerOfTwoBackwards(uint64_t v, char *end, unsigned shift, const char *digits) {
  const unsigned mask = (1u << shift) - 1;
  char *p = end;
  while (v != 0) {
    *--p = digits[v & mask];
    v >>= shift;
  }
  return p;
}

// Every bit that decides the type of an integer argument.
inline constexpr uint32_t kIntegerSizeBits =
    kWideIntegerBits | PF_POINTER | PF_CHAR | PF_SHORT;

// The value of an integer directive by its size letters; the first rule that
// matches decides.  Each argument is read with the type the caller passed
// for that size and signedness, not with a 64-bit type of the same width.
inline uint64_t TakeInteger(uint32_t &flags, ArgList &args) {
  const bool is_signed = (flags & PF_SIGNED) != 0;
  int64_t value;
  if ((flags & kIntegerSizeBits) == 0) {  // no size letter: the common case
    value = is_signed ? va_arg(args.ap, int) : static_cast<int64_t>(va_arg(args.ap, unsigned int));
  } else if ((flags & PF_POINTER) != 0) {
    value = static_cast<int64_t>(reinterpret_cast<uintptr_t>(va_arg(args.ap, const void *)));
  } else if ((flags & (PF_INT64 | PF_LONG_LONG)) != 0) {
    value = is_signed ? va_arg(args.ap, long long)
                      : static_cast<int64_t>(va_arg(args.ap, unsigned long long));
  } else if ((flags & PF_LONG) != 0) {
    value = is_signed ? va_arg(args.ap, long)
                      : static_cast<int64_t>(va_arg(args.ap, unsigned long));
  } else if ((flags & PF_CHAR) != 0) {
    const int raw = va_arg(args.ap, int);
    value = is_signed ? static_cast<int8_t>(raw) : static_cast<uint8_t>(raw);
  } else if ((flags & PF_SHORT) != 0) {
    const int raw = va_arg(args.ap, int);
    value = is_signed ? static_cast<int16_t>(raw) : static_cast<uint16_t>(raw);
  } else if ((flags & PF_PTRDIFF) != 0) {
    value = is_signed ? va_arg(args.ap, ptrdiff_t)
                      : static_cast<int64_t>(va_arg(args.ap, size_t));
  } else if ((flags & PF_SIZE_T) != 0) {
    value = is_signed ? va_arg(args.ap, std::make_signed_t<size_t>)
                      : static_cast<int64_t>(va_arg(args.ap, size_t));
  } else if ((flags & PF_INTMAX) != 0) {
    value = is_signed ? va_arg(args.ap, intmax_t)
                      : static_cast<int64_t>(va_arg(args.ap, uintmax_t));
  } else if (is_signed) {
    value = va_arg(args.ap, int);
  } else {
    value = va_arg(args.ap, unsigned int);
  }
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (is_signed && value < 0) {
    flags |= PF_NEGATIVE;
    magnitude = 0 - magnitude;
  }
  if ((flags & kWideIntegerBits) == 0) magnitude &= 0xffffffffu;
  return magnitude;
}

inline constexpr char strNullPointer[] = "(nil)";

// A null pointer reads "(nil)", never zero-padded; its "0x" is already gone
// with the digits of the zero.
template <typename Char>
[[gnu::always_inline]] inline void VelNumberCompatZero(PrintDirective<Char> &d,
                                                     uint64_t magnitude) {
  if ((d.flagBits & PF_POINTER) != 0 && magnitude == 0) {
    d.fieldText = strNullPointer;
    d.fieldTextCount = sizeof strNullPointer - 1;
    d.flagBits &= ~PF_ZERO;
  }
}

template <typename Char>
[[gnu::always_inline]] inline Step ConvertInteger(OutputCursor<Char> &out, PrintDirective<Char> &d,
                                                  ArgList &args, Char conv) {
  uint32_t &f = d.flagBits;
  d.digitTable = kLowerDigits;
  d.radix = 16;
  switch (conv) {
    case 'd':
    case 'i':
      f |= PF_SIGNED;
      d.radix = 10;
      break;
    case 'u':
      d.radix = 10;
      break;
    case 'o':
      d.radix = 8;
      if ((f & PF_HASH) != 0) f |= PF_OCTAL_ZERO;
      break;
    case 'X':
      d.digitTable = kUpperDigits;
      [[fallthrough]];
    case 'x':
      if ((f & PF_HASH) != 0) {
        d.prefixChars[0] = '0';
        d.prefixChars[1] = d.digitTable[16];
        d.prefixCount = 2;
      }
      break;
    default:  // 'p'
      f |= PF_INT64 | PF_POINTER | PF_HASH;
      d.precision = 0;
      d.prefixChars[0] = '0';
      d.prefixChars[1] = d.digitTable[16];
      d.prefixCount = 2;
      break;
  }

  const uint64_t magnitude = TakeInteger(f, args);
  char *const end = d.workBuffer + kWorkBufferSize;
  char *text;
  char *zeros;  // '0' characters already stand from here to text
  if (d.radix == 16) {
    text = HexBackwards(magnitude, end, d.digitTable, zeros);
  } else {
    text = d.radix == 10 ? DecimalBackwards(magnitude, end)
                         : PowerOfTwoBackwards(magnitude, end, 3, d.digitTable);
    zeros = text;
  }
  if (magnitude == 0) d.prefixCount = 0;

  // The least number of digits, at most the buffer.
  size_t least = 1;
  if (d.precision >= 0) {
    if ((f & PF_POINTER) == 0) f &= ~PF_ZERO;
    least = static_cast<size_t>(d.precision < kWorkBufferSize ? d.precision : kWorkBufferSize);
  }
  if ((f & PF_SIGNED) != 0) {
    const char sign = (f & PF_NEGATIVE) != 0 ? '-'
                      : (f & PF_PLUS) != 0   ? '+'
                      : (f & PF_SPACE) != 0  ? ' '
                                             : '\0';
    if (sign != '\0') {
      d.prefixChars[0] = sign;
      d.prefixCount = 1;
    }
  }
  // Zero padding goes between the prefix and the digits: as leading zeros of
  // the digit text it is the same output, and one copy writes both.  A null
  // pointer is never zero-padded; a wider field than the buffer is padded as
  // the field is written.
  const bool null_pointer = (f & PF_POINTER) != 0 && magnitude == 0;
  if ((f & (PF_ZERO | PF_MINUS)) == PF_ZERO && !null_pointer) {
    const int32_t padded = d.width - d.prefixCount;
    if (padded <= kWorkBufferSize && padded > static_cast<int32_t>(least)) {
      least = static_cast<size_t>(padded);
    }
  }
  if (static_cast<size_t>(end - text) < least) {
    char *const from = end - least;
    for (char *z = zeros; z > from;) *--z = '0';
    text = from;
  }
  if ((f & PF_OCTAL_ZERO) != 0 && (text == end || *text != '0')) *--text = '0';

  d.fieldText = text;
  d.fieldTextCount = static_cast<size_t>(end - text);

  VelNumberCompatZero(d, magnitude);
  return VelEmitField<Char, TextKind::kNumber>(out, d);
}

}  // namespace vel
