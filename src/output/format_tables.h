// The format grammar of both output engines as data: flag bits, character
// classes, parse states and the one transition table they share.
#pragma once

#include <cstdint>

#include "core/size_letters.h"

namespace vel {

inline constexpr int OUTPUT_ERROR = -1;
inline constexpr int OUTPUT_TRUNCATED = -2;

// Flag bits of PrintDirective::flagBits.
inline constexpr uint32_t PF_PLUS = 0x1;
inline constexpr uint32_t PF_SPACE = 0x2;
inline constexpr uint32_t PF_MINUS = 0x4;
inline constexpr uint32_t PF_ZERO = 0x8;
inline constexpr uint32_t PF_LONG = 0x10;
inline constexpr uint32_t PF_SHORT = 0x20;
inline constexpr uint32_t PF_SIGNED = 0x40;
inline constexpr uint32_t PF_HASH = 0x80;
inline constexpr uint32_t PF_NEGATIVE = 0x100;
inline constexpr uint32_t PF_OCTAL_ZERO = 0x200;
inline constexpr uint32_t PF_LONG_DOUBLE = 0x400;
inline constexpr uint32_t PF_WIDE = 0x800;
inline constexpr uint32_t PF_LONG_LONG = 0x1000;
inline constexpr uint32_t PF_CHAR = 0x2000;
inline constexpr uint32_t PF_POINTER = 0x4000;
inline constexpr uint32_t PF_INT64 = 0x8000;
inline constexpr uint32_t PF_PTRDIFF = 0x10000;
inline constexpr uint32_t PF_SIZE_T = 0x20000;
inline constexpr uint32_t PF_INTMAX = 0x40000;

// Any of these makes an integer argument 64 bits wide.
inline constexpr uint32_t kWideIntegerBits =
    PF_LONG | PF_LONG_LONG | PF_INT64 | PF_PTRDIFF | PF_SIZE_T | PF_INTMAX;

enum CharClass : uint8_t {
  CC_OTHER,
  CC_PERCENT,
  CC_DOT,
  CC_STAR,
  CC_ZERO,
  CC_DIGIT,
  CC_FLAG,
  CC_SIZE,
  CC_CONVERSION
};
inline constexpr int kClassCount = 9;

enum ParseState : uint8_t {
  PS_LITERAL,
  PS_PERCENT,
  PS_FLAGS,
  PS_WIDTH,
  PS_DOT,
  PS_PRECISION,
  PS_SIZE,
  PS_CONVERSION,
  PS_BAD
};
inline constexpr int kStateCount = 9;

struct ClassTable {
  uint8_t of[256];
};

constexpr ClassTable MakeClassTable() {
  ClassTable t{};
  auto mark = [&t](const char *chars, CharClass c) {
    for (; *chars != '\0'; ++chars) t.of[static_cast<unsigned char>(*chars)] = c;
  };
  mark("%", CC_PERCENT);
  mark(".", CC_DOT);
  mark("*", CC_STAR);
  mark("0", CC_ZERO);
  mark("123456789", CC_DIGIT);
  mark(" #+-", CC_FLAG);
  for (int c = 0; c < 128; ++c) {  // the size letters from the grammar both sides share
    if (kPrintSizeLetters.of[c] != kSizeNotALetter) t.of[c] = CC_SIZE;
  }
  mark("CEFGSXcdefgiopsux", CC_CONVERSION);
  return t;
}

// Indexed by the format character as an unsigned byte.
inline constexpr ClassTable velCharClass = MakeClassTable();

static_assert(velCharClass.of[unsigned{'n'}] == CC_OTHER &&
                  velCharClass.of[unsigned{'a'}] == CC_OTHER &&
                  velCharClass.of[unsigned{'A'}] == CC_OTHER,
              "no %n and no hexadecimal floating point");
static_assert(velCharClass.of[unsigned{'0'}] == CC_ZERO && velCharClass.of[unsigned{'9'}] == CC_DIGIT);
static_assert(velCharClass.of[unsigned{'I'}] == CC_SIZE && velCharClass.of[unsigned{'q'}] == CC_SIZE);
static_assert(velCharClass.of[unsigned{'Z'}] == CC_SIZE && velCharClass.of[unsigned{'F'}] == CC_CONVERSION);
constexpr bool SizeClassIsTheSizeLetters() {
  for (int c = 0; c < 128; ++c) {
    if ((velCharClass.of[c] == CC_SIZE) != (kPrintSizeLetters.of[c] != kSizeNotALetter)) return false;
  }
  return true;
}
static_assert(SizeClassIsTheSizeLetters());
static_assert(velCharClass.of[0x7f] == CC_OTHER && velCharClass.of[0xff] == CC_OTHER);
static_assert(velCharClass.of[0] == CC_OTHER);

// Next state by current state (rows) and class of the current character
// (columns), as readers think of the grammar.
inline constexpr uint8_t kTransitionRows[kStateCount][kClassCount] = {
    //        OTHER %  .  *  0  1-9 flag size conv
    /* LIT  */ {0, 1, 0, 0, 0, 0, 0, 0, 0},
    /* %    */ {8, 0, 4, 3, 2, 3, 2, 6, 7},
    /* FLAG */ {8, 8, 4, 3, 2, 3, 2, 6, 7},
    /* WID  */ {8, 8, 4, 8, 3, 3, 2, 6, 7},
    /* DOT  */ {8, 8, 8, 5, 5, 5, 8, 6, 7},
    /* PREC */ {8, 8, 8, 8, 5, 5, 8, 6, 7},
    /* SIZE */ {8, 8, 8, 8, 8, 8, 8, 6, 7},
    /* CONV */ {0, 1, 0, 0, 0, 0, 0, 0, 0},
    /* BAD  */ {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

struct TransitionTable {
  uint8_t next[kClassCount * kStateCount];
};

// Stored by class: class * 9 + state.
constexpr TransitionTable MakeTransitionTable() {
  TransitionTable t{};
  for (int s = 0; s < kStateCount; ++s)
    for (int c = 0; c < kClassCount; ++c) t.next[c * kStateCount + s] = kTransitionRows[s][c];
  return t;
}

inline constexpr TransitionTable velTransition = MakeTransitionTable();

constexpr ParseState Next(ParseState state, CharClass c) {
  return static_cast<ParseState>(velTransition.next[c * kStateCount + state]);
}

static_assert(sizeof(velTransition.next) == 81);
// "%%" copies the second '%'.
static_assert(Next(PS_PERCENT, CC_PERCENT) == PS_LITERAL);
// A flag may follow width digits; '*' may not; a second '.' is an error.
static_assert(Next(PS_WIDTH, CC_FLAG) == PS_FLAGS);
static_assert(Next(PS_WIDTH, CC_STAR) == PS_BAD);
static_assert(Next(PS_DOT, CC_DOT) == PS_BAD && Next(PS_PRECISION, CC_DOT) == PS_BAD);
// '0' after '%' or a flag is a flag, after a width digit a digit.
static_assert(Next(PS_PERCENT, CC_ZERO) == PS_FLAGS && Next(PS_WIDTH, CC_ZERO) == PS_WIDTH);
// A size letter may follow the '.' directly; width and precision may not
// follow a size letter.
static_assert(Next(PS_DOT, CC_SIZE) == PS_SIZE);
static_assert(Next(PS_SIZE, CC_DIGIT) == PS_BAD && Next(PS_SIZE, CC_DOT) == PS_BAD);
// No flags in the precision.
static_assert(Next(PS_DOT, CC_FLAG) == PS_BAD && Next(PS_PRECISION, CC_FLAG) == PS_BAD);
// After a conversion everything but '%' is literal again.
static_assert(Next(PS_CONVERSION, CC_CONVERSION) == PS_LITERAL &&
              Next(PS_CONVERSION, CC_PERCENT) == PS_PERCENT);
static_assert(Next(PS_PERCENT, CC_OTHER) == PS_BAD && Next(PS_LITERAL, CC_OTHER) == PS_LITERAL);

// The kind of each conversion character, looked up once per directive in
// place of a chain of compares.
enum ConversionKind : uint8_t { CK_NONE, CK_INTEGER, CK_CHAR, CK_STRING, CK_FLOAT };

inline constexpr char kFirstConversion = 'C';
inline constexpr char kLastConversion = 'x';

struct ConversionTable {
  uint8_t kind[kLastConversion - kFirstConversion + 1];
};

constexpr ConversionTable MakeConversionTable() {
  ConversionTable t{};
  auto mark = [&t](const char *chars, ConversionKind k) {
    for (; *chars != '\0'; ++chars) t.kind[*chars - kFirstConversion] = k;
  };
  mark("diuoxXp", CK_INTEGER);
  mark("cC", CK_CHAR);
  mark("sS", CK_STRING);
  mark("eEfFgG", CK_FLOAT);
  return t;
}

inline constexpr ConversionTable velConversion = MakeConversionTable();

// Exactly the conversion characters have a kind, all within the table.
constexpr bool EveryConversionHasAKind() {
  for (int c = 0; c < 256; ++c) {
    const bool conversion = velCharClass.of[c] == CC_CONVERSION;
    const bool in_range = c >= kFirstConversion && c <= kLastConversion;
    if (conversion != (in_range && velConversion.kind[c - kFirstConversion] != CK_NONE)) {
      return false;
    }
  }
  return true;
}
static_assert(EveryConversionHasAKind());

// Largest widths and precisions before one more digit or a '*' value fails.
inline constexpr int32_t kMaxBeforeDigit = 21474836;  // 0x147AE14
inline constexpr uint32_t kMaxFromArg = 214748360;    // 0x0CCCCCC8

}  // namespace vel
