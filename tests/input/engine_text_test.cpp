// %c, %s and %[: sizes, terminators, sets, and the narrow engine's wide
// destinations.
#include "engine_support.h"
#include "support/guarded.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cstdint>
#include <string_view>

namespace {

using namespace std::literals;
using test::NarrowInput;

struct TextCase {
  const char *format;
  std::string_view input;
  unsigned size;
  int result;
  std::string_view written;  // the destination's first bytes after the call
  const char *rest;
};

// `written` empty: the destination is untouched.
const TextCase kTextCases[] = {
    {"%s", "abc def", 4, 1, "abc\0"sv, " def"},
    {"%s", "  abc", 4, 1, "abc\0"sv, ""},
    {"%s", "abcd", 4, 0, "\0bc"sv, ""},  // too long: emptied, the 'd' consumed
    {"%s", "abcde", 4, 0, "\0bc"sv, "e"},
    {"%s", "a", 1, 0, "\0"sv, ""},
    {"%s", "a", 2, 1, "a\0"sv, ""},
    {"%s", "   ", 4, -1, ""sv, ""},
    {"%s", "", 4, -1, ""sv, ""},
    {"%s", "abc", 0, 0, ""sv, "abc"},  // size 0 is refused before anything is read
    {"%3s", "abcdef", 4, 1, "abc\0"sv, "def"},
    {"%4s", "abcdef", 4, 0, "\0bc"sv, "ef"},
    {"%s", "a\x80\xff\xa0 b", 8, 1, "a\x80\xff\xa0\0"sv, " b"},  // only the six bytes end a field
    {"%s", "ab\x0b", 8, 1, "ab\0"sv, "\x0b"},
    {"%c", "xy", 1, 1, "x"sv, "y"},  // never a terminator
    {"%c", " x", 1, 1, " "sv, "x"},  // no white space skipped
    {"%c", "", 1, -1, ""sv, ""},
    {"%5c", "ab", 5, 1, "ab"sv, ""},
    {"%5c", "abcde", 5, 1, "abcde"sv, ""},
    {"%5c", "abcde", 3, 0, "\0bc"sv, "e"},  // the 'd' that did not fit is consumed
    {"%3c", "a\0b"sv, 3, 1, "a\0b"sv, ""},
    {"%c", "x", 0, 0, ""sv, "x"},
    // Sets.
    {"%[abc]", "xyz", 10, 0, ""sv, "xyz"},
    {"%[abc]", "abcabx", 10, 1, "abcab\0"sv, "x"},
    {"%[abc]", "abc", 4, 1, "abc\0"sv, ""},
    {"%[abc]", "abc", 3, 0, "\0b"sv, ""},
    {"%[abc]", " a", 4, 0, ""sv, " a"},  // no white space skipped
    {"%[^,]", "ab,c", 10, 1, "ab\0"sv, ",c"},
    {"%[^,]", ",c", 10, 0, ""sv, ",c"},
    {"%[]a]", "]a]b", 10, 1, "]a]\0"sv, "b"},
    {"%[^]a]", "xy]a", 10, 1, "xy\0"sv, "]a"},
    {"%[a-]", "a-b", 10, 1, "a-\0"sv, "b"},
    {"%[-a]", "-a-b", 10, 1, "-a-\0"sv, "b"},
    {"%[z-a]", "z-ab", 10, 1, "z-a\0"sv, "b"},
    {"%[z-a]", "y", 10, 0, ""sv, "y"},
    {"%[a-c-e]", "abc-ed", 10, 1, "abc-e\0"sv, "d"},
    {"%[a-c-e]", "d", 10, 0, ""sv, "d"},
    {"%[a-a]", "aab", 10, 1, "aa\0"sv, "b"},
    {"%[0-9a-f]", "09afg", 10, 1, "09af\0"sv, "g"},
    {"%[\x80-\xff]", "\x90\xfe" "A", 10, 1, "\x90\xfe\0"sv, "A"},
    {"%[^", "abc", 8, 0, "\0"sv, "abc"},  // never closed: emptied
    {"%[abc", "abc", 8, 0, "\0"sv, "abc"},
    {"%[a-", "abc", 8, 0, "\0"sv, "abc"},
    {"%[]", "]", 8, 0, "\0"sv, "]"},
    {"%[^]", "]", 8, 0, "\0"sv, "]"},
    {"%{abc}", "abc", 8, 0, ""sv, "abc"},  // '{' spells no set
    {"%2[a-z]", "abcd", 10, 1, "ab\0"sv, "cd"},
    {"%[a-z]", "", 10, -1, ""sv, ""},
};

TEST(ScanText, SizesAndSets) {
  for (const TextCase &c : kTextCases) {
    SCOPED_TRACE(testing::Message() << "format \"" << c.format << "\" input \"" << c.input
                                    << "\" size " << c.size);
    test::Guarded<char> dest(16);
    NarrowInput in{std::string(c.input)};
    EXPECT_EQ(c.result, in.Scan(c.format, dest.data(), c.size));
    EXPECT_TRUE(dest.OnlyChanged(0, c.written.size()));
    EXPECT_EQ(c.written, std::string_view(dest.data(), c.written.size()));
    EXPECT_EQ(c.rest, in.Rest());
  }
}

TEST(ScanText, SizeLimits) {
  struct Case {
    const char *format;
    unsigned size;
    int result;
  };
  const Case cases[] = {{"%s", SIZE_LIMIT, 1},      {"%s", SIZE_LIMIT + 1u, 0},
                        {"%c", SIZE_LIMIT, 1},      {"%c", SIZE_LIMIT + 1u, 0},
                        {"%[a-z]", SIZE_LIMIT, 1},  {"%[a-z]", 0xFFFFFFFFu, 0},
                        {"%ls", WIDE_SIZE_LIMIT, 1}, {"%ls", WIDE_SIZE_LIMIT + 1u, 0},
                        {"%S", WIDE_SIZE_LIMIT + 1u, 0}, {"%hS", WIDE_SIZE_LIMIT + 1u, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " size " << c.size);
    test::Guarded<wchar_t> dest(4);
    NarrowInput in("ab");
    EXPECT_EQ(c.result, in.Scan(c.format, dest.data(), c.size));
    if (c.result == 0) {
      EXPECT_TRUE(dest.Unchanged());
    }
  }
}

TEST(ScanText, EmbeddedNulInANegatedSet) {
  test::Guarded<char> dest(8);
  NarrowInput in(std::string("a\0b,", 4));
  EXPECT_EQ(1, in.Scan("%[^,]", dest.data(), 8u));
  EXPECT_TRUE(dest.OnlyChanged(0, 4));
  EXPECT_EQ("a\0b\0"sv, std::string_view(dest.data(), 4));
  NarrowInput plain(std::string("\0", 1));
  EXPECT_EQ(0, plain.Scan("%[a-z]", dest.data(), 8u));  // NUL is in no plain set
}

// Suppressed text conversions take no argument, must still accept something.
TEST(ScanText, Suppressed) {
  int n = -7;
  {
    NarrowInput in("xyz");
    EXPECT_EQ(0, in.Scan("%*[abc]%n", &n));
    EXPECT_EQ(-7, n);
    EXPECT_EQ("xyz", in.Rest());
  }
  {
    NarrowInput in("abx");
    EXPECT_EQ(0, in.Scan("%*[abc]%n", &n));
    EXPECT_EQ(2, n);
    EXPECT_EQ("x", in.Rest());
  }
  {
    test::Guarded<char> dest(4);
    NarrowInput in("skip thi");
    EXPECT_EQ(1, in.Scan("%*s %s", dest.data(), 4u));
    EXPECT_EQ("thi"sv, std::string_view(dest.data(), 3));
  }
  {
    NarrowInput in("abcdef");
    EXPECT_EQ(0, in.Scan("%*4c%n", &n));
    EXPECT_EQ(4, n);
  }
  {
    NarrowInput in("");
    EXPECT_EQ(-1, in.Scan("%*c"));
  }
  {
    NarrowInput in("abc");
    EXPECT_EQ(0, in.Scan("%*[abc"));  // unclosed, suppressed: nothing to empty
  }
}

TEST(ScanText, NullDestination) {
  NarrowInput in("abc ");
  EXPECT_EQ(-2, in.Scan("%s", nullptr, 4u));
  EXPECT_EQ("abc ", in.Rest());  // the pushed-back first character stays unread
}

TEST(ScanText, SeveralFields) {
  test::Guarded<char> a(8), b(8);
  int v = 0;
  NarrowInput in("key=val 42;");
  EXPECT_EQ(3, in.Scan("%[^=]=%s %d;", a.data(), 8u, b.data(), 8u, &v));
  EXPECT_EQ("key\0"sv, std::string_view(a.data(), 4));
  EXPECT_EQ("val\0"sv, std::string_view(b.data(), 4));
  EXPECT_EQ(42, v);
}

// Restores the C locale when a test changed it.
class LocaleTest : public testing::Test {
 protected:
  void TearDown() override { setlocale(LC_ALL, "C"); }
  static bool UseUtf8() { return setlocale(LC_ALL, "C.UTF-8") != nullptr; }
};

// The narrow engine turns multibyte input into wchar_t destinations.
TEST_F(LocaleTest, MultibyteIntoWideDestinations) {
  if (!UseUtf8()) GTEST_SKIP() << "no C.UTF-8 locale";
  {
    test::Guarded<wchar_t> dest(4);
    NarrowInput in("\xc3\xa9x");
    EXPECT_EQ(1, in.Scan("%lc", dest.data(), 1u));
    EXPECT_TRUE(dest.OnlyChanged(0, 1));
    EXPECT_EQ(L'\u00e9', dest.data()[0]);
    EXPECT_EQ("x", in.Rest());
  }
  {
    test::Guarded<wchar_t> dest(4);
    NarrowInput in("a\xe2\x82\xac" "b c");
    EXPECT_EQ(1, in.Scan("%ls", dest.data(), 4u));
    EXPECT_TRUE(dest.OnlyChanged(0, 4));
    EXPECT_EQ(std::wstring(L"a\u20acb"), std::wstring(dest.data()));
  }
  {
    // Cut short by the end of input: '?', and the reads past the end are no
    // characters for %n.
    test::Guarded<wchar_t> dest(4);
    int n = -7;
    NarrowInput in("\xc3");
    EXPECT_EQ(1, in.Scan("%lc%n", dest.data(), 1u, &n));
    EXPECT_TRUE(dest.OnlyChanged(0, 1));
    EXPECT_EQ(L'?', dest.data()[0]);
    EXPECT_EQ(1, n);
  }
  {
    test::Guarded<wchar_t> dest(4);
    NarrowInput in("\xff" "a");  // never a valid lead byte: five more bytes tried
    EXPECT_EQ(1, in.Scan("%C", dest.data(), 1u));
    EXPECT_EQ(L'?', dest.data()[0]);
  }
}

// The conversion state belongs to the scan: a character the caller left
// unfinished in the C library's hidden mbtowc state does not leak into it.
TEST_F(LocaleTest, HiddenMbtowcStateIsNotUsed) {
  if (!UseUtf8()) GTEST_SKIP() << "no C.UTF-8 locale";
  wchar_t ignored;
  struct Case {
    const char *format;
    const char *input;
    unsigned size;
    const wchar_t *expected;
  } const cases[] = {
      {"%lc", "a", 1u, L"a"},
      {"%ls", "ab", 3u, L"ab"},
      {"%l[a-z\xc3\xa9]", "\xc3\xa9z", 3u, L"\u00e9z"},
  };
  for (const Case &c : cases) {
    (void)mbtowc(&ignored, "\xc3", 1);  // a lead byte without its continuation
    wchar_t dest[4] = {L'#', L'#', L'#', L'#'};
    NarrowInput in(c.input);
    EXPECT_EQ(1, in.Scan(c.format, dest, c.size)) << c.format;
    EXPECT_EQ(0, wmemcmp(dest, c.expected, wcslen(c.expected))) << c.format;
  }
  (void)mbtowc(nullptr, nullptr, 0);
}

TEST_F(LocaleTest, MultibyteInTheCLocale) {
  setlocale(LC_ALL, "C");
  test::Guarded<wchar_t> dest(4);
  NarrowInput in("\xc3\xa9");
  EXPECT_EQ(1, in.Scan("%2lc", dest.data(), 2u));
  EXPECT_TRUE(dest.OnlyChanged(0, 2));
  EXPECT_EQ(L'?', dest.data()[0]);
  EXPECT_EQ(L'?', dest.data()[1]);
}

TEST(ScanText, WideDestinationsSizes) {
  {
    test::Guarded<wchar_t> dest(4);
    NarrowInput in("a");
    EXPECT_EQ(1, in.Scan("%ls", dest.data(), 2u));
    EXPECT_TRUE(dest.OnlyChanged(0, 2));
    EXPECT_EQ(L'a', dest.data()[0]);
    EXPECT_EQ(L'\0', dest.data()[1]);
  }
  {
    test::Guarded<wchar_t> dest(4);
    NarrowInput in("ab");
    EXPECT_EQ(0, in.Scan("%S", dest.data(), 2u));
    EXPECT_TRUE(dest.OnlyChanged(0, 1));
    EXPECT_EQ(L'\0', dest.data()[0]);
  }
  {
    test::Guarded<wchar_t> dest(4);
    NarrowInput in("ab]");
    EXPECT_EQ(1, in.Scan("%l[ab]", dest.data(), 4u));
    EXPECT_EQ(std::wstring(L"ab"), std::wstring(dest.data()));
  }
  {
    test::Guarded<wchar_t> dest(4);
    NarrowInput in("ab");
    EXPECT_EQ(0, in.Scan("%l[ab", dest.data(), 4u));  // unclosed: one zero wchar_t
    EXPECT_TRUE(dest.OnlyChanged(0, 1));
    EXPECT_EQ(L'\0', dest.data()[0]);
  }
}

}  // namespace
