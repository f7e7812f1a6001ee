// Floating-point conversions: the engine lays out every field itself, with a
// double's own exact digits or a long double's from the C library, and
// decides what is written and how much fits.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "input/float_text.h"
#include "output/float.h"  // with the scan's float text: each type has its own name
#include "output/output_support.h"
#include "support/float_env.h"
#include "support/locale.h"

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

// Every precision the parser accepts is written out in full: the digits end
// and zeros follow, for a double and a long double alike.
TEST(Floats, EveryAcceptedPrecisionIsWritten) {
  const std::string start = "a1.5" + std::string(251, '0');
  EXPECT_OUT(Narrow("a%.214748012fb|%d", 1.5, 9), -2, start);
  EXPECT_OUT(Narrow("a%.*fb|%d", 214748360, 1.5, 9), -2, start);
  EXPECT_OUT(Narrow("a%.214748369Lfb|%d", 1.5L, 9), -2, start);
  EXPECT_OUT(Narrow("a%.214743389Lfb|%d", 1.5L, 9), -2, start);
  EXPECT_OUT(Narrow(12, "%#.214748369g", 1.5), -2, "1.500000000");
  EXPECT_OUT(Narrow(12, "%.214748369Le", -1.5L), -2, "-1.50000000");

  // The whole text, and the arguments after it, in one large buffer.
  const struct {
    const char *format;
    bool isLong;
    const char *head;
    char fill;
    size_t count;
    const char *tail;
  } kCases[] = {
      {"[%.214748100f]%d", false, "[1.", '0', 214748100, "]7"},
      {"[%.214748369e]%d", false, "[1.", '0', 214748369, "e+00]7"},
      {"[%-214748369.1f]%d", false, "[1.0", ' ', 214748369 - 3, "]7"},
      {"[%.214743400Lf]%d", true, "[1.", '0', 214743400, "]7"},
      {"[%.214748369Le]%d", true, "[1.", '0', 214748369, "e+00]7"},
  };
  static std::vector<char> buffer(300000000);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.format);
    const int r = c.isLong ? sprintf_s(buffer.data(), buffer.size(), c.format, 1.0L, 7)
                           : sprintf_s(buffer.data(), buffer.size(), c.format, 1.0, 7);
    const size_t head = strlen(c.head);
    const size_t tail = strlen(c.tail);
    ASSERT_EQ(r, static_cast<int>(head + c.count + tail));
    EXPECT_EQ(std::string(buffer.data(), head), c.head);
    const char *body = buffer.data() + head;
    EXPECT_EQ(std::find_if(body, body + c.count, [&](char ch) { return ch != c.fill; }),
              body + c.count);
    EXPECT_EQ(std::string(body + c.count, tail + 1), std::string(c.tail) + '\0');
  }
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

// A truncated field whose digit run is longer than the writer's staging
// text: what fits is glibc's text, sign first, and nothing lands outside.
TEST(Floats, TruncatedLongDigitRuns) {
  const struct {
    size_t size;
    const char *format;
    double value;
  } kCases[] = {
      {40, "%f", -1e300},         {12, "%.0f", 1e96},     {97, "%.0f", 1e96},
      {98, "%.0f", -1e96},        {200, "%+.0f", 1e300},  {150, "%.200e", -0.1},
      {100, "%300.2f", 1e10},     {120, "%-+.120e", 3e-300},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::string(c.format) + " in " + std::to_string(c.size));
    std::vector<char> expected(1000);
    const int full = snprintf(expected.data(), expected.size(), c.format, c.value);
    ASSERT_GE(full, static_cast<int>(c.size));
    const std::string cut(expected.data(), c.size - 1);
    test::Guarded<char> narrow(c.size);
    EXPECT_EQ(snprintf_truncated_s(narrow.data(), c.size, c.format, c.value),
              static_cast<int>(c.size) - 1);
    EXPECT_EQ(std::string(narrow.data()), cut);
    EXPECT_TRUE(narrow.OnlyChanged(0, c.size));
    const std::wstring wf(c.format, c.format + strlen(c.format));
    const auto wide = test::Wide(c.size, wf.c_str(), c.value);
    EXPECT_EQ(wide.result, -2);
    EXPECT_EQ(wide.text, std::wstring(cut.begin(), cut.end()));
    EXPECT_TRUE(wide.guards_ok);
  }
}

// ps_AF's decimal point is U+066B, two bytes in UTF-8.  A narrow field's
// width counts it in bytes, as C counts a field (glibc counts it as one
// character and pads one more space); a wide field counts it as the one
// character it is.  Exact and truncated, double and long double alike.
TEST(Floats, MultibyteDecimalPoint) {
  REQUIRE_LOCALE("ps_AF.UTF-8");
  ASSERT_NE(setlocale(LC_ALL, "ps_AF.UTF-8"), nullptr);
  EXPECT_OUT(Narrow("[%8.1f]", 0.25), 10, "[    0\xd9\xab" "2]");
  EXPECT_OUT(Narrow("[%8.1Lf]", 0.25L), 10, "[    0\xd9\xab" "2]");
  EXPECT_OUT(Narrow("[%-#9.0e]", 25.0), 11, "[2\xd9\xab" "e+01  ]");
  EXPECT_OUT(Narrow("%.3g|%g", 0.5, 100.0), 8, "0\xd9\xab" "5|100");
  // Cut inside the point, and after a run of digits longer than the
  // staging text.
  EXPECT_OUT(Narrow(3, "%.1f", 0.25), -2, "0\xd9");
  EXPECT_OUT(Narrow(4, "%.1f", 0.25), -2, "0\xd9\xab");
  EXPECT_OUT(Narrow(120, "%.150f", 1.0), -2, "1\xd9\xab" + std::string(116, '0'));
  EXPECT_OUT(Narrow(120, "%.150Lf", 1.0L), -2, "1\xd9\xab" + std::string(116, '0'));

  const auto wide = test::Wide(L"[%8.1f|%-6.2Le]", 0.25, 0.5L);
  EXPECT_EQ(wide.result, 19);
  EXPECT_EQ(wide.text, L"[     0\x66b" L"2|5\x66b" L"00e-01]");
  EXPECT_TRUE(wide.guards_ok);
  const auto cut = test::Wide(120, L"%.150f", 1.0);
  EXPECT_EQ(cut.result, -2);
  EXPECT_EQ(cut.text, L"1\x66b" + std::wstring(117, L'0'));
  EXPECT_TRUE(cut.guards_ok);
  setlocale(LC_ALL, "C");
}

