// Scan behaviours at the edges of a character class or a loop bound: the
// byte after a digit class, sets whose size crosses a bitmap word, a set cut
// by the end of input with %n behind it, wide units into a char destination
// under a one-byte charset, and directive characters below the space.
#include <libproperty.h>

#include "engine_support.h"
#include "support/guarded.h"
#include "support/locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <cwchar>

namespace {

using namespace std::literals;
using test::NarrowInput;
using test::WideInput;

// Each input has a hexadecimal field ended by a character just outside the
// digit classes (':' after '9', '@' before 'A', 'G' after 'F', '`' before
// 'a', 'g' after 'f', '/' before '0'): the field ends there and that
// character must be matched as a literal.
TEST(ScanEdges, HexadecimalFieldsEndAtTheFirstNonDigit) {
  struct Case {
    const char *input;
    const char *format;
    unsigned first;
    unsigned second;
  };
  const Case cases[] = {
      {"1a:2b", "%x:%x", 0x1a, 0x2b},     {"1A:2B", "%X:%X", 0x1a, 0x2b},
      {"9:9", "%x:%x", 9, 9},             {"f@e", "%x@%x", 0xf, 0xe},
      {"9G8", "%xG%x", 9, 8},             {"F`E", "%x`%x", 0xf, 0xe},
      {"Ag1", "%xg%x", 0xa, 1},           {"c/d", "%x/%x", 0xc, 0xd},
      {"0x1a:0x2b", "%x:%x", 0x1a, 0x2b}, {"1a:2b", "%3x:%3x", 0x1a, 0x2b},
      {"1a:2b", "%hx:%hx", 0x1a, 0x2b},   {"1a:2b", "%i:%x", 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.input) + " with " + c.format);
    unsigned a = 0, b = 0;
    unsigned ga = 0, gb = 0;
    const bool half = strstr(c.format, "%h") != nullptr;
    int r;
    int g;
    if (half) {
      unsigned short sa = 0, sb = 0, gsa = 0, gsb = 0;
      r = sscanf_s(c.input, c.format, &sa, &sb);
      g = sscanf(c.input, c.format, &gsa, &gsb);
      a = sa, b = sb, ga = gsa, gb = gsb;
    } else {
      r = sscanf_s(c.input, c.format, &a, &b);
      g = sscanf(c.input, c.format, &ga, &gb);
    }
    EXPECT_EQ(g, r);
    EXPECT_EQ(c.first, a);
    if (r == 2) {
      EXPECT_EQ(c.second, b);
    }
    EXPECT_EQ(ga, a);
    EXPECT_EQ(gb, b);

    // The same through the engine over a string source and through a file.
    NarrowInput in(c.input);
    unsigned ea = 0, eb = 0;
    EXPECT_EQ(r, half ? in.Scan(c.format, reinterpret_cast<unsigned short *>(&ea),
                                reinterpret_cast<unsigned short *>(&eb))
                      : in.Scan(c.format, &ea, &eb));
    EXPECT_EQ(a, ea);
    EXPECT_EQ(b, eb);
    if (!half) {
      FILE *f = tmpfile();
      ASSERT_NE(f, nullptr);
      fputs(c.input, f);
      rewind(f);
      unsigned fa = 0, fb = 0;
      EXPECT_EQ(r, fscanf_s(f, c.format, &fa, &fb));
      EXPECT_EQ(a, fa);
      EXPECT_EQ(b, fb);
      fclose(f);
    }
  }
  // Wide input: the unit after '9' ends the field too.
  unsigned a = 0, b = 0;
  EXPECT_EQ(2, swscanf_s(L"1a:2b", L"%x:%x", &a, &b));
  EXPECT_EQ(0x1au, a);
  EXPECT_EQ(0x2bu, b);
  a = 0;
  unsigned long wide = 0;
  EXPECT_EQ(2, swscanf_s(L"1a:2b", L"%2x:%lx", &a, &wide));
  EXPECT_EQ(0x1au, a);
  EXPECT_EQ(0x2bul, wide);
}

