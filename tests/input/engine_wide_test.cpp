// The wide engine's differences: iswspace white space, whole-unit literals,
// narrow destinations through wctomb, the 65536-bit set, wide float text.
#include "engine_support.h"
#include "support/guarded.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace std::literals;
using test::WideInput;

class WideScan : public testing::Test {
 protected:
  void SetUp() override {
    if (setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_F(WideScan, DefaultDestinationsAreNarrow) {
  test::Guarded<char> narrow(8);
  test::Guarded<wchar_t> wide(8);
  {
    WideInput in(L"abc def");
    EXPECT_EQ(2, in.Scan(L"%s %ls", narrow.data(), 8u, wide.data(), 8u));
    EXPECT_TRUE(narrow.OnlyChanged(0, 4));
    EXPECT_EQ("abc\0"sv, std::string_view(narrow.data(), 4));
    EXPECT_TRUE(wide.OnlyChanged(0, 4));
    EXPECT_EQ(L"def"s, std::wstring(wide.data()));
  }
  struct Case {
    const wchar_t *format;
    bool wide;
  };
  const Case cases[] = {{L"%c", false}, {L"%C", true},  {L"%lc", true}, {L"%wc", true},
                        {L"%hC", false}, {L"%S", true}, {L"%ws", true}, {L"%hs", false},
                        {L"%[x]", false}, {L"%l[x]", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    test::Guarded<wchar_t> dest(2);
    WideInput in(L"x");
    EXPECT_EQ(1, in.Scan(c.format, dest.data(), 2u));
    const bool isC = std::wstring_view(c.format).find_first_of(L"cC") != std::wstring_view::npos;
    if (c.wide) {
      EXPECT_TRUE(dest.OnlyChanged(0, isC ? 1 : 2));
      EXPECT_EQ(L'x', dest.data()[0]);
    } else {
      const char *bytes = reinterpret_cast<const char *>(dest.data());
      EXPECT_EQ('x', bytes[0]);
      if (!isC) {
        EXPECT_EQ('\0', bytes[1]);
      }
      // Only bytes were written: the unit's other bytes keep the pattern.
      EXPECT_EQ(static_cast<char>(0xA5), bytes[isC ? 1 : 2]);
    }
  }
}

TEST_F(WideScan, IswspaceWhiteSpace) {
  int a = 0, b = 0;
  {
    WideInput in(L"1\u30002");
    EXPECT_EQ(2, in.Scan(L"%d%d", &a, &b));
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, b);
  }
  {
    WideInput in(L"1 \u2003 2");
    EXPECT_EQ(2, in.Scan(L"%d\u3000%d", &a, &b));  // format white space is iswspace too
    EXPECT_EQ(2, b);
  }
  {
    // %s still ends only at the six ASCII blanks.
    test::Guarded<char> dest(8);
    WideInput in(L"a\u3000b c");
    EXPECT_EQ(1, in.Scan(L"%s", dest.data(), 8u));
    EXPECT_TRUE(dest.OnlyChanged(0, 6));
    EXPECT_EQ("a\xe3\x80\x80" "b\0"sv, std::string_view(dest.data(), 6));
    EXPECT_EQ(L" c", in.Rest());
  }
}

TEST_F(WideScan, WholeUnitComparisons) {
  {
    WideInput in(L"a");
    EXPECT_EQ(0, in.Scan(L"\u0161"));  // low byte 0x61 is 'a': no match
    EXPECT_EQ(L"a", in.Rest());
  }
  {
    // 0x144 | 0x20 is no conversion character: the unit matches itself.
    WideInput in(L"\u0144x");
    EXPECT_EQ(0, in.Scan(L"%\u0144"));
    EXPECT_EQ(L"x", in.Rest());
    WideInput other(L"d");
    EXPECT_EQ(-2, other.Scan(L"%\u0144"));
  }
  {
    const wchar_t input[] = {L'1', static_cast<wchar_t>(0x139), 0};  // low byte '9'
    WideInput in(input);
    int v = 0;
    EXPECT_EQ(1, in.Scan(L"%x", &v));
    EXPECT_EQ(1, v);
  }
  {
    int n = 0;
    WideInput in(L"\u00e9\u00e9x");
    EXPECT_EQ(0, in.Scan(L"\u00e9\u00e9%n", &n));
    EXPECT_EQ(2, n);  // units, not bytes
  }
}

struct NarrowDestCase {
  const wchar_t *format;
  const wchar_t *input;
  unsigned size;
  int result;
  std::string_view written;
  const wchar_t *rest;
};

const NarrowDestCase kNarrowDestCases[] = {
    {L"%s", L"\u00e9", 3, 1, "\xc3\xa9\0"sv, L""},
    {L"%s", L"\u00e9", 2, 0, "\0"sv, L""},  // C3 A9 needs 2 bytes, 1 is left
    {L"%s", L"a\u00e9", 3, 0, "\0"sv, L""},
    {L"%s", L"\u20ac", 4, 1, "\xe2\x82\xac\0"sv, L""},
    {L"%c", L"\u00e9", 2, 1, "\xc3\xa9"sv, L""},
    {L"%c", L"\u00e9", 1, 0, "\0"sv, L""},
    {L"%2c", L"ab", 2, 1, "ab"sv, L""},
    {L"%[a-z\u00e9]", L"b\u00e9c!", 8, 1, "b\xc3\xa9" "c\0"sv, L"!"},
};

TEST_F(WideScan, NarrowDestinationsThroughWctomb) {
  for (const NarrowDestCase &c : kNarrowDestCases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - kNarrowDestCases));
    test::Guarded<char> dest(8);
    WideInput in(c.input);
    EXPECT_EQ(c.result, in.Scan(c.format, dest.data(), c.size));
    if (c.written.empty()) {
      EXPECT_TRUE(dest.OnlyChanged(0, 1));  // nothing but possibly the emptied first byte
    } else {
      EXPECT_TRUE(dest.OnlyChanged(0, c.written.size()));
      EXPECT_EQ(c.written, std::string_view(dest.data(), c.written.size()));
    }
    EXPECT_EQ(c.rest, in.Rest());
  }
}

// In the C locale wctomb refuses what is not ASCII: such units are dropped.
TEST(WideScanCLocale, UnconvertibleUnitsAreDropped) {
  setlocale(LC_ALL, "C");
  {
    test::Guarded<char> dest(8);
    WideInput in(L"a\u00e9b c");
    EXPECT_EQ(1, in.Scan(L"%s", dest.data(), 8u));
    EXPECT_TRUE(dest.OnlyChanged(0, 3));
    EXPECT_EQ("ab\0"sv, std::string_view(dest.data(), 3));
  }
  {
    test::Guarded<char> dest(8);
    WideInput in(L"\u00e9\u00e9x");
    EXPECT_EQ(0, in.Scan(L"%2c", dest.data(), 8u));  // every unit dropped: empty field
    EXPECT_TRUE(dest.Unchanged());
    EXPECT_EQ(L"x", in.Rest());
  }
  {
    test::Guarded<char> dest(8);
    WideInput in(L"\u00e9x");
    EXPECT_EQ(0, in.Scan(L"%s", dest.data(), 1u));  // no room is tested before the conversion
    EXPECT_TRUE(dest.OnlyChanged(0, 1));
    EXPECT_EQ('\0', dest.data()[0]);
  }
}

TEST_F(WideScan, Sets) {
  struct Case {
    const wchar_t *format;
    std::wstring input;
    int result;
    std::wstring stored;
    size_t restSize;
  };
  const Case cases[] = {
      // Units above 0xFFFF are never members, whatever their low 16 bits.
      {L"%l[a-z]", std::wstring(L"a\U00010061b"), 1, L"a", 2},
      {L"%l[^x]", std::wstring(L"\U00010061"), 0, L"", 1},
      {L"%l[^x]", std::wstring(L"ab\U00010061"), 1, L"ab", 1},
      // A format unit above 0xFFFF marks its low 16 bits.
      {L"%l[\U00010061]", std::wstring(L"aa\U00010061"), 1, L"aa", 1},
      // A range marks its values modulo 65536.
      {L"%l[\U00010001-\U00010002]", std::wstring(L"\x01\x02\x03"), 1, L"\x01\x02", 1},
      {L"%l[\u00e0-\u00ff]", std::wstring(L"\u00e9\u00ff\u0100"), 1, L"\u00e9\u00ff", 1},
      {L"%l[]a]", std::wstring(L"]a]b"), 1, L"]a]", 1},
      {L"%l[z-a]", std::wstring(L"z-ab"), 1, L"z-a", 1},
      {L"%l[a-c-e]", std::wstring(L"abc-ed"), 1, L"abc-e", 1},
      {L"%l[\uffff]", std::wstring(L"\uffff\uffff!"), 1, L"\uffff\uffff", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "result " << c.result << " stored size " << c.stored.size());
    test::Guarded<wchar_t> dest(8);
    WideInput in(c.input);
    EXPECT_EQ(c.result, in.Scan(c.format, dest.data(), 8u));
    if (c.result == 1) {
      EXPECT_TRUE(dest.OnlyChanged(0, c.stored.size() + 1));
      EXPECT_EQ(c.stored, std::wstring(dest.data()));
    } else {
      EXPECT_TRUE(dest.Unchanged());
    }
    EXPECT_EQ(c.restSize, in.Rest().size());
  }
  // An unclosed set empties a narrow destination with one byte.
  test::Guarded<char> dest(8);
  WideInput in(L"abc");
  EXPECT_EQ(0, in.Scan(L"%[abc", dest.data(), 8u));
  EXPECT_TRUE(dest.OnlyChanged(0, 1));
  EXPECT_EQ('\0', dest.data()[0]);
}

TEST_F(WideScan, Floats) {
  double d = 0;
  float f = 0;
  {
    WideInput in(L"-12.5e3 .5x");
    EXPECT_EQ(2, in.Scan(L"%lf %f", &d, &f));
    EXPECT_EQ(-12500.0, d);
    EXPECT_EQ(0.5f, f);
    EXPECT_EQ(L"x", in.Rest());
  }
  {
    WideInput in(L"1\u0665");  // ARABIC-INDIC DIGIT FIVE is no digit here
    EXPECT_EQ(1, in.Scan(L"%lf", &d));
    EXPECT_EQ(1.0, d);
  }
  for (size_t len : {349u, 350u, 351u, 701u, 3000u}) {
    SCOPED_TRACE(len);
    std::string narrow(len, '7');
    narrow[1] = '.';
    WideInput in(std::wstring(narrow.begin(), narrow.end()) + L" ");
    EXPECT_EQ(1, in.Scan(L"%lf", &d));
    EXPECT_EQ(strtod(narrow.c_str(), nullptr), d);
  }
}

TEST_F(WideScan, ResultRules) {
  int a = 0;
  {
    WideInput in(L"");
    EXPECT_EQ(-1, in.Scan(L"%d", &a));
  }
  {
    WideInput in(L"\u3000\u3000");
    EXPECT_EQ(-1, in.Scan(L" %d", &a));
  }
  {
    WideInput in(L"5 ");
    EXPECT_EQ(-2, in.Scan(L"%d", nullptr));
  }
  {
    WideInput in(L"x");
    EXPECT_EQ(-2, in.Scan(L"%", &a));
  }
  {
    const wchar_t input[] = {L'7', static_cast<wchar_t>(0xFFFFFFFF), L'8', 0};
    WideInput in(input);  // the unit 0xFFFFFFFF reads as the end
    EXPECT_EQ(1, in.Scan(L"%d%d", &a, &a));
    EXPECT_EQ(7, a);
  }
}

// Units from 0x80000000 up are negative as an int: they are never digits,
// signs, blanks or set members, and no class test may overflow on them.
constexpr wchar_t kTopBit = static_cast<wchar_t>(0x80000000);

TEST_F(WideScan, UnitsWithTheTopBitSetAreNoDigitsOrBlanks) {
  struct Case {
    const wchar_t *format;  // an integer conversion, then %n
    std::wstring input;
    int result;
    int value;
    int count;  // what %n stored, -1: not reached
  };
  const Case cases[] = {
      {L"%d%n", {L'7', kTopBit}, 1, 7, 1},
      {L"%x%n", {L'7', kTopBit}, 1, 7, 1},
      {L"%X%n", {L'a', kTopBit}, 1, 10, 1},
      {L"%i%n", {L'7', kTopBit}, 1, 7, 1},
      {L"%o%n", {L'7', kTopBit}, 1, 7, 1},
      {L"%u%n", {L'7', kTopBit}, 1, 7, 1},
      {L"%d%n", {kTopBit, L'7'}, 0, -5, -1},
      {L"%x%n", {kTopBit}, 0, -5, -1},
      {L"%x%n", {L'0', L'x', kTopBit}, 0, -5, -1},
      {L"%d%n", {L'-', kTopBit}, 0, -5, -1},
      {L"%d%n", {static_cast<wchar_t>(0xFFFFFF37), L'7'}, 0, -5, -1},  // low byte '7'
      {L" %d%n", {kTopBit, L'7'}, 0, -5, -1},
      {L"%d %n", {L'7', kTopBit}, 1, 7, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    int value = -5;
    int count = -1;
    EXPECT_EQ(c.result, swscanf_s(c.input.c_str(), c.format, &value, &count));
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(c.count, count);
  }
}

TEST_F(WideScan, UnitsWithTheTopBitSetInTextAndFloats) {
  const std::wstring input{L'7', kTopBit, L'8'};
  float f = 0;
  int count = -1;
  EXPECT_EQ(1, swscanf_s(input.c_str(), L"%f%n", &f, &count));
  EXPECT_EQ(7.0f, f);
  EXPECT_EQ(1, count);
  {
    const std::wstring sign{L'-', kTopBit};
    EXPECT_EQ(0, swscanf_s(sign.c_str(), L"%f", &f));
  }
  struct Case {
    const wchar_t *format;  // a text conversion into char, then %n
    const char *text;
    int count;
  };
  // %s takes the unit (it is no blank) and drops it: it has no multibyte form.
  const Case cases[] = {{L"%[0-9]%n", "7", 1}, {L"%[^a]%n", "7", 1}, {L"%s%n", "78", 3}, {L"%3c%n", "78", 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    char text[8] = {};
    count = -1;
    EXPECT_EQ(1, swscanf_s(input.c_str(), c.format, text, 8u, &count));
    EXPECT_EQ(std::string(c.text), std::string(text, strnlen(text, sizeof text)));
    EXPECT_EQ(c.count, count);
  }
  wchar_t wide[4] = {};
  EXPECT_EQ(1, swscanf_s(input.c_str(), L"%ls", wide, 4u));
  EXPECT_EQ(input, std::wstring(wide));
  // The literal matches the whole unit.
  const wchar_t literal[] = {L'7', kTopBit, L'%', L'n', 0};
  count = -1;
  EXPECT_EQ(0, swscanf_s(input.c_str(), literal, &count));
  EXPECT_EQ(2, count);
}

}  // namespace
