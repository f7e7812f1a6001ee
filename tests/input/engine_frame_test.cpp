// The engine frame: result rules, literal and white-space matching, directive
// decoding and %n.
#include "engine_support.h"
#include "input/directive.h"
#include "support/guarded.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using test::NarrowInput;

// Formats whose directives store ints (at most four), or none at all.
struct FrameCase {
  const char *format;
  const char *input;
  int result;
  const char *rest;
  int values[4];  // expected ints; untouched ones stay -7
};

constexpr int U = -7;  // untouched

const FrameCase kFrameCases[] = {
    {"", "abc", 0, "abc", {U, U, U, U}},
    {"%d %3d", "12 34567", 2, "67", {12, 345, U, U}},
    {"%*d %d", "1 2", 1, "", {2, U, U, U}},
    // Literal text: a match completes nothing, a mismatch stops.
    {"abc", "abc", 0, "", {U, U, U, U}},
    {"abc", "abd", 0, "d", {U, U, U, U}},
    {"abc", "ab", -1, "", {U, U, U, U}},
    {"a%d", "b5", 0, "b5", {U, U, U, U}},
    // Format white space takes any run of the six bytes, also none.
    {" %d", " \t\n\v\f\r", -1, "", {U, U, U, U}},
    {"%d %d", "1\t\n\v\f\r2", 2, "", {1, 2, U, U}},
    {"%d %d", "12", 1, "", {12, U, U, U}},
    {"%d,%d", "1 ,2", 1, " ,2", {1, U, U, U}},
    {"%d \n%d", "1  2", 2, "", {1, 2, U, U}},
    // %n counts as completed, never as assigned.
    {"%d%n", "5", 1, "", {5, 1, U, U}},
    {"%n", "", 0, "", {0, U, U, U}},
    {"%n", "xy", 0, "xy", {0, U, U, U}},
    {" %n", "   z", 0, "z", {3, U, U, U}},
    {"%*d%n", "42", 0, "", {2, U, U, U}},
    // %% is a literal-matching directive: skips blanks, completes nothing.
    {"%%%d", "%", -1, "", {U, U, U, U}},
    {"%%", "  %", 0, "", {U, U, U, U}},
    {"%%", "x", -2, "x", {U, U, U, U}},
    {"%d%%", "5 %", 1, "", {5, U, U, U}},
    // A written width of 0 stops before reading.
    {"%0d", "5", 0, "5", {U, U, U, U}},
    {"%d%0d", "5", 1, "", {5, U, U, U}},
    // Widths: 214748369 is the largest.
    {"%214748369d", "5", 1, "", {5, U, U, U}},
    {"%214748370d", "5", -2, "5", {U, U, U, U}},
    {"%d%999999999d", "5", 1, "", {5, U, U, U}},
    // Characters that select no conversion match themselves.
    {"%!", "!", 0, "", {U, U, U, U}},
    {"%!", "?", -2, "?", {U, U, U, U}},
    {"%!%d", "  !7", 1, "", {7, U, U, U}},
    {"%y", "y", 0, "", {U, U, U, U}},
    {"%]", "]", 0, "", {U, U, U, U}},
    // A directive cut off by the end of the format matches nothing.
    {"%", "x", -2, "x", {U, U, U, U}},
    {"%", "  ", -1, "", {U, U, U, U}},
    {"%5l", "x", -2, "x", {U, U, U, U}},
    {"%d%", "1x", -2, "x", {1, U, U, U}},
    {"%d%", "1", 1, "", {1, U, U, U}},
    // Upper-case conversions.
    {"%D", "-9", 1, "", {-9, U, U, U}},
    {"%X %O %U", "ff 17 4", 3, "", {255, 15, 4, U}},
    {"%Iu", "010u", 1, "", {8, 0, U, U}},  // %I is %i into 64 bits, then a literal u
    {"%Iu", "010x", 1, "x", {8, 0, U, U}},
    // Matching failure after a stored value.
    {"%d %d", "1 x", 1, "x", {1, U, U, U}},
    {"%d %d", "1 -x", 1, "x", {1, U, U, U}},
    {"%d", "x", 0, "x", {U, U, U, U}},
    {"%d", "", -1, "", {U, U, U, U}},
    {"%d", "   ", -1, "", {U, U, U, U}},
};

