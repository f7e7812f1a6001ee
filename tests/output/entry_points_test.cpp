// The eight entry points: argument checks and the result table, each row and
// column, with what stays in the buffer.
#include <string>

#include "output/output_support.h"

namespace {

// One past each limit, the smallest size that must be refused. Widening to size_t before the
// addition keeps the + 1 out of any narrower type the limit may have.
constexpr size_t kNarrowTooBig = size_t{SIZE_LIMIT} + 1;
constexpr size_t kWideTooBig = size_t{WIDE_SIZE_LIMIT} + 1;

// What a call may do to the buffer: Untouched allows no write at all, Text demands the exact text
// and its NUL with nothing changed after them, Emptied demands a NUL in front and leaves the rest
// of the buffer open.
enum class Left { Untouched, Text, Emptied };

// One call and its outcome. The text is compared just for Left::Text, so the other rows carry ""
// there.
struct Row {
  const char *name;
  size_t dest_size;
  size_t count;  // vsnprintf_s only
  const char *format;
  int result;
  Left left;
  const char *text;  // what the buffer holds when Left::Text
};

// Formats over the string argument "abcdefghij".
using Fn = int (*)(char *, size_t, size_t, const char *, const char *);

// Drops the count so that the call fits Fn, which lets Check run one table through functions with
// different parameters.
int CallSprintf(char *d, size_t n, size_t, const char *f, const char *a) {
  return sprintf_s(d, n, f, a);
}
int CallSnprintf(char *d, size_t n, size_t c, const char *f, const char *a) {
  return snprintf_s(d, n, c, f, a);
}
int CallTruncated(char *d, size_t n, size_t, const char *f, const char *a) {
  return snprintf_truncated_s(d, n, f, a);
}

// The v forms over the same rows: each takes its list from a variadic
// wrapper.
int VCall(int (*v)(char *, size_t, size_t, const char *, va_list), char *d, size_t n, size_t c,
          const char *f, ...) {
  va_list ap;
  va_start(ap, f);
  // The list holds the one string argument. It has to be used up before va_end, so the result is
  // kept and returned afterwards.
  const int r = v(d, n, c, f, ap);
  va_end(ap);
  return r;
}
int CallVsprintf(char *d, size_t n, size_t c, const char *f, const char *a) {
  // A lambda without captures converts to the plain function pointer VCall takes; this one also
  // discards the count.
  return VCall(
      [](char *d, size_t n, size_t, const char *f, va_list ap) { return vsprintf_s(d, n, f, ap); },
      d, n, c, f, a);
}
int CallVsnprintf(char *d, size_t n, size_t c, const char *f, const char *a) {
  return VCall([](char *d, size_t n, size_t c, const char *f,
                  va_list ap) { return vsnprintf_s(d, n, c, f, ap); },
               d, n, c, f, a);
}
int CallVtruncated(char *d, size_t n, size_t c, const char *f, const char *a) {
  return VCall([](char *d, size_t n, size_t, const char *f,
                  va_list ap) { return vsnprintf_truncated_s(d, n, f, ap); },
               d, n, c, f, a);
}

void Check(Fn fn, const Row &row) {
  SCOPED_TRACE(row.name);
  // Large sizes are only ever given to formats that stop early, so a small
  // real buffer stands in: the guards would show any write beyond it.
  const size_t real = row.dest_size < 64 ? (row.dest_size == 0 ? 1 : row.dest_size) : 64;
  // Size 0 still gets one real character, so that a stray write to it can be seen; size 10 gets
  // 10, and a size at the limit gets 64.
  test::Guarded<char> buf(real);
  buf.Fill('#');
  // The callee is told row.dest_size, not the real size. A row with a size above 64 must therefore
  // either be refused or write at most 64 characters, as "%.2s" does with its three.
  EXPECT_EQ(fn(buf.data(), row.dest_size, row.count, row.format, "abcdefghij"), row.result);
  switch (row.left) {
    case Left::Untouched:
      EXPECT_TRUE(buf.Unchanged());
      break;
    case Left::Text:
      EXPECT_EQ(std::string(buf.data()), row.text);
      // The + 1 admits the NUL: for "abc" the first four characters may change, for an empty text
      // just the first.
      EXPECT_TRUE(buf.OnlyChanged(0, strlen(row.text) + 1));
      break;
    case Left::Emptied:
      EXPECT_EQ(buf.data()[0], '\0');
      // Output produced before the failure may remain behind the leading NUL, so any change inside
      // the buffer is accepted.
      EXPECT_TRUE(buf.OnlyChanged(0, real));
      break;
  }
}

TEST(SprintfS, ResultTable) {
  // The NUL counts towards the size: the ten letters fit in 11 and fail in 10, where the result is
  // -1 and not a shortened text.
  const Row rows[] = {
      {"fits", 11, 0, "%s", 10, Left::Text, "abcdefghij"},
      {"fits exactly", 4, 0, "%.3s", 3, Left::Text, "abc"},
      {"does not fit", 10, 0, "%s", -1, Left::Emptied, ""},
      {"format error", 11, 0, "%s%y", -1, Left::Emptied, ""},
      {"format error at once", 11, 0, "%y", -1, Left::Emptied, ""},
      {"size 0", 0, 0, "%s", -1, Left::Untouched, ""},
      {"size above limit", kNarrowTooBig, 0, "%s", -1, Left::Untouched, ""},
      {"size at limit", SIZE_LIMIT, 0, "%.2s", 2, Left::Text, "ab"},
  };
  for (const Row &r : rows) Check(CallSprintf, r);
  for (const Row &r : rows) Check(CallVsprintf, r);
  // "123" and its NUL fill the four characters exactly; "1234" would need five.
  char d[4];
  EXPECT_EQ(sprintf_s(d, sizeof d, "%d", 123), 3);
  EXPECT_STREQ(d, "123");
  EXPECT_EQ(sprintf_s(d, sizeof d, "%d", 1234), -1);
  EXPECT_EQ(d[0], '\0');
}

TEST(SnprintfS, ResultTable) {
  // Both kinds of cut return -1, and the buffer tells them apart. With size 10, count 3 keeps
  // "abc", while count 10 leaves the buffer as the limit and empties it. Whichever comes first
  // decides: "%s%y" is cut at three characters before the bad directive matters, but "a%y" fails
  // after one.
  const Row rows[] = {
      // count < dest_size: the count limits, a cut keeps count characters
      {"count cuts", 10, 3, "%.6s", -1, Left::Text, "abc"},
      {"count cuts at 9", 10, 9, "%s", -1, Left::Text, "abcdefghi"},
      {"count fits", 10, 3, "%.3s", 3, Left::Text, "abc"},
      {"count 0, empty output", 10, 0, "", 0, Left::Text, ""},
      {"count 0 cuts everything", 10, 0, "%s", -1, Left::Text, ""},
      {"count cuts before a format error", 10, 3, "%s%y", -1, Left::Text, "abc"},
      {"error before the cut", 10, 3, "a%y", -1, Left::Emptied, ""},
      // count >= dest_size: the buffer limits, a cut empties it
      {"buffer cuts", 10, 10, "%s", -1, Left::Emptied, ""},
      {"buffer cuts, count larger", 10, 100, "%s", -1, Left::Emptied, ""},
      {"buffer fits", 11, 11, "%s", 10, Left::Text, "abcdefghij"},
      {"buffer, format error", 10, 20, "%y", -1, Left::Emptied, ""},
      // refused
      {"count at limit", 10, size_t{SIZE_LIMIT} - 1, "%.3s", 3, Left::Text, "abc"},
      {"count above limit", 10, SIZE_LIMIT, "%.3s", -1, Left::Emptied, ""},
      {"size 0", 0, 0, "%s", -1, Left::Untouched, ""},
      {"size above limit", kNarrowTooBig, 3, "%s", -1, Left::Untouched, ""},
  };
  for (const Row &r : rows) Check(CallSnprintf, r);
  for (const Row &r : rows) Check(CallVsnprintf, r);
}

// Stricter than the "count above limit" row, because Left::Emptied would also accept changes
// further on.
TEST(SnprintfS, RefusedCountEmptiesOnlyTheFirstCharacter) {
  test::Guarded<char> buf(10);
  buf.Fill('#');
  EXPECT_EQ(snprintf_s(buf.data(), 10, size_t{SIZE_LIMIT}, "%s", "x"), -1);
  EXPECT_EQ(buf.data()[0], '\0');
  EXPECT_TRUE(buf.OnlyChanged(0, 1));
}

TEST(SnprintfTruncatedS, ResultTable) {
  // A cut counts as success here and returns the characters kept: size 4 gives 3, size 1 gives 0.
  // In "%s%y" with size 11 the ten letters fit, so the format error still empties the buffer; with
  // size 4 the cut has already settled the result.
  const Row rows[] = {
      {"fits", 11, 0, "%s", 10, Left::Text, "abcdefghij"},
      {"cut", 4, 0, "%s", 3, Left::Text, "abc"},
      {"cut to nothing", 1, 0, "%s", 0, Left::Text, ""},
      {"format error", 11, 0, "%s%y", -1, Left::Emptied, ""},
      {"format error after the cut", 4, 0, "%s%y", 3, Left::Text, "abc"},
      {"size 0", 0, 0, "%s", -1, Left::Untouched, ""},
      {"size above limit", kNarrowTooBig, 0, "%s", -1, Left::Untouched, ""},
  };
  for (const Row &r : rows) Check(CallTruncated, r);
  for (const Row &r : rows) Check(CallVtruncated, r);
}

TEST(EntryPoints, ConversionErrorEmptiesTheBuffer) {
  // In the C locale U+0100 has no multibyte form.
  test::ScopedLocale c("C");
  ASSERT_TRUE(c.ok());
  char d[16];
  memcpy(d, "xxxxxxxxxxxxxxx", 16);
  EXPECT_EQ(sprintf_s(d, 16, "ab%lc", 0x100), -1);
  EXPECT_EQ(d[0], '\0');
  // Refilled before each call, since the NUL left by the previous one would let the next check
  // pass by itself.
  memcpy(d, "xxxxxxxxxxxxxxx", 16);
  // Two characters precede the failure, below the count of 8, so this is an error and not a cut
  // that would keep its text.
  EXPECT_EQ(snprintf_s(d, 16, 8, "ab%lc", 0x100), -1);
  EXPECT_EQ(d[0], '\0');
  memcpy(d, "xxxxxxxxxxxxxxx", 16);
  EXPECT_EQ(snprintf_truncated_s(d, 16, "ab%lc", 0x100), -1);
  EXPECT_EQ(d[0], '\0');
}

TEST(SwprintfS, ConversionErrorEmptiesTheBuffer) {
  test::ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  wchar_t w[16] = L"xxxxxxxxxxxxxxx";
  // In a wide format %s takes a multibyte string, and the byte 0xff can't occur in UTF-8. The 'b'
  // still in place shows that emptying overwrites just the first character.
  EXPECT_EQ(swprintf_s(w, 16, L"ab%s", "\xff"), -1);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], L'b');
}

