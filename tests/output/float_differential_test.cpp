// Doubles formatted by our engines and by glibc's snprintf and swprintf, byte
// for byte: random bit patterns, exact ties at every precision and the values
// one step either side of them, random flags, widths and precisions, in the
// C, C.UTF-8 and decimal-comma locales, and under an upward rounding mode,
// where the engine hands the value to the C library.
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>

#include "output/output_support.h"
#include "support/locale.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

namespace {

constexpr size_t kBuffer = 1200;

double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// One directive with its '*' arguments, if it has any.
struct Directive {
  std::string format;
  bool star = false;
  int width = 0;
  int precision = 0;
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  uint64_t Next() { return rng_(); }
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

  // A value that is an exact tie, or a step beside one, at some precision of
  // some conversion, or one of the values at the ends of the range.
  double Value() {
    switch (Pick(8)) {
      case 0:
      case 1:
        return FromBits(Next());  // NaNs of every payload, subnormals, the largest
      case 2: {
        static const double kEnds[] = {0.0,     -0.0,    INFINITY, -INFINITY,    NAN,
                                       -NAN,    DBL_MAX, DBL_MIN,  DBL_TRUE_MIN, 0x0.fffffffffffffp-1022,
                                       1.0,     0.5,     9.5,      0.95,         1e22,
                                       1e23,    5e-324,  1e300,    1e-300,       0.1};
        const double v = kEnds[Pick(sizeof kEnds / sizeof kEnds[0])];
        return Pick(2) == 0 ? v : -v;
      }
      case 3:
      case 4: {
        // odd / 2^j: its expansion ends in a 5 at place j, a tie one place
        // earlier.
        const uint64_t odd = (Next() >> (11 + Pick(53))) | 1;
        const double v = std::ldexp(static_cast<double>(odd), -Pick(80));
        return Step(Pick(2) == 0 ? v : -v);
      }
      case 5: {
        // n + 0.5 at magnitudes where 'e' and 'g' cut the integer digits.
        const double v = static_cast<double>(Next() >> (11 + Pick(50))) + 0.5;
        return Step(std::ldexp(v, Pick(40)));
      }
      default: {
        // Ordinary magnitudes, every exponent of the range.
        const double mantissa = 1.0 + static_cast<double>(Next() >> 12) * 0x1p-52;
        return std::ldexp(Pick(2) == 0 ? mantissa : -mantissa, Pick(2098) - 1074);
      }
    }
  }

  // The value itself, or a step towards or away from zero.
  double Step(double v) {
    switch (Pick(4)) {
      case 0:
        return std::nextafter(v, INFINITY);
      case 1:
        return std::nextafter(v, -INFINITY);
      default:
        return v;
    }
  }

  Directive Make() {
    static const char kFlags[] = "-+ #0";
    static const char kConversions[] = "fFeEgG";
    Directive d;
    d.format = "%";
    for (int i = Pick(4); i > 0; --i) d.format += kFlags[Pick(5)];
    d.star = Pick(8) == 0;
    if (d.star) {
      d.width = Pick(81) - 40;
      d.precision = Pick(8) == 0 ? -1 - Pick(5) : Precision();
      d.format += "*.*";
    } else {
      if (Pick(3) != 0) d.format += std::to_string(Pick(40) == 0 ? 100 + Pick(300) : Pick(30));
      switch (Pick(6)) {
        case 0:
          break;
        case 1:
          d.format += ".";
          break;
        default:
          d.format += "." + std::to_string(Precision());
      }
    }
    d.format += kConversions[Pick(6)];
    return d;
  }

 private:
  int Precision() {
    switch (Pick(10)) {
      case 0:
        return 17;
      case 1:
        return 40;
      case 2:
        return Pick(30) == 0 ? 300 + Pick(500) : Pick(120);
      default:
        return Pick(21);
    }
  }

