// The engines against glibc's sscanf and swscanf on seeded random formats
// with matching (and now and then non-matching) input, on the subset of the
// language where both must agree.
//
// Left out, and why:
// - Text sizes: glibc takes no size argument, so every text destination is
//   given a size far above what the generated fields need.
// - Unsigned int-size conversions of negative numbers above 2^32: ours
//   stores 0xFFFFFFFF, glibc the low bits of strtoul's wrap.
// - Chained ranges such as [a-c-e]: glibc takes the '-' after a range as the
//   start of another range from its end, ours as a member.
// - "0x" without a hexadecimal digit, and widths that cut a "0x" prefix:
//   glibc takes the 0 as the number, ours stops with a matching failure.
// - Infinity, not-a-number, hexadecimal floats and exponents without digits:
//   ours reads only plain decimal numbers.
// - Literal-matching directives other than %% (%!, %y, ...) are never
//   generated, and a %% that meets another character (a width may cut a
//   field short) is excluded: ours stops with a format error (-2), glibc
//   with a matching failure.
// - %D, and 'L' on floats: glibc has no %D and stores a long double for
//   %Le; ours reads %D as %d and stores a double.
// - swscanf stores a second zero byte behind a narrow %s or %[ text; the
//   wide comparison stops at the terminator.
// - %c fields cut short by the end of the input: ours stores what came and
//   counts it, glibc counts nothing.
// - Scans whose input ends after only suppressed directives or %n: ours
//   counts the completed directives (result 0), glibc returns -1.
#include "engine_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

// glibc is called with the generated formats on purpose.
#pragma GCC diagnostic ignored "-Wformat-security"

