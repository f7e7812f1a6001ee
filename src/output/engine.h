// The output engine: one pass over the format, driven by the transition
// table, one template for narrow and wide text.
#pragma once

#include "output/float.h"
#include "output/integer.h"
#include "output/text.h"

namespace vel {

template <typename Char>
[[gnu::always_inline]] inline Step Convert(OutputCursor<Char> &out, PrintDirective<Char> &d,
                                           ArgList &args, Char conv) {
  switch (conv) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'p':
      return ConvertInteger(out, d, args, conv);
    case 'c':
    case 'C':
      return ConvertChar(out, d, args, conv);
    case 's':
    case 'S':
      return ConvertString(out, d, args, conv);
    default:  // 'e', 'E', 'f', 'F', 'g', 'G'
      return ConvertFloat(out, d, args, conv);
  }
}

// A width or precision from a '*' argument; false when above the limit (the
// most negative int included, whose negation stays out of range).
inline bool TakeStarValue(ArgList &args, uint32_t &magnitude, bool &negative) {
  const int v = va_arg(args.ap, int);
  negative = v < 0;
  magnitude = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  return magnitude <= kMaxFromArg;
}

// Adds one digit to a width or precision written in the format.
inline bool AddDigit(int32_t &value, int digit) {
  if (value > kMaxBeforeDigit) return false;
  value = value * 10 + digit;
  return true;
}

// Parses one directive from the character after its '%' through its
// conversion (or the literal text that ends it) and runs it; p is left on
// the character that follows.  Every character goes through the transition
// table.  A NUL is class CC_OTHER, which no directive state accepts, so a
// directive cut off by the end of the format is a format error.
template <typename Char>
[[gnu::always_inline]] inline Step RunDirective(OutputCursor<Char> &out, PrintDirective<Char> &d,
                                                const Char *&p, ArgList &args) {
  using T = Traits<Char>;
  ParseState state = PS_PERCENT;
  for (;; ++p) {
    const Char ch = *p;
    const ParseState previous = state;
    // Each case sets its state as a constant: the next look-up then waits on
    // the predicted branch, not on the table load.
    switch (Next(state, T::Class(ch))) {
      case PS_CONVERSION:
        ++p;
        return Convert(out, d, args, ch);
      case PS_LITERAL:  // the second '%' of "%%"
        ++p;
        return out.Put(ch);
      case PS_FLAGS:
        state = PS_FLAGS;
        d.flagBits |= ch == ' '   ? PF_SPACE
                      : ch == '#' ? PF_HASH
                      : ch == '+' ? PF_PLUS
                      : ch == '-' ? PF_MINUS
                                  : PF_ZERO;
        break;
      case PS_WIDTH:
        state = PS_WIDTH;
        if (ch == '*') {
          uint32_t w;
          bool negative;
          if (!TakeStarValue(args, w, negative)) return Step::kError;
          if (negative) d.flagBits |= PF_MINUS;
          d.width = static_cast<int32_t>(w);
          d.widthFromArg = 1;
        } else if (d.widthFromArg != 0) {
          // the width from the argument stands
        } else if (previous == PS_WIDTH) {
          if (!AddDigit(d.width, static_cast<int>(ch - '0'))) return Step::kError;
        } else {
          d.width = static_cast<int32_t>(ch - '0');
        }
        break;
      case PS_DOT:
        state = PS_DOT;
        d.precision = 0;
        break;
      case PS_PRECISION:
        state = PS_PRECISION;
        if (ch == '*') {
          uint32_t v;
          bool negative;
          if (!TakeStarValue(args, v, negative) && !negative) return Step::kError;
          d.precision = negative ? -1 : static_cast<int32_t>(v);
          d.precisionFromArg = 1;
        } else if (d.precisionFromArg == 0) {
          if (!AddDigit(d.precision, static_cast<int>(ch - '0'))) return Step::kError;
        }
        break;
      case PS_SIZE:
        state = PS_SIZE;
        switch (ch) {
          case 'h':
            if (p[1] == 'h') {
              d.flagBits |= PF_CHAR;
              ++p;
            } else {
              d.flagBits |= PF_SHORT;
            }
            break;
          case 'l':
            if (p[1] == 'l') {
              d.flagBits |= PF_LONG_LONG;
              ++p;
            } else {
              d.flagBits |= PF_LONG;
            }
            break;
          case 'L':
          case 'q':
            d.flagBits |= PF_LONG_LONG | PF_LONG_DOUBLE;
            break;
          case 'z':
          case 'Z':
            d.flagBits |= PF_SIZE_T;
            break;
          case 'j':
            d.flagBits |= PF_INTMAX;
            break;
          case 't':
            d.flagBits |= PF_PTRDIFF;
            break;
          case 'w':
            d.flagBits |= PF_WIDE;
            break;
          case 'N':
            break;
          default: {  // 'I'
            d.flagBits |= PF_INT64;
            const Char c1 = p[1];
            if (c1 == '3' && p[2] == '2') {
              d.flagBits &= ~PF_INT64;
              p += 2;
            } else if (c1 == '6' && p[2] == '4') {
              p += 2;
            } else if (c1 == 'X' || c1 == 'd' || c1 == 'i' || c1 == 'o' || c1 == 'u' || c1 == 'x') {
              // the conversion follows
            } else {
              // Not a size after all: the 'I' is literal text and the
              // directive so far writes nothing.
              ++p;
              return out.Put('I');
            }
            break;
          }
        }
        break;
      default:  // PS_BAD; PS_PERCENT is entered only from the literal states
        return Step::kError;
    }
  }
}