  std::mt19937_64 rng_;
};

// Compares one value under one directive in both widths; false on the first
// difference, with the directive and the value's bits in the message.
::testing::AssertionResult Same(const Directive &d, double v) {
  char theirs[kBuffer];
  char ours[kBuffer + 1];
  memset(ours, 'Z', sizeof ours);
  const char *f = d.format.c_str();
  const int expected = d.star ? snprintf(theirs, kBuffer, f, d.width, d.precision, v)
                              : snprintf(theirs, kBuffer, f, v);
  const int r = d.star ? test::NarrowEngine(ours, kBuffer, f, d.width, d.precision, v)
                       : test::NarrowEngine(ours, kBuffer, f, v);
  char bits[32];
  snprintf(bits, sizeof bits, "0x%016llx", static_cast<unsigned long long>(Bits(v)));
  if (expected < 0 || expected >= static_cast<int>(kBuffer)) {
    return ::testing::AssertionFailure() << "case too long for the test: " << f;
  }
  if (r != expected || memcmp(ours, theirs, static_cast<size_t>(r) + 1) != 0 || ours[r + 1] != 'Z') {
    return ::testing::AssertionFailure()
           << f << " (" << d.width << ", " << d.precision << ") of " << bits << ": ours " << r
           << " \"" << std::string(ours, r < 0 ? 0 : static_cast<size_t>(r)) << "\", glibc "
           << expected << " \"" << theirs << "\"";
  }

  const std::wstring wf(d.format.begin(), d.format.end());
  wchar_t wtheirs[kBuffer];
  wchar_t wours[kBuffer + 1];
  wmemset(wours, L'Z', kBuffer + 1);
  const int wexpected = d.star ? swprintf(wtheirs, kBuffer, wf.c_str(), d.width, d.precision, v)
                               : swprintf(wtheirs, kBuffer, wf.c_str(), v);
  const int wr = d.star ? test::WideEngine(wours, kBuffer, wf.c_str(), d.width, d.precision, v)
                        : test::WideEngine(wours, kBuffer, wf.c_str(), v);
  if (wr != wexpected || wmemcmp(wours, wtheirs, static_cast<size_t>(wr) + 1) != 0 ||
      wours[wr + 1] != L'Z') {
    return ::testing::AssertionFailure() << "wide " << f << " (" << d.width << ", " << d.precision
                                         << ") of " << bits << ": ours " << wr << ", swprintf "
                                         << wexpected;
  }
  return ::testing::AssertionSuccess();
}

// Runs `count` random cases; stops at the first few differences.
void RunCases(uint32_t seed, int count) {
  Generator g(seed);
  int failures = 0;
  for (int i = 0; i < count && failures < 5; ++i) {
    const Directive d = g.Make();
    const ::testing::AssertionResult same = Same(d, g.Value());
    if (!same) ++failures;
    EXPECT_TRUE(same);
  }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LIBPROPERTY_FLOAT_INSTRUMENTED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    defined(LIBPROPERTY_FLOAT_INSTRUMENTED) || LIBPROPERTY_FLOAT_CASES_SMALL
constexpr int kScale = 20;  // instrumented or emulated runs: a twentieth of the cases
#else
constexpr int kScale = 1;
#endif

// Every tie a precision of 'f' meets on a short dyadic value, and the values
// one step away: the rounding that glibc gets exactly right and a
// floating-point multiply would not.
TEST(FloatDifferential, TiesAtEveryPrecision) {
  static const char *const kFormats[] = {"%*.*f", "%*.*e", "%*.*g", "%#*.*g"};
  for (int j = 0; j <= 60; ++j) {
    for (uint64_t odd : {1ull, 3ull, 5ull, 7ull, 25ull, 125ull, 999ull, 12345ull, (1ull << 52) + 1}) {
      const double tie = std::ldexp(static_cast<double>(odd), -j);
      for (const double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, INFINITY), -tie}) {
        for (const char *format : kFormats) {
          for (int precision = 0; precision <= j + 2; ++precision) {
            Directive d{format, true, 0, precision};
            ASSERT_TRUE(Same(d, v));
          }
        }
      }
    }
  }
}

// Precisions that reach the last digit of the longest expansions, and past
// every digit into zeros: the big-integer digits and the rounding at the
// very end of them.
TEST(FloatDifferential, LongExpansions) {
  static const double kValues[] = {DBL_TRUE_MIN, 0x0.fffffffffffffp-1022, 0x1.fffffffffffffp-1022,
                                   DBL_MIN,      DBL_MAX,                 0.1,
                                   1.0 / 3,      1e-300,                  1e300,
                                   123456.789};
  constexpr size_t kLong = 4096;
  static char theirs[kLong];
  static char ours[kLong];
  static wchar_t wtheirs[kLong];
  static wchar_t wours[kLong];
  for (const double v : kValues) {
    for (const char *format : {"%*.*e", "%*.*f", "%*.*g", "%#*.*g", "%-*.*e|"}) {
      for (const int precision : {700, 748, 749, 750, 751, 764, 765, 766, 767, 768, 1073, 1074,
                                  1075, 1100, 1500}) {
        const int width = precision > 1074 ? 2000 : 0;
        const int expected = snprintf(theirs, kLong, format, width, precision, v);
        ASSERT_LT(expected, static_cast<int>(kLong));
        const int r = test::NarrowEngine(ours, kLong, format, width, precision, v);
        ASSERT_EQ(r, expected) << format << " " << precision << " of " << v;
        ASSERT_EQ(std::string(ours, static_cast<size_t>(r)), std::string(theirs))
            << format << " " << precision << " of " << v;
        const std::wstring wf(format, format + strlen(format));
        const int wexpected = swprintf(wtheirs, kLong, wf.c_str(), width, precision, v);
        const int wr = test::WideEngine(wours, kLong, wf.c_str(), width, precision, v);
        ASSERT_EQ(wr, wexpected) << format << " " << precision << " of " << v;
        ASSERT_EQ(std::wstring(wours, static_cast<size_t>(wr)), std::wstring(wtheirs));
      }
    }
  }
}

TEST(FloatDifferential, RandomInC) { RunCases(1, 400000 / kScale); }

TEST(FloatDifferential, RandomInCUtf8) {
  test::ScopedLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.ok()) << "the C.UTF-8 locale is missing";
  RunCases(2, 300000 / kScale);
}

// The decimal point is the calling thread's, set with uselocale while the
// process stays in "C".
TEST(FloatDifferential, RandomInDecimalCommaLocale) {
  REQUIRE_LOCALE("de_DE.UTF-8");
  test::ScopedLocale locale("de_DE.UTF-8");
  ASSERT_TRUE(locale.ok());
  char text[16];
  ASSERT_EQ(test::NarrowEngine(text, sizeof text, "%.1f", 1.5), 3);
  EXPECT_STREQ(text, "1,5");
  RunCases(3, 300000 / kScale);
}

// Under another rounding mode the C library formats the value, so the text is
// glibc's, rounded upwards.
TEST(FloatDifferential, RandomRoundingUpward) {
  ASSERT_EQ(fesetround(FE_UPWARD), 0);
  char text[16];
  const int r = test::NarrowEngine(text, sizeof text, "%.1f", 0.25);
  fesetround(FE_TONEAREST);
  ASSERT_EQ(r, 3);
  EXPECT_STREQ(text, "0.3");
  ASSERT_EQ(fesetround(FE_UPWARD), 0);
  RunCases(4, 20000 / kScale);
  fesetround(FE_TONEAREST);
}

}  // namespace
