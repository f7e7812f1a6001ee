// Float scans against strtod and strtof in the C locale on seeded random
// texts of every form the scan grammar takes: short and long digit strings,
// exact ties between two doubles or two floats and texts just beside them,
// overflow to infinity, underflow to zero and subnormals.  Each text goes
// through sscanf_s and swscanf_s, with "%lf" and "%f"; the stored bits must
// be strtod's and strtof's.
#include <libproperty.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#ifndef FLOAT_DIFFERENTIAL_SCALE
#define FLOAT_DIFFERENTIAL_SCALE 1
#endif

namespace {

// Texts per category; the categories add up to a million.  Slow builds
// (sanitizers, emulation) divide them by FLOAT_DIFFERENTIAL_SCALE.
constexpr int kScale = FLOAT_DIFFERENTIAL_SCALE;
constexpr int kShort = 400000 / kScale;
constexpr int kRoundTrip = 150000 / kScale;
constexpr int kTies = 250000 / kScale;
constexpr int kLong = 100000 / kScale;
constexpr int kEdges = 100000 / kScale;

const locale_t kC = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));

// A decimal value: digits d1 d2 ... dn with the value d1.d2...dn * 10^exp.
struct Decimal {
  bool negative;
  std::string digits;
  long exp;
};

class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Uniform(0, 99) < percent; }
  uint64_t Bits() { return rng_(); }

  std::string Digits(size_t n) {
    std::string s(n, '0');
    for (char &c : s) c = static_cast<char>('0' + Uniform(0, 9));
    return s;
  }

  const char *Sign() {
    const int r = Uniform(0, 9);
    return r < 4 ? "" : r < 8 ? "-" : "+";
  }

  // An exponent part for the decimal exponent e: 'e' or 'E', a sign where
  // needed or wanted, leading zeros now and then.
  std::string Exponent(long e) {
    std::string s = Chance(50) ? "e" : "E";
    if (e < 0) {
      s += '-';
    } else if (Chance(30)) {
      s += '+';
    }
    if (Chance(10)) s += std::string(static_cast<size_t>(Uniform(1, 25)), '0');
    return s + std::to_string(e < 0 ? -e : e);
  }

  // The same value written one of several ways: scientific, positional,
  // with leading zeros, as an integer mantissa, with trailing zeros.
  std::string Render(const Decimal &d) {
    std::string s = d.negative ? "-" : (Chance(20) ? "+" : "");
    const std::string &g = d.digits;
    const long n = static_cast<long>(g.size());
    switch (Uniform(0, 4)) {
      case 0:
        s += g.substr(0, 1);
        if (n > 1 || Chance(30)) s += '.';
        s += g.substr(1);
        return s + Exponent(d.exp);
      case 1:
        if (d.exp >= -40 && d.exp < 60) {
          if (d.exp < 0) return s + "0." + std::string(static_cast<size_t>(-d.exp - 1), '0') + g;
          if (d.exp + 1 >= n) return s + g + std::string(static_cast<size_t>(d.exp + 1 - n), '0');
          return s + g.substr(0, static_cast<size_t>(d.exp + 1)) + "." + g.substr(static_cast<size_t>(d.exp + 1));
        }
        [[fallthrough]];
      case 2: {
        const long zeros = Uniform(0, 30);
        return s + (Chance(50) ? "0" : "") + "." + std::string(static_cast<size_t>(zeros), '0') + g +
               Exponent(d.exp + 1 + zeros);
      }
      case 3:
        return s + g + Exponent(d.exp - (n - 1));
      default: {
        const long zeros = Uniform(1, 40);
        return s + g.substr(0, 1) + "." + g.substr(1) + std::string(static_cast<size_t>(zeros), '0') +
               Exponent(d.exp);
      }
    }
  }

 private:
  std::mt19937_64 rng_;
};

// Parses printf's "%.Ne" text into significant digits without trailing
// zeros and the decimal exponent.
Decimal FromScientific(const char *text) {
  Decimal d{false, "", 0};
  const char *p = text;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  d.exp = strtol(p + 1, nullptr, 10);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The exact decimal value halfway between x and the next double (float)
// away from zero; at the largest finite value, the tie with infinity.
Decimal DoubleTie(double x) {
  const long double next = std::nextafter(x, INFINITY);
  const long double mid = x == DBL_MAX ? static_cast<long double>(DBL_MAX) + std::ldexp(1.0L, 970)
                                       : (static_cast<long double>(x) + next) / 2;
  char buf[1200];
  snprintf(buf, sizeof buf, "%.1100Le", mid);
  return FromScientific(buf);
}

Decimal FloatTie(float x) {
  const double next = std::nextafter(x, INFINITY);
  const double mid = x == FLT_MAX ? static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103)
                                  : (static_cast<double>(x) + next) / 2;
  char buf[300];
  snprintf(buf, sizeof buf, "%.200e", mid);
  return FromScientific(buf);
}