// In the literal states every character but '%' is copied and only '%'
// leaves them: that is what lets runs of literal text be found with one scan.
constexpr bool OnlyPercentLeaves(ParseState state) {
  for (int c = 0; c < kClassCount; ++c) {
    const ParseState next = Next(state, static_cast<CharClass>(c));
    if (next != (c == CC_PERCENT ? PS_PERCENT : PS_LITERAL)) return false;
  }
  return true;
}
static_assert(OnlyPercentLeaves(PS_LITERAL) && OnlyPercentLeaves(PS_CONVERSION));
// The bare directive's shortcut is the table's own cell.
static_assert(Next(PS_PERCENT, CC_CONVERSION) == PS_CONVERSION);

template <typename Char>
[[gnu::always_inline]] inline Step RunFormat(OutputCursor<Char> &out, const Char *p,
                                             ArgList &args) {
  using T = Traits<Char>;
  PrintDirective<Char> d;  // workBuffer is written before it is read
  d.digitTable = kUpperDigits;
  d.fieldText = nullptr;
  d.radix = 10;
  d.padCount = 0;
  d.prefixChars[0] = d.prefixChars[1] = 0;
  Step s;
  for (;;) {
    // One run of literal text, found by the C library unless it is a single
    // character.
    if (*p != '%') {
      if (*p == 0) return Step::kGo;
      const Char *end = p + 1;
      if (*end != '%' && *end != 0) end = T::LiteralEnd(end);
      if ((s = out.Copy(p, static_cast<size_t>(end - p))) != Step::kGo) return s;
      p = end;
      if (*p == 0) return Step::kGo;
    }
    d.Start();
    ++p;
    if (T::Class(*p) == CC_CONVERSION) {
      // A bare directive ("%d", "%s") goes straight to its conversion.
      const Char conv = *p++;
      s = Convert(out, d, args, conv);
    } else {
      s = RunDirective(out, d, p, args);
    }
    if (s != Step::kGo) return s;
  }
}

// Runs the format over `args`, which it reads and advances, and ends one of
// three ways: success, truncation or error; an error found after the room ran
// out is a truncation.
template <typename Char>
int VelFormatOutput(Char *dest, size_t dest_size, const Char *format, ArgList &args) {
  OutputCursor<Char> out{dest, dest_size, 0};
  const Step s = RunFormat(out, format, args);
  if (VEL_LIKELY(s == Step::kGo && out.room >= 1)) {
    *out.next = 0;
    // Fewer than dest_size, so within SIZE_LIMIT: the one narrowing.
    return static_cast<int>(out.written);
  }
  if (s == Step::kError && out.room != 0) {
    dest[0] = 0;
    return OUTPUT_ERROR;
  }
  dest[dest_size - 1] = 0;
  return OUTPUT_TRUNCATED;
}

}  // namespace vel
