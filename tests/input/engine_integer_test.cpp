// Integer conversions: the finishing rules at their boundaries, bases,
// prefixes and widths.
#include "engine_support.h"
#include "support/guarded.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using test::NarrowInput;

// One row holds a scan and everything it must leave behind. For example {"%2i", "012", 1, 4, 1,
// "2"}: the width admits "01", the leading 0 makes it octal, 1 is stored in four bytes and the '2'
// stays unread.
struct IntCase {
  const char *format;
  const char *input;
  // 1 when the value was converted, 0 when a character did not fit, -1 when the input ran out
  // first: for %i, "0xz" gives 0 but "0x" gives -1.
  int result;
  size_t bytes;     // store width; 0 when nothing is stored
  // Zero-extended from the store width, never sign-extended: -1 through %hhd would be 0xFF here,
  // and 300 is 300 - 256 = 44.
  uint64_t value;   // the stored bits
  const char *rest;
};

// Serves both as the unsigned 64-bit ceiling and as the bits of a signed -1.
constexpr uint64_t kAll = ~uint64_t{0};
constexpr uint64_t kMax64 = 0x7FFFFFFFFFFFFFFF;
// The bits of the lowest signed value are also those of unsigned 2^63, so "%lld" of
// -9223372036854775808 and "%lu" of 9223372036854775808 expect the same constant.
constexpr uint64_t kMin64 = 0x8000000000000000;

// Every row of the finishing tables, at the exact 2^32, 2^63 and 2^64 edges.
// Values chosen so that a saturating rule and a modular one differ.
const IntCase kFinishCases[] = {
    // int, signed
    {"%d", "2147483647", 1, 4, 0x7FFFFFFF, ""},
    {"%d", "2147483648", 1, 4, 0x80000000, ""},
    {"%d", "4294967295", 1, 4, 0xFFFFFFFF, ""},
    {"%d", "4294967296", 1, 4, 0, ""},
    {"%d", "9223372036854775806", 1, 4, 0xFFFFFFFE, ""},
    {"%d", "9223372036854775808", 1, 4, 0xFFFFFFFF, ""},
    {"%d", "18446744073709551616", 1, 4, 0xFFFFFFFF, ""},
    {"%d", "-0", 1, 4, 0, ""},
    {"%d", "+7", 1, 4, 7, ""},
    {"%d", "-2147483648", 1, 4, 0x80000000, ""},
    {"%d", "-2147483649", 1, 4, 0x7FFFFFFF, ""},
    {"%d", "-9223372036854775807", 1, 4, 1, ""},
    {"%d", "-9223372036854775808", 1, 4, 0, ""},
    {"%d", "-9223372036854775809", 1, 4, 0, ""},
    {"%d", "-9223372036854775810", 1, 4, 0, ""},
    {"%d", "-18446744073709551617", 1, 4, 0, ""},
    // int, unsigned
    {"%u", "4294967295", 1, 4, 0xFFFFFFFF, ""},
    {"%u", "4294967296", 1, 4, 0, ""},
    {"%u", "18446744073709551614", 1, 4, 0xFFFFFFFE, ""},
    {"%u", "18446744073709551615", 1, 4, 0xFFFFFFFF, ""},
    {"%u", "36893488147419103232", 1, 4, 0xFFFFFFFF, ""},
    {"%u", "-1", 1, 4, 0xFFFFFFFF, ""},
    {"%u", "-4294967295", 1, 4, 1, ""},
    {"%u", "-4294967296", 1, 4, 0, ""},
    {"%u", "-4294967297", 1, 4, 0xFFFFFFFF, ""},
    {"%u", "-4294967298", 1, 4, 0xFFFFFFFF, ""},
    {"%u", "-36893488147419103232", 1, 4, 0xFFFFFFFF, ""},
    {"%x", "fffffffff", 1, 4, 0xFFFFFFFF, ""},
    {"%x", "100000000", 1, 4, 0, ""},
    {"%x", "-ff", 1, 4, 0xFFFFFF01, ""},
    // short
    {"%hd", "32767", 1, 2, 0x7FFF, ""},
    {"%hd", "32768", 1, 2, 0x8000, ""},
    {"%hd", "65536", 1, 2, 0, ""},
    {"%hd", "-32769", 1, 2, 0x7FFF, ""},
    {"%hd", "9223372036854775808", 1, 2, 0xFFFF, ""},
    {"%hd", "-9223372036854775809", 1, 2, 0, ""},
    {"%hu", "65535", 1, 2, 0xFFFF, ""},
    {"%hu", "-1", 1, 2, 0xFFFF, ""},
    {"%hu", "-65536", 1, 2, 0, ""},
    {"%hu", "-4294967298", 1, 2, 0xFFFE, ""},  // the 2^32 rule is for int targets only
    {"%hu", "18446744073709551616", 1, 2, 0xFFFF, ""},
    // char
    {"%hhd", "300", 1, 1, 44, ""},
    {"%hhd", "128", 1, 1, 0x80, ""},
    {"%hhd", "-129", 1, 1, 127, ""},
    {"%hhd", "9223372036854775808", 1, 1, 0xFF, ""},
    {"%hhd", "-9223372036854775809", 1, 1, 0, ""},
    {"%hhu", "-1", 1, 1, 0xFF, ""},
    {"%hhu", "256", 1, 1, 0, ""},
    {"%hhhu", "257", 1, 1, 1, ""},
    // 64 bits, signed
    {"%ld", "9223372036854775807", 1, 8, kMax64, ""},
    {"%ld", "9223372036854775808", 1, 8, kMax64, ""},
    {"%ld", "18446744073709551615", 1, 8, kMax64, ""},
    {"%ld", "18446744073709551616", 1, 8, kMax64, ""},
    {"%lld", "-9223372036854775807", 1, 8, kMin64 + 1, ""},
    {"%lld", "-9223372036854775808", 1, 8, kMin64, ""},
    {"%lld", "-9223372036854775809", 1, 8, kMin64, ""},
    {"%lld", "-18446744073709551616", 1, 8, kMin64, ""},
    {"%ld", "-1", 1, 8, kAll, ""},
    {"%I64d", "-5", 1, 8, 0 - uint64_t{5}, ""},
    // 64 bits, unsigned
    {"%lu", "9223372036854775808", 1, 8, kMin64, ""},
    {"%lu", "18446744073709551615", 1, 8, kAll, ""},
    {"%lu", "18446744073709551616", 1, 8, kAll, ""},
    {"%lu", "99999999999999999999", 1, 8, kAll, ""},
    {"%lu", "-1", 1, 8, kAll, ""},
    {"%lu", "-18446744073709551615", 1, 8, 1, ""},
    {"%lu", "-18446744073709551616", 1, 8, kAll, ""},
    {"%lx", "ffffffffffffffff", 1, 8, kAll, ""},
    {"%lx", "10000000000000000", 1, 8, kAll, ""},
    {"%lo", "1777777777777777777777", 1, 8, kAll, ""},
    {"%lo", "2000000000000000000000", 1, 8, kAll, ""},
    {"%lo", "777777777777777777777", 1, 8, kMax64, ""},
    {"%p", "ffffffffffffffff", 1, 8, kAll, ""},
    {"%p", "10000000000000000", 1, 8, kAll, ""},
    // Overflow never stops the digits: all of them are consumed.
    {"%d", "123456789012345678901234567890 5", 1, 4, 0xFFFFFFFF, " 5"},
};