// Long doubles are laid out by the engine from the C library's digits:
// flags, widths, the 'g' rules and the rounding mode as for a double.
TEST(Floats, LongDoubleLayout) {
  const struct {
    const char *format;
    long double value;
  } kCases[] = {
      {"%+010.3Lf", -3.14159L}, {"%-12.4Le|", 1e-4000L}, {"% #.0Lf", 2.5L},
      {"%Lg", 1e-5L},           {"%#.2LG", 99.7L},      {"%.30Lg", 1.0L / 3},
      {"%LE", 1.18e4932L},      {"%08Lf", -INFINITY},    {"%Lf", NAN},
      {"%.0Le", 0.0L},          {"%.3Lf", -0.0L},        {"%.4950Lf", 1e-4940L},
  };
  for (const int mode : test::kRoundingModes) {
    SCOPED_TRACE(test::RoundingName(mode));
    for (const auto &c : kCases) {
      SCOPED_TRACE(c.format);
      ASSERT_EQ(0, fesetround(mode));
      std::vector<char> expected(6000);
      const int n = snprintf(expected.data(), expected.size(), c.format, c.value);
      const auto ours = Narrow(6000, c.format, c.value);
      fesetround(FE_TONEAREST);
      if (std::string(c.format) == "%#.2LG" && mode != FE_DOWNWARD && mode != FE_TOWARDZERO) {
        EXPECT_EQ(ours.text, "1.0E+02");  // ISO C; glibc: "1.E+02"
        continue;
      }
      EXPECT_EQ(ours.result, n);
      EXPECT_EQ(ours.text, expected.data());
      EXPECT_TRUE(ours.guards_ok);
    }
  }
}

// No float conversion changes the caller's exception flags, in any mode:
// the exact writer computes with integers and reads its value's class from
// the bits (a comparison raises invalid on a signalling NaN, as glibc's
// printf does), and the C library's work for a long double runs with the
// flags kept.
const double kSignallingNan = std::bit_cast<double>(uint64_t{0x7ff0000000000001});
const double kEnvironmentValues[] = {0.1, -1e300, 5e-324, 2.5, -0.0, INFINITY, NAN, kSignallingNan};
const char *const kConversions[] = {"%f", "%.0e", "%g", "%#.30G", "%E", "%F", "%.760f"};
// Made before any flag is watched: converting the signalling NaN quiets it
// and raises invalid.
const struct LongValues {
  long double values[std::size(kEnvironmentValues)];
  LongValues() {
    for (size_t i = 0; i < std::size(values); ++i) values[i] = kEnvironmentValues[i];
    feclearexcept(FE_ALL_EXCEPT);
  }
} kLongValues;

void FormatEverything() {
  static char text[2000];
  static wchar_t wide[2000];
  for (const char *conv : kConversions) {
    const std::string longer = std::string(conv).insert(std::string(conv).size() - 1, "L");
    const std::wstring wconv(conv, conv + strlen(conv));
    for (size_t i = 0; i < std::size(kEnvironmentValues); ++i) {
      const double v = kEnvironmentValues[i];
      sprintf_s(text, sizeof text, conv, v);
      swprintf_s(wide, 2000, wconv.c_str(), v);
      snprintf_truncated_s(text, 8, conv, v);
      sprintf_s(text, sizeof text, longer.c_str(), kLongValues.values[i]);
    }
  }
}

TEST(FloatEnvironment, OutputKeepsTheExceptionFlags) {
  for (const int mode : test::kRoundingModes) {
    SCOPED_TRACE(test::RoundingName(mode));
    ASSERT_EQ(0, fesetround(mode));
    EXPECT_TRUE(test::KeepsFlags(FormatEverything));
  }
  ASSERT_EQ(0, fesetround(FE_TONEAREST));
}

// glibc's printf traps on the signalling NaN when invalid is enabled; the
// library never traps, and leaves errno alone.
TEST(FloatEnvironment, OutputNeverTrapsNorSetsErrno) {
  errno = 4321;
  FormatEverything();
  EXPECT_EQ(errno, 4321);
  if (!test::TrapsAvailable()) GTEST_SKIP() << "this machine delivers no floating-point traps";
  for (const int mode : test::kRoundingModes) {
    EXPECT_TRUE(test::RunsWithTrapsEnabled(mode, FormatEverything)) << test::RoundingName(mode);
  }
}

}  // namespace
