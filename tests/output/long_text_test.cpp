// Literal runs and string arguments longer than any destination, up to and
// past 2^32 units: lengths stay sizes from the format to the result, so a run
// never turns negative or overflows the room.
#include <cstdint>
#include <string>

#include "output/output_support.h"
#include "support/repeated_text.h"

namespace {

using test::Guarded;
using test::RepeatedText;

constexpr size_t kDest = 64;
constexpr int kTruncated = -2;  // the engines' result for output that did not fit

int SnprintfS(char *dest, size_t dest_size, size_t count, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const int r = vsnprintf_s(dest, dest_size, count, format, ap);
  va_end(ap);
  return r;
}

// 2^32 - 100 made the run -100 units long in 32 bits (the cursor moved back
// before the destination); 2^31 overflowed the room.
const size_t kRunLengths[] = {(size_t{1} << 32) - 100, size_t{1} << 31};

// Each call scans the whole run once; the entry points, which only map the
// engine's result (the wide one as the narrow ones), run on the shorter run.
TEST(LongLiteralRun, Narrow) {
  for (const size_t length : kRunLengths) {
    SCOPED_TRACE(length);
    RepeatedText<char> format(length, 'a', "%s|%d");
    ASSERT_NE(format.data(), nullptr) << "no address space for the format";

    Guarded<char> buf(kDest);
    EXPECT_EQ(test::NarrowEngine(buf.data(), kDest, format.data(), "tail", 7), kTruncated);
    EXPECT_EQ(std::string(buf.data()), std::string(kDest - 1, 'a'));
    EXPECT_TRUE(buf.OnlyChanged(0, kDest));
    if (length != kRunLengths[1]) continue;

    Guarded<char> emptied(kDest);
    EXPECT_EQ(sprintf_s(emptied.data(), kDest, format.data(), "tail", 7), -1);
    EXPECT_EQ(emptied.data()[0], '\0');
    EXPECT_TRUE(emptied.OnlyChanged(0, kDest));

    // The caller's count is the tighter limit: its characters stay.
    Guarded<char> counted(kDest);
    EXPECT_EQ(SnprintfS(counted.data(), kDest, 10, format.data(), "tail", 7), -1);
    EXPECT_EQ(std::string(counted.data()), std::string(10, 'a'));
    EXPECT_TRUE(counted.OnlyChanged(0, 11));

    Guarded<char> cut(kDest);
    EXPECT_EQ(snprintf_truncated_s(cut.data(), kDest, format.data(), "tail", 7),
              static_cast<int>(kDest - 1));
    EXPECT_EQ(std::string(cut.data()), std::string(kDest - 1, 'a'));
    EXPECT_TRUE(cut.OnlyChanged(0, kDest));
  }
}

TEST(LongLiteralRun, Wide) {
  for (const size_t length : kRunLengths) {
    SCOPED_TRACE(length);
    RepeatedText<wchar_t> format(length, L'a', L"%ls|%d");
    ASSERT_NE(format.data(), nullptr) << "no address space for the format";

    Guarded<wchar_t> buf(kDest);
    EXPECT_EQ(test::WideEngine(buf.data(), kDest, format.data(), L"tail", 7), kTruncated);
    EXPECT_EQ(std::wstring(buf.data()), std::wstring(kDest - 1, L'a'));
    EXPECT_TRUE(buf.OnlyChanged(0, kDest));
  }
}

// The length limits of string arguments, at the limit and one past it.
TEST(LongStringArgument, NarrowAboveSizeLimitPrintsNothing) {
  RepeatedText<char> over(size_t{SIZE_LIMIT} + 1, 'b', "");
  ASSERT_NE(over.data(), nullptr) << "no address space for the string";
  EXPECT_OUT(test::Narrow("<%s>", over.data()), 2, "<>");

  RepeatedText<char> at(SIZE_LIMIT, 'b', "");
  ASSERT_NE(at.data(), nullptr) << "no address space for the string";
  EXPECT_OUT(test::Narrow(kDest, "<%s>", at.data()), kTruncated, "<" + std::string(62, 'b'));
  // The same string as a wide engine's narrow argument: counted, converted
  // up to the room.
  const auto wide = test::Wide(kDest, L"<%s>", at.data());
  EXPECT_EQ(wide.result, kTruncated);
  EXPECT_EQ(wide.text, L"<" + std::wstring(62, L'b'));
  EXPECT_TRUE(wide.guards_ok);
}

TEST(LongStringArgument, WideFromTheWideUnitLimit) {
  RepeatedText<wchar_t> over(size_t{WIDE_SIZE_LIMIT} + 1, L'b', L"");
  ASSERT_NE(over.data(), nullptr) << "no address space for the string";
  EXPECT_OUT(test::Wide(L"<%ls>", over.data()), 2, L"<>");
  EXPECT_OUT(test::Narrow("<%ls>", over.data()), 2, "<>");

  RepeatedText<wchar_t> at(WIDE_SIZE_LIMIT, L'b', L"");
  ASSERT_NE(at.data(), nullptr) << "no address space for the string";
  EXPECT_OUT(test::Wide(kDest, L"<%ls>", at.data()), kTruncated,
             L"<" + std::wstring(62, L'b'));
  EXPECT_OUT(test::Narrow(kDest, "<%ls>", at.data()), kTruncated,
             "<" + std::string(62, 'b'));
}

}  // namespace
