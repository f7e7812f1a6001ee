// The engines' heap blocks: float text growth and the wide set bitmap.  Each is released on every way out, and a
// failed allocation ends the scan as a matching failure.
#include "alloc_hook.h"
#include "engine_support.h"
#include "input/float_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

using test::NarrowInput;
using test::WideInput;

constexpr size_t kGrown1 = 701;   // bytes of the first narrow growth
constexpr size_t kGrown2 = 1403;  // and of the second
constexpr size_t kSetBytes = 8192;

std::string Digits(size_t n) { return std::string(n, '4'); }

TEST(EngineAlloc, FloatTextGrowsOnlyPastTheInlineText) {
  double d = 0;
  test::TrackAllocationsOf(kGrown1);
  {
    NarrowInput in(Digits(349));
    EXPECT_EQ(1, in.Scan("%lf", &d));
  }
  EXPECT_EQ(0, test::TrackedAllocations());
  {
    NarrowInput in(Digits(350));
    EXPECT_EQ(1, in.Scan("%lf", &d));
  }
  EXPECT_EQ(1, test::TrackedAllocations());
  EXPECT_EQ(0, test::LiveTrackedBlocks());
  test::TrackAllocationsOf(0);
}

TEST(EngineAlloc, GrownTextIsReusedWithinAScan) {
  double a = 0, b = 0;
  test::TrackAllocationsOf(kGrown1);
  NarrowInput in(Digits(500) + " " + Digits(600));
  EXPECT_EQ(2, in.Scan("%lf %lf", &a, &b));
  EXPECT_EQ(1, test::TrackedAllocations());
  EXPECT_EQ(0, test::LiveTrackedBlocks());
  test::TrackAllocationsOf(0);
}

TEST(EngineAlloc, FailedGrowthIsAMatchingFailure) {
  int x = 0, y = -7;
  double d = -7;
  {
    test::FailNextAllocationOf(kGrown1);
    NarrowInput in("5 " + Digits(400) + " 6");
    EXPECT_EQ(1, in.Scan("%d %lf %d", &x, &d, &y));
    EXPECT_EQ(5, x);
    EXPECT_EQ(-7, d);
    EXPECT_EQ(-7, y);
  }
  {
    // The second doubling fails: the first block is still released.
    test::TrackAllocationsOf(kGrown1);
    test::FailNextAllocationOf(kGrown2);
    NarrowInput in(Digits(800));
    EXPECT_EQ(0, in.Scan("%lf", &d));
    EXPECT_EQ(1, test::TrackedAllocations());
    EXPECT_EQ(0, test::LiveTrackedBlocks());
    test::TrackAllocationsOf(0);
  }
  test::FailNextAllocationOf(0);
}

// The growth limit is arithmetic: no allocation is tried past it.
TEST(EngineAlloc, GrowthLimit) {
  vel::FloatText<char> narrow;
  vel::InitFloatText(&narrow);
  narrow.capacity = narrow.used = 184025087;  // the largest capacity reached
  EXPECT_EQ(-1, vel::VelExtendFloatLen(&narrow));
  EXPECT_EQ(184025087u, narrow.capacity);

  vel::FloatText<wchar_t> wide;
  vel::InitFloatText(&wide);
  wide.capacity = wide.used = 46006271;
  EXPECT_EQ(-1, vel::VelExtendFloatLen(&wide));
  EXPECT_EQ(46006271u, wide.capacity);
}

// No storage keeps the digits of a number: growth zero-fills what it gives
// up, the release what the scan wrote in place and the heap block.
TEST(EngineAlloc, FloatTextIsZeroFilled) {
  vel::FloatText<char> ft;
  vel::InitFloatText(&ft);
  memset(ft.inlineText, 0, sizeof ft.inlineText);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(0, vel::AppendFloatChar(&ft, '7'));
  vel::VelReleaseFloatText(&ft, 101);
  for (char c : ft.inlineText) ASSERT_EQ(0, c);

  vel::InitFloatText(&ft);
  test::TrackAllocationsOf(kGrown1);
  for (int i = 0; i < 350; ++i) ASSERT_EQ(0, vel::AppendFloatChar(&ft, '8'));
  EXPECT_EQ(kGrown1, ft.capacity);
  EXPECT_EQ(ft.heapText, ft.text);
  for (char c : ft.inlineText) ASSERT_EQ(0, c);  // given up at the growth
  EXPECT_EQ('8', ft.heapText[349]);
  vel::VelReleaseFloatText(&ft, 0);
  EXPECT_EQ(nullptr, ft.heapText);
  EXPECT_EQ(0, test::LiveTrackedBlocks());
  test::TrackAllocationsOf(0);
}

class WideAlloc : public testing::Test {
 protected:
  void SetUp() override { setlocale(LC_ALL, "C.UTF-8"); }
  void TearDown() override {
    setlocale(LC_ALL, "C");
    test::FailNextAllocationOf(0);
    test::TrackAllocationsOf(0);
  }
};