// Ranges of 33, 49 and 65 members: every member is taken, the values just
// outside the range are not.  The formats cover the bare set of a string
// scan, a set with a width, a suppressed one and the wide forms.
TEST(ScanEdges, RangesAcrossBitmapWords) {
  struct Range {
    char first;
    char last;
  };
  const Range ranges[] = {{'!', 'A'}, {'0', '`'}, {' ', '`'}, {'A', 'a'}, {'?', '_'}};
  for (const Range &range : ranges) {
    const int members = range.last - range.first + 1;
    std::string all;
    for (int c = range.first; c <= range.last; ++c) all += static_cast<char>(c);
    const std::string set = "["s + range.first + "-" + range.last + "]";
    SCOPED_TRACE(set + " of " + std::to_string(members));
    for (const char outside : {static_cast<char>(range.first - 1), static_cast<char>(range.last + 1)}) {
      const std::string input = all + outside + "x";
      for (const std::string &format : {"%" + set + "%n", "%80" + set + "%n", "%*" + set + "%n"}) {
        SCOPED_TRACE(format);
        char dest[128];
        memset(dest, 0x55, sizeof dest);
        int n = -1;
        const bool stores = format[1] != '*';
        const int r = stores ? sscanf_s(input.c_str(), format.c_str(), dest, 128u, &n)
                             : sscanf_s(input.c_str(), format.c_str(), &n);
        EXPECT_EQ(stores ? 1 : 0, r);
        EXPECT_EQ(members, n);
        if (stores) {
          EXPECT_EQ(all, std::string(dest));
        }
      }
      // A field that starts on the value outside matches nothing.
      char dest[8] = "keep";
      EXPECT_EQ(0, sscanf_s((std::string(1, outside) + all).c_str(), ("%" + set).c_str(), dest, 8u));

      const std::wstring wideInput(input.begin(), input.end());
      const std::wstring wideAll(all.begin(), all.end());
      const std::wstring wideSet(set.begin(), set.end());
      wchar_t wide[128];
      int n = -1;
      EXPECT_EQ(1, swscanf_s(wideInput.c_str(), (L"%l" + wideSet + L"%n").c_str(), wide, 128u, &n));
      EXPECT_EQ(members, n);
      EXPECT_EQ(wideAll, std::wstring(wide));
      char narrow[128];
      n = -1;
      EXPECT_EQ(1, swscanf_s(wideInput.c_str(), (L"%" + wideSet + L"%n").c_str(), narrow, 128u, &n));
      EXPECT_EQ(members, n);
      EXPECT_EQ(all, std::string(narrow));
    }
  }
}

