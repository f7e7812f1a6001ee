// Floating-point conversions: the accepted grammar, widths, store sizes and
// text longer than the in-place storage.
#include "engine_support.h"
#include "support/guarded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using test::NarrowInput;

// One scan of a single conversion, checked for its return value, the bytes it stores, the number
// in them and the input left unread.
struct FloatCase {
  const char *format;
  const char *input;
  // 1 when a number was stored, 0 when the text is no number, -1 when the input ended before one
  // was found, as with "-" or ".".
  int result;
  size_t bytes;  // 4 float, 8 double, 0 nothing stored
  double value;
  // What a conversion has read is not given back when the number breaks off: "1e-x" yields 1 and
  // leaves only "x".
  const char *rest;
};

// Widths count the sign, the point and the exponent too: "%4f" takes "1.5e" from "1.5e3", stores
// 1.5 and leaves "3", while "%5f" takes it all and stores 1500.
const FloatCase kFloatCases[] = {
    {"%f", "-12.5e3", 1, 4, -12500.0, ""},
    {"%lf", "-12.5e3", 1, 8, -12500.0, ""},
    {"%Lf", "0.25", 1, 8, 0.25, ""},
    {"%llf", "0.25", 1, 8, 0.25, ""},
    {"%hf", "0.25", 1, 4, 0.25, ""},
    {"%e", "1.5", 1, 4, 1.5, ""},
    {"%E", "1.5", 1, 4, 1.5, ""},
    {"%g", "1.5", 1, 4, 1.5, ""},
    {"%G", "1.5", 1, 4, 1.5, ""},
    {"%lg", "0.1", 1, 8, 0.1, ""},
    {"%f", "+7", 1, 4, 7.0, ""},
    {"%2f", "+7", 1, 4, 7.0, ""},
    {"%1f", "+7", 0, 0, 0, "7"},  // the '+' used the width
    {"%f", ".5", 1, 4, 0.5, ""},
    {"%f", "-.5", 1, 4, -0.5, ""},
    {"%f", ".x", 0, 0, 0, "x"},  // a lone '.' stays consumed
    {"%f", ".", -1, 0, 0, ""},
    {"%f", "5.", 1, 4, 5.0, ""},
    {"%f", "1ex", 1, 4, 1.0, "x"},  // the 'e' stays consumed
    {"%f", "1e-x", 1, 4, 1.0, "x"},
    {"%f", "1e+5", 1, 4, 1e5, ""},
    {"%lf", "1E-2", 1, 8, 0.01, ""},
    {"%f", "1e", 1, 4, 1.0, ""},
    {"%f", "e5", 0, 0, 0, "e5"},
    {"%f", ".e5", 0, 0, 0, "e5"},
    {"%f", "0x1p3", 1, 4, 0.0, "x1p3"},
    {"%f", "inf", 0, 0, 0, "inf"},
    {"%f", "nan", 0, 0, 0, "nan"},
    {"%f", "-inf", 0, 0, 0, "inf"},
    {"%f", "-", -1, 0, 0, ""},
    {"%f", "--1", 0, 0, 0, "-1"},
    {"%f", "1.5.3", 1, 4, 1.5, ".3"},
    {"%f", "00012", 1, 4, 12.0, ""},
    {"%f", "1,5", 1, 4, 1.0, ",5"},
    {"%3f", "12345", 1, 4, 123.0, "45"},
    {"%3f", "-1.5", 1, 4, -1.0, "5"},
    {"%4f", "1.5e3", 1, 4, 1.5, "3"},
    {"%5f", "1.5e3", 1, 4, 1500.0, ""},
    {"%2f", "1e5", 1, 4, 1.0, "5"},
    {"%1f", ".5", 0, 0, 0, "5"},
    {"%lf", "1e400", 1, 8, HUGE_VAL, ""},
    {"%lf", "-1e400", 1, 8, -HUGE_VAL, ""},
    {"%f", "1e39", 1, 4, HUGE_VAL, ""},
    {"%lf", "1e-400", 1, 8, 0.0, ""},
    {"%f", "  \n3.25x", 1, 4, 3.25, "x"},
    {"%f", "", -1, 0, 0, ""},
};

