// Character and string conversions of the narrow engine, and wide text
// turned into multibyte output with wctomb.
#include <string>

#include "output/output_support.h"

namespace {

using test::Narrow;

TEST(Chars, NarrowAndWideArguments) {
  EXPECT_OUT(Narrow("%c", 'A'), 1, "A");
  EXPECT_OUT(Narrow("%c", 'A' + 256), 1, "A");  // the low 8 bits
  EXPECT_OUT(Narrow("%hc", 'A'), 1, "A");
  EXPECT_OUT(Narrow("%hC", 'A' + 256), 1, "A");
  EXPECT_OUT(Narrow("%lc|%d", L'A', 9), 3, "A|9");
  EXPECT_OUT(Narrow("%wc", L'A'), 1, "A");
  EXPECT_OUT(Narrow("%C", L'A'), 1, "A");
  EXPECT_OUT(Narrow("%lC", L'A'), 1, "A");
  EXPECT_OUT(Narrow("%.5c", 'x'), 1, "x");  // a precision has no effect
  EXPECT_OUT(Narrow("%05c", 'x'), 5, "    x");
  EXPECT_OUT(Narrow("%-3c|", 'x'), 4, "x  |");
  EXPECT_OUT(Narrow("%+ #c", 'x'), 1, "x");
}

TEST(Chars, NulIsWrittenAndCounted) {
  const auto out = Narrow("a%cb", 0);
  EXPECT_EQ(out.result, 3);
  EXPECT_EQ(out.text, std::string("a\0b", 3));
  EXPECT_TRUE(out.guards_ok);
  const auto wide = Narrow("a%lcb", 0);
  EXPECT_EQ(wide.result, 3);
  EXPECT_EQ(wide.text, std::string("a\0b", 3));
}

TEST(Strings, LengthPrecisionAndNull) {
  const char *null = nullptr;
  EXPECT_OUT(Narrow("%s", "abc"), 3, "abc");
  EXPECT_OUT(Narrow("%s", ""), 0, "");
  EXPECT_OUT(Narrow("%s", null), 6, "(null)");
  EXPECT_OUT(Narrow("%.3s", null), 3, "(nu");
  EXPECT_OUT(Narrow("%8s", null), 8, "  (null)");
  EXPECT_OUT(Narrow("%ls", null), 6, "(null)");
  EXPECT_OUT(Narrow("%.2ls", null), 2, "(n");
  EXPECT_OUT(Narrow("%05s", "ab"), 5, "   ab");
  EXPECT_OUT(Narrow("%-5s|", "ab"), 6, "ab   |");
  EXPECT_OUT(Narrow("%.0s|", "ab"), 1, "|");
  EXPECT_OUT(Narrow("%.*s|", -1, "ab"), 3, "ab|");
  EXPECT_OUT(Narrow("%.10s|", "ab"), 3, "ab|");
  EXPECT_OUT(Narrow("%3.1s|", "ab"), 4, "  a|");
  const std::string longer(300, 'q');
  EXPECT_OUT(Narrow(512, "%s", longer.c_str()), 300, longer);
  EXPECT_OUT(Narrow(512, "%-310s|", longer.c_str()), 311, longer + "          |");
}

TEST(Strings, ArgumentInsideTheDestination) {
  // Undefined for the caller, but it must stay inside the buffer and not
  // trip the sanitizers.
  test::Guarded<char> buf(64);
  char *d = buf.data();
  memcpy(d, "abcdefghijklmnopqrstuvwxyz", 27);
  EXPECT_EQ(test::NarrowEngine(d, 64, "%s", d), 26);
  EXPECT_STREQ(d, "abcdefghijklmnopqrstuvwxyz");
  memcpy(d, "abcdefghijklmnopqrstuvwxyz", 27);
  EXPECT_EQ(test::NarrowEngine(d, 64, "%.20s", d + 2), 20);
  EXPECT_STREQ(d, "cdefghijklmnopqrstuv");
  EXPECT_TRUE(buf.OnlyChanged(0, 64));
}

TEST(Strings, PrecisionNeverReadsPastItsLimit) {
  test::PageEnd page(64);
  const char *abc = page.Place("abcdef", 6);  // no NUL: the next byte faults
  EXPECT_OUT(Narrow("%.2s", abc), 2, "ab");
  EXPECT_OUT(Narrow("%.6s", abc), 6, "abcdef");
  EXPECT_OUT(Narrow("%.0s", page.Tail<char>(0)), 0, "");
  const wchar_t *wide = page.Place(L"abcdef", 6);
  EXPECT_OUT(Narrow("%.6ls", wide), 6, "abcdef");
  EXPECT_OUT(Narrow("%.0ls", page.Tail<wchar_t>(0)), 0, "");
}

// Which of the character and string directives take a wide argument.
struct KindCase {
  const char *format;
  bool wide;
};

const KindCase kKinds[] = {
    {"%c", false}, {"%hc", false}, {"%lc", true}, {"%wc", true},  {"%C", true},   {"%hC", false},
    {"%lC", true}, {"%wC", true},  {"%s", false}, {"%hs", false}, {"%ls", true},  {"%ws", true},
    {"%S", true},  {"%hS", false}, {"%lS", true}, {"%wS", true},  {"%hls", true}, {"%lhS", true},
};

TEST(Kinds, NarrowOrWideArgument) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  for (const KindCase &k : kKinds) {
    SCOPED_TRACE(k.format);
    const bool is_string = strchr(k.format, 's') != nullptr || strchr(k.format, 'S') != nullptr;
    if (is_string) {
      EXPECT_OUT(Narrow(k.format, k.wide ? static_cast<const void *>(L"xy")
                                         : static_cast<const void *>("xy")),
                 2, "xy");
    } else {
      // A narrow reading keeps 8 bits, a wide one converts the whole value.
      if (k.wide) {
        EXPECT_OUT(Narrow(k.format, 0xE9), 2, "\xc3\xa9");
      } else {
        EXPECT_OUT(Narrow(k.format, 'x' + 0x100), 1, "x");
      }
    }
  }
}