TEST(EntryPoints, NullPointers) {
  char d[8] = "xxxxxxx";
  EXPECT_EQ(sprintf_s(nullptr, 8, "%d", 1), -1);
  EXPECT_EQ(snprintf_s(nullptr, 8, 3, "%d", 1), -1);
  EXPECT_EQ(snprintf_truncated_s(nullptr, 8, "%d", 1), -1);
  EXPECT_EQ(swprintf_s(nullptr, 8, L"%d", 1), -1);
  // The unary + turns each lambda into a function pointer, giving the list a single element type.
  for (auto call : {+[](char *p) { return sprintf_s(p, 8, nullptr); },
                    +[](char *p) { return snprintf_s(p, 8, 3, nullptr); },
                    +[](char *p) { return snprintf_truncated_s(p, 8, nullptr); }}) {
    memcpy(d, "xxxxxxx", 8);
    EXPECT_EQ(call(d), -1);
    // The explicit length is needed because the expected bytes start with a NUL; all eight are
    // compared, so just the first may have changed.
    EXPECT_EQ(std::string(d, 8), std::string("\0xxxxxx\0", 8));
  }
  // A null format with a bad size writes nothing.
  memcpy(d, "xxxxxxx", 8);
  // The size check wins over the null format: with size 0 there is no room even for the NUL.
  EXPECT_EQ(sprintf_s(d, 0, nullptr), -1);
  EXPECT_STREQ(d, "xxxxxxx");
}

