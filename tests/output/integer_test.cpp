// Integer and pointer conversions: which argument each size takes, the digit
// texts, and how precision, the '0' and '#' flags and the sign combine.
#include <climits>
#include <cstdint>
#include <type_traits>

#include "output/output_support.h"

namespace {

using test::Narrow;

// One row of the argument table each: the value is followed by the int 9,
// which shows that exactly the right number of bytes was taken.
struct ArgCase {
  const char *format;
  long long value;  // passed as long long when wide is set, else as int
  bool wide;
  const char *text;
};

const ArgCase kArgumentRows[] = {
    // 1: I64 / ll: 64 bits, signed rule
    {"%lld|%d", LLONG_MIN, true, "-9223372036854775808|9"},
    {"%llu|%d", -1, true, "18446744073709551615|9"},
    {"%I64x|%d", 0x123456789abLL, true, "123456789ab|9"},
    // 2: l
    {"%ld|%d", -5000000000LL, true, "-5000000000|9"},
    {"%lu|%d", -1, true, "18446744073709551615|9"},
    // 3: hh: the low 8 bits; bit 7 is the sign
    {"%hhd|%d", 200, false, "-56|9"},
    {"%hhd|%d", 0x17f, false, "127|9"},
    {"%hhd|%d", 0x180, false, "-128|9"},
    {"%hhu|%d", 256, false, "0|9"},
    {"%hhx|%d", -1, false, "ff|9"},
    // 4: h: the low 16 bits as a short
    {"%hd|%d", 65535, false, "-1|9"},
    {"%hd|%d", 0x18000, false, "-32768|9"},
    {"%hu|%d", 65536, false, "0|9"},
    {"%ho|%d", -1, false, "177777|9"},
    // 5: t, z, j: 64 bits
    {"%td|%d", -5000000000LL, true, "-5000000000|9"},
    {"%zu|%d", -1, true, "18446744073709551615|9"},
    {"%jd|%d", LLONG_MAX, true, "9223372036854775807|9"},
    // 6: signed int, sign-extended
    {"%d|%d", INT_MIN, false, "-2147483648|9"},
    {"%i|%d", -1, false, "-1|9"},
    // 7: unsigned int
    {"%u|%d", -1, false, "4294967295|9"},
    {"%x|%d", INT_MIN, false, "80000000|9"},
    {"%o|%d", -1, false, "37777777777|9"},
    {"%X|%d", 0xBEEF, false, "BEEF|9"},
};

TEST(IntegerArguments, EveryRowOfTheTable) {
  for (const ArgCase &c : kArgumentRows) {
    SCOPED_TRACE(c.format);
    const auto out =
        c.wide ? Narrow(c.format, c.value, 9) : Narrow(c.format, static_cast<int>(c.value), 9);
    EXPECT_OUT(out, static_cast<int>(strlen(c.text)), c.text);
  }
}

// Every size letter with the type a caller passes for it, signed and
// unsigned, followed by an int that shows how much was taken.
TEST(IntegerArguments, EachSizeWithItsOwnType) {
  using ssize = std::make_signed_t<size_t>;
  EXPECT_OUT(Narrow("%ld|%lu|%d", -5000000000L, ULONG_MAX, 9), 34,
             "-5000000000|18446744073709551615|9");
  EXPECT_OUT(Narrow("%lld|%llu|%d", LLONG_MIN, ULLONG_MAX, 9), 43,
             "-9223372036854775808|18446744073709551615|9");
  EXPECT_OUT(Narrow("%zd|%zu|%Zx|%d", ssize{-3}, SIZE_MAX, size_t{255}, 9), 28,
             "-3|18446744073709551615|ff|9");
  EXPECT_OUT(Narrow("%td|%tx|%d", PTRDIFF_MIN, ptrdiff_t{-1}, 9), 39,
             "-9223372036854775808|ffffffffffffffff|9");
  EXPECT_OUT(Narrow("%jd|%ju|%d", INTMAX_MIN, UINTMAX_MAX, 9), 43,
             "-9223372036854775808|18446744073709551615|9");
  EXPECT_OUT(Narrow("%p|%p|%d", reinterpret_cast<void *>(0x1234), static_cast<void *>(nullptr), 9),
             14, "0x1234|(nil)|9");
  EXPECT_OUT(test::Wide(L"%ld|%zu|%jd|%p|%d", -5L, size_t{6}, intmax_t{-7},
                        reinterpret_cast<void *>(0xab), 9),
             14, L"-5|6|-7|0xab|9");
}

TEST(IntegerArguments, DigitsOfEveryLength) {
  // The two-digit table against plain arithmetic, odd and even lengths.
  uint64_t v = 1;
  for (int digits = 1; digits <= 20; ++digits) {
    for (uint64_t sample : {v, v * 2 - 1 + (digits == 20 ? 0 : v * 7), v + 1}) {
      char expected[32];
      snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(sample));
      EXPECT_OUT(Narrow("%llu", sample), static_cast<int>(strlen(expected)), expected);
    }
    if (digits < 20) v *= 10;
  }
  EXPECT_OUT(Narrow("%llu", UINT64_MAX), 20, "18446744073709551615");
  EXPECT_OUT(Narrow("%llo", UINT64_MAX), 22, "1777777777777777777777");
  EXPECT_OUT(Narrow("%llX", UINT64_MAX), 16, "FFFFFFFFFFFFFFFF");
}