// A set that ends with the input, then %n: the count is every character
// read, the end of input not included, and the set's value is stored.
TEST(ScanEdges, SetAtTheEndOfInputThenCount) {
  struct Case {
    const char *format;
    int result;
    int count;
    const char *stored;
  };
  const Case cases[] = {
      {"%[a-z]%n", 1, 5, "abcde"},  {"%5[a-z]%n", 1, 5, "abcde"}, {"%9[a-z]%n", 1, 5, "abcde"},
      {"%3[a-z]%n", 1, 3, "abc"},   {"%*[a-z]%n", 0, 5, nullptr}, {"%*9[a-z]%n", 0, 5, nullptr},
      {"%[^,]%n", 1, 5, "abcde"},   {"%9[^,]%n", 1, 5, "abcde"},  {"x%*[^,]%n", 0, -1, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    const bool stores = c.stored != nullptr;
    char dest[16] = {};
    int n = -1;
    const int r = stores ? sscanf_s("abcde", c.format, dest, 16u, &n) : sscanf_s("abcde", c.format, &n);
    EXPECT_EQ(c.result, r);
    EXPECT_EQ(c.count, n);
    if (stores) {
      EXPECT_STREQ(c.stored, dest);
    }

    // The engine leaves the characters after the field unread.
    NarrowInput in("abcde");
    char engineDest[16] = {};
    int en = -1;
    const int er = stores ? in.Scan(c.format, engineDest, 16u, &en) : in.Scan(c.format, &en);
    EXPECT_EQ(r, er);
    EXPECT_EQ(n, en);
    if (c.count >= 0) {
      EXPECT_EQ(std::string("abcde").substr(static_cast<size_t>(c.count)), in.Rest());
    }

    // Wide, into wchar_t and into char destinations.
    std::wstring wideFormat(c.format, c.format + strlen(c.format));
    wchar_t wide[16] = {};
    char narrow[16] = {};
    int wn = -1;
    if (stores) {
      std::wstring wideTyped = wideFormat;
      wideTyped.insert(wideTyped.find(L'['), L"l");
      EXPECT_EQ(r, swscanf_s(L"abcde", wideTyped.c_str(), wide, 16u, &wn));
      EXPECT_EQ(n, wn);
      EXPECT_EQ(std::wstring(c.stored, c.stored + strlen(c.stored)), std::wstring(wide));
      wn = -1;
      EXPECT_EQ(r, swscanf_s(L"abcde", wideFormat.c_str(), narrow, 16u, &wn));
      EXPECT_EQ(n, wn);
      EXPECT_STREQ(c.stored, narrow);
    } else {
      EXPECT_EQ(r, swscanf_s(L"abcde", wideFormat.c_str(), &wn));
      EXPECT_EQ(n, wn);
    }
  }
}

// A one-byte charset: wide units become their ISO 8859-1 bytes, units it
// cannot hold are dropped, and the size counts bytes.
TEST(ScanEdges, WideIntoCharUnderAOneByteCharset) {
  REQUIRE_LOCALE("de_DE.ISO-8859-1");
  ASSERT_NE(setlocale(LC_ALL, "de_DE.ISO-8859-1"), nullptr);
  // The charset's converter is a loadable module of the C library, which an
  // emulated target may not find.
  char probe[MB_LEN_MAX];
  mbstate_t state{};
  if (wcrtomb(probe, L'\u00fc', &state) != 1) {
    setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no ISO 8859-1 converter for this target";
  }
  struct Case {
    const wchar_t *input;
    const wchar_t *format;
    unsigned size;
    int result;
    std::string_view stored;  // terminator included where one is written
  };
  const Case cases[] = {
      {L"gr\u00fc\u00dfe x", L"%s", 8, 1, "gr\xfc\xdf" "e\0"sv},
      {L"\u00e4\u20ac\u00f6 x", L"%s", 8, 1, "\xe4\xf6\0"sv},  // no euro sign in 8859-1
      {L"\u00e9\u00e8z", L"%2c", 8, 1, "\xe9\xe8"sv},
      {L"\u00e9\u00e8z", L"%[\u00e8-\u00e9]", 8, 1, "\xe9\xe8\0"sv},
      {L"\u00e9\u00e8z", L"%2[\u00e8-\u00e9]", 8, 1, "\xe9\xe8\0"sv},
      {L"\u00fc\u00fc\u00fc x", L"%s", 3, 0, "\0\xfc"sv},  // two bytes stored, the third does not fit
      {L"ab\u00ff x", L"%s", 4, 1, "ab\xff\0"sv},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    test::Guarded<char> dest(c.size);
    EXPECT_EQ(c.result, swscanf_s(c.input, c.format, dest.data(), c.size));
    EXPECT_TRUE(dest.OnlyChanged(0, c.stored.size()));
    EXPECT_EQ(c.stored, std::string_view(dest.data(), c.stored.size()));
  }
  setlocale(LC_ALL, "C");
}

// A directive whose conversion character is below the space is no
// conversion: it matches that character itself, and anything else is a
// format error.
TEST(ScanEdges, DirectiveCharactersBelowTheSpace) {
  struct Case {
    const char *input;
    const char *format;
    int result;
    int value;
  };
  const Case cases[] = {
      {"\x01" "5", "%\x01%d", 1, 5},  {"\x1f" "7", "%\x1f%d", 1, 7},
      {"x5", "%\x01%d", -1, -7},      {"\x02" "5", "%\x01%d", -1, -7}, {"5\x01" "6", "%d%\x01%d", 2, 6},
      {"5\x02" "6", "%d%\x01%d", -1, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    int first = -7, second = -7;
    const bool two = strstr(c.format, "%d%") != nullptr;
    const int r = two ? sscanf_s(c.input, c.format, &first, &second) : sscanf_s(c.input, c.format, &first);
    EXPECT_EQ(c.result, r);
    EXPECT_EQ(c.value, two ? (r == 2 ? second : first) : first);

    std::wstring wideInput(c.input, c.input + strlen(c.input));
    std::wstring wideFormat(c.format, c.format + strlen(c.format));
    int wfirst = -7, wsecond = -7;
    const int wr = two ? swscanf_s(wideInput.c_str(), wideFormat.c_str(), &wfirst, &wsecond)
                       : swscanf_s(wideInput.c_str(), wideFormat.c_str(), &wfirst);
    EXPECT_EQ(r, wr);
    EXPECT_EQ(first, wfirst);
    EXPECT_EQ(second, wsecond);
  }
}

}  // namespace

namespace {

// Sets the format ends inside: nothing is read past the format's
// terminator (each format sits in a block of its own size, where the
// sanitizer builds see any byte beyond), and the field fails with its
// destination emptied.
TEST(ScanEdges, SetsCutByTheEndOfTheFormat) {
  for (const char *text : {"%[", "%[^", "%[^x", "%[^]", "%5[", "%5[^", "%31[^=", "%[a-", "x%[^"}) {
    SCOPED_TRACE(text);
    const size_t n = strlen(text) + 1;
    std::unique_ptr<char[]> format(new char[n]);
    memcpy(format.get(), text, n);
    char dest[8] = "keep";
    const int r = sscanf_s("xyz", format.get(), dest, 8u);
    EXPECT_EQ(0, r);
    EXPECT_EQ('\0', dest[0]);
  }
}

}  // namespace