TEST(SwprintfS, ResultTable) {
  struct WideRow {
    const char *name;
    size_t dest_size;
    const wchar_t *format;
    int result;
    Left left;
    const wchar_t *text;
  };
  const WideRow rows[] = {
      {"fits", 11, L"%ls", 10, Left::Text, L"abcdefghij"},
      {"does not fit", 10, L"%ls", -1, Left::Emptied, L""},
      {"format error", 11, L"%ls%y", -1, Left::Emptied, L""},
      {"size 0", 0, L"%ls", -1, Left::Untouched, L""},
      {"size at limit", WIDE_SIZE_LIMIT, L"%.2ls", 2, Left::Text, L"ab"},
      {"size above limit", kWideTooBig, L"%ls", -1, Left::Untouched, L""},
  };
  for (const WideRow &row : rows) {
    SCOPED_TRACE(row.name);
    // Sized as in Check, counted in wide characters.
    const size_t real = row.dest_size == 0 ? 1 : (row.dest_size < 64 ? row.dest_size : 64);
    test::Guarded<wchar_t> buf(real);
    buf.Fill('#');
    EXPECT_EQ(swprintf_s(buf.data(), row.dest_size, row.format, L"abcdefghij"), row.result);
    if (row.left == Left::Untouched) {
      EXPECT_TRUE(buf.Unchanged());
    }
    if (row.left == Left::Text) {
      EXPECT_EQ(std::wstring(buf.data()), row.text);
      EXPECT_TRUE(buf.OnlyChanged(0, wcslen(row.text) + 1));
    }
    if (row.left == Left::Emptied) {
      EXPECT_EQ(buf.data()[0], 0);
      EXPECT_TRUE(buf.OnlyChanged(0, real));
    }
  }
  wchar_t d[4] = L"xyz";
  EXPECT_EQ(swprintf_s(d, 4, nullptr), -1);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], L'y');
}

// The v forms read a copy: the caller's list still points at the first
// argument afterwards.
int TwiceV(char *d, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  // Where va_list is an array type, as on x86-64 Linux, the callee works on the caller's own list.
  // A form that read it directly would leave the next call starting past the first argument.
  const int a = vsprintf_s(d, 16, format, ap);
  // Uses the upper half of the 16 characters; the count of 7 leaves room for the NUL.
  const int b = vsnprintf_s(d + 8, 8, 7, format, ap);
  const int c = vsnprintf_truncated_s(d, 8, format, ap);
  const int first = va_arg(ap, int);
  va_end(ap);
  return a + b + c + first;
}

TEST(EntryPoints, VFormsLeaveTheCallersListAlone) {
  char d[16];
  // Each call prints "1000" and returns 4, and the final va_arg must still yield 1000, for a sum
  // of 1012.
  EXPECT_EQ(TwiceV(d, "%d", 1000), 4 + 4 + 4 + 1000);
}

}  // namespace
