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
      // 1: a byte route at an aligned destination, next to the zero one.
      for (int fill : {0, 1, 255, 0x41, -1, 256}) {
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

// Past the tables: every count up to 520 crosses each class of the longer
// copies and fills (65 to 128, 129 to 256, the block loop) at both its ends,
// aligned and not.
TEST(FastPathCopy, EveryLongerCount) {
  constexpr size_t kMax = 520;
  std::vector<unsigned char> source(kMax + 8);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 29 + 7);
  for (const auto &v : kVariants) {
    for (size_t count = 65; count <= kMax; ++count) {
      for (size_t dest_off : {0, 3}) {
        for (size_t src_off : {0, 5}) {
          SCOPED_TRACE(std::string(v.name) + " count " + std::to_string(count) + " dest+" +
                       std::to_string(dest_off) + " src+" + std::to_string(src_off));
          test::Guarded<unsigned char> dest(kMax, 64, dest_off);
          dest.Fill(0xC3);
          ASSERT_EQ(v.copy(dest.data(), kMax, source.data() + src_off, count), ESUCCESS);
          ASSERT_EQ(0, memcmp(dest.data(), source.data() + src_off, count));
          ASSERT_TRUE(dest.OnlyChanged(0, count));
        }
      }
    }
  }
}

TEST(FastPathFill, EveryLongerCount) {
  constexpr size_t kMax = 520;
  for (const auto &v : kVariants) {
    for (size_t count = 32; count <= kMax; ++count) {
      for (int fill : {0, 0x141}) {
        for (size_t off : {0, 3}) {
          SCOPED_TRACE(std::string(v.name) + " count " + std::to_string(count) + " fill " +
                       std::to_string(fill) + " offset " + std::to_string(off));
          test::Guarded<unsigned char> dest(kMax, 64, off);
          dest.Fill(0xC3);
          ASSERT_EQ(v.fill(dest.data(), kMax, fill, count), ESUCCESS);
          ASSERT_EQ(std::vector<unsigned char>(dest.data(), dest.data() + count),
                    std::vector<unsigned char>(count, static_cast<unsigned char>(fill)));
          ASSERT_TRUE(dest.OnlyChanged(0, count));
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

// Sizes on each side of the limit and of 2^63: the Asm forms refuse every
// size past the limit without a write, the Tc forms copy and fill whatever the
// size.
TEST(FastPathTc, SizesAroundTheLimitAndTwoToThe63) {
  constexpr size_t kTop = size_t{1} << 63;
  const size_t kSizes[] = {SIZE_LIMIT,    size_t{SIZE_LIMIT} + 1,     size_t{1} << 32,
                           kTop - 1,      kTop,                       kTop + SIZE_LIMIT,
                           kTop + SIZE_LIMIT + 1, SIZE_MAX};
  const char src[5] = "abcd";
  for (size_t size : kSizes) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    const errno_t asm_code = size <= SIZE_LIMIT ? ESUCCESS : ERANGE;
    test::Guarded<char> a(8), b(8), c(8), d(8);
    EXPECT_EQ(memcpy_sOptAsm(a.data(), size, src, 4), asm_code);
    EXPECT_TRUE(a.OnlyChanged(0, asm_code == ESUCCESS ? 4 : 0));
    EXPECT_EQ(memset_sOptAsm(b.data(), size, 'z', 4), asm_code);
    EXPECT_TRUE(b.OnlyChanged(0, asm_code == ESUCCESS ? 4 : 0));
    EXPECT_EQ(memcpy_sOptTc(c.data(), size, src, 4), ESUCCESS);
    EXPECT_EQ(std::string(c.data(), 4), "abcd");
    EXPECT_TRUE(c.OnlyChanged(0, 4));
    EXPECT_EQ(memset_sOptTc(d.data(), size, 'z', 4), ESUCCESS);
    EXPECT_EQ(std::string(d.data(), 4), "zzzz");
    EXPECT_TRUE(d.OnlyChanged(0, 4));
  }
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
      {0, 16, size_t{1} << 63},        // the runs meet only across the top
      {16, 0, (size_t{1} << 63) + 1},  // more than half the address space each
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << "dest+" << c.dest << " src+" << c.src << " count " << c.count);
    EXPECT_EQ(memcpy_sOptTc(base + c.dest, SIZE_MAX, base + c.src, c.count), ERANGE);
    EXPECT_TRUE(arena.Unchanged());
  }
}


// Every call, failing or not, against memcpy_s / memset_s on a twin arena:
// same code, same bytes left in and around the destination. Pointers 8-aligned
// and not, counts on both sides of the inline limit, sizes around the count,
// zero and above the limit, null pointers, and sources that overlap, touch or
// equal the destination. The Tc forms differ from memcpy_s / memset_s only for
// a size above the limit, where they copy or fill whenever everything else
// holds and return ERANGE otherwise.
constexpr size_t kArena = 400;
constexpr size_t kHugeSize = size_t{SIZE_LIMIT} + 1;
constexpr long kNullPtr = -1;

struct Twin {
  test::Guarded<unsigned char> ours{kArena};
  test::Guarded<unsigned char> reference{kArena};
  Twin() {
    std::vector<unsigned char> v(kArena);
    for (size_t i = 0; i < kArena; ++i) v[i] = static_cast<unsigned char>(i * 7 + 3);
    ours.Fill(v.data(), kArena);
    reference.Fill(v.data(), kArena);
  }
  static unsigned char *At(test::Guarded<unsigned char> &g, long off) {
    return off == kNullPtr ? nullptr : g.data() + off;
  }
};

TEST(FastPathCopy, AgreesWithMemcpySOnEveryOutcome) {
  const size_t kCounts[] = {0,  1,  3,   8,   15,  16,  17,  24,  31,  32,  33,
                            63, 64, 65, 100, 127, 128, 129, 200, 256, 257, 300};
  const long kDests[] = {0, 8, 48, 5, kNullPtr};
  const long kSrcOffsets[] = {0, 8, 16, 40, 96, 136, 3, -8, kNullPtr};  // relative to dest
  for (const auto &v : kVariants) {
    const bool tc = std::string(v.name) == "Tc";
    for (size_t count : kCounts) {
      const size_t kSizes[] = {0, count - 1, count, count + 1, 64, kHugeSize};
      for (long dest_off : kDests) {
        for (long rel : kSrcOffsets) {
          for (size_t size : kSizes) {
            if (size == SIZE_MAX) continue;  // count - 1 for count 0
            const long base = dest_off == kNullPtr ? 48 : dest_off;
            const long src_off = rel == kNullPtr ? kNullPtr : base + rel;
            if (src_off != kNullPtr && (src_off < 0 || src_off + static_cast<long>(count) > long{kArena}))
              continue;
            if (dest_off != kNullPtr && size <= kArena && dest_off + static_cast<long>(size) > long{kArena})
              continue;
            // Successful calls must stay inside the arena.
            if (dest_off != kNullPtr && dest_off + static_cast<long>(count) > long{kArena}) continue;
            SCOPED_TRACE(testing::Message() << v.name << " count " << count << " dest " << dest_off
                                            << " src " << src_off << " size " << size);
            Twin t;
            unsigned char *d = Twin::At(t.ours, dest_off);
            unsigned char *rd = Twin::At(t.reference, dest_off);
            const unsigned char *s = Twin::At(t.ours, src_off);
            const unsigned char *rs = Twin::At(t.reference, src_off);
            errno_t want;
            if (tc && size > SIZE_LIMIT) {
              // A huge size clears nothing, so the copy, when it happens, is
              // that of a call whose size is exactly the count.
              const bool accepted = count >= 1 && d != nullptr && s != nullptr &&
                                    (src_off + static_cast<long>(count) <= dest_off ||
                                     dest_off + static_cast<long>(count) <= src_off);
              want = accepted ? memcpy_s(rd, count, rs, count) : ERANGE;
            } else {
              want = memcpy_s(rd, size, rs, count);
            }
            ASSERT_EQ(v.copy(d, size, s, count), want);
            ASSERT_EQ(0, memcmp(t.ours.data(), t.reference.data(), kArena));
            ASSERT_TRUE(t.ours.OnlyChanged(0, kArena));
          }
        }
      }
    }
  }
}

TEST(FastPathFill, AgreesWithMemsetSOnEveryOutcome) {
  const size_t kCounts[] = {0,  1,  7,  8,   9,   16,  31,  32,  33,
                            63, 64, 65, 80, 128, 129, 256, 257, 300};
  const long kDests[] = {0, 8, 3, 4, kNullPtr};
  const int kFills[] = {0, 255, 0x41, -1, 256, 0x100ff};
  for (const auto &v : kVariants) {
    const bool tc = std::string(v.name) == "Tc";
    for (size_t count : kCounts) {
      const size_t kSizes[] = {0, count - 1, count, count + 1, 40, kHugeSize};
      for (long dest_off : kDests) {
        for (int fill : kFills) {
          for (size_t size : kSizes) {
            if (size == SIZE_MAX) continue;
            if (dest_off != kNullPtr && size <= kArena && dest_off + static_cast<long>(size) > long{kArena})
              continue;
            if (dest_off != kNullPtr && dest_off + static_cast<long>(count) > long{kArena}) continue;
            SCOPED_TRACE(testing::Message() << v.name << " count " << count << " dest " << dest_off
                                            << " fill " << fill << " size " << size);
            Twin t;
            unsigned char *d = Twin::At(t.ours, dest_off);
            unsigned char *rd = Twin::At(t.reference, dest_off);
            errno_t want;
            if (tc && size > SIZE_LIMIT) {
              want = d != nullptr ? memset_s(rd, count == 0 ? 1 : count, fill, count) : ERANGE;
            } else {
              want = memset_s(rd, size, fill, count);
            }
            ASSERT_EQ(v.fill(d, size, fill, count), want);
            ASSERT_EQ(0, memcmp(t.ours.data(), t.reference.data(), kArena));
            ASSERT_TRUE(t.ours.OnlyChanged(0, kArena));
          }
        }
      }
    }
  }
}

// Runs that end right before an inaccessible page: a read or write past
// `count` faults. Both pointers are multiples of 8 when the count is.
TEST(FastPathCopy, ReadsAndWritesNothingPastCount) {
  test::PageEnd from(520);
  test::PageEnd to(520);
  for (const auto &v : kVariants) {
    for (size_t count = 1; count <= 520; ++count) {
      SCOPED_TRACE(std::string(v.name) + " count " + std::to_string(count));
      std::vector<unsigned char> bytes(count);
      for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i + 1);
      const unsigned char *src = from.Place(bytes.data(), count);
      unsigned char *dest = to.Tail<unsigned char>(count);
      ASSERT_EQ(v.copy(dest, count, src, count), ESUCCESS);
      ASSERT_EQ(0, memcmp(dest, bytes.data(), count));
    }
  }
}

TEST(FastPathFill, WritesNothingPastCount) {
  test::PageEnd to(520);
  for (const auto &v : kVariants) {
    for (size_t count = 1; count <= 520; ++count) {
      for (int fill : {0, 255, 0x41}) {
        SCOPED_TRACE(std::string(v.name) + " count " + std::to_string(count) + " fill " +
                     std::to_string(fill));
        unsigned char *dest = to.Tail<unsigned char>(count);
        ASSERT_EQ(v.fill(dest, count, fill, count), ESUCCESS);
        ASSERT_EQ(std::vector<unsigned char>(dest, dest + count),
                  std::vector<unsigned char>(count, static_cast<unsigned char>(fill)));
      }
    }
  }
}

}  // namespace
