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
  // conv is a conversion character, so within the table.
  switch (velConversion.kind[static_cast<uint32_t>(conv) - kFirstConversion]) {
    case CK_INTEGER:
      return ConvertInteger(out, d, args, conv);
    case CK_STRING:
      return ConvertString(out, d, args, conv);
    case CK_CHAR:
      return ConvertChar(out, d, args, conv);
    default:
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

// The flag bit of each character from ' ' to '0'; 0 for the others.
struct FlagTable {
  uint32_t of[17];
};

constexpr FlagTable MakeFlagTable() {
  FlagTable t{};
  t.of[' ' - ' '] = PF_SPACE;
  t.of['#' - ' '] = PF_HASH;
  t.of['+' - ' '] = PF_PLUS;
  t.of['-' - ' '] = PF_MINUS;
  t.of['0' - ' '] = PF_ZERO;
  return t;
}

inline constexpr FlagTable velFlagOf = MakeFlagTable();

template <typename Char>
inline uint32_t FlagBit(Char ch) {
  const uint32_t i = static_cast<uint32_t>(ch) - uint32_t{' '};
  return i < 17 ? velFlagOf.of[i] : 0;
}

// Up to 9 for a digit, above for every other unit, negative ones included.
template <typename Char>
inline uint32_t DigitOf(Char ch) {
  return static_cast<uint32_t>(ch) - uint32_t{'0'};
}

// The common shape of a directive, flags, width digits, a '.' and precision
// digits, then one size letter, is parsed by code that takes exactly the
// table's transitions for it.
constexpr bool ShapeFollowsTable() {
  auto of = [](char c) {
    return static_cast<CharClass>(velCharClass.of[static_cast<unsigned char>(c)]);
  };
  for (const char *c = " #+-0"; *c != '\0'; ++c) {
    if (Next(PS_PERCENT, of(*c)) != PS_FLAGS || Next(PS_FLAGS, of(*c)) != PS_FLAGS) return false;
  }
  for (const char *c = "123456789"; *c != '\0'; ++c) {
    if (Next(PS_PERCENT, of(*c)) != PS_WIDTH || Next(PS_FLAGS, of(*c)) != PS_WIDTH) return false;
  }
  for (const char *c = "0123456789"; *c != '\0'; ++c) {
    if (Next(PS_WIDTH, of(*c)) != PS_WIDTH || Next(PS_DOT, of(*c)) != PS_PRECISION ||
        Next(PS_PRECISION, of(*c)) != PS_PRECISION) {
      return false;
    }
  }
  const ParseState before_dot[] = {PS_PERCENT, PS_FLAGS, PS_WIDTH};
  for (const ParseState s : before_dot) {
    if (Next(s, of('.')) != PS_DOT) return false;
  }
  const ParseState before_size[] = {PS_PERCENT, PS_FLAGS, PS_WIDTH, PS_DOT, PS_PRECISION};
  for (const ParseState s : before_size) {
    if (Next(s, CC_SIZE) != PS_SIZE || Next(s, CC_CONVERSION) != PS_CONVERSION) return false;
  }
  if (Next(PS_SIZE, CC_CONVERSION) != PS_CONVERSION) return false;
  return true;
}
static_assert(ShapeFollowsTable());

// The bits of one size letter other than 'I', whose rule looks further; p
// is on the letter and moves onto the second letter of "hh" and "ll".
template <typename Char>
inline void TakeSize(uint32_t &flags, const Char *&p) {
  switch (SizeLetterOf(kPrintSizeLetters, *p)) {
    case kSizeHalf:
      if (p[1] == 'h') {
        flags |= PF_CHAR;
        ++p;
      } else {
        flags |= PF_SHORT;
      }
      break;
    case kSizeLong:
      if (p[1] == 'l') {
        flags |= PF_LONG_LONG;
        ++p;
      } else {
        flags |= PF_LONG;
      }
      break;
    case kSizeLongLong:
      flags |= PF_LONG_LONG | PF_LONG_DOUBLE;
      break;
    case kSizeSizeT:
      flags |= PF_SIZE_T;
      break;
    case kSizeIntmax:
      flags |= PF_INTMAX;
      break;
    case kSizePtrdiff:
      flags |= PF_PTRDIFF;
      break;
    case kSizeWideChar:
      flags |= PF_WIDE;
      break;
    default:  // 'N'; 'I' is taken by its own rule
      break;
  }
}

// How a directive ends: at its conversion character, in a literal character
// (the second '%' of "%%", the 'I' that is no size), or in a format error.
enum class DirectiveEnd : uint8_t { kConversion, kLiteral, kError };

template <typename Char>
struct TableResult {
  const Char *at;  // the character that ended the directive
  Char ch;         // the conversion or the literal character
  DirectiveEnd end;
};

// Goes on parsing a directive from `state`, one table look-up per character,
// where the common shape ends: size letters, '*', flags after a width, the
// I rule and errors.  Out of line and returning by value, so that the common
// path keeps its cursor and format position in registers.
template <typename Char>
[[gnu::noinline]] TableResult<Char> RunTable(PrintDirective<Char> &d, const Char *p, ArgList &args,
                                             ParseState state) {
  using T = Traits<Char>;
  constexpr TableResult<Char> kError{nullptr, 0, DirectiveEnd::kError};
  for (;; ++p) {
    const Char ch = *p;
    const ParseState previous = state;
    // Each case sets its state as a constant: the next look-up then waits on
    // the predicted branch, not on the table load.
    switch (Next(state, T::Class(ch))) {
      case PS_CONVERSION:
        return {p, ch, DirectiveEnd::kConversion};
      case PS_LITERAL:  // the second '%' of "%%"
        return {p, ch, DirectiveEnd::kLiteral};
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
          if (!TakeStarValue(args, w, negative)) return kError;
          if (negative) d.flagBits |= PF_MINUS;
          d.width = static_cast<int32_t>(w);
          d.widthFromArg = 1;
        } else if (d.widthFromArg != 0) {
          // the width from the argument stands
        } else if (previous == PS_WIDTH) {
          if (!AddDigit(d.width, static_cast<int>(ch - '0'))) return kError;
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
          if (!TakeStarValue(args, v, negative) && !negative) return kError;
          d.precision = negative ? -1 : static_cast<int32_t>(v);
          d.precisionFromArg = 1;
        } else if (d.precisionFromArg == 0) {
          if (!AddDigit(d.precision, static_cast<int>(ch - '0'))) return kError;
        }
        break;
      case PS_SIZE: {
        state = PS_SIZE;
        if (ch != 'I') {
          TakeSize(d.flagBits, p);
          break;
        }
        // The I rule: a size only before "32", "64" or an integer conversion.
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
          // Not a size after all: the 'I' is literal text and the directive
          // so far writes nothing.
          return {p, 'I', DirectiveEnd::kLiteral};
        }
        break;
      }
      default:  // PS_BAD; PS_PERCENT is entered only from the literal states
        return kError;
    }
  }
}

