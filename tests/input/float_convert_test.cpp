// The value a float scan stores: read with '.' in any locale, rounded once
// to the target type, under the caller's rounding mode, errno untouched.
#include <libproperty.h>

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfenv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "support/locale.h"

namespace {

const locale_t kC = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));

std::wstring Widen(const std::string &s) { return std::wstring(s.begin(), s.end()); }

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }

// Scans `text` with "%f" / "%lf" through sscanf_s and swscanf_s.
struct Scanned {
  float narrowFloat = -1, wideFloat = -1;
  double narrowDouble = -1, wideDouble = -1;
};

Scanned ScanAll(const std::string &text) {
  Scanned s;
  const std::wstring wide = Widen(text);
  EXPECT_EQ(1, sscanf_s(text.c_str(), "%f", &s.narrowFloat));
  EXPECT_EQ(1, sscanf_s(text.c_str(), "%lf", &s.narrowDouble));
  EXPECT_EQ(1, swscanf_s(wide.c_str(), L"%f", &s.wideFloat));
  EXPECT_EQ(1, swscanf_s(wide.c_str(), L"%lf", &s.wideDouble));
  return s;
}

void ExpectAsCLocale(const std::string &text) {
  SCOPED_TRACE(text);
  const Scanned s = ScanAll(text);
  const float f = strtof_l(text.c_str(), nullptr, kC);
  const double d = strtod_l(text.c_str(), nullptr, kC);
  EXPECT_EQ(Bits(f), Bits(s.narrowFloat));
  EXPECT_EQ(Bits(f), Bits(s.wideFloat));
  EXPECT_EQ(Bits(d), Bits(s.narrowDouble));
  EXPECT_EQ(Bits(d), Bits(s.wideDouble));
}

// A locale whose decimal point is ','.
class DecimalComma : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_LOCALE("de_DE.UTF-8");
    ASSERT_NE(nullptr, setlocale(LC_ALL, "de_DE.UTF-8"));
    ASSERT_STREQ(",", localeconv()->decimal_point);
  }
  void TearDown() override { setlocale(LC_ALL, "C"); }
};

// strtod in this locale would stop at the '.', and the ".5" the scan had
// consumed would be lost.
TEST_F(DecimalComma, PointIsTheDecimalPoint) {
  {
    float f = 0;
    char s[8] = "";
    EXPECT_EQ(2, sscanf_s("1.5 x", "%f%s", &f, s, 8u));
    EXPECT_EQ(1.5f, f);
    EXPECT_STREQ("x", s);
  }
  {
    float f = 0;
    wchar_t s[8] = L"";
    EXPECT_EQ(2, swscanf_s(L"1.5 x", L"%f%ls", &f, s, 8u));
    EXPECT_EQ(1.5f, f);
    EXPECT_STREQ(L"x", s);
  }
  for (const char *text : {"-12.5e3", "0.1", ".25", "3.14159265358979", "1.00000005960464477539062500001",
                           "2.2250738585072011e-308", "1e400"}) {
    ExpectAsCLocale(text);
  }
  // A comma is no decimal point for the scan: the number ends there.
  double d = 0;
  char rest[8] = "";
  EXPECT_EQ(2, sscanf_s("1,5", "%lf%s", &d, rest, 8u));
  EXPECT_EQ(1.0, d);
  EXPECT_STREQ(",5", rest);
}

// Texts whose nearest double is a tie between two floats, or just across
// one: narrowing strtod's double rounds a second time and misses the float
// strtof gives.
TEST(FloatRounding, FloatIsRoundedOnce) {
  const char *const kTexts[] = {
      // Just above 1 + 2^-24, the tie between 1 and its successor.
      "1.00000005960464477539062500001",
      // Just below 1 + 3 * 2^-24, the tie between 1 + 2^-23 and 1 + 2^-22.
      "1.000000178813934326171874999999",
      // Just above 2^-150, the tie between 0 and the least subnormal.
      ("7.0064923216240853546186479164495806564013097093825788587853414194489554134293030074331909418106079101"
       "5625001e-46"),
      // Just below 2^128 - 2^103, the tie between FLT_MAX and infinity.
      "340282356779733661637539395458142568447.99999999999",
      // Just below the tie above 0.1f, negative.
      "-0.10000000521540641784667968749999",
  };
  for (const char *text : kTexts) {
    SCOPED_TRACE(text);
    const float once = strtof_l(text, nullptr, kC);
    ASSERT_NE(Bits(once), Bits(static_cast<float>(strtod_l(text, nullptr, kC))))
        << "not a double-rounding case";
    const Scanned s = ScanAll(text);
    EXPECT_EQ(Bits(once), Bits(s.narrowFloat));
    EXPECT_EQ(Bits(once), Bits(s.wideFloat));
  }
}

// The rounding mode of the calling thread decides, as it does for strtod.
TEST(FloatRounding, FollowsTheRoundingMode) {
  const char *const kTexts[] = {"0.1", "-0.1", "2.7182817", "1e400", "-1e400", "1e-400", "4.9e-324",
                                "3.4028235677973366e38", "123456789012345678901234567890.5e-10",
                                "1.00000005960464477539062500001"};
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(0, fesetround(mode));
    for (const char *text : kTexts) ExpectAsCLocale(text);
  }
  // The mode does show: 0.1 rounds to different doubles up and down.
  ASSERT_EQ(0, fesetround(FE_UPWARD));
  double up = 0;
  EXPECT_EQ(1, sscanf_s("0.1", "%lf", &up));
  ASSERT_EQ(0, fesetround(FE_DOWNWARD));
  double down = 0;
  EXPECT_EQ(1, sscanf_s("0.1", "%lf", &down));
  ASSERT_EQ(0, fesetround(FE_TONEAREST));
  EXPECT_LT(down, up);
}

TEST(FloatRounding, ModesInADecimalCommaLocale) {
  REQUIRE_LOCALE("de_DE.UTF-8");
  ASSERT_NE(nullptr, setlocale(LC_ALL, "de_DE.UTF-8"));
  ASSERT_EQ(0, fesetround(FE_UPWARD));
  ExpectAsCLocale("1.5");
  ExpectAsCLocale("-0.1");
  ASSERT_EQ(0, fesetround(FE_TONEAREST));
  setlocale(LC_ALL, "C");
}

// Out-of-range values are stored as strtod gives them, without the ERANGE
// strtod would leave in errno.
TEST(FloatErrno, LeftAlone) {
  for (const int mode : {FE_TONEAREST, FE_UPWARD}) {
    ASSERT_EQ(0, fesetround(mode));
    for (const char *text : {"1e400", "1e-400", "1e39", "1e-50", "0.5"}) {
      SCOPED_TRACE(text);
      errno = 0;
      const Scanned s = ScanAll(text);
      EXPECT_EQ(0, errno);
      EXPECT_EQ(Bits(strtof_l(text, nullptr, kC)), Bits(s.narrowFloat));
      EXPECT_EQ(Bits(strtod_l(text, nullptr, kC)), Bits(s.wideDouble));
    }
  }
  ASSERT_EQ(0, fesetround(FE_TONEAREST));
}

}  // namespace
