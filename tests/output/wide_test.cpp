// The wide engine: its classification of format units, which character and
// string arguments are narrow, and narrow text converted with mbtowc.
#include <cwchar>
#include <string>

#include "output/output_support.h"

namespace {

using test::Wide;

std::wstring Widen(const std::string &s) { return std::wstring(s.begin(), s.end()); }

TEST(WideGrammar, SameTransitionsAsNarrow) {
  // Every format of the narrow grammar gives the same result, as wide text.
  const char *const formats[] = {"%5-3d|", "%*-*d|", "%hhd",  "%Iq", "%I",   "%I32d", "%5%",
                                 "%.ld",   "%l5d",   "%%",    "%.",  "%n",   "%a",    "%y",
                                 "%-05d|", "%#.5o",  "%+.0d", "%#x", "%.3d", "%lld",  "%5*d"};
  for (const char *f : formats) {
    SCOPED_TRACE(f);
    const auto narrow = test::Narrow(f, 5, 3, 0x1ff, 7);
    const std::wstring wf = Widen(f);
    const auto wide = Wide(wf.c_str(), 5, 3, 0x1ff, 7);
    EXPECT_EQ(wide.result, narrow.result);
    EXPECT_EQ(wide.text, Widen(narrow.text));
    EXPECT_TRUE(wide.guards_ok);
  }
}

TEST(WideGrammar, UnitsAboveTheAsciiRange) {
  // Outside a directive they are copied as they stand; inside one, none of
  // them is a class of its own, even when its low byte is.
  const wchar_t lit[] = {L'[', 0x7f, 0x100 + L'd', 0x1F600, static_cast<wchar_t>(-1), L']', 0};
  EXPECT_OUT(Wide(lit), 6, std::wstring(lit));
  for (wchar_t unit :
       {wchar_t{0x7f}, wchar_t{0x100 + L'd'}, wchar_t{0x100 + L'%'}, wchar_t{0x1000 + L'5'},
        static_cast<wchar_t>(-1), static_cast<wchar_t>(0x80000000u + L'd')}) {
    const wchar_t format[] = {L'a', L'%', unit, L'd', 0};
    SCOPED_TRACE(static_cast<unsigned>(unit));
    EXPECT_OUT(Wide(format, 5), -1, L"");
  }
}

TEST(WideOutput, Basics) {
  const char *null = nullptr;
  EXPECT_OUT(Wide(L"%d|%s|%ls", 42, "ab", L"cd"), 8, L"42|ab|cd");
  EXPECT_OUT(Wide(L"%p", static_cast<void *>(nullptr)), 5, L"(nil)");
  EXPECT_OUT(Wide(L"%010p", reinterpret_cast<void *>(0x1234)), 10, L"0x00001234");
  EXPECT_OUT(Wide(L"%#x|%#X", 255, 255), 9, L"0xff|0XFF");
  EXPECT_OUT(Wide(L"%+05d|% d", 42, 7), 8, L"+0042| 7");
  EXPECT_OUT(Wide(L"%.2f", 2.5), 4, L"2.50");
  EXPECT_OUT(Wide(L"%-8.3e|", 2.5), 10, L"2.500e+00|");
  EXPECT_OUT(Wide(L"%Lf", 2.5L), 8, L"2.500000");
  EXPECT_OUT(Wide(L"%5s|", "ab"), 6, L"   ab|");
  EXPECT_OUT(Wide(L"%-5ls|", L"ab"), 6, L"ab   |");
  EXPECT_OUT(Wide(L"%s|%ls", null, static_cast<const wchar_t *>(nullptr)), 13, L"(null)|(null)");
  EXPECT_OUT(Wide(L"%.3s", null), 3, L"(nu");
  EXPECT_OUT(Wide(L"%c|%C|%hc", L'x', 'y', 'z'), 5, L"x|y|z");
  EXPECT_OUT(Wide(3, L"abc"), -2, L"ab");
  EXPECT_OUT(Wide(3, L"a%d", 123), -2, L"a1");
  EXPECT_OUT(Wide(3, L"a%ls", L"bcd"), -2, L"ab");
  EXPECT_OUT(Wide(3, L"a%s", "bcd"), -2, L"ab");
  EXPECT_OUT(Wide(3, L"a%f", 1.0), -2, L"a1");
  EXPECT_OUT(Wide(L"ab%y"), -1, L"");
  EXPECT_OUT(Wide(3, L"abc%y"), -2, L"ab");
  const std::wstring longer(40, L'w');
  EXPECT_OUT(Wide(L"%ls", longer.c_str()), 40, longer);
}

TEST(WideOutput, ZeroCharacters) {
  // A wide zero is copied and counted; a narrow one has no conversion.
  const auto out = Wide(L"a%cb", 0);
  EXPECT_EQ(out.result, 3);
  EXPECT_EQ(out.text, std::wstring(L"a\0b", 3));
  EXPECT_OUT(Wide(L"ab%hc", 0), -1, L"");
  EXPECT_OUT(Wide(L"ab%C", 0), -1, L"");
}

struct KindCase {
  const char *format;
  bool wide;
};

// Which directives of the wide engine take a wide argument.
const KindCase kKinds[] = {
    {"%c", true},  {"%lc", true},  {"%wc", true},  {"%hc", false}, {"%C", false},   {"%lC", true},
    {"%wC", true}, {"%hC", false}, {"%s", false},  {"%hs", false}, {"%ws", false},  {"%ls", true},
    {"%S", false}, {"%hS", false}, {"%wS", false}, {"%lS", true},  {"%hls", false}, {"%lhs", false},
};

TEST(WideKinds, NarrowOrWideArgument) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  static const char narrow_xy[8] = "xy";  // read as wide it is one odd unit
  for (const KindCase &k : kKinds) {
    SCOPED_TRACE(k.format);
    const std::wstring f = Widen(k.format);
    const bool is_string = f.back() == L's' || f.back() == L'S';
    if (is_string) {
      const void *arg = k.wide ? static_cast<const void *>(L"xy") : narrow_xy;
      EXPECT_OUT(Wide(f.c_str(), arg), 2, L"xy");
    } else if (k.wide) {
      EXPECT_OUT(Wide(f.c_str(), 0xE9), 1, L"\u00e9");  // narrow: a lone 0xE9 byte fails
    } else {
      EXPECT_OUT(Wide(f.c_str(), 'x' + 0x100), 1, L"x");
    }
  }
}