// Signs, bases, prefixes and widths.
const IntCase kBaseCases[] = {
    {"%i", "0x1A", 1, 4, 26, ""},
    {"%i", "0X1a", 1, 4, 26, ""},
    {"%i", "017", 1, 4, 15, ""},
    {"%i", "08", 1, 4, 0, "8"},
    {"%i", "09", 1, 4, 0, "9"},
    {"%i", "0", 1, 4, 0, ""},
    {"%i", "-0x10", 1, 4, 0xFFFFFFF0, ""},
    {"%i", "-017", 1, 4, 0xFFFFFFF1, ""},
    {"%i", "+12", 1, 4, 12, ""},
    {"%i", "0x", -1, 0, 0, ""},
    {"%i", "0xz", 0, 0, 0, "z"},
    {"%i", "0x ", 0, 0, 0, " "},
    {"%li", "0x7fffffffffffffff", 1, 8, kMax64, ""},
    {"%2i", "0x1", 0, 0, 0, "1"},
    {"%2i", "012", 1, 4, 1, "2"},
    {"%1i", "0x", 1, 4, 0, "x"},
    {"%1i", "07", 1, 4, 0, "7"},
    {"%3i", "-0x1", 0, 0, 0, "1"},
    {"%4i", "-0x1f", 1, 4, 0xFFFFFFFF, "f"},
    {"%1i", "-0", 0, 0, 0, "0"},
    {"%x", "0x", -1, 0, 0, ""},
    {"%x", "0xg", 0, 0, 0, "g"},
    {"%x", "0X1f", 1, 4, 31, ""},
    {"%x", "0", 1, 4, 0, ""},
    {"%x", "ABCdef", 1, 4, 0xABCDEF, ""},
    {"%x", "0x0x1", 1, 4, 0, "x1"},
    {"%2x", "0x5", 0, 0, 0, "5"},
    {"%1x", "0x5", 1, 4, 0, "x5"},
    {"%3x", "0x5f", 1, 4, 5, "f"},
    {"%3d", "12345", 1, 4, 123, "45"},
    {"%1d", "-5", 0, 0, 0, "5"},
    {"%2d", "-5", 1, 4, 0xFFFFFFFB, ""},
    {"%2d", "+", -1, 0, 0, ""},
    {"%d", "-", -1, 0, 0, ""},
    {"%d", "-x", 0, 0, 0, "x"},
    {"%d", "+-1", 0, 0, 0, "-1"},
    {"%d", "0x10", 1, 4, 0, "x10"},
    {"%u", "+5", 1, 4, 5, ""},
    {"%o", "789", 1, 4, 7, "89"},
    {"%o", "0x7", 1, 4, 0, "x7"},
    {"%o", "8", 0, 0, 0, "8"},
    {"%p", "0x10", 1, 8, 0, "x10"},
    {"%p", "ff", 1, 8, 255, ""},
    {"%P", "FF", 1, 8, 255, ""},
    {"%d", " \t\n42z", 1, 4, 42, "z"},
    {"%d", "\xb9", 0, 0, 0, "\xb9"},  // bytes above 0x7F are no digits
    {"%x", "\xe1", 0, 0, 0, "\xe1"},
};

