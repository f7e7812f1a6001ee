// Floating-point conversions: a double is formatted by the engine itself, a
// long double by the C library from the directive the engine parsed; either
// way the engine decides what is written and how much fits.
#include <cmath>
#include <string>

#include "input/float_text.h"
#include "output/float.h"  // with the scan's float text: each type has its own name
#include "output/output_support.h"

namespace {

using test::Narrow;

struct Case {
  const char *format;
  double value;
  const char *text;
};

const Case kFloats[] = {
    {"%f", 1.5, "1.500000"},
    {"%10.2f", 3.14159, "      3.14"},
    {"%-10.2f|", 3.14159, "3.14      |"},
    {"%010.2f", -3.14159, "-000003.14"},
    {"%-010.2f|", 3.14159, "3.14      |"},
    {"%+.1f", 2.0, "+2.0"},
    {"% .1f", 2.0, " 2.0"},
    {"%+ .1f", 2.0, "+2.0"},
    {"%#.0f", 2.0, "2."},
    {"%.0f", 2.0, "2"},
    {"%e", 12345.678, "1.234568e+04"},
    {"%E", 12345.678, "1.234568E+04"},
    {"%g", 0.0001, "0.0001"},
    {"%G", 1e-10, "1E-10"},
    {"%#g", 1.0, "1.00000"},
    {"%F", INFINITY, "INF"},
    {"%f", -INFINITY, "-inf"},
    {"%5.1f|", NAN, "  nan|"},
    {"%f", -0.0, "-0.000000"},
    {"%.3e", 0.0, "0.000e+00"},
    // Size letters other than L and q do not change the argument: a double.
    {"%lf", 1.5, "1.500000"},
    {"%llf", 1.5, "1.500000"},
    {"%hf", 1.5, "1.500000"},
    {"%hhf", 1.5, "1.500000"},
    {"%zf", 1.5, "1.500000"},
    {"%jf", 1.5, "1.500000"},
    {"%tf", 1.5, "1.500000"},
    {"%wf", 1.5, "1.500000"},
    {"%Nf", 1.5, "1.500000"},
    {"%I64f", 1.5, "1.500000"},
    {"%I32f", 1.5, "1.500000"},
    // The engine's parse decides: a flag after width digits starts the width
    // afresh.
    {"%10-3f", 1.5, "1.500000"},
    {"%12-10.1f|", 1.5, "1.5       |"},
    {"%-+0000000000010.3f|", 2.5, "+2.500    |"},
    {"%+0000000000000010.3f", 2.5, "+00002.500"},
};

TEST(Floats, Table) {
  for (const Case &c : kFloats) {
    SCOPED_TRACE(c.format);
    // The int behind the value shows that exactly one double was taken.
    const std::string format = std::string(c.format) + "#%d";
    EXPECT_OUT(Narrow(format.c_str(), c.value, 9), static_cast<int>(strlen(c.text)) + 2,
               std::string(c.text) + "#9");
  }
}

TEST(Floats, StarWidthAndPrecision) {
  EXPECT_OUT(Narrow("%.*f", -3, 1.5), 8, "1.500000");
  EXPECT_OUT(Narrow("%.*f", 2, 1.5), 4, "1.50");
  EXPECT_OUT(Narrow("%*f|", -10, 1.5), 11, "1.500000  |");
  EXPECT_OUT(Narrow("%*.*f|", 6, 1, 1.5), 7, "   1.5|");
  EXPECT_OUT(Narrow("%-*.*f|", 6, 1, 1.5), 7, "1.5   |");
  // Two '*' widths: two arguments, the later one wins, and the C library
  // reads just the value after them.
  EXPECT_OUT(Narrow("%*-*f|%d", 5, 12, 1.5, 9), 14, "1.500000    |9");
  EXPECT_OUT(Narrow("%*-*.*f|%d", 5, -7, 2, 1.5, 9), 9, "1.50   |9");
  EXPECT_OUT(Narrow("%*5.*3f|%d", 6, 1, 1.5, 9), 8, "   1.5|9");
}

TEST(Floats, LongDouble) {
  EXPECT_OUT(Narrow("%Lf|%d", 1.25L, 9), 10, "1.250000|9");
  EXPECT_OUT(Narrow("%qe|%d", 1.25L, 9), 14, "1.250000e+00|9");
  EXPECT_OUT(Narrow("%.20Lf", 0.5L), 22, "0.50000000000000000000");
  EXPECT_OUT(Narrow(8, "%Lf", 1.25L), -2, "1.25000");
}

TEST(Floats, WidthEqualToTheSizeStillPrints) {
  // With the default precision the text buffer holds 357; a field of
  // exactly that width needs 357 characters and its NUL.
  for (int width : {355, 356, 357, 358, 359, 511, 512, 600}) {
    SCOPED_TRACE(width);
    const std::string format = "%" + std::to_string(width) + "f|";
    EXPECT_OUT(Narrow(1024, format.c_str(), 1.5), width + 1,
               std::string(static_cast<size_t>(width) - 8, ' ') + "1.500000|");
  }
  // DBL_MAX needs 309 digits: the largest text the slack is for.
  const auto max = Narrow(1024, "%+.30f", 1.7976931348623157e308);
  EXPECT_EQ(max.result, 1 + 309 + 1 + 30);
}

TEST(Floats, PrecisionLimitSkipsButTakesTheValue) {
  EXPECT_OUT(Narrow("a%.214748012fb|%d", 1.5, 9), 4, "ab|9");
  EXPECT_OUT(Narrow("a%.*fb|%d", 214748012, 1.5, 9), 4, "ab|9");
  EXPECT_OUT(Narrow("a%.214743389Lfb|%d", 1.5L, 9), 4, "ab|9");
}

TEST(Floats, LargestAcceptedPrecision) {
  // 214748011 digits are formatted; the buffer keeps what fits.
  EXPECT_OUT(Narrow(16, "%.214748011f", 1.0), -2, "1.0000000000000");
}

TEST(Floats, Truncation) {
  EXPECT_OUT(Narrow(9, "%f", 1.5), 8, "1.500000");
  EXPECT_OUT(Narrow(8, "%f", 1.5), -2, "1.50000");
  EXPECT_OUT(Narrow(4, "ab%f", 1.5), -2, "ab1");
  EXPECT_OUT(Narrow(3, "ab%f", 1.5), -2, "ab");
}

// A field that does not fit is written as far as it goes, pads and digits
// alike, in both widths.
TEST(Floats, TruncationInsideTheField) {
  EXPECT_OUT(Narrow(4, "%10f", 1.5), -2, "  1");
  EXPECT_OUT(Narrow(4, "%12f", 1.5), -2, "   ");
  EXPECT_OUT(Narrow(4, "%-10.1f", 1.5), -2, "1.5");
  EXPECT_OUT(Narrow(6, "%010.2e", -1.5), -2, "-01.5");
  EXPECT_OUT(Narrow(300, "%.400f", 0.1), -2,
             "0.1000000000000000055511151231257827021181583404541015625" + std::string(242, '0'));
  const auto wide = test::Wide(6, L"%08.3f", 2.5);
  EXPECT_EQ(wide.result, -2);
  EXPECT_EQ(wide.text, L"0002.");
  EXPECT_TRUE(wide.guards_ok);
}

// Wide fields far larger than any text buffer: written without one.
TEST(Floats, HugeFieldsNeedNoTextBuffer) {
  const auto wide = test::Wide(100000, L"%-99990.3e|", 1.0);
  EXPECT_EQ(wide.result, 99991);
  EXPECT_EQ(wide.text.substr(0, 10), L"1.000e+00 ");
  EXPECT_EQ(wide.text.back(), L'|');
  const auto precise = Narrow(100000, "%.99000f", 0.5);
  EXPECT_EQ(precise.result, 99002);
  EXPECT_EQ(precise.text.substr(0, 4), "0.50");
  EXPECT_EQ(precise.text.find_first_not_of('0', 3), std::string::npos);
}

TEST(Floats, DecimalPointOfTheLocale) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_OUT(Narrow("%.2f", 2.5), 4, "2.50");
}

}  // namespace