// Hexadecimal digits are made a word at a time: every digit value in both
// cases, at every length, on both sides of the 32-bit split, against glibc.
TEST(IntegerArguments, HexDigitsOfEveryLengthAndValue) {
  for (int digits = 1; digits <= 16; ++digits) {
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
      // The leading digit is never 0; every digit below it is `nibble`.
      uint64_t v = 1 + (nibble % 15);
      for (int i = 1; i < digits; ++i) v = v << 4 | nibble;
      for (const char *format : {"%llx", "%llX", "%#llx", "%020llx", "%-18llX|"}) {
        char expected[32];
        snprintf(expected, sizeof expected, format, static_cast<unsigned long long>(v));
        SCOPED_TRACE(expected);
        EXPECT_OUT(Narrow(format, static_cast<unsigned long long>(v)),
                   static_cast<int>(strlen(expected)), expected);
      }
    }
  }
}

// Zero padding is made part of the digit text when it fits the work buffer
// and written as the field is emitted when it does not: the same output on
// both sides of that limit, and the same cut when the room runs out in it.
TEST(IntegerInterplay, ZeroPaddingOnBothSidesOfTheBuffer) {
  for (int width : {511, 512, 513, 514, 600}) {
    SCOPED_TRACE(width);
    EXPECT_OUT(Narrow(1024, "%0*x", width, 0xabcu), width,
               std::string(static_cast<size_t>(width) - 3, '0') + "abc");
    EXPECT_OUT(Narrow(1024, "%0*d", width, -42), width,
               "-" + std::string(static_cast<size_t>(width) - 3, '0') + "42");
    EXPECT_OUT(Narrow(1024, "%#0*x", width, 0xabcu), width,
               "0x" + std::string(static_cast<size_t>(width) - 5, '0') + "abc");
    EXPECT_OUT(Narrow(1024, "%#0*o", width, 8), width,
               std::string(static_cast<size_t>(width) - 2, '0') + "10");
  }
  EXPECT_OUT(Narrow(6, "%08x", 0x12d687u), -2, "0012d");
  EXPECT_OUT(Narrow(3, "%08x", 0x12d687u), -2, "00");
  EXPECT_OUT(Narrow(4, "%+06d", 42), -2, "+00");
  EXPECT_OUT(Narrow(4, "%#06x", 0x2au), -2, "0x0");
  EXPECT_OUT(test::Wide(6, L"%08x", 0x12d687u), -2, L"0012d");
  EXPECT_OUT(test::Wide(L"%#018llX|%06d", 0xabcdef012345ULL, -42), 25,
             L"0X0000ABCDEF012345|-00042");
}

struct Case {
  const char *format;
  int value;
  const char *text;
};