TEST(ScanFrame, ResultRules) {
  for (const FrameCase &c : kFrameCases) {
    SCOPED_TRACE(testing::Message() << "format \"" << c.format << "\" input \"" << c.input << "\"");
    const int untouched[4] = {U, U, U, U};
    test::Guarded<int> v(4);
    v.Fill(untouched, 4);
    NarrowInput in(c.input);
    EXPECT_EQ(c.result, in.Scan(c.format, v.data(), v.data() + 1, v.data() + 2, v.data() + 3));
    EXPECT_EQ(c.rest, in.Rest());
    EXPECT_TRUE(v.OnlyChanged(0, 4));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.values[i], v.data()[i]) << "value " << i;
  }
}

// Null destinations: -2, unless the input had already ended (rule 1 first).
TEST(ScanFrame, NullDestination) {
  int a = U;
  {
    NarrowInput in("5 ");
    EXPECT_EQ(-2, in.Scan("%d", nullptr));
    EXPECT_EQ(" ", in.Rest());
  }
  {
    NarrowInput in("5");
    EXPECT_EQ(-1, in.Scan("%d", nullptr));
  }
  {
    NarrowInput in("5 6");
    EXPECT_EQ(1, in.Scan("%d %d", &a, nullptr));
    EXPECT_EQ(5, a);
  }
  {
    NarrowInput in("5 6 ");
    EXPECT_EQ(-2, in.Scan("%d %d", &a, nullptr));
  }
  {
    NarrowInput in("ab");
    EXPECT_EQ(-2, in.Scan("a%n", nullptr));
    EXPECT_EQ("b", in.Rest());
  }
  {
    NarrowInput in("");
    EXPECT_EQ(-2, in.Scan("%n", nullptr));  // nothing was read, so the input has not ended
  }
}