enum class ShapeEnd : uint8_t { kConversion, kMore, kError };

// Parses the common shape of a directive (flags, width, precision, one size
// letter but 'I') from the character after its '%' and leaves p on the first
// character it does not take: a conversion, or more for the table.  A width
// or precision above its limit is an error.  `state` is the state reached.
template <typename Char>
[[gnu::always_inline]] inline ShapeEnd ParseShape(PrintDirective<Char> &d, const Char *&p,
                                                  ParseState &state) {
  Char c = *p;
  if (uint32_t bit = FlagBit(c); bit != 0) {
    state = PS_FLAGS;
    do {
      d.flagBits |= bit;
      c = *++p;
    } while ((bit = FlagBit(c)) != 0);
  }
  if (DigitOf(c) <= 9) {  // '1' to '9': a '0' here was a flag
    state = PS_WIDTH;
    d.width = static_cast<int32_t>(DigitOf(c));
    while (DigitOf(c = *++p) <= 9) {
      if (!AddDigit(d.width, static_cast<int>(DigitOf(c)))) return ShapeEnd::kError;
    }
  }
  if (c == '.') {
    state = PS_DOT;
    d.precision = 0;
    if (DigitOf(c = *++p) <= 9) {
      state = PS_PRECISION;
      do {
        if (!AddDigit(d.precision, static_cast<int>(DigitOf(c)))) return ShapeEnd::kError;
      } while (DigitOf(c = *++p) <= 9);
    }
  }
  CharClass cls = Traits<Char>::Class(c);
  if (cls == CC_SIZE && c != 'I') {
    state = PS_SIZE;
    TakeSize(d.flagBits, p);
    cls = Traits<Char>::Class(*++p);
  }
  return cls == CC_CONVERSION ? ShapeEnd::kConversion : ShapeEnd::kMore;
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
  alignas(wchar_t) char workBuffer[kWorkBufferSize];  // written before it is read
  PrintDirective<Char> d;
  d.workBuffer = workBuffer;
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
      if ((s = out.CopyInline(p, static_cast<size_t>(end - p))) != Step::kGo) return s;
      p = end;
      if (*p == 0) return Step::kGo;
    }
    // A directive.  A bare conversion ("%d", "%s") runs with its fields as
    // Start left them, which the compiler folds into its own copy; the common
    // shape is parsed in line, the rest through the table.
    d.Start();
    Char conv = p[1];
    if (T::Class(conv) == CC_CONVERSION) {
      p += 2;
      s = Convert(out, d, args, conv);
    } else {
      const Char *at = p + 1;
      ParseState state = PS_PERCENT;
      const ShapeEnd shape = ParseShape(d, at, state);
      if (shape == ShapeEnd::kError) return Step::kError;
      conv = *at;
      if (shape == ShapeEnd::kMore) {
        // The table sees a copy, so that the record itself is never
        // addressed.
        PrintDirective<Char> copy = d;
        const TableResult<Char> r = RunTable(copy, at, args, state);
        d = copy;
        if (r.end == DirectiveEnd::kError) return Step::kError;
        at = r.at;
        conv = r.ch;
        if (r.end == DirectiveEnd::kLiteral) {
          p = at + 1;
          if ((s = out.Put(conv)) != Step::kGo) return s;
          continue;
        }
      }
      p = at + 1;
      s = Convert(out, d, args, conv);
    }
    if (s != Step::kGo) return s;
  }
}

// Runs the format over `args`, which it reads and advances, and ends one of
// three ways: success, truncation or error; an error found after the room ran
// out is a truncation.
template <typename Char>
int VelFormatOutput(Char *dest, size_t dest_size, const Char *format, ArgList &args) {
  OutputCursor<Char> out{dest, dest_size};
  const Step s = RunFormat(out, format, args);
  if (VEL_LIKELY(s == Step::kGo && out.room >= 1)) {
    *out.next = 0;
    // Fewer than dest_size, so within SIZE_LIMIT: the one narrowing.
    return static_cast<int>(dest_size - out.room);
  }
  if (s == Step::kError && out.room != 0) {
    dest[0] = 0;
    return OUTPUT_ERROR;
  }
  dest[dest_size - 1] = 0;
  return OUTPUT_TRUNCATED;
}

}  // namespace vel