// The block holds the values from 256 up: only sets that name one take it.
TEST_F(WideAlloc, SetBitmapOncePerScan) {
  wchar_t a[4], b[4], c[4];
  test::TrackAllocationsOf(kSetBytes);
  WideInput in(L"a\u0100,\u0101d,ef");
  EXPECT_EQ(3, in.Scan(L"%l[a-z\u0100],%l[^,\u0100],%l[f-e\u4e00]", a, 4u, b, 4u, c, 4u));
  EXPECT_EQ(std::wstring(L"a\u0100"), a);
  EXPECT_EQ(std::wstring(L"\u0101d"), b);
  EXPECT_EQ(std::wstring(L"ef"), c);
  EXPECT_EQ(1, test::TrackedAllocations());
  EXPECT_EQ(0, test::LiveTrackedBlocks());
  // Released on a matching failure too.
  WideInput fail(L"xy");
  EXPECT_EQ(0, fail.Scan(L"%l[a\u0100]", a, 4u));
  EXPECT_EQ(2, test::TrackedAllocations());
  EXPECT_EQ(0, test::LiveTrackedBlocks());
  // Sets below 256, negated or not, and narrow sets take none.
  char n1[4], n2[4];
  WideInput plain(L"ab,\u0101d");
  EXPECT_EQ(2, plain.Scan(L"%[a-z],%l[^,]", n1, 4u, b, 4u));
  EXPECT_EQ(std::wstring(L"\u0101d"), b);
  NarrowInput narrow("ab");
  EXPECT_EQ(1, narrow.Scan("%[ab]", n2, 4u));
  EXPECT_EQ(2, test::TrackedAllocations());
}

TEST_F(WideAlloc, SetBitmapFailure) {
  int v = 0;
  char s[8] = "keep";
  test::FailNextAllocationOf(kSetBytes);
  WideInput in(L"5 abc");
  EXPECT_EQ(1, in.Scan(L"%d %[a-z\u0100]", &v, s, 8u));
  EXPECT_EQ(5, v);
  EXPECT_STREQ("keep", s);
  // The failure comes before the missing ']' is found: nothing is cleared.
  test::FailNextAllocationOf(kSetBytes);
  WideInput open(L"abc");
  EXPECT_EQ(0, open.Scan(L"%[a\u0100", s, 8u));
  EXPECT_STREQ("keep", s);
  test::FailNextAllocationOf(kSetBytes);
  WideInput suppressed(L"abc");
  EXPECT_EQ(0, suppressed.Scan(L"%*[\u0100-\u0200a-z]"));
  // A set that needs no block cannot fail for one.
  test::FailNextAllocationOf(kSetBytes);
  WideInput plain(L"5 abc");
  EXPECT_EQ(2, plain.Scan(L"%d %[a-z]", &v, s, 8u));
  EXPECT_STREQ("abc", s);
}

// A wide float converts from its own text: no block for a multibyte copy
// (4 units per unit and 4 more bytes, as a wcstombs copy would need), so no
// such allocation can fail it, short or grown.
TEST_F(WideAlloc, WideFloatMakesNoCopy) {
  float f = -7;
  int v = 0, w = 0;
  {
    WideInput in(L"4 1.5 6");
    test::FailNextAllocationOf(4 * 3 + 4);
    EXPECT_EQ(3, in.Scan(L"%d %f %d", &v, &f, &w));
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(6, w);
  }
  test::FailNextAllocationOf(0);
  const std::string digits = "0." + std::string(400, '3') + "e-2";
  double d = 0;
  WideInput in(std::wstring(digits.begin(), digits.end()));
  test::TrackAllocationsOf(4 * digits.size() + 4);
  EXPECT_EQ(1, in.Scan(L"%lf", &d));
  EXPECT_EQ(strtod(digits.c_str(), nullptr), d);
  EXPECT_EQ(0, test::TrackedAllocations());
}

TEST_F(WideAlloc, WideFloatGrowth) {
  double d = 0;
  test::TrackAllocationsOf(4 * kGrown1);
  {
    WideInput in(std::wstring(349, L'2'));
    EXPECT_EQ(1, in.Scan(L"%lf", &d));
  }
  EXPECT_EQ(0, test::TrackedAllocations());
  {
    WideInput in(std::wstring(350, L'2'));
    EXPECT_EQ(1, in.Scan(L"%lf", &d));
  }
  EXPECT_EQ(1, test::TrackedAllocations());
  EXPECT_EQ(0, test::LiveTrackedBlocks());
  test::FailNextAllocationOf(4 * kGrown1);
  WideInput in(std::wstring(350, L'2'));
  EXPECT_EQ(0, in.Scan(L"%lf", &d));
}

}  // namespace