TEST(ScanFloat, Grammar) {
  for (const FloatCase &c : kFloatCases) {
    SCOPED_TRACE(testing::Message() << "format \"" << c.format << "\" input \"" << c.input << "\"");
    test::Guarded<unsigned char> dest(8);
    NarrowInput in(c.input);
    EXPECT_EQ(c.result, in.Scan(c.format, dest.data()));
    // A float row that stored a double would also change bytes 4 to 7 and fail here.
    EXPECT_TRUE(dest.OnlyChanged(0, c.bytes));
    if (c.bytes == 4) {
      float f;
      memcpy(&f, dest.data(), 4);
      // The cast turns the HUGE_VAL of the 1e39 row into a float infinity, which is what the scan
      // must store.
      EXPECT_EQ(static_cast<float>(c.value), f);
    } else if (c.bytes == 8) {
      double d;
      memcpy(&d, dest.data(), 8);
      EXPECT_EQ(c.value, d);
    }
    EXPECT_EQ(c.rest, in.Rest());
  }
}

TEST(ScanFloat, SuppressedAndNull) {
  int n = -1;
  {
    NarrowInput in("1.5 x");
    // Neither the suppressed number nor %n raises the result.
    EXPECT_EQ(0, in.Scan("%*f%n", &n));
    EXPECT_EQ(3, n);
  }
  {
    // The blank keeps the input from ending with the number; at the end of input the result would
    // be -1 instead of -2.
    NarrowInput in("1.5 ");
    EXPECT_EQ(-2, in.Scan("%f", nullptr));
  }
  {
    float a = 0, b = 0;
    // The format has no blank, so the second %f has to skip the space itself.
    NarrowInput in("1.5 2.5 ");
    EXPECT_EQ(2, in.Scan("%f%f", &a, &b));
    EXPECT_EQ(1.5f, a);
    EXPECT_EQ(2.5f, b);
  }
}

// Numbers of every length around the in-place storage and its doublings
// convert as strtod converts the same text.
TEST(ScanFloat, LongNumbers) {
  for (size_t len : {1u, 348u, 349u, 350u, 351u, 700u, 701u, 702u, 1403u, 5000u, 20000u}) {
    SCOPED_TRACE(len);
    std::string digits = "-0.";
    while (digits.size() < len) digits += static_cast<char>('1' + digits.size() % 9);
    digits.resize(len);
    // Cut to one character, the text would be a bare "-", which is no number.
    if (len == 1) digits = "7";
    // The exponent comes last, so losing the tail of a long number changes the value a
    // hundredfold, and the 9 shows that scanning resumes right behind it.
    const std::string text = digits + "e-2 9";
    double d = 0;
    int tail = 0;
    NarrowInput in(text);
    EXPECT_EQ(2, in.Scan("%lf %d", &d, &tail));
    EXPECT_EQ(strtod((digits + "e-2").c_str(), nullptr), d);
    EXPECT_EQ(9, tail);
  }
  // Two long numbers in one scan reuse the grown storage.
  const std::string big(1000, '3');
  double a = 0, b = 0;
  NarrowInput in(big + " " + big);
  EXPECT_EQ(2, in.Scan("%lf %lf", &a, &b));
  EXPECT_EQ(strtod(big.c_str(), nullptr), a);
  EXPECT_EQ(a, b);
}

TEST(ScanFloat, WidthLimitsALongNumber) {
  const std::string big(3000, '1');
  double d = 0;
  NarrowInput in(big);
  EXPECT_EQ(1, in.Scan("%400lf", &d));
  EXPECT_EQ(strtod(big.substr(0, 400).c_str(), nullptr), d);
  // 400 ones exceed the range of a double, so both values above are HUGE_VAL; the 3000 - 400
  // characters left show where the width stopped.
  EXPECT_EQ(2600u, in.Rest().size());
}

}  // namespace
