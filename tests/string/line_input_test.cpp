// gets_s reading a redirected standard input: line endings, long lines split
// across calls, end of input and the argument checks.
#include <libproperty.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/guarded.h"

namespace {

// Standard input reads `content` from a temporary file for one test.
class LineInput : public ::testing::Test {
 protected:
  void Feed(const std::string &content) {
    char path[] = "/tmp/gets_s_testXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
    ASSERT_NE(freopen(path, "r", stdin), nullptr);
    unlink(path);
  }

  // One call into a guarded buffer: the result, and that nothing beyond the
  // `touched` characters fgets may store (line and terminator) changed.
  std::string Line(size_t size, size_t touched) {
    test::Guarded<char> buffer(size);
    buffer.Fill('#');
    const char *got = gets_s(buffer.data(), size);
    EXPECT_TRUE(buffer.OnlyChanged(0, touched));
    if (got == nullptr) {
      EXPECT_TRUE(buffer.Unchanged());
      return "<null>";
    }
    EXPECT_EQ(got, buffer.data());
    return got;
  }
};

TEST_F(LineInput, StripsEveryTrailingLineEnding) {
  Feed("abc\r\nx\r\r\n\n\r\r\na\rb\r\nend\r\r");
  EXPECT_EQ(Line(10, 6), "abc");
  EXPECT_EQ(Line(10, 5), "x");
  EXPECT_EQ(Line(10, 2), "");  // a line of line endings only
  EXPECT_EQ(Line(10, 4), "");
  EXPECT_EQ(Line(10, 6), "a\rb");  // a carriage return inside stays
  EXPECT_EQ(Line(10, 6), "end");   // last line, no line feed
  EXPECT_EQ(Line(10, 0), "<null>");
}

// Stripping stops at the buffer's first byte: line endings in front of the
// buffer (here the bytes right before it) are not the line's.
TEST_F(LineInput, LineOfOnlyLineEndingsStopsAtTheBufferStart) {
  Feed("\r\n\n\r\r\n");
  std::string area = std::string(16, '\n') + "\r\n" + std::string(8, '#') + "\r\n";
  char *const buffer = &area[18];
  const std::string before = area.substr(0, 18);
  for (size_t touched : {3u, 2u, 4u}) {
    ASSERT_EQ(gets_s(buffer, 8), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(area.substr(0, 18), before) << "bytes in front of the buffer changed";
    EXPECT_EQ(area.substr(18 + touched), std::string(8 - touched, '#') + "\r\n");
    area.replace(18, 8, std::string(8, '#'));
  }
  EXPECT_EQ(gets_s(buffer, 8), nullptr);
}

TEST_F(LineInput, LongLineContinuesInNextCall) {
  Feed("abcdefgh\nlast");
  EXPECT_EQ(Line(5, 5), "abcd");
  EXPECT_EQ(Line(5, 5), "efgh");
  EXPECT_EQ(Line(5, 2), "");  // the line feed that was left
  EXPECT_EQ(Line(5, 5), "last");
  EXPECT_EQ(Line(5, 0), "<null>");
}

TEST_F(LineInput, LongLineReassembles) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  Feed(line + "\r\n");
  std::string joined;
  for (int i = 0; i < 40 && joined.size() < line.size(); ++i) joined += Line(16, 16);
  EXPECT_EQ(joined, line);
  EXPECT_EQ(Line(16, 3), "");
  EXPECT_EQ(Line(16, 0), "<null>");
}

TEST_F(LineInput, EmptyInput) {
  Feed("");
  EXPECT_EQ(Line(8, 0), "<null>");
  EXPECT_EQ(Line(8, 0), "<null>");
}

TEST_F(LineInput, RefusedCallsReadNothing) {
  Feed("first\nsecond\n");
  char buffer[16] = "untouched";
  EXPECT_EQ(gets_s(nullptr, 16), nullptr);
  EXPECT_EQ(gets_s(nullptr, 0), nullptr);
  EXPECT_EQ(gets_s(buffer, 0), nullptr);
  EXPECT_EQ(gets_s(buffer, size_t{SIZE_LIMIT} + 1), nullptr);
  EXPECT_EQ(gets_s(buffer, ~size_t{0}), nullptr);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(Line(16, 7), "first");
}

TEST_F(LineInput, SizeLimits) {
  Feed("abc\nxyz\n");
  // Size 1 leaves room for the terminator only: nothing is consumed.
  EXPECT_EQ(Line(1, 1), "");
  // SIZE_LIMIT is the largest size accepted and still fits fgets's int.
  test::Guarded<char> buffer(8);
  EXPECT_STREQ(gets_s(buffer.data(), SIZE_LIMIT), "abc");
  EXPECT_TRUE(buffer.OnlyChanged(0, 5));
  EXPECT_EQ(Line(8, 5), "xyz");
}

}  // namespace
