// Clearing the first text destination of a refused string scan: exactly one
// zero element, only for a storing %c/%s/%[ that comes first, nothing else.
#include <libproperty.h>

#include <cstdarg>
#include <string>

#include <gtest/gtest.h>

#include "support/guarded.h"

namespace {

void ClearNarrow(const char *input, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VelClearDestBuf(input, format, arguments);
  va_end(arguments);
}

void ClearWide(const wchar_t *input, const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VelClearDestBufW(input, format, arguments);
  va_end(arguments);
}

std::wstring Widen(const char *s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

struct Case {
  const char *input;
  const char *format;
  size_t zeroBytes;  // 0: nothing written; 1: a zero byte; 4: a zero wchar_t
};

// The narrow and the wide function agree on every one of these: a wide %s
// without a size letter stores narrow text, so it gets a zero byte too.
const Case kCases[] = {
    {"", "%s", 1},
    {"", "%10s", 1},
    {"", "%ls", 4},
    {"", "%S", 4},
    {"", "%ws", 4},
    {"", "%lc", 4},
    {"", "%l[a]", 4},
    {"", "%hS", 1},  // 'h' forces char
    {"", "%c", 1},
    {"", "%5c", 1},
    {"", "%C", 4},
    {"", "%[]x]", 1},
    {"", "%[^]x]", 1},
    {"", "%[^a-z]", 1},
    {"", "x=%s", 1},
    {"", "  lit %s", 1},
    {"", "%d %s", 0},
    {"", "%*s %s", 0},
    {"", "%[abc", 0},
    {"", "%[^", 0},
    {"", "%[]", 0},
    {"", "%{abc}", 0},
    {"", "%%s", 0},
    {"", "%214748370s", 0},  // width too large: decoding fails
    {"", "%214748369s", 1},
    {"", "", 0},
    {"", "abc", 0},
    {"", "%", 0},
    {"long", "%s", 1},  // refused for its length: only %s is cleared
    {"long", "%S", 4},
    {"long", "%ls", 4},
    {"long", "%c", 0},
    {"long", "%[a]", 0},
    {"long", "%5c", 0},
};

TEST(ClearDestBuf, FirstTextDestinationOnly) {
  for (const Case &c : kCases) {
    for (bool wide : {false, true}) {
      test::Guarded<char> dest(16);
      if (wide)
        ClearWide(Widen(c.input).c_str(), Widen(c.format).c_str(), dest.data(), 10u);
      else
        ClearNarrow(c.input, c.format, dest.data(), 10u);
      EXPECT_TRUE(dest.OnlyChanged(0, c.zeroBytes)) << c.format << (wide ? " (wide)" : "");
      for (size_t i = 0; i < c.zeroBytes; ++i)
        EXPECT_EQ(dest.data()[i], 0) << c.format << (wide ? " (wide)" : "");
    }
  }
}

TEST(ClearDestBuf, SizeZeroOrNullPointerWritesNothing) {
  for (const char *format : {"%s", "%ls", "%c"}) {
    test::Guarded<char> dest(16);
    ClearNarrow("", format, dest.data(), 0u);
    ClearWide(L"", Widen(format).c_str(), dest.data(), 0u);
    EXPECT_TRUE(dest.Unchanged()) << format;
    ClearNarrow("", format, static_cast<char *>(nullptr), 10u);
    ClearWide(L"", Widen(format).c_str(), static_cast<char *>(nullptr), 10u);
  }
}

// The size is read as a 32-bit unsigned int: only its low 32 bits count.
TEST(ClearDestBuf, SizeIsAnUnsignedInt) {
  test::Guarded<char> dest(16);
  ClearNarrow("", "%s", dest.data(), 1u);
  EXPECT_TRUE(dest.OnlyChanged(0, 1));
}

// A wide zero is stored without assuming the pointer's alignment.
TEST(ClearDestBuf, WideZeroAtAnOddAddress) {
  test::Guarded<char> dest(16, 64, 1);
  ClearNarrow("", "%ls", dest.data(), 4u);
  ClearWide(L"", L"%S", dest.data() + 4, 3u);
  EXPECT_TRUE(dest.OnlyChanged(0, 8));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dest.data()[i], 0);
}

TEST(ClearDestBufW, WholeUnitsAreCompared) {
  // Units whose low byte is '%' or 's' are other characters.
  const wchar_t percent_lookalike[] = {static_cast<wchar_t>(0x125), L's', 0};
  const wchar_t s_lookalike[] = {L'%', static_cast<wchar_t>(0x173), 0};
  const wchar_t wide_literal_first[] = {static_cast<wchar_t>(0x3000), L'%', L's', 0};
  test::Guarded<char> dest(16);
  ClearWide(L"", percent_lookalike, dest.data(), 10u);
  ClearWide(L"", s_lookalike, dest.data(), 10u);
  EXPECT_TRUE(dest.Unchanged());
  ClearWide(L"", wide_literal_first, dest.data(), 10u);
  EXPECT_TRUE(dest.OnlyChanged(0, 1));
  // Refused for its length: the first unit of the input decides, whole.
  test::Guarded<char> other(16);
  const wchar_t high_input[] = {static_cast<wchar_t>(0x10000), 0};
  ClearWide(high_input, L"%c", other.data(), 10u);
  EXPECT_TRUE(other.Unchanged());
}

}  // namespace
