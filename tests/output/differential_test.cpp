// Seeded random directives, formatted by our engines and by glibc's snprintf
// and swprintf, on the part of the grammar where the two agree.
//
// Left out on purpose, each for a reason:
// - 'n', 'a', 'A': format errors here, conversions in glibc.
// - 'p' with '+', ' ' or a precision: glibc signs pointers and applies the
//   precision to their digits; here 'p' never has a sign and ignores it.
// - the '0' flag on 'c' and 's': here always ignored; glibc's treatment of it
//   is not something to rely on.
// - null strings: glibc prints nothing for "%.3s" of a null pointer, this
//   engine prints "(nu".
// - integer precisions above 512: cut to 512 here.
// - the size letters I, I32, I64, w, N and a flag after width digits: not
//   glibc's grammar.
// - in the wide comparison "%c" and "%C": the wide engine's "%c" takes a wide
//   character, glibc's a narrow one.
#include <cstdio>
#include <cwchar>
#include <random>
#include <string>

#include "output/output_support.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

namespace {

constexpr size_t kBuffer = 1024;

template <typename... A>
void CompareNarrow(const std::string &format, A... args) {
  test::Guarded<char> ours(kBuffer);
  char theirs[kBuffer];
  const int r = test::NarrowEngine(ours.data(), kBuffer, format.c_str(), args...);
  const int expected = snprintf(theirs, kBuffer, format.c_str(), args...);
  ASSERT_LT(expected, static_cast<int>(kBuffer)) << format;
  EXPECT_EQ(r, expected) << format;
  if (r == expected && r >= 0) {
    EXPECT_EQ(std::string(ours.data(), static_cast<size_t>(r)),
              std::string(theirs, static_cast<size_t>(r)))
        << format;
  }
  EXPECT_TRUE(ours.OnlyChanged(0, kBuffer)) << format;
}

template <typename... A>
void CompareWide(const std::string &narrow_format, A... args) {
  const std::wstring format(narrow_format.begin(), narrow_format.end());
  test::Guarded<wchar_t> ours(kBuffer);
  wchar_t theirs[kBuffer];
  const int r = test::WideEngine(ours.data(), kBuffer, format.c_str(), args...);
  const int expected = swprintf(theirs, kBuffer, format.c_str(), args...);
  ASSERT_GE(expected, 0) << narrow_format;
  EXPECT_EQ(r, expected) << narrow_format;
  if (r == expected) {
    EXPECT_EQ(std::wstring(ours.data(), static_cast<size_t>(r)),
              std::wstring(theirs, static_cast<size_t>(r)))
        << narrow_format;
  }
  EXPECT_TRUE(ours.OnlyChanged(0, kBuffer)) << narrow_format;
}

// One random directive between two literal texts.
struct Directive {
  std::string format;
  int star_width = 0;  // used when the format has a '*' width
  int star_precision = 0;
  bool has_star_width = false;
  bool has_star_precision = false;
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  // flags: allowed flag characters; conv: the conversion; sizes: size letters
  // to choose from ("" included for none).
  Directive Make(const char *flags, char conv, const std::vector<std::string> &sizes,
                 bool precision_allowed) {
    Directive d;
    d.format = Literal() + "%";
    const int nflags = Pick(4);
    for (int i = 0; i < nflags && flags[0] != '\0'; ++i) {
      d.format += flags[Pick(static_cast<int>(strlen(flags)))];
    }
    switch (Pick(4)) {
      case 0:
        break;
      case 1:
        d.has_star_width = true;
        d.star_width = Pick(61) - 30;
        d.format += '*';
        break;
      default:
        d.format += std::to_string(1 + Pick(40));
        break;
    }
    if (precision_allowed) {
      switch (Pick(5)) {
        case 0:
        case 1:
          break;
        case 2:
          d.has_star_precision = true;
          d.star_precision = Pick(41) - 10;
          d.format += ".*";
          break;
        case 3:
          d.format += ".";
          break;
        default:
          d.format += "." + std::to_string(Pick(40));
          break;
      }
    }
    d.format += sizes[static_cast<size_t>(Pick(static_cast<int>(sizes.size())))];
    d.format += conv;
    d.format += Literal();
    return d;
  }

  std::string Literal() {
    static const char kChars[] = "ab |-=:xyz09";
    std::string s;
    const int n = Pick(4);
    for (int i = 0; i < n; ++i) s += kChars[Pick(static_cast<int>(sizeof kChars - 1))];
    if (Pick(8) == 0) s += "%%";
    return s;
  }

  long long Integer() {
    switch (Pick(6)) {
      case 0:
        return 0;
      case 1:
        return Pick(200) - 100;
      case 2:
        return static_cast<long long>(rng_());
      case 3:
        return -static_cast<long long>(rng_());
      default:
        return static_cast<long long>((static_cast<uint64_t>(rng_()) << 32) | rng_());
    }
  }