// Just below a value: its last digit one less, and nines behind it.
Decimal Below(Decimal d, Generator &g) {
  size_t i = d.digits.size() - 1;
  if (d.digits[i] == '0') return d;  // a tie of 0 and the least subnormal has no lower neighbour here
  --d.digits[i];
  d.digits += std::string(static_cast<size_t>(g.Uniform(1, 30)), '9');
  return d;
}

// Just above: a 1 after some zeros.
Decimal Above(Decimal d, Generator &g) {
  d.digits += std::string(static_cast<size_t>(g.Uniform(0, 30)), '0') + "1";
  return d;
}

double RandomDouble(Generator &g) {
  for (;;) {
    uint64_t b = g.Bits();
    switch (g.Uniform(0, 5)) {
      case 0:  // subnormal
        b &= 0x800fffffffffffffull;
        break;
      case 1:  // near the largest finite value
        b = (b & 0x800fffffffffffffull) | 0x7fe0000000000000ull;
        break;
      case 2:  // near the least normal
        b = (b & 0x800fffffffffffffull) | 0x0010000000000000ull;
        break;
      default:
        break;
    }
    double d;
    memcpy(&d, &b, sizeof d);
    if (std::isfinite(d)) return d;
  }
}

float RandomFloat(Generator &g) {
  for (;;) {
    uint32_t b = static_cast<uint32_t>(g.Bits());
    switch (g.Uniform(0, 5)) {
      case 0:
        b &= 0x807fffffu;
        break;
      case 1:
        b = (b & 0x807fffffu) | 0x7f000000u;
        break;
      case 2:
        b = (b & 0x807fffffu) | 0x00800000u;
        break;
      default:
        break;
    }
    float f;
    memcpy(&f, &b, sizeof f);
    if (std::isfinite(f)) return f;
  }
}

class FloatDifferential : public testing::Test {
 protected:
  void TearDown() override {
    for (const std::string &m : mismatches_) ADD_FAILURE() << m;
    EXPECT_EQ(0, failures_) << "texts that differ from strtod/strtof";
  }

  void Check(const std::string &text) {
    const double wantD = strtod_l(text.c_str(), nullptr, kC);
    const float wantF = strtof_l(text.c_str(), nullptr, kC);
    wide_.assign(text.begin(), text.end());
    double d[2] = {-1, -1};
    float f[2] = {-1, -1};
    const int r[4] = {sscanf_s(text.c_str(), "%lf", &d[0]), swscanf_s(wide_.c_str(), L"%lf", &d[1]),
                      sscanf_s(text.c_str(), "%f", &f[0]), swscanf_s(wide_.c_str(), L"%f", &f[1])};
    bool same = r[0] == 1 && r[1] == 1 && r[2] == 1 && r[3] == 1;
    for (int i = 0; i < 2; ++i) {
      same = same && memcmp(&d[i], &wantD, sizeof wantD) == 0 && memcmp(&f[i], &wantF, sizeof wantF) == 0;
    }
    if (!same) {
      ++failures_;
      if (mismatches_.size() < 10) {
        char buf[160];
        snprintf(buf, sizeof buf, "strtod %a strtof %a; narrow %a %a, wide %a %a; results %d %d %d %d", wantD,
                 static_cast<double>(wantF), d[0], static_cast<double>(f[0]), d[1], static_cast<double>(f[1]),
                 r[0], r[1], r[2], r[3]);
        mismatches_.push_back(text.substr(0, 200) + (text.size() > 200 ? "..." : "") + ": " + buf);
      }
    }
  }

  Generator g_{0x5eed'f10a'7000ull};

 private:
  std::wstring wide_;
  std::vector<std::string> mismatches_;
  int failures_ = 0;
};

