// Integer digit and finishing routines shared by both scan engines, reached
// through two-entry tables indexed by target64 (0: accum, 1: accum64).
#pragma once

#include "core/result.h"
#include "input/directive.h"

#include <cctype>
#include <cstdint>

namespace vel {

using NumberRoutine = void (*)(ScanDirective *);

inline constexpr uint64_t kSignBit64 = uint64_t{1} << 63;

inline bool IsSignedConversion(const ScanDirective *d) {
  return d->conversionAsWritten == 'd' || d->conversionAsWritten == 'i';
}

// Digit value of a hexadecimal character already known to be one.
constexpr uint64_t HexDigitValueOf(int c) {
  const uint32_t u = static_cast<uint32_t>(c);
  return u - '0' < 10 ? u - '0' : (u & 0xDF) - 55;
}
inline uint64_t HexDigitValue(int c) { return HexDigitValueOf(c); }

// The overflow test looks at the accumulator before the step; afterwards it
// keeps wrapping modulo 2^64 and the flag stays set.
[[gnu::always_inline]] inline uint64_t HexAccumulate(uint64_t a, int c, bool *over) {
  if (a >> 60) *over = true;
  return a * 16 + HexDigitValue(c);
}

// Exact: 18446744073709551615 fits, one more does not.  Below
// 0x1999999999999999 no digit can overflow; at it (A * 10 is then
// 0xFFFFFFFFFFFFFFFA) only 6 to 9 do; above it every digit does.
[[gnu::always_inline]] inline uint64_t DecimalAccumulate(uint64_t a, int c, bool *over) {
  const uint32_t digit = static_cast<uint32_t>(c) - '0';
  constexpr uint64_t kLast = 0x1999999999999999u;
  static_assert(kLast * 10 == 0xFFFFFFFFFFFFFFFAu);
  if (VEL_UNLIKELY(a >= kLast) && (a > kLast || digit >= 6)) *over = true;
  return a * 10 + digit;
}

[[gnu::always_inline]] inline void HexStep(ScanDirective *d, uint64_t *a) {
  bool over = false;
  *a = HexAccumulate(*a, d->lastChar, &over);
  if (over) d->overflowed = 1;
}

[[gnu::always_inline]] inline void OctalStep(ScanDirective *d, uint64_t *a) {
  if (*a >> 61) d->overflowed = 1;
  *a = *a * 8 + (static_cast<uint32_t>(d->lastChar) - '0');
}

[[gnu::always_inline]] inline void DecimalStep(ScanDirective *d, uint64_t *a) {
  bool over = false;
  *a = DecimalAccumulate(*a, d->lastChar, &over);
  if (over) d->overflowed = 1;
}

inline void VelDecodeNumberHex(ScanDirective *d) { HexStep(d, &d->accum); }
inline void VelDecodeNumber64Hex(ScanDirective *d) { HexStep(d, &d->accum64); }
inline void VelDecodeNumberOctal(ScanDirective *d) { OctalStep(d, &d->accum); }
inline void VelDecodeNumber64Octal(ScanDirective *d) { OctalStep(d, &d->accum64); }
inline void VelDecodeNumberDecimal(ScanDirective *d) { DecimalStep(d, &d->accum); }
inline void VelDecodeNumber64Decimal(ScanDirective *d) { DecimalStep(d, &d->accum64); }

// Targets of int size or narrower keep the low bits of the value; only a
// magnitude beyond the signed 64-bit range or beyond 64 bits gives the fixed
// values.  The store truncates to the target's width.
[[gnu::always_inline]] inline uint64_t FinishNarrowValue(uint64_t m, bool neg, bool over, bool isSigned,
                                                        int sizeClass) {
  if (isSigned) {
    if (!neg) return (over || m >= kSignBit64) ? ~uint64_t{0} : m;
    return (over || m > kSignBit64) ? 0 : 0 - m;
  }
  if (over) return ~uint64_t{0};
  if (!neg) return m;
  if (sizeClass == 1 && m > (uint64_t{1} << 32)) return 0xFFFFFFFFu;
  return 0 - m;
}

// 64-bit targets saturate at the limits of their type.
[[gnu::always_inline]] inline uint64_t FinishWideValue(uint64_t m, bool neg, bool over, bool isSigned) {
  if (isSigned) {
    if (!neg) return (over || m >= kSignBit64) ? kSignBit64 - 1 : m;
    return (over || m > kSignBit64) ? kSignBit64 : 0 - m;
  }
  if (over) return ~uint64_t{0};
  return neg ? 0 - m : m;
}

inline void VelFinishNumber(ScanDirective *d) {
  d->accum = FinishNarrowValue(d->accum, d->signNegative != 0, d->overflowed != 0, IsSignedConversion(d),
                               d->sizeClass);
}

inline void VelFinishNumber64(ScanDirective *d) {
  d->accum64 = FinishWideValue(d->accum64, d->signNegative != 0, d->overflowed != 0, IsSignedConversion(d));
}

inline constexpr NumberRoutine velFinishNumber[2] = {VelFinishNumber, VelFinishNumber64};
inline constexpr NumberRoutine velDecodeNumberHex[2] = {VelDecodeNumberHex, VelDecodeNumber64Hex};
inline constexpr NumberRoutine velDecodeNumberOctal[2] = {VelDecodeNumberOctal, VelDecodeNumber64Octal};
inline constexpr NumberRoutine velDecodeNumberDecimal[2] = {VelDecodeNumberDecimal,
                                                            VelDecodeNumber64Decimal};

// A table entry by target64.  Both indices are constants, so each call is
// direct and the routine is inlined into the digit loop.
[[gnu::always_inline]] inline void CallByTarget(const NumberRoutine (&table)[2], ScanDirective *d) {
  if (d->target64) {
    table[1](d);
  } else {
    table[0](d);
  }
}

enum class NumberBase { kDecimal, kOctal, kHex };

// Whether c is a digit of the base.  End of input (-1), wide units above
// 0xFF and units from 0x80000000 up (negative as int) never are: the tests
// subtract in unsigned arithmetic, where those wrap far above every digit.
// isxdigit accepts exactly 0-9, A-F and a-f in every POSIX locale, so the
// hexadecimal test is made without the call.
template <NumberBase kBase>
constexpr bool IsNumberDigit(int c) {
  const uint32_t u = static_cast<uint32_t>(c);
  const uint32_t digit = u - '0';
  if constexpr (kBase == NumberBase::kDecimal) {
    return digit < 10;
  } else if constexpr (kBase == NumberBase::kOctal) {
    return digit < 8;
  } else {
    return digit < 10 || (u | 0x20) - 'a' < 6;
  }
}
static_assert(IsNumberDigit<NumberBase::kHex>('F') && !IsNumberDigit<NumberBase::kHex>('g') &&
              !IsNumberDigit<NumberBase::kHex>(-1) && !IsNumberDigit<NumberBase::kHex>(0x146));
static_assert(!IsNumberDigit<NumberBase::kOctal>('8') && !IsNumberDigit<NumberBase::kDecimal>(0x130));
static_assert(!IsNumberDigit<NumberBase::kDecimal>(INT32_MIN) && !IsNumberDigit<NumberBase::kHex>(INT32_MIN + 'a'));

// The value of each byte as a hexadecimal digit, 16 for every other byte:
// one load in place of the two range tests.
struct HexValueTable {
  uint8_t of[256];
};

constexpr HexValueTable MakeHexValueTable() {
  HexValueTable t{};
  for (int c = 0; c < 256; ++c) {
    t.of[c] = IsNumberDigit<NumberBase::kHex>(c) ? static_cast<uint8_t>(HexDigitValueOf(c)) : 16;
  }
  return t;
}

inline constexpr HexValueTable kHexValue = MakeHexValueTable();
static_assert(kHexValue.of[unsigned{'f'}] == 15 && kHexValue.of[unsigned{'F'}] == 15 && kHexValue.of[unsigned{'9'}] == 9 &&
              kHexValue.of[unsigned{':'}] == 16 && kHexValue.of[unsigned{'g'}] == 16 && kHexValue.of[unsigned{'@'}] == 16);

// A unit's value as a hexadecimal digit, 16 for anything else (the end of
// input and wide units above 0xFF included).
[[gnu::always_inline]] inline uint32_t HexValueOf(int c) {
  const uint32_t u = static_cast<uint32_t>(c);
  return u < 256 ? kHexValue.of[u] : 16;
}

template <NumberBase kBase>
constexpr const NumberRoutine (&DigitTable())[2] {
  if constexpr (kBase == NumberBase::kDecimal) {
    return velDecodeNumberDecimal;
  } else if constexpr (kBase == NumberBase::kOctal) {
    return velDecodeNumberOctal;
  } else {
    return velDecodeNumberHex;
  }
}

// Takes the character in lastChar as a digit of the base if it is one,
// through the table entry of the target width.
template <NumberBase kBase, int kIndex>
[[gnu::always_inline]] inline bool VelDecodeNumber(ScanDirective *d) {
  if (!IsNumberDigit<kBase>(d->lastChar)) return false;
  constexpr NumberRoutine step = DigitTable<kBase>()[kIndex];
  step(d);
  return true;
}

}  // namespace vel