// Each row gets a fresh destination and source, so no row depends on another. The checks are
// EXPECT, not ASSERT, so one bad row does not hide those after it.
void RunIntCases(const IntCase *cases, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const IntCase &c = cases[k];
    SCOPED_TRACE(testing::Message() << "format \"" << c.format << "\" input \"" << c.input << "\"");
    // Eight bytes hold the widest store in the tables. Narrower rows use the same buffer, so a
    // %hhd that wrote a whole int would show up in bytes 1 to 3.
    test::Guarded<unsigned char> dest(8);
    NarrowInput in(c.input);
    EXPECT_EQ(c.result, in.Scan(c.format, dest.data()));
    // Failed rows have a width of 0, which means a failed conversion may not touch the
    // destination.
    EXPECT_TRUE(dest.OnlyChanged(0, c.bytes));
    if (c.bytes != 0) {
      uint64_t stored = 0;
      // Copying into a zeroed 64-bit variable leaves the upper bytes 0, as the table expects. This
      // counts on little-endian order: 0x8000 from %hd lies in memory as 00 80 and lands in the
      // low two bytes.
      memcpy(&stored, dest.data(), c.bytes);
      EXPECT_EQ(c.value, stored);
    }
    EXPECT_EQ(c.rest, in.Rest());
  }
}

// The 64-bit clamp comes before the cut to the target: 9223372036854775808 through %d becomes 2^63
// - 1, whose low 32 bits are 0xFFFFFFFF, while -9223372036854775809 becomes -2^63, whose low 32
// bits are 0.
TEST(ScanInteger, FinishingRules) { RunIntCases(kFinishCases, std::size(kFinishCases)); }
// A prefix that leads nowhere is not given back: after "0xg" only the 'g' is unread, since the '0'
// and 'x' are already consumed.
TEST(ScanInteger, BasesPrefixesWidths) { RunIntCases(kBaseCases, std::size(kBaseCases)); }

// The same rules hold for wide input; units above 0xFF are never digits,
// whatever their low byte.
TEST(ScanInteger, WideInput) {
  // Every row of this table stores a value, so there is no zero width to handle below.
  for (const IntCase &c : kFinishCases) {
    SCOPED_TRACE(c.format);
    // Widening char by char is enough because this table is plain ASCII; the other table has bytes
    // above 0x7F, which a signed char would turn into negative units.
    const std::wstring format(c.format, c.format + strlen(c.format));
    test::WideInput in(std::wstring(c.input, c.input + strlen(c.input)));
    uint64_t v = 0;
    EXPECT_EQ(c.result, in.Scan(format.c_str(), &v));
    // A shift by 64 would be undefined, so eight-byte rows compare the whole variable. For two
    // bytes the mask is (1 << 16) - 1 = 0xFFFF.
    EXPECT_EQ(c.value, c.bytes == 8 ? v : v & ((uint64_t{1} << (8 * c.bytes)) - 1));
  }
  const wchar_t input[] = {L'1', static_cast<wchar_t>(0x132), 0};  // 0x32 is '2'
  // The array converts to a string that ends at its 0, so the source holds two units.
  test::WideInput in(input);
  int v = 0;
  EXPECT_EQ(1, in.Scan(L"%d", &v));
  EXPECT_EQ(1, v);
  // The unit 0x132 must still be there; an engine looking at low bytes alone would have read 12
  // and left nothing.
  EXPECT_EQ(1u, in.Rest().size());
}

// Suppressed integers read the same text and store nothing.
TEST(ScanInteger, Suppressed) {
  int a = -7, b = -7;
  NarrowInput in("0x1f 12 x");
  // The suppressed conversion takes no argument and is not counted, so %d gets the first pointer
  // and the result is 1. If it did take one, 12 would land in b, which is passed only to catch
  // that.
  EXPECT_EQ(1, in.Scan("%*i %d", &a, &b));
  EXPECT_EQ(12, a);
  EXPECT_EQ(-7, b);
  NarrowInput bad("x");
  // The result is 0 rather than -1 because a character was there and did not match.
  EXPECT_EQ(0, bad.Scan("%*d"));
  EXPECT_EQ("x", bad.Rest());
}

}  // namespace