// Up to 20 digits before and after the point, any exponent around the range
// of double, every optional part present or not: a lone point before or
// after the digits, an exponent letter without digits, signs everywhere.
TEST_F(FloatDifferential, ShortTexts) {
  for (int i = 0; i < kShort; ++i) {
    std::string t = g_.Sign();
    const int intDigits = g_.Uniform(0, 20);
    const int fracDigits = g_.Uniform(intDigits == 0 ? 1 : 0, 20);
    t += g_.Digits(static_cast<size_t>(intDigits));
    if (fracDigits > 0 || g_.Chance(20)) t += '.';
    t += g_.Digits(static_cast<size_t>(fracDigits));
    switch (g_.Uniform(0, 9)) {
      case 0:
        t += g_.Chance(50) ? "e" : "E";  // no exponent digits: the letter ends the value
        if (g_.Chance(50)) t += g_.Chance(50) ? "-" : "+";
        break;
      case 1:
      case 2:
      case 3:
        t += g_.Exponent(g_.Uniform(-340, 330));
        break;
      case 4:
        t += g_.Exponent(g_.Uniform(-50, 50));
        break;
      default:
        break;
    }
    Check(t);
  }
}

// Random doubles and floats of every exponent written with 1 to 21
// significant digits: the shortest forms that read back, and near them.
TEST_F(FloatDifferential, PrintedValues) {
  char buf[64];
  for (int i = 0; i < kRoundTrip; ++i) {
    const int precision = g_.Uniform(0, 20);
    if (g_.Chance(50)) {
      snprintf(buf, sizeof buf, "%.*e", precision, RandomDouble(g_));
    } else {
      snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(RandomFloat(g_)));
    }
    Check(g_.Render(FromScientific(buf)));
  }
}

// Exact ties between neighbouring doubles and floats (up to 767 significant
// digits), and texts just below and just above them, in every rendering.
TEST_F(FloatDifferential, Ties) {
  std::vector<Decimal> ties = {DoubleTie(DBL_MAX), FloatTie(FLT_MAX), DoubleTie(0.0), FloatTie(0.0f),
                               DoubleTie(DBL_MIN), FloatTie(FLT_MIN)};
  for (int i = 0; i < kTies / 100; ++i) {
    ties.push_back(g_.Chance(50) ? DoubleTie(std::fabs(RandomDouble(g_))) : FloatTie(std::fabs(RandomFloat(g_))));
  }
  for (int i = 0; i < kTies; ++i) {
    Decimal d = ties[static_cast<size_t>(i) % ties.size()];
    d.negative = g_.Chance(50);
    switch (g_.Uniform(0, 2)) {
      case 0:
        break;
      case 1:
        d = Below(d, g_);
        break;
      default:
        d = Above(d, g_);
        break;
    }
    Check(g_.Render(d));
  }
}

// 20 to 800 significant digits (now and then several thousand), leading
// and trailing zeros, sparse digits, across the whole range.
TEST_F(FloatDifferential, LongDigitStrings) {
  for (int i = 0; i < kLong; ++i) {
    Decimal d{g_.Chance(50), "", g_.Uniform(-345, 330)};
    const size_t n = g_.Chance(2) ? static_cast<size_t>(g_.Uniform(801, 5000)) : static_cast<size_t>(g_.Uniform(20, 800));
    if (g_.Chance(25)) {
      d.digits = std::string(n, '0');  // a few nonzero digits far apart
      for (int k = g_.Uniform(0, 3); k >= 0; --k) d.digits[static_cast<size_t>(g_.Uniform(0, static_cast<int>(n) - 1))] = '1';
      d.digits[0] = static_cast<char>('1' + g_.Uniform(0, 8));
    } else {
      d.digits = g_.Digits(n);
      d.digits[0] = static_cast<char>('1' + g_.Uniform(0, 8));
    }
    Check(g_.Render(d));
  }
}

// Overflow to infinity, underflow to zero, subnormals, the edges of float
// and double, zeros, and exponents far beyond any range.
TEST_F(FloatDifferential, RangeEdges) {
  static const long kEdgeExponents[][2] = {{300, 310}, {-330, -305}, {35, 40}, {-50, -36}, {-46, -44}};
  for (int i = 0; i < kEdges; ++i) {
    Decimal d{g_.Chance(50), g_.Digits(static_cast<size_t>(g_.Uniform(1, 25))), 0};
    d.digits[0] = static_cast<char>('1' + g_.Uniform(0, 8));
    switch (g_.Uniform(0, 6)) {
      case 5:
        d.exp = g_.Chance(50) ? g_.Uniform(400, 2000000000) : -g_.Uniform(400, 2000000000);
        break;
      case 6:
        d.digits = std::string(static_cast<size_t>(g_.Uniform(1, 30)), '0');
        d.exp = g_.Uniform(-2000000000, 2000000000);
        break;
      default: {
        const long *range = kEdgeExponents[g_.Uniform(0, 4)];
        d.exp = g_.Uniform(static_cast<int>(range[0]), static_cast<int>(range[1]));
        break;
      }
    }
    Check(g_.Render(d));
  }
}

}  // namespace