// %n stores the characters consumed so far in the width its size letters say.
TEST(ScanFrame, CountSizes) {
  struct Case {
    const char *format;
    size_t bytes;
  };
  const Case cases[] = {{"abc%n", 4},   {"abc%hn", 2},  {"abc%hhn", 1}, {"abc%hhhn", 1},
                        {"abc%ln", 8},  {"abc%lln", 8}, {"abc%jn", 8},  {"abc%zn", 8},
                        {"abc%I64n", 4}, {"abc%Ln", 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    test::Guarded<unsigned char> dest(8);
    NarrowInput in("abcdef");
    EXPECT_EQ(0, in.Scan(c.format, dest.data()));
    EXPECT_TRUE(dest.OnlyChanged(0, c.bytes));
    EXPECT_EQ(3, dest.data()[0]);
    for (size_t i = 1; i < c.bytes; ++i) EXPECT_EQ(0, dest.data()[i]);
    EXPECT_EQ("def", in.Rest());
  }
  NarrowInput in("abc");
  EXPECT_EQ(0, in.Scan("abc%*n"));  // takes no argument
}

TEST(ScanFrame, CountAfterPushBack) {
  int n1 = U, n2 = U, v = U;
  NarrowInput in("  12 x");
  EXPECT_EQ(1, in.Scan("%n%d%n", &n1, &v, &n2));
  EXPECT_EQ(0, n1);
  EXPECT_EQ(4, n2);  // the space behind 12 was given back
}

// The decoder on its own: what each flag records and where it stops.
struct FlagCase {
  const char *format;
  int rc;
  int stopAt;  // offset of the conversion character
  int widthGiven, widthLeft, sizeClass, target64, charKind, noAssign;
};

const FlagCase kFlagCases[] = {
    {"%d", 0, 1, 0, 0, 1, 0, 0, 0},
    {"%*d", 0, 2, 0, 0, 1, 0, 0, 1},
    {"%12d", 0, 3, 1, 12, 1, 0, 0, 0},
    {"%1l2d", 0, 4, 1, 12, 2, 1, 1, 0},
    {"%0d", 0, 2, 1, 0, 1, 0, 0, 0},
    {"%214748369d", 0, 10, 1, 214748369, 1, 0, 0, 0},
    {"%214748370d", -1, 0, 1, 21474837, 1, 0, 0, 0},
    {"%2147483699d", -1, 0, 1, 214748369, 1, 0, 0, 0},
    {"%hd", 0, 2, 0, 0, 0, 0, -1, 0},
    {"%hhd", 0, 3, 0, 0, -1, 0, -1, 0},
    {"%hhhhd", 0, 5, 0, 0, -2, 0, -1, 0},
    {"%lhd", 0, 3, 0, 0, 1, 1, -1, 0},
    {"%hld", 0, 3, 0, 0, 2, 1, 1, 0},
    {"%lld", 0, 3, 0, 0, 3, 1, 0, 0},
    {"%llld", 0, 4, 0, 0, 2, 1, 1, 0},
    {"%Ld", 0, 2, 0, 0, 3, 1, 0, 0},
    {"%jd", 0, 2, 0, 0, 3, 1, 0, 0},
    {"%qd", 0, 2, 0, 0, 3, 1, 0, 0},
    {"%td", 0, 2, 0, 0, 3, 1, 0, 0},
    {"%zd", 0, 2, 0, 0, 3, 1, 0, 0},
    {"%wc", 0, 2, 0, 0, 1, 0, 1, 0},
    {"%hwc", 0, 3, 0, 0, 0, 0, 1, 0},
    {"%whc", 0, 3, 0, 0, 0, 0, -1, 0},
    {"%Id", 0, 2, 0, 0, 1, 1, 0, 0},
    {"%IX", 0, 2, 0, 0, 1, 1, 0, 0},
    {"%I32d", 0, 4, 0, 0, 1, 0, 0, 0},
    {"%lI32d", 0, 5, 0, 0, 2, 1, 1, 0},
    {"%I64d", 0, 4, 0, 0, 1, 1, 0, 0},
    {"%Iu", 0, 1, 0, 0, 1, 1, 0, 0},
    {"%I3d", 0, 1, 0, 0, 1, 1, 0, 0},
    {"%I6d", 0, 1, 0, 0, 1, 1, 0, 0},
    {"%I", 0, 1, 0, 0, 1, 1, 0, 0},
    {"%FNd", 0, 3, 0, 0, 1, 0, 0, 0},
    {"%*3*hd", 0, 5, 1, 3, 0, 0, -1, 1},
    {"%", 0, 1, 0, 0, 1, 0, 0, 0},
    {"%5", 0, 2, 1, 5, 1, 0, 0, 0},
    {"%%", 0, 1, 0, 0, 1, 0, 0, 0},
};

template <typename Char>
void CheckFlags(const FlagCase &c, const Char *format) {
  vel::ScanDirective d{};
  d.lastChar = 77;
  d.readCount = 5;
  vel::ResetScanDirective(&d);
  const Char *cursor = format;
  EXPECT_EQ(c.rc, vel::VelDecodeScanFlag(&cursor, &d));
  EXPECT_EQ(c.stopAt, cursor - format);
  EXPECT_EQ(c.widthGiven, d.widthGiven);
  EXPECT_EQ(c.widthLeft, d.widthLeft);
  EXPECT_EQ(c.sizeClass, d.sizeClass);
  EXPECT_EQ(c.target64, d.target64);
  EXPECT_EQ(c.charKind, d.charKind);
  EXPECT_EQ(c.noAssign, d.noAssign);
  EXPECT_EQ(77, d.lastChar);
  EXPECT_EQ(5, d.readCount);
}

TEST(ScanFlags, Table) {
  for (const FlagCase &c : kFlagCases) {
    SCOPED_TRACE(c.format);
    CheckFlags(c, c.format);
    std::wstring wide(c.format, c.format + strlen(c.format));
    CheckFlags(c, wide.c_str());
  }
}

// Wide units above 0x7A end the flags, even when their low byte is a flag.
TEST(ScanFlags, WideUnitsAboveTheTable) {
  const wchar_t format[] = {L'%', static_cast<wchar_t>(0x168), L'd', 0};  // 0x68 is 'h'
  vel::ScanDirective d{};
  vel::ResetScanDirective(&d);
  const wchar_t *cursor = format;
  EXPECT_EQ(0, vel::VelDecodeScanFlag(&cursor, &d));
  EXPECT_EQ(format + 1, cursor);
  EXPECT_EQ(1, d.sizeClass);
}

// The size letters decide the store width of an integer.
TEST(ScanFrame, IntegerStoreWidths) {
  struct Case {
    const char *format;
    size_t bytes;
  };
  const Case cases[] = {{"%d", 4},    {"%hd", 2},   {"%hhd", 1},  {"%hhhd", 1},  {"%ld", 8},
                        {"%lld", 8},  {"%Ld", 8},   {"%jd", 8},   {"%qd", 8},    {"%td", 8},
                        {"%zd", 8},   {"%I64d", 8}, {"%Id", 8},   {"%I32d", 4},  {"%lhd", 8},
                        {"%hld", 8},  {"%1l2d", 8}, {"%Fd", 4},   {"%Nd", 4},    {"%p", 8},
                        {"%hp", 8},   {"%Ix", 8},   {"%hu", 2},   {"%wd", 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    test::Guarded<unsigned char> dest(8);
    NarrowInput in("1");
    EXPECT_EQ(1, in.Scan(c.format, dest.data()));
    EXPECT_TRUE(dest.OnlyChanged(0, c.bytes));
    EXPECT_EQ(1, dest.data()[0]);
    for (size_t i = 1; i < c.bytes; ++i) EXPECT_EQ(0, dest.data()[i]);
  }
}

// Each size letter names the object of a 64-bit target.
TEST(ScanFlags, ObjectOfA64BitTarget) {
  struct Case {
    const char *format;
    vel::StoreType type64;
  };
  const Case cases[] = {{"%ld", vel::kStoreLong},  {"%lld", vel::kStoreLongLong}, {"%Ld", vel::kStoreLongLong},
                        {"%qd", vel::kStoreLongLong}, {"%jd", vel::kStoreLong},  {"%td", vel::kStoreLong},
                        {"%zd", vel::kStoreLong},  {"%Id", vel::kStoreLong},     {"%I64d", vel::kStoreLongLong},
                        {"%Iu", vel::kStoreLong},  {"%llld", vel::kStoreLong},   {"%lhd", vel::kStoreLong}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    vel::ScanDirective d{};
    vel::ResetScanDirective(&d);
    const char *cursor = c.format;
    ASSERT_EQ(0, vel::VelDecodeScanFlag(&cursor, &d));
    EXPECT_EQ(1, d.target64);
    EXPECT_EQ(c.type64, d.type64);
  }
}

// Values land in objects of the type the directive names.
TEST(ScanFrame, IntegerStoresOfEveryType) {
  long l = 0;
  long long ll = 0;
  unsigned long long ull = 0;
  intmax_t j = 0;
  size_t z = 0;
  ptrdiff_t t = 0;
  void *p = nullptr;
  short h = 0;
  signed char hh = 0;
  long ln = 0;
  long long lln = 0;
  NarrowInput in("-5 -6 18446744073709551615 -7 8 -9 ff -300 300");
  EXPECT_EQ(9, in.Scan("%ld %lld %llu %jd %zu %td %p %hd %hhd%ln%lln", &l, &ll, &ull, &j, &z, &t, &p, &h, &hh,
                       &ln, &lln));
  EXPECT_EQ(-5L, l);
  EXPECT_EQ(-6LL, ll);
  EXPECT_EQ(~0ULL, ull);
  EXPECT_EQ(intmax_t{-7}, j);
  EXPECT_EQ(size_t{8}, z);
  EXPECT_EQ(ptrdiff_t{-9}, t);
  EXPECT_EQ(reinterpret_cast<void *>(uintptr_t{0xff}), p);
  EXPECT_EQ(short{-300}, h);
  EXPECT_EQ(static_cast<signed char>(44), hh);
  EXPECT_EQ(46L, ln);
  EXPECT_EQ(46LL, lln);
}

TEST(ScanFrame, FloatFlagIgnored) {
  float f = 0;
  NarrowInput in("2.5");
  EXPECT_EQ(1, in.Scan("%Ff", &f));
  EXPECT_EQ(2.5f, f);
}

}  // namespace
