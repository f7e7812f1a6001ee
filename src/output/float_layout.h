// The shape of a float field, worked out before anything is written: sign,
// padding, digits before and after the point, exponent; and its writing in
// the one order every field takes (pad, sign, zeros, body, pad).  The digits
// come from a producer, so that a double's exact digits and a long double's
// from the C library are laid out by the same code.
#pragma once

#include "output/float_digits.h"
#include "output/float_writers.h"

namespace vel {

// What one conversion writes.
struct Plan {
  size_t pad;         // padding units
  char sign;          // 0 for none
  bool left;          // pad on the right
  bool zeros;         // pad with '0' after the sign
  bool scientific;
  bool point;         // a decimal point is shown
  const char *word;   // "inf" or "nan", else null
  const char *digits;
  DecimalDigits n;
  int32_t fraction;   // digits after the point
  char tail[7];       // exponent: 'e', sign, up to five digits
  int32_t tailLength;
};

inline int64_t Clamp(int64_t v, int64_t low, int64_t high) {
  return v < low ? low : v > high ? high : v;
}

// A count of digits or zeros to write; never negative.
inline size_t Units(int64_t n) { return n > 0 ? static_cast<size_t>(n) : 0; }

template <typename Writer>
[[gnu::always_inline]] inline void Emit(Writer &w, const Plan &p, const Radix &radix) {
  if (!p.left && !p.zeros) w.Fill(' ', p.pad);
  if (p.sign != 0) w.One(p.sign);
  if (!p.left && p.zeros) w.Fill('0', p.pad);
  const char *digits = p.digits;
  const DecimalDigits n = p.n;
  if (p.word != nullptr) {
    w.Short(p.word, 3);
  } else if (p.scientific) {
    w.One(n.count == 0 ? '0' : digits[0]);
    if (p.point) w.Point(radix);
    const int64_t shown = Clamp(n.count - 1, 0, p.fraction);
    w.Text(digits + 1, Units(shown));
    w.Fill('0', Units(p.fraction - shown));
    w.Short(p.tail, p.tailLength);
  } else {
    if (n.count == 0 || n.point <= 0) {
      w.One('0');
    } else {
      const int32_t shown = n.count < n.point ? n.count : n.point;
      w.Text(digits, Units(shown));
      w.Fill('0', Units(n.point - shown));
    }
    if (p.point) w.Point(radix);
    // Place j after the point holds digit point + j.
    const int64_t lead =
        n.count == 0 ? p.fraction : Clamp(-static_cast<int64_t>(n.point), 0, p.fraction);
    w.Fill('0', Units(lead));
    const int32_t from = n.point > 0 ? n.point : 0;
    const int64_t shown = Clamp(static_cast<int64_t>(n.count) - from, 0, p.fraction - lead);
    w.Text(digits + from, Units(shown));
    w.Fill('0', Units(p.fraction - lead - shown));
  }
  if (p.left) w.Fill(' ', p.pad);
}

// The digits a conversion needs, from its letter and precision alone: 'f'
// places after the point, 'e' one more significant digit than its
// precision, 'g' its precision (at least one) in significant digits.
inline int32_t DigitsWanted(char lower, int32_t precision, bool &fixed) {
  fixed = lower == 'f';
  if (lower == 'e') return precision + 1;
  if (lower == 'g') return precision == 0 ? 1 : precision;
  return precision;
}

// Works out the digits and the shape of the field for a finite value.
// produce(fixed, n, digits) gives n digits after the point (fixed) or n
// significant digits, and where they are; a negative count is a failure.
template <typename Produce>
[[gnu::always_inline]] inline bool PlanNumber(Plan &p, char lower, int32_t precision, bool hash,
                                              Produce &&produce) {
  bool fixed;
  const int32_t wanted = DigitsWanted(lower, precision, fixed);
  p.n = produce(fixed, wanted, p.digits);
  if (lower != 'g') {
    p.scientific = !fixed;
    p.fraction = precision;
  } else {
    // 'g': the digits of 'e' with `significant` digits, shown as 'f' when
    // the exponent is small, without trailing zeros unless '#' is given.
    const int32_t significant = wanted;
    if (p.n.count < 0) return false;
    const int32_t exponent = p.n.count == 0 ? 0 : p.n.point - 1;
    p.scientific = !(significant > exponent && exponent >= -4);
    p.fraction = p.scientific ? significant - 1 : significant - 1 - exponent;
    if (!hash) {
      while (p.n.count > 0 && p.digits[p.n.count - 1] == '0') --p.n.count;
      const int32_t shown = p.scientific ? p.n.count - 1 : p.n.count - p.n.point;
      p.fraction = static_cast<int32_t>(Clamp(shown, 0, p.fraction));
    }
  }
  if (p.n.count < 0) return false;
  p.point = p.fraction > 0 || hash;
  return true;
}

enum class FloatKind : uint8_t { kFinite, kInfinite, kNan };

// Lays out and writes one field.  precision is the effective one (6 when
// none was given).
template <typename Char, typename Produce>
[[gnu::always_inline]] inline Step WriteFloatField(OutputCursor<Char> &out, uint32_t flags,
                                                   int32_t width, int32_t precision, char conv,
                                                   FloatKind kind, bool negative,
                                                   const Radix &radix, Produce &&produce) {
  const bool upper = conv == 'E' || conv == 'F' || conv == 'G';
  Plan p;
  p.sign = negative                  ? '-'
           : (flags & PF_PLUS) != 0  ? '+'
           : (flags & PF_SPACE) != 0 ? ' '
                                     : 0;
  p.left = (flags & PF_MINUS) != 0;
  size_t body;
  if (kind != FloatKind::kFinite) {
    // Padded with spaces, whatever the '0' flag says.
    p.zeros = false;
    p.word = kind == FloatKind::kNan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    body = 3;
  } else {
    p.zeros = (flags & PF_ZERO) != 0;
    p.word = nullptr;
    if (!PlanNumber(p, static_cast<char>(conv | 0x20), precision, (flags & PF_HASH) != 0,
                    produce)) {
      return Step::kError;
    }
    const size_t pointUnits = p.point ? radix.Units<Char>() : 0;
    if (p.scientific) {
      const int32_t exponent = p.n.count == 0 ? 0 : p.n.point - 1;
      const uint32_t magnitude = exponent < 0 ? 0u - static_cast<uint32_t>(exponent)
                                              : static_cast<uint32_t>(exponent);
      p.tail[0] = upper ? 'E' : 'e';
      p.tail[1] = exponent < 0 ? '-' : '+';
      p.tailLength = 2;
      // At least two digits; a long double's reach four.
      if (magnitude >= 1000) p.tail[p.tailLength++] = static_cast<char>('0' + magnitude / 1000);
      if (magnitude >= 100) p.tail[p.tailLength++] = static_cast<char>('0' + magnitude / 100 % 10);
      p.tail[p.tailLength++] = static_cast<char>('0' + magnitude / 10 % 10);
      p.tail[p.tailLength++] = static_cast<char>('0' + magnitude % 10);
      body = 1 + pointUnits + Units(p.fraction) + Units(p.tailLength);
    } else {
      const size_t whole = p.n.count == 0 || p.n.point <= 0 ? 1 : Units(p.n.point);
      body = whole + pointUnits + Units(p.fraction);
    }
  }
  const size_t total = body + (p.sign != 0 ? 1 : 0);
  const size_t field = Units(width);
  p.pad = field > total ? field - total : 0;
  if (total + p.pad <= out.room) {
    DirectWriter<Char> w{out.next};
    Emit(w, p, radix);
    out.Advance(total + p.pad);
    return Step::kGo;
  }
  CursorWriter<Char> w(out);
  Emit(w, p, radix);
  return w.Finish();
}

}  // namespace vel