  double Float() {
    static const double kSpecial[] = {0.0,       -0.0,       1.0,      0.5, 1e300,
                                      -2.5e-300, 123456.789, 9.999999, 0.1, 1e15,
                                      INFINITY,  -INFINITY,  NAN};
    if (Pick(2) == 0) return kSpecial[Pick(static_cast<int>(sizeof kSpecial / sizeof(double)))];
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    return std::ldexp(mantissa(rng_), Pick(200) - 100);
  }

 private:
  std::mt19937 rng_;
};

// Runs one directive with its star arguments and value through `compare`.
template <typename Compare, typename V>
void Run(const Directive &d, V value, Compare compare) {
  if (d.has_star_width && d.has_star_precision) {
    compare(d.format, d.star_width, d.star_precision, value);
  } else if (d.has_star_width) {
    compare(d.format, d.star_width, value);
  } else if (d.has_star_precision) {
    compare(d.format, d.star_precision, value);
  } else {
    compare(d.format, value);
  }
}

const std::vector<std::string> kIntSizes = {"", "", "hh", "h", "l", "ll", "z", "j", "t"};
const char kIntConversions[] = "diouxX";
const char kFloatConversions[] = "eEfFgG";

bool IsWideInteger(const std::string &format) {
  return format.find('l') != std::string::npos || format.find('z') != std::string::npos ||
         format.find('j') != std::string::npos || format.find('t') != std::string::npos;
}

struct NarrowCompare {
  template <typename... A>
  void operator()(const std::string &f, A... a) const {
    CompareNarrow(f, a...);
  }
};

struct WideCompare {
  template <typename... A>
  void operator()(const std::string &f, A... a) const {
    CompareWide(f, a...);
  }
};

template <typename Compare>
void RunMixed(uint32_t seed, int rounds, bool wide) {
  Generator g(seed);
  static const char *const kStrings[] = {"", "a", "hello", "a longer string of text"};
  static const wchar_t *const kWideStrings[] = {L"", L"b", L"world", L"another wide string"};
  for (int i = 0; i < rounds; ++i) {
    switch (g.Pick(6)) {
      case 0:
      case 1: {
        const char conv = kIntConversions[g.Pick(6)];
        const Directive d = g.Make("-+ #0", conv, kIntSizes, true);
        if (IsWideInteger(d.format)) {
          Run(d, g.Integer(), Compare{});
        } else {
          Run(d, static_cast<int>(g.Integer()), Compare{});
        }
        break;
      }
      case 2: {
        const Directive d = g.Make("-+ #0", kFloatConversions[g.Pick(6)], {"", "", "L"}, true);
        if (d.format.find('L') != std::string::npos) {
          Run(d, static_cast<long double>(g.Float()), Compare{});
        } else {
          Run(d, g.Float(), Compare{});
        }
        break;
      }
      case 3: {
        const Directive d = g.Make("-", 's', {""}, true);
        Run(d, kStrings[g.Pick(4)], Compare{});
        break;
      }
      case 4: {
        const Directive d = g.Make("-", 's', {"l"}, true);
        Run(d, kWideStrings[g.Pick(4)], Compare{});
        break;
      }
      default: {
        if (wide) {
          const Directive d = g.Make("-", 'c', {"l"}, false);
          Run(d, static_cast<wint_t>(L'a' + g.Pick(26)), Compare{});
        } else {
          const Directive d = g.Make("-", g.Pick(2) == 0 ? 'c' : 'p', {""}, false);
          if (d.format.find('p') != std::string::npos) {
            Run(d, g.Pick(4) == 0 ? nullptr : reinterpret_cast<void *>(g.Integer()), Compare{});
          } else {
            Run(d, 'a' + g.Pick(26), Compare{});
          }
        }
        break;
      }
    }
    if (::testing::Test::HasFailure()) return;  // one report, not thousands
  }
}

TEST(Differential, NarrowAgainstSnprintf) { RunMixed<NarrowCompare>(20261222, 20000, false); }

TEST(Differential, NarrowAgainstSnprintfInUtf8) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  RunMixed<NarrowCompare>(7, 5000, false);
}

TEST(Differential, WideAgainstSwprintf) { RunMixed<WideCompare>(1989, 20000, true); }

TEST(Differential, PointersWithZeroPadding) {
  for (void *p : {static_cast<void *>(nullptr), reinterpret_cast<void *>(0x1234),
                  reinterpret_cast<void *>(UINTPTR_MAX)}) {
    for (const char *f : {"%p", "%20p", "%-20p|", "%020p", "%-020p|", "%#p", "%3p"}) {
      CompareNarrow(f, p);
    }
  }
}

}  // namespace