TEST(WideMbtowc, Utf8Texts) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_OUT(Wide(L"%s", "\xc3\xa9\xe2\x82\xac"), 2, L"\u00e9\u20ac");
  // Padding counts bytes of a narrow text: three spaces and one character.
  EXPECT_OUT(Wide(L"%5hs|", "\xc3\xa9"), 5, L"   \u00e9|");
  EXPECT_OUT(Wide(L"%-5s|", "\xc3\xa9"), 5, L"\u00e9   |");
  EXPECT_OUT(Wide(L"ab%s", "\xff"), -1, L"");
  EXPECT_OUT(Wide(L"ab%s", "x\xc3"), -1, L"");
  // The precision ends the text; a character it cuts is a conversion error.
  EXPECT_OUT(Wide(L"%.2s", "\xc3\xa9"), 1, L"\u00e9");
  EXPECT_OUT(Wide(L"ab%.1s", "\xc3\xa9"), -1, L"");
  EXPECT_OUT(Wide(L"ab%.3s", "\xe2\x82\xac"), 3, L"ab\u20ac");
  EXPECT_OUT(Wide(L"ab%.2s", "\xe2\x82\xac"), -1, L"");
  EXPECT_OUT(Wide(2, L"a%s", "\xc3\xa9"), -2, L"a");
}

TEST(WideMbtowc, CutCharacterDoesNotSpoilTheNextCall) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  // The bytes of a character cut by the precision are not kept for later.
  for (int round = 0; round < 2; ++round) {
    EXPECT_OUT(Wide(L"%.1s", "\xc3\xa9"), -1, L"");
    EXPECT_OUT(Wide(L"%s", "\xa9x"), -1, L"");
    EXPECT_OUT(Wide(L"%s", "ab"), 2, L"ab");
  }
}

TEST(WideMbtowc, StoredCharacterAloneIsConverted) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  // "%c" leaves the bytes A9 A9 00 00 in the work buffer; "%hc" then stores
  // 0xC3 over the first one.  Only that byte is the character: 0xC3 alone
  // is an incomplete sequence, never the 'é' that C3 A9 would make.
  EXPECT_OUT(Wide(L"%c%hc", 0xA9A9, 0xC3), -1, L"");
  EXPECT_OUT(Wide(L"%c%C", 0xA9A9, 0xC3), -1, L"");
  EXPECT_OUT(Wide(L"%c%hc", 0xA9A9, 'x'), 2, L"\xA9A9x");
}

TEST(WideMbtowc, NoReadPastTheEndOfTheText) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  test::PageEnd page(64);
  // Each text ends right before an inaccessible page; MB_CUR_MAX bytes from
  // its last character would cross it.
  const char *terminated = page.Place("ab\xc3\xa9", 5);
  EXPECT_OUT(Wide(L"%s", terminated), 3, L"ab\u00e9");
  const char *counted = page.Place("ab\xe2\x82\xac", 5);
  EXPECT_OUT(Wide(L"%.5s", counted), 3, L"ab\u20ac");
  EXPECT_OUT(Wide(L"%.4s|", counted), -1, L"");
  const char *lone = page.Place("\xe2", 1);
  EXPECT_OUT(Wide(L"%.1s|", lone), -1, L"");
  const char *ascii = page.Place("xyz", 3);
  EXPECT_OUT(Wide(L"%.3s|", ascii), 4, L"xyz|");
}

TEST(WideMbtowc, CLocale) {
  test::ScopedLocale c("C");
  ASSERT_TRUE(c.ok());
  EXPECT_OUT(Wide(L"%s|%.2f", "ascii", 0.5), 10, L"ascii|0.50");
  // Whatever the C library makes of a byte above 0x7f, the engine follows.
  wchar_t expected = 0;
  const int r = mbtowc(&expected, "\xe9", 1);
  const auto out = Wide(L"ab%s", "\xe9");
  EXPECT_TRUE(out.guards_ok);
  if (r == 1) {
    EXPECT_EQ(out.result, 3);
    EXPECT_EQ(out.text, std::wstring(L"ab") + expected);
  } else {
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.text, L"");
  }
}

}  // namespace