TEST(WideText, MultibyteInUtf8) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_OUT(Narrow("%ls", L"\u00e9\u20ac"), 5, "\xc3\xa9\xe2\x82\xac");
  // Padding counts wide characters, not the bytes they become.
  EXPECT_OUT(Narrow("%5ls|", L"\u00e9\u20ac"), 9, "   \xc3\xa9\xe2\x82\xac|");
  EXPECT_OUT(Narrow("%-3lc|", L'\u00e9'), 5, "\xc3\xa9  |");
  EXPECT_OUT(Narrow("%C", 0x1F600), 4, "\xf0\x9f\x98\x80");
  // A character that has no multibyte form is a conversion error.
  EXPECT_OUT(Narrow("ab%lc", 0xD800), -1, "");
  EXPECT_OUT(Narrow("ab%ls", L"x\xD800"), -1, "");
  // Cut inside a multibyte sequence: the bytes that fit stay, the NUL
  // replaces the last one.
  EXPECT_OUT(Narrow(4, "a%ls", L"\u20ac"), -2, "a\xe2\x82");
  EXPECT_OUT(Narrow(3, "a%ls", L"\u20ac"), -2, "a\xe2");
  // The error is found after the room ran out: a truncation.
  EXPECT_OUT(Narrow(3, "abc%lc", 0xD800), -2, "ab");
}

TEST(WideText, CLocale) {
  test::ScopedLocale c("C");
  ASSERT_TRUE(c.ok());
  EXPECT_OUT(Narrow("%ls|%C", L"ascii", L'z'), 7, "ascii|z");
  EXPECT_OUT(Narrow("ab%ls", L"\u00e9"), -1, "");
  EXPECT_OUT(Narrow("ab%lc", 0x100), -1, "");
}

TEST(WideText, LongStringsCountAsNothingAboveTheLimit) {
  // Not building a 2^29-unit string: a precision of 0 does not look at all,
  // and a short string with a precision beyond it stops at its zero unit.
  EXPECT_OUT(Narrow("%.0ls|", reinterpret_cast<const wchar_t *>(1)), 1, "|");
  EXPECT_OUT(Narrow("%.100ls|", L"ab"), 3, "ab|");
}

}  // namespace
