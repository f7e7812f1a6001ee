// The inline routes of the fast paths move exactly `count` bytes for every
// count they handle, aligned or not, and agree with memcpy_s / memset_s.
#include <libproperty.h>

#include <string>
#include <vector>

#include "support/guarded.h"

namespace {

using CopyFn = errno_t (*)(void *, size_t, const void *, size_t);
using FillFn = errno_t (*)(void *, size_t, int, size_t);

struct Named {
  const char *name;
  CopyFn copy;
  FillFn fill;
};

const Named kVariants[] = {{"Asm", &memcpy_sOptAsm, &memset_sOptAsm},
                           {"Tc", &memcpy_sOptTc, &memset_sOptTc}};

TEST(FastPathCopy, EveryCountAndAlignment) {
  std::vector<unsigned char> source(128 + 8);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 13 + 1);
  for (const auto &v : kVariants) {
    for (size_t count = 1; count <= 65; ++count) {
      for (size_t dest_off : {0, 1, 2, 3}) {
        for (size_t src_off : {0, 1, 2, 3}) {
          SCOPED_TRACE(std::string(v.name) + " count " + std::to_string(count) + " dest+" +
                       std::to_string(dest_off) + " src+" + std::to_string(src_off));
          // Guarded() starts its data 64-byte aligned; the offset misaligns it.
          test::Guarded<unsigned char> ours(80, 64, dest_off);
          test::Guarded<unsigned char> reference(80, 64, dest_off);
          ours.Fill(0xC3);
          reference.Fill(0xC3);
          alignas(16) unsigned char src[80];
          memcpy(src + src_off, source.data(), count);
          ASSERT_EQ(v.copy(ours.data(), 80, src + src_off, count), ESUCCESS);
          ASSERT_EQ(memcpy_s(reference.data(), 80, src + src_off, count), ESUCCESS);
          ASSERT_EQ(0, memcmp(ours.data(), reference.data(), 80));
          ASSERT_TRUE(ours.OnlyChanged(0, count));
        }
      }
    }
  }
}

TEST(FastPathFill, EveryCountFillAndAlignment) {
  for (const auto &v : kVariants) {
    for (size_t count = 0; count <= 33; ++count) {
      for (int fill : {0, 255, 0x41, -1, 256}) {
        for (size_t off : {0, 1, 2, 3, 8}) {
          SCOPED_TRACE(std::string(v.name) + " count " + std::to_string(count) + " fill " +
                       std::to_string(fill) + " offset " + std::to_string(off));
          test::Guarded<unsigned char> ours(40, 64, off);
          test::Guarded<unsigned char> reference(40, 64, off);
          ours.Fill(0x3C);
          reference.Fill(0x3C);
          ASSERT_EQ(v.fill(ours.data(), 40, fill, count), ESUCCESS);
          ASSERT_EQ(memset_s(reference.data(), 40, fill, count), ESUCCESS);
          ASSERT_EQ(0, memcmp(ours.data(), reference.data(), 40));
          ASSERT_TRUE(ours.OnlyChanged(0, count));
        }
      }
    }
  }
}

TEST(FastPathFill, SizeZeroCountZeroWritesNothing) {
  test::Guarded<unsigned char> dest(8);
  EXPECT_EQ(memset_sOptAsm(dest.data(), 0, 'x', 0), ESUCCESS);
  EXPECT_EQ(memset_sOptTc(dest.data(), 0, 'x', 0), ESUCCESS);
  EXPECT_TRUE(dest.Unchanged());
}

TEST(FastPathTc, SkipsUpperLimitOnlyWhenOtherwiseAccepted) {
  const size_t huge = size_t{SIZE_LIMIT} + 1;
  const char src[4] = {'a', 'b', 'c', 'd'};
  test::Guarded<char> dest(8);
  EXPECT_EQ(memcpy_sOptTc(dest.data(), huge, src, 4), ESUCCESS);
  EXPECT_TRUE(dest.OnlyChanged(0, 4));
  EXPECT_EQ(std::string(dest.data(), 4), "abcd");

  test::Guarded<char> untouched(8);
  EXPECT_EQ(memcpy_sOptAsm(untouched.data(), huge, src, 4), ERANGE);
  EXPECT_EQ(memcpy_sOptTc(untouched.data(), huge, nullptr, 4), ERANGE);
  EXPECT_EQ(memcpy_sOptTc(untouched.data(), huge, untouched.data() + 1, 4), ERANGE);
  EXPECT_EQ(memset_sOptAsm(untouched.data(), huge, 'z', 4), ERANGE);
  EXPECT_TRUE(untouched.Unchanged());

  EXPECT_EQ(memset_sOptTc(dest.data(), huge, 'z', 4), ESUCCESS);
  EXPECT_EQ(std::string(dest.data(), 4), "zzzz");
}

// With the upper limit skipped, dest_size and count can be large enough that
// an end address wraps around: the ranges must still be judged as overlapping
// (the call then falls to the size test), never copied.
TEST(FastPathTc, OverlapJudgedWithoutAddressWraparound) {
  test::Guarded<unsigned char> arena(64);
  unsigned char *base = arena.data();
  const struct {
    size_t dest, src, count;
  } kCases[] = {
      {0, 16, SIZE_MAX - 8},   // dest + count wraps below src
      {16, 0, SIZE_MAX - 8},   // src + count wraps below dest
      {0, 0, SIZE_MAX},        // same pointer, dest + count wraps to dest - 1
      {8, 8, SIZE_MAX - 64},   // same pointer, no wrap needed to see it
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << "dest+" << c.dest << " src+" << c.src << " count " << c.count);
    EXPECT_EQ(memcpy_sOptTc(base + c.dest, SIZE_MAX, base + c.src, c.count), ERANGE);
    EXPECT_TRUE(arena.Unchanged());
  }
}

}  // namespace