const Case kInterplay[] = {
    {"%.0d", 0, ""},
    {"%+.0d", 0, "+"},
    {"% .0d", 0, " "},
    {"%5.0d", 0, "     "},
    {"%d", 0, "0"},
    {"%.3d", -7, "-007"},
    {"%#x", 0, "0"},
    {"%#.0x", 0, ""},
    {"%#5.0x|", 0, "     |"},
    {"%#x", 255, "0xff"},
    {"%#X", 255, "0XFF"},
    {"%#o", 8, "010"},
    {"%#o", 0, "0"},
    {"%#.0o", 0, "0"},
    {"%#.5o", 8, "00010"},
    {"%#.1o", 8, "010"},
    {"%05d", -42, "-0042"},
    {"%-05d", -42, "-42  "},
    {"%08.3d", 7, "     007"},
    {"%08.3d", -7, "    -007"},
    {"% d", 5, " 5"},
    {"% d", -5, "-5"},
    {"%+ d", 5, "+5"},
    {"% +d", 5, "+5"},
    {"%+u", 5, "5"},  // no sign for unsigned conversions
    {"% x", 5, "5"},
    {"%#05x", 255, "0x0ff"},
    {"%-#5x|", 255, "0xff |"},
    {"%#5x", 255, " 0xff"},
    {"%#08.3x", 255, "   0x0ff"},
    {"%+05d", 42, "+0042"},
    {"%0+5d", 42, "+0042"},
    {"%#5o", 8, "  010"},
    {"%#05o", 8, "00010"},
};

TEST(IntegerInterplay, PrecisionZeroPrefixAndSign) {
  for (const Case &c : kInterplay) {
    SCOPED_TRACE(c.format);
    EXPECT_OUT(Narrow(c.format, c.value), static_cast<int>(strlen(c.text)), c.text);
  }
}

TEST(IntegerInterplay, PrecisionIsCutToTheWorkBuffer) {
  EXPECT_OUT(Narrow(1024, "%.600d", 1), 512, std::string(511, '0') + "1");
  EXPECT_OUT(Narrow(1024, "%.512d", -1), 513, "-" + std::string(511, '0') + "1");
  EXPECT_OUT(Narrow(1024, "%#.600o", 8), 512, std::string(510, '0') + "10");
  EXPECT_OUT(Narrow(1024, "%#.600x", 1), 514, "0x" + std::string(511, '0') + "1");
}

TEST(Pointers, NilPrefixAndPrecision) {
  void *null = nullptr;
  void *p = reinterpret_cast<void *>(0x1234);
  EXPECT_OUT(Narrow("%p", null), 5, "(nil)");
  EXPECT_OUT(Narrow("%010p", null), 10, "     (nil)");
  EXPECT_OUT(Narrow("%-7p|", null), 8, "(nil)  |");
  EXPECT_OUT(Narrow("%.3p", null), 5, "(nil)");
  EXPECT_OUT(Narrow("%p", p), 6, "0x1234");
  EXPECT_OUT(Narrow("%.8p", p), 6, "0x1234");
  EXPECT_OUT(Narrow("%010p", p), 10, "0x00001234");
  EXPECT_OUT(Narrow("%10p", p), 10, "    0x1234");
  EXPECT_OUT(Narrow("%+p", p), 6, "0x1234");
  EXPECT_OUT(Narrow("%p|%d", reinterpret_cast<void *>(UINTPTR_MAX), 9), 20, "0xffffffffffffffff|9");
}

// Literal text that fills the destination exactly leaves no room for a
// prefix: nothing of "0x5" may land past the last byte.
TEST(Integers, PrefixAfterAFullDestination) {
  for (const size_t size : {size_t{3}, size_t{4}}) {
    test::Guarded<char> m(size);
    EXPECT_EQ(snprintf_truncated_s(m.data(), size, "abc%#x", 5), static_cast<int>(size) - 1);
    EXPECT_EQ(std::string(m.data()), std::string("abc").substr(0, size - 1));
    EXPECT_TRUE(m.OnlyChanged(0, size));
  }
}

}  // namespace