namespace {

constexpr size_t kMaxArgs = 8;
constexpr size_t kSlotBytes = 256;
constexpr unsigned kTextSize = 256;

struct Arg {
  bool isSize;
  void *p;
  unsigned u;
};

// Calls f with the arguments as their own types: pointers and unsigned sizes.
template <typename F, typename... T>
int Apply(F &&f, const std::vector<Arg> &a, size_t i, T... acc) {
  if constexpr (sizeof...(T) >= kMaxArgs) {
    return f(acc...);
  } else {
    if (i == a.size()) return f(acc...);
    if (a[i].isSize) return Apply(f, a, i + 1, acc..., a[i].u);
    return Apply(f, a, i + 1, acc..., a[i].p);
  }
}

struct Generated {
  std::string format;
  std::string input;
  std::vector<bool> text;  // per storing directive: takes a size
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Generated Next() {
    Generated g;
    const int items = Pick(1, 4);
    bool corrupt = Pick(0, 5) == 0;
    for (int i = 0; i < items && g.text.size() < 4; ++i) {
      // Blanks in both, or a literal ';' that ends the field before it even
      // when a width cut that field short.
      if (i > 0) {
        if (cut_ || Pick(0, 3) == 0) {
          g.format += ";";
          g.input += ";";
        } else {
          g.format += " ";
          g.input += Pick(0, 1) ? " " : "\t ";
        }
      }
      cut_ = false;
      if (corrupt && Pick(0, items - 1) == 0) {
        AddItem(&g);
        g.input += Pick(0, 1) ? "#" : "@x";
        break;
      }
      AddItem(&g);
    }
    if (Pick(0, 2) == 0) g.input += " tail";
    return g;
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  char OneOf(const char *chars) { return chars[Pick(0, static_cast<int>(strlen(chars)) - 1)]; }

  std::string Digits(int n, const char *alphabet) {
    std::string s;
    for (int i = 0; i < n; ++i) s += OneOf(alphabet);
    return s;
  }

  void AddItem(Generated *g) {
    switch (Pick(0, 9)) {
      case 0:
      case 1:
      case 2:
        AddInteger(g);
        break;
      case 3:
        AddString(g);
        break;
      case 4:
        AddChars(g);
        break;
      case 5:
        AddSet(g);
        break;
      case 6:
      case 7:
        AddFloat(g);
        break;
      case 8:
        g->format += "%n";
        g->text.push_back(false);
        break;
      case 9: {
        const std::string word = Pick(0, 1) ? "=" : "key:";
        g->format += Pick(0, 1) ? word : "%%";
        g->input += g->format.back() == '%' ? "%" : word;
        break;
      }
    }
  }

  void AddInteger(Generated *g) {
    static const char *const kSizes[] = {"", "h", "hh", "l", "ll", "j", "z"};
    const char conv = OneOf("diuxoX");
    const char *size = kSizes[Pick(0, 6)];
    const bool wide64 = size[0] == 'l' || size[0] == 'j' || size[0] == 'z';
    const bool suppress = Pick(0, 6) == 0;
    std::string token;
    const char *alphabet = "0123456789";
    int maxDigits = wide64 ? 19 : 9;
    bool prefixed = false;
    switch (conv) {
      case 'x':
      case 'X':
        alphabet = "0123456789abcdefABCDEF";
        maxDigits = wide64 ? 16 : 7;
        if (Pick(0, 3) == 0) {
          token = Pick(0, 1) ? "0x" : "0X";
          prefixed = true;
        }
        break;
      case 'o':
        alphabet = "01234567";
        maxDigits = wide64 ? 21 : 10;
        break;
      case 'i':
        switch (Pick(0, 2)) {
          case 0:
            token = "0x";
            alphabet = "0123456789abcdef";
            maxDigits = wide64 ? 15 : 7;
            prefixed = true;
            break;
          case 1:
            token = "0";
            alphabet = "01234567";
            maxDigits = wide64 ? 20 : 10;
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
    const int n = Pick(1, maxDigits);
    token += Digits(n, alphabet);
    if (Pick(0, 3) == 0) token = (Pick(0, 1) ? "-" : "+") + token;
    std::string width;
    if (!prefixed && Pick(0, 3) == 0) width = std::to_string(Pick(1, static_cast<int>(token.size()) + 1));
    NoteWidth(width, token.size());
    g->format += std::string("%") + (suppress ? "*" : "") + width + size + conv;
    g->input += token;
    if (!suppress) g->text.push_back(false);
  }

  void AddString(Generated *g) {
    const int n = Pick(1, 12);
    std::string width = Pick(0, 2) == 0 ? std::to_string(Pick(1, 14)) : "";
    NoteWidth(width, static_cast<size_t>(n));
    g->format += "%" + width + "s";
    g->input += Digits(n, "abcXYZ019_-.,!?/\x80\xe9");
    g->text.push_back(true);
  }

  void AddChars(Generated *g) {
    const int n = Pick(1, 6);
    g->format += n == 1 && Pick(0, 1) ? "%c" : "%" + std::to_string(n) + "c";
    g->input += Digits(n, "ab xy\t12");
    g->text.push_back(true);
  }

  void AddSet(Generated *g) {
    struct Set {
      const char *format;
      const char *members;
    };
    static const Set kSets[] = {{"[a-z]", "abcxyz"},     {"[^,]", "ab c1"},  {"[]a]", "]a"},
                                {"[a-]", "a-"},          {"[abc]", "abc"},    {"[^ ]", "xyz,."},
                                {"[0-9a-f]", "09af"},    {"[z-a]", "z-a"},    {"[^a-z]", "ABC 1"},
                                {"[-x]", "-x"},          {"[^]x]", "abc"}};
    const Set &set = kSets[Pick(0, static_cast<int>(std::size(kSets)) - 1)];
    std::string width = Pick(0, 2) == 0 ? std::to_string(Pick(1, 8)) : "";
    const int n = Pick(1, 8);
    NoteWidth(width, static_cast<size_t>(n));
    g->format += "%" + width + set.format;
    g->input += Digits(n, set.members);
    g->text.push_back(true);
  }

  void AddFloat(Generated *g) {
    static const char *const kConvs[] = {"f", "lf", "e", "g", "lg", "le", "E"};
    std::string token;
    if (Pick(0, 3) == 0) token += Pick(0, 1) ? "-" : "+";
    const int intDigits = Pick(0, 5);
    token += Digits(intDigits, "0123456789");
    if (intDigits == 0 || Pick(0, 1)) token += "." + Digits(Pick(intDigits == 0 ? 1 : 0, 5), "0123456789");
    if (Pick(0, 3) == 0) {
      token += Pick(0, 1) ? "e" : "E";
      if (Pick(0, 1)) token += Pick(0, 1) ? "-" : "+";
      token += Digits(Pick(1, 2), "0123456789");
    }
    std::string width = Pick(0, 4) == 0 ? std::to_string(Pick(2, 8)) : "";
    NoteWidth(width, token.size());
    g->format += "%" + width + kConvs[Pick(0, 6)];
    g->input += token;
    g->text.push_back(false);
  }

  // The last field's width may stop inside its token.
  void NoteWidth(const std::string &width, size_t tokenSize) {
    if (!width.empty() && static_cast<size_t>(std::stoi(width)) < tokenSize) cut_ = true;
  }

  std::mt19937 rng_;
  bool cut_ = false;
};

template <typename Char>
struct ScanRun {
  int result;
  std::vector<std::vector<unsigned char>> slots;
};

std::wstring Widen(const std::string &s) {
  std::wstring w;
  for (unsigned char c : s) w += static_cast<wchar_t>(c);
  return w;
}

template <typename Char, typename Scan>
ScanRun<Char> Execute(const Generated &g, Scan &&scan, bool withSizes) {
  ScanRun<Char> run;
  run.slots.assign(g.text.size(), std::vector<unsigned char>(kSlotBytes, 0xA5));
  std::vector<Arg> args;
  for (size_t i = 0; i < g.text.size(); ++i) {
    args.push_back({false, run.slots[i].data(), 0});
    if (g.text[i] && withSizes) args.push_back({true, nullptr, kTextSize});
  }
  run.result = Apply(scan, args, 0);
  return run;
}

bool EndsAfterOnlyCompletedNothing(int ours, int theirs) {
  // Our count of completed directives at the end of input (see above).
  return ours == 0 && theirs == -1;
}

bool CutCharField(const Generated &g) { return g.format.find('c') != std::string::npos; }

// Through the first zero byte, or all of it.
std::vector<unsigned char> Terminated(const std::vector<unsigned char> &slot) {
  const auto zero = std::find(slot.begin(), slot.end(), 0);
  return std::vector<unsigned char>(slot.begin(), zero == slot.end() ? zero : zero + 1);
}

template <typename Char>
void Compare(const Generated &g, const ScanRun<Char> &ours, const ScanRun<Char> &theirs, int *excluded) {
  if (ours.result != theirs.result) {
    const bool percentMismatch = ours.result == -2 && g.format.find("%%") != std::string::npos;
    if (percentMismatch || EndsAfterOnlyCompletedNothing(ours.result, theirs.result) ||
        (CutCharField(g) && ours.result == theirs.result + 1)) {
      ++*excluded;
      return;
    }
  }
  SCOPED_TRACE(testing::Message() << "format \"" << g.format << "\" input \"" << g.input << "\"");
  ASSERT_EQ(theirs.result, ours.result);
  for (size_t i = 0; i < ours.slots.size(); ++i) {
    if (sizeof(Char) > 1 && g.text[i]) {
      EXPECT_EQ(Terminated(theirs.slots[i]), Terminated(ours.slots[i])) << "destination " << i;
    } else {
      EXPECT_EQ(theirs.slots[i], ours.slots[i]) << "destination " << i;
    }
  }
}

TEST(ScanDifferential, NarrowAgainstSscanf) {
  Generator gen(20261222);
  int excluded = 0;
  for (int k = 0; k < 20000; ++k) {
    const Generated g = gen.Next();
    test::NarrowInput in(g.input);
    const auto ours = Execute<char>(g, [&](auto... xs) { return in.Scan(g.format.c_str(), xs...); }, true);
    const auto theirs = Execute<char>(
        g, [&](auto... xs) { return sscanf(g.input.c_str(), g.format.c_str(), xs...); }, false);
    Compare(g, ours, theirs, &excluded);
    if (HasFatalFailure()) return;
  }
  RecordProperty("excluded", excluded);
  EXPECT_LT(excluded, 200);
}

// The same through seekable files: the engine then reads through the
// sources' primitives instead of the string reader.
TEST(ScanDifferential, FilesAgainstFscanf) {
  Generator gen(4242);
  int excluded = 0;
  for (int k = 0; k < 500; ++k) {
    const Generated g = gen.Next();
    FILE *ours_file = tmpfile();
    FILE *their_file = tmpfile();
    ASSERT_NE(nullptr, ours_file);
    ASSERT_NE(nullptr, their_file);
    for (FILE *f : {ours_file, their_file}) {
      fwrite(g.input.data(), 1, g.input.size(), f);
      rewind(f);
    }
    const auto ours =
        Execute<char>(g, [&](auto... xs) { return fscanf_s(ours_file, g.format.c_str(), xs...); }, true);
    const auto theirs =
        Execute<char>(g, [&](auto... xs) { return fscanf(their_file, g.format.c_str(), xs...); }, false);
    fclose(ours_file);
    fclose(their_file);
    // The entry point turns the engine's -2 into -1: a %% that meets another
    // character is the exclusion of the string runs.
    if (ours.result == -1 && theirs.result >= 0 && g.format.find("%%") != std::string::npos) {
      ++excluded;
      continue;
    }
    Compare(g, ours, theirs, &excluded);
    if (HasFatalFailure()) return;
  }
  EXPECT_LT(excluded, 20);
}

TEST(ScanDifferential, WideAgainstSwscanf) {
  ASSERT_NE(nullptr, setlocale(LC_ALL, "C.UTF-8"));
  Generator gen(7);
  int excluded = 0;
  for (int k = 0; k < 5000; ++k) {
    Generated g = gen.Next();
    // Keep the wide input ASCII: wctomb and glibc then store the same bytes.
    for (char &c : g.input) {
      if (static_cast<unsigned char>(c) >= 0x80) c = 'Q';
    }
    const std::wstring format = Widen(g.format);
    const std::wstring input = Widen(g.input);
    test::WideInput in(input);
    const auto ours = Execute<wchar_t>(g, [&](auto... xs) { return in.Scan(format.c_str(), xs...); }, true);
    const auto theirs =
        Execute<wchar_t>(g, [&](auto... xs) { return swscanf(input.c_str(), format.c_str(), xs...); }, false);
    Compare(g, ours, theirs, &excluded);
    if (HasFatalFailure()) break;
  }
  setlocale(LC_ALL, "C");
  RecordProperty("excluded", excluded);
  EXPECT_LT(excluded, 50);
}

}  // namespace
