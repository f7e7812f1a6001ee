// memcpy_s, memmove_s, memset_s and the wide forms: codes, order of checks and
// what each outcome leaves in and around the destination.
#include <libproperty.h>

#include <string>
#include <vector>

#include "support/guarded.h"

namespace {

// Drives the bounded copy, move and fill functions through tables of error cases, then through
// sweeps of counts, offsets and shifts. A typical case fills a guarded arena with known contents,
// makes the call, and checks the return code, the resulting bytes and the extent of the change, so
// the fill has to come before the call. Functions with the same signature share a table through
// parameterized tests. The sweeps take their expected bytes from the source pattern or from
// memmove run on a plain vector, and the page-end tests let the hardware catch any access past the
// run.
constexpr size_t kArena = 32;
// The conversion to size_t comes before the addition, so the sum 0x80000000 cannot overflow a
// 32-bit signed type.
constexpr size_t kHuge = size_t{SIZE_LIMIT} + 1;

// What a call leaves in the destination.
enum class Left { Untouched, Copied, Cleared };

// Pointers are described relative to one guarded arena so that overlapping,
// touching and disjoint ranges are all expressible; kOutside is a separate
// source buffer, kNull a null pointer.
constexpr long kNull = -1000;
// Real offsets start at zero, so neither negative marker can be mistaken for one.
constexpr long kOutside = -2000;

// One call and its expected outcome. dest_size is what the function is told, not the arena's real
// length, so a huge size is usable only in rows that write nothing or just count bytes. A Cleared
// row needs dest + dest_size to stay within the 32 bytes of the arena, as offset 10 with size 10
// does.
struct CopyCase {
  const char *name;
  long dest;  // offset in the arena, or kNull
  size_t dest_size;
  long src;   // offset in the arena, kOutside or kNull
  size_t count;
  errno_t code;
  Left left;
  bool tc_accepts = false;  // the Tc fast path skips the upper size limit
};

using CopyFn = errno_t (*)(void *, size_t, const void *, size_t);

// Shared by memcpy_s and both copy fast paths.
const CopyCase kCopyCases[] = {
    {"copies", 0, 10, kOutside, 10, ESUCCESS, Left::Copied},
    {"count zero writes nothing", 0, 10, kOutside, 0, ESUCCESS, Left::Untouched},
    {"null src with count zero clears", 0, 10, kNull, 0, EINVAL_CLEARED, Left::Cleared},
    {"null src clears", 0, 10, kNull, 4, EINVAL_CLEARED, Left::Cleared},
    {"size zero", 0, 0, kOutside, 0, ERANGE, Left::Untouched},
    {"size above limit", 0, kHuge, kOutside, 4, ERANGE, Left::Untouched, true},
    {"size above limit, null src", 0, kHuge, kNull, 4, ERANGE, Left::Untouched},
    {"size at limit copies", 0, SIZE_LIMIT, kOutside, 4, ESUCCESS, Left::Copied},
    {"null dest with size zero", kNull, 0, kOutside, 4, ERANGE, Left::Untouched},
    {"null dest", kNull, 10, kOutside, 4, EINVAL, Left::Untouched},
    {"null dest and null src", kNull, 10, kNull, 4, EINVAL, Left::Untouched},
    {"count above size", 0, 10, kOutside, 11, ERANGE_CLEARED, Left::Cleared},
    {"null src before count", 0, 10, kNull, 11, EINVAL_CLEARED, Left::Cleared},
    {"count before overlap", 0, 10, 4, 11, ERANGE_CLEARED, Left::Cleared},
    {"src touches end of dest", 0, 10, 10, 10, ESUCCESS, Left::Copied},
    {"dest touches end of src", 10, 10, 0, 10, ESUCCESS, Left::Copied},
    {"src shares last byte", 0, 10, 9, 10, EOVERLAP_CLEARED, Left::Cleared},
    {"dest shares last byte of src", 9, 10, 0, 10, EOVERLAP_CLEARED, Left::Cleared},
    {"src inside dest", 0, 10, 3, 4, EOVERLAP_CLEARED, Left::Cleared},
    {"dest equals src", 0, 10, 0, 10, ESUCCESS, Left::Untouched},
    {"dest equals src, count zero", 0, 10, 0, 0, ESUCCESS, Left::Untouched},
    {"src inside dest, count zero", 0, 10, 3, 0, ESUCCESS, Left::Untouched},
    {"null dest, count zero", kNull, 10, kOutside, 0, EINVAL, Left::Untouched},
    {"count zero, size above limit", 0, kHuge, kOutside, 0, ERANGE, Left::Untouched},
};

// The parameter pairs a function with its name; the name labels the test instance and also selects
// the Tc expectations.
class CopyTest : public ::testing::TestWithParam<std::pair<const char *, CopyFn>> {};

// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15 and so on. Because 7 is odd, the
// values repeat only after 256 bytes, and data misplaced by a few bytes differs at every position.
std::vector<unsigned char> Pattern(size_t n, unsigned char seed) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(seed + 7 * i);
  return v;
}

// Goes by the end of the label, so a Tc function must keep that ending in its instantiation entry
// to get the looser size rule.
bool IsTc(const char *name) { return std::string(name).ends_with("Tc"); }

// The rows fix the order of checks by combining faults: size first, then null dest, null src,
// count above size, and overlap last. A null source with count 11 over size 10 gives
// EINVAL_CLEARED, while an overlapping source with the same count gives ERANGE_CLEARED. Equal
// pointers and a zero count are no overlap.
TEST_P(CopyTest, Table) {
  const CopyFn fn = GetParam().second;
  // Taken by value, because the row may be adjusted for the Tc form while the shared table must
  // stay as it is for the other functions.
  for (auto c : kCopyCases) {
    SCOPED_TRACE(c.name);
    // Only the oversized row with a real source and a nonzero count is flagged; with a null source
    // or a zero count the Tc form is still expected to return ERANGE.
    if (c.tc_accepts && IsTc(GetParam().first)) c.code = ESUCCESS, c.left = Left::Copied;
    test::Guarded<unsigned char> arena(kArena);
    const auto initial = Pattern(kArena, 1);
    arena.Fill(initial.data(), kArena);
    const auto outside = Pattern(kArena, 100);
    unsigned char *dest = c.dest == kNull ? nullptr : arena.data() + c.dest;
    const unsigned char *src = c.src == kNull      ? nullptr
                               : c.src == kOutside ? outside.data()
                                                   : arena.data() + c.src;
    // Saved before the call, because the source may lie in the same arena and should not have to
    // survive for the comparison. A null source gives an empty vector instead of being read.
    const std::vector<unsigned char> src_before =
        src ? std::vector<unsigned char>(src, src + c.count) : std::vector<unsigned char>();

    EXPECT_EQ(fn(dest, c.dest_size, src, c.count), c.code);

    switch (c.left) {
      // Some successful rows land here too: with a zero count, or with dest equal to src, there is
      // nothing to write.
      case Left::Untouched:
        EXPECT_TRUE(arena.Unchanged());
        break;
      case Left::Copied:
        // Bytes between count and dest_size must keep their old values; a successful copy does not
        // pad the destination.
        EXPECT_TRUE(arena.OnlyChanged(c.dest, c.count));
        EXPECT_EQ(0, memcmp(dest, src_before.data(), c.count));
        break;
      case Left::Cleared:
        // Clearing covers the whole stated size, not just count: a null source with size 10 and
        // count 4 zeroes all ten bytes.
        EXPECT_TRUE(arena.OnlyChanged(c.dest, c.dest_size));
        EXPECT_EQ(std::vector<unsigned char>(dest, dest + c.dest_size),
                  std::vector<unsigned char>(c.dest_size, 0));
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyTest,
                         ::testing::Values(std::make_pair("memcpy_s", &memcpy_s),
                                           std::make_pair("memcpy_sOptAsm", &memcpy_sOptAsm),
                                           std::make_pair("memcpy_sOptTc", &memcpy_sOptTc)),
                         [](const auto &info) { return std::string(info.param.first); });

// Both moves overlap by four characters. Taking 3..9 down to 0..6 character by character works
// only from the low end, and taking 0..6 up to 3..9 only from the high end; the wrong direction
// would overwrite characters before they are read.
TEST(MemmoveS, MovesOverlappingRangesBothWays) {
  test::Guarded<char> arena(16);
  arena.Fill(reinterpret_cast<const char *>("0123456789abcdef"), 16);
  char *d = arena.data();
  EXPECT_EQ(memmove_s(d, 10, d + 3, 7), ESUCCESS);
  EXPECT_EQ(std::string(d, 16), "3456789789abcdef");
  EXPECT_TRUE(arena.OnlyChanged(0, 7));

  test::Guarded<char> back(16);
  back.Fill(reinterpret_cast<const char *>("0123456789abcdef"), 16);
  d = back.data();
  EXPECT_EQ(memmove_s(d + 3, 10, d, 7), ESUCCESS);
  EXPECT_EQ(std::string(d, 16), "0120123456abcdef");
  EXPECT_TRUE(back.OnlyChanged(3, 7));
}

// Some rows carry several faults at once to show which check wins: the size limit, then the
// destination, then the source, then the count. Size zero is refused even when the count is zero.
TEST(MemmoveS, Errors) {
  struct Case {
    const char *name;
    bool null_dest;
    size_t size;
    bool null_src;
    size_t count;
    errno_t code;
    bool cleared;
  } cases[] = {
      {"size zero", false, 0, false, 0, ERANGE, false},
      {"size above limit", true, kHuge, true, 1, ERANGE, false},
      {"null dest", true, 8, true, 9, EINVAL, false},
      {"null src", false, 8, true, 9, EINVAL_CLEARED, true},
      {"count above size", false, 8, false, 9, ERANGE_CLEARED, true},
      {"count zero", false, 8, false, 0, ESUCCESS, false},
      {"same pointer", false, 8, false, 8, ESUCCESS, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    test::Guarded<char> arena(8);
    // A nonzero filler, so that cleared bytes are visibly different from untouched ones.
    arena.Fill(0x33);
    char *d = c.null_dest ? nullptr : arena.data();
    // Unless one is null, source and destination are the same pointer, so the successful rows have
    // nothing to move and must leave the arena as it was.
    const char *s = c.null_src ? nullptr : arena.data();
    EXPECT_EQ(memmove_s(d, c.size, s, c.count), c.code);
    if (c.cleared) {
      EXPECT_TRUE(arena.OnlyChanged(0, 8));
      EXPECT_EQ(std::string(arena.data(), 8), std::string(8, '\0'));
    } else {
      EXPECT_TRUE(arena.Unchanged());
    }
  }
}

// The size limit is judged before anything is moved, and a size exactly at
// the limit is in range, so a null destination then gives EINVAL.
TEST(SizeLimit, IsTestedBeforeTheMoveAndIncludesTheLimit) {
  test::Guarded<char> arena(8);
  arena.Fill(0x33);
  const char src[3] = {'a', 'b', 'c'};
  EXPECT_EQ(memmove_s(arena.data(), kHuge, src, 3), ERANGE);
  EXPECT_TRUE(arena.Unchanged());
  // The stated size is far beyond the eight real bytes, which works because a successful move
  // writes only the three bytes of count.
  EXPECT_EQ(memmove_s(arena.data(), SIZE_LIMIT, src, 3), ESUCCESS);
  EXPECT_EQ(std::string(arena.data(), 3), "abc");

  EXPECT_EQ(memset_s(nullptr, SIZE_LIMIT, 0, 1), EINVAL);
  EXPECT_EQ(memset_s(nullptr, kHuge, 0, 1), ERANGE);
}

using FillFn = errno_t (*)(void *, size_t, int, size_t);

// The number of bytes written is kept apart from count because a count above the size still fills
// the destination: size 10 with count 11 writes ten bytes of the requested value and returns
// ERANGE_CLEARED.
struct FillCase {
  const char *name;
  bool null_dest;
  size_t size;
  int fill;
  size_t count;
  errno_t code;
  size_t written;  // bytes written from the start, each the low byte of fill
  bool tc_accepts = false;
};

// Size zero is treated differently from the copies: with a non-null destination and count zero the
// fill succeeds, and only a nonzero count gives ERANGE. A null destination with size zero gives
// ERANGE even for count zero.
const FillCase kFillCases[] = {
    {"fills", false, 10, 'A', 4, ESUCCESS, 4},
    {"low byte only", false, 10, 0x141, 4, ESUCCESS, 4},
    {"size zero count zero", false, 0, 'A', 0, ESUCCESS, 0},
    {"size zero count one", false, 0, 'A', 1, ERANGE, 0},
    {"null dest size zero", true, 0, 'A', 0, ERANGE, 0},
    {"null dest", true, 10, 'A', 4, EINVAL, 0},
    {"size above limit", false, kHuge, 'A', 4, ERANGE, 0, true},
    {"size above limit, count above size", false, kHuge, 'A', kHuge + 1, ERANGE, 0},
    {"count above size fills whole dest", false, 10, 'A', 11, ERANGE_CLEARED, 10},
    {"count equals size", false, 10, -1, 10, ESUCCESS, 10},
};

class FillTest : public ::testing::TestWithParam<std::pair<const char *, FillFn>> {};

TEST_P(FillTest, Table) {
  const FillFn fn = GetParam().second;
  for (auto c : kFillCases) {
    SCOPED_TRACE(c.name);
    // The accepted row writes its four bytes despite the oversized claim. The row whose count also
    // exceeds the size is not flagged, so ERANGE is expected there from the Tc form as well.
    if (c.tc_accepts && IsTc(GetParam().first)) c.code = ESUCCESS, c.written = c.count;
    test::Guarded<unsigned char> arena(16);
    arena.Fill(0x5A);
    EXPECT_EQ(fn(c.null_dest ? nullptr : arena.data(), c.size, c.fill, c.count), c.code);
    // When nothing is to be written, the length of zero makes this a check that the arena is
    // unchanged.
    EXPECT_TRUE(arena.OnlyChanged(0, c.written));
    // Only the low byte of the fill value counts: 0x141 gives 0x41, which is 'A', and -1 gives
    // 0xFF.
    for (size_t i = 0; i < c.written; ++i) ASSERT_EQ(arena.data()[i], c.fill & 0xFF);
  }
}

INSTANTIATE_TEST_SUITE_P(Fills, FillTest,
                         ::testing::Values(std::make_pair("memset_s", &memset_s),
                                           std::make_pair("memset_sOptAsm", &memset_sOptAsm),
                                           std::make_pair("memset_sOptTc", &memset_sOptTc)),
                         [](const auto &info) { return std::string(info.param.first); });

using WideFn = errno_t (*)(wchar_t *, size_t, const wchar_t *, size_t);

class WideTest : public ::testing::TestWithParam<std::pair<const char *, WideFn>> {};

// The wide functions judge a count above the size before either pointer, unlike the byte
// functions. Count 11 over size 10 gives ERANGE with a null destination and ERANGE_CLEARED with a
// null source, where the byte forms give EINVAL and EINVAL_CLEARED. Sizes and counts are in
// characters, and the limit is the wide one.
TEST_P(WideTest, OrderOfChecks) {
  const WideFn fn = GetParam().second;
  const wchar_t src[12] = L"abcdefghijk";
  struct Case {
    const char *name;
    bool null_dest;
    size_t size;
    bool null_src;
    size_t count;
    errno_t code;
    Left left;
  } cases[] = {
      {"copies", false, 10, false, 5, ESUCCESS, Left::Copied},
      {"size zero", false, 0, false, 0, ERANGE, Left::Untouched},
      {"size at wide limit", false, WIDE_SIZE_LIMIT, false, 5, ESUCCESS, Left::Copied},
      {"size at wide limit + 1", false, size_t{WIDE_SIZE_LIMIT} + 1, false, 1, ERANGE, Left::Untouched},
      {"null dest, count above size", true, 10, false, 11, ERANGE, Left::Untouched},
      {"null dest", true, 10, false, 5, EINVAL, Left::Untouched},
      {"null src, count above size", false, 10, true, 11, ERANGE_CLEARED, Left::Cleared},
      {"null src", false, 10, true, 5, EINVAL_CLEARED, Left::Cleared},
      {"count above size", false, 10, false, 11, ERANGE_CLEARED, Left::Cleared},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    test::Guarded<wchar_t> arena(12);
    arena.Fill(0x77);
    wchar_t *d = c.null_dest ? nullptr : arena.data();
    EXPECT_EQ(fn(d, c.size, c.null_src ? nullptr : src, c.count), c.code);
    switch (c.left) {
      case Left::Untouched:
        EXPECT_TRUE(arena.Unchanged());
        break;
      case Left::Copied:
        EXPECT_TRUE(arena.OnlyChanged(0, c.count));
        EXPECT_EQ(0, wmemcmp(d, src, c.count));
        break;
      case Left::Cleared:
        // Size is in characters, so clearing ten of them zeroes forty bytes and leaves the last
        // two characters of the arena alone.
        EXPECT_TRUE(arena.OnlyChanged(0, c.size));
        for (size_t i = 0; i < c.size; ++i) ASSERT_EQ(d[i], 0);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Wide, WideTest,
                         ::testing::Values(std::make_pair("wmemcpy_s", &wmemcpy_s),
                                           std::make_pair("wmemmove_s", &wmemmove_s)),
                         [](const auto &info) { return std::string(info.param.first); });

TEST(WmemcpyS, OverlapIsJudgedInWholeCharacters) {
  test::Guarded<wchar_t> arena(20);
  arena.Fill(0x11);
  wchar_t *d = arena.data();
  EXPECT_EQ(wmemcpy_s(d, 5, d + 5, 5), ESUCCESS);  // touching
  // The five-character source starts at index 4, the last character of the destination, and that
  // single shared character is enough to fail and clear.
  EXPECT_EQ(wmemcpy_s(d, 5, d + 4, 5), EOVERLAP_CLEARED);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d[i], 0);
  // The touching copy before this only put filler over filler, so the change seen here comes from
  // the clearing alone.
  EXPECT_TRUE(arena.OnlyChanged(0, 5));
}

// Copying upward from the low end would smear the first 'a' over the rest. Six characters land at
// indexes 1 to 6, replacing 'g', and the terminator at index 7 stays.
TEST(WmemmoveS, MovesOverlappingCharacters) {
  wchar_t text[8] = L"abcdefg";
  EXPECT_EQ(wmemmove_s(text + 1, 7, text, 6), ESUCCESS);
  EXPECT_EQ(std::wstring(text), L"aabcdef");
}

// Small and mid-sized counts are moved inline in pieces chosen by the count;
// every count across each piece boundary, at several alignments, must give
// the C library's bytes and touch nothing else.
constexpr size_t kMaxCount = 300;

std::vector<size_t> Counts() {
  std::vector<size_t> counts;
  for (size_t n = 1; n <= kMaxCount; ++n) counts.push_back(n);
  return counts;
}

// The stated size stays at kMaxCount + 8 while the count varies, so even the longest run leaves
// eight destination bytes after it where an overrun would show. The 16 extra source bytes leave
// room for the largest source offset, 8.
TEST(EveryCount, CopyAndMoveMatchTheCLibrary) {
  const auto source = Pattern(kMaxCount + 16, 3);
  for (size_t count : Counts()) {
    for (size_t dest_off : {0, 1, 7, 8}) {
      for (size_t src_off : {0, 3, 8}) {
        SCOPED_TRACE("count " + std::to_string(count) + " dest+" + std::to_string(dest_off) +
                     " src+" + std::to_string(src_off));
        const unsigned char *src = source.data() + src_off;
        for (CopyFn fn : {&memcpy_s, &memmove_s}) {
          test::Guarded<unsigned char> arena(kMaxCount + 8, 64, dest_off);
          arena.Fill(0x5C);
          ASSERT_EQ(fn(arena.data(), kMaxCount + 8, src, count), ESUCCESS);
          ASSERT_EQ(0, memcmp(arena.data(), src, count));
          ASSERT_TRUE(arena.OnlyChanged(0, count));
        }
      }
    }
  }
}

TEST(EveryCount, MoveWithinOneBufferMatchesMemmove) {
  const auto initial = Pattern(2 * kMaxCount, 9);
  for (size_t count : Counts()) {
    for (long shift : {-33, -8, -1, 1, 5, 16, 64}) {
      SCOPED_TRACE("count " + std::to_string(count) + " shift " + std::to_string(shift));
      const size_t base = 80;
      const size_t src_at = shift < 0 ? base - static_cast<size_t>(-shift) : base;
      const size_t dest_at = shift < 0 ? base : base + static_cast<size_t>(shift);
      test::Guarded<unsigned char> arena(2 * kMaxCount);
      arena.Fill(initial.data(), initial.size());
      std::vector<unsigned char> expected = initial;
      // The reference move starts from the same initial bytes, and the whole buffer is compared
      // afterwards, so bytes outside the destination run must match too.
      memmove(expected.data() + dest_at, expected.data() + src_at, count);
      unsigned char *d = arena.data();
      // Size equals count, the smallest size the call accepts for this run, although the buffer
      // itself continues past it.
      ASSERT_EQ(memmove_s(d + dest_at, count, d + src_at, count), ESUCCESS);
      ASSERT_EQ(0, memcmp(d, expected.data(), expected.size()));
      ASSERT_TRUE(arena.OnlyChanged(dest_at, count));
    }
  }
}

TEST(EveryCount, FillMatchesMemset) {
  // Zero is included here, unlike in the copy sweeps above: the fill must then succeed and change
  // nothing.
  for (size_t count = 0; count <= kMaxCount; ++count) {
    for (size_t off : {0, 1, 8}) {
      for (int fill : {0, 0x1A5, -1}) {
        SCOPED_TRACE("count " + std::to_string(count) + " offset " + std::to_string(off) +
                     " fill " + std::to_string(fill));
        test::Guarded<unsigned char> arena(kMaxCount + 8, 64, off);
        arena.Fill(0x5C);
        ASSERT_EQ(memset_s(arena.data(), kMaxCount + 8, fill, count), ESUCCESS);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(arena.data()[i], fill & 0xFF) << i;
        ASSERT_TRUE(arena.OnlyChanged(0, count));
      }
    }
  }
}

// Counts are in characters of four bytes, so 75 of them span the same 300 bytes as the byte
// sweeps.
TEST(EveryCount, WideCopyAndMoveMatchTheCLibrary) {
  std::vector<wchar_t> source(kMaxCount / 4 + 8);
  // Multiples of 0x10203 give neighbouring characters different values and, in the first one, four
  // different bytes, so a piece put in the wrong place shows up.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<wchar_t>(0x10203 * (i + 1));
  for (size_t count = 1; count <= kMaxCount / 4; ++count) {
    SCOPED_TRACE("count " + std::to_string(count));
    for (auto fn : {&wmemcpy_s, &wmemmove_s}) {
      test::Guarded<wchar_t> arena(kMaxCount / 4 + 8);
      arena.Fill(0x5C);
      ASSERT_EQ(fn(arena.data(), kMaxCount / 4 + 8, source.data() + 1, count), ESUCCESS);
      ASSERT_EQ(0, wmemcmp(arena.data(), source.data() + 1, count));
      ASSERT_TRUE(arena.OnlyChanged(0, count));
    }
  }
}

}  // namespace

namespace {

// Past the short range the copy and the fill change routes at 128, 256 and
// 2048 bytes (wider moves, 128-byte blocks, the C library): every count
// around those, at several alignments, and moves within one buffer both ways
// with every shift that puts the runs closer than a block.
std::vector<size_t> LongCounts() {
  // The unbroken run from 250 to 520 crosses 256 and the block multiples 384 and 512. The listed
  // values bracket 128, 1024, 1152 (nine blocks of 128), 2048 and 4096 with their neighbours.
  std::vector<size_t> counts;
  for (size_t n = 250; n <= 520; ++n) counts.push_back(n);
  for (size_t n : {127, 128, 129, 130, 640, 1000, 1023, 1024, 1025, 1151, 1152, 1153, 2047, 2048,
                   2049, 2050, 4095, 4096, 4097})
    counts.push_back(n);
  return counts;
}

// Buffers are sized from this, so it must not be less than the largest value in LongCounts().
constexpr size_t kLongMax = 4097;

TEST(LongCounts, CopyMoveAndFillMatchTheCLibrary) {
  const auto source = Pattern(kLongMax + 32, 5);
  for (size_t count : LongCounts()) {
    for (size_t dest_off : {0, 1, 8, 31}) {
      // Destination offsets 0, 1, 8 and 31 give source offsets 5, 8, 29 and 2, so the two never
      // match. The remainder stays below 32, the number of spare bytes in the source.
      const size_t src_off = (dest_off * 3 + 5) % 32;
      SCOPED_TRACE("count " + std::to_string(count) + " dest+" + std::to_string(dest_off) +
                   " src+" + std::to_string(src_off));
      const unsigned char *src = source.data() + src_off;
      for (CopyFn fn : {&memcpy_s, &memmove_s, &memcpy_sOptAsm, &memcpy_sOptTc}) {
        test::Guarded<unsigned char> arena(kLongMax, 64, dest_off);
        arena.Fill(0x5C);
        ASSERT_EQ(fn(arena.data(), kLongMax, src, count), ESUCCESS);
        ASSERT_EQ(0, memcmp(arena.data(), src, count));
        ASSERT_TRUE(arena.OnlyChanged(0, count));
      }
      for (FillFn fn : {&memset_s, &memset_sOptAsm, &memset_sOptTc}) {
        test::Guarded<unsigned char> arena(kLongMax, 64, dest_off);
        arena.Fill(0x5C);
        // The fill value is wider than a byte; 0x1A7 must be stored as 0xA7.
        ASSERT_EQ(fn(arena.data(), kLongMax, 0x1A7, count), ESUCCESS);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(arena.data()[i], 0xA7) << i;
        ASSERT_TRUE(arena.OnlyChanged(0, count));
      }
    }
  }
}

TEST(LongCounts, MoveWithinOneBufferMatchesMemmove) {
  // Large enough for the shift of -257, which puts the source at 43. At the other end, shift 300
  // with count 4097 ends at 300 + 300 + 4097 = 4697, exactly the buffer's length, so a larger
  // shift or count needs a larger base.
  const size_t base = 300;
  const auto initial = Pattern(kLongMax + 2 * base, 11);
  for (size_t count : LongCounts()) {
    for (long shift : {-257, -129, -100, -33, -8, -1, 1, 5, 32, 127, 128, 200, 300}) {
      SCOPED_TRACE("count " + std::to_string(count) + " shift " + std::to_string(shift));
      const size_t src_at = shift < 0 ? base - static_cast<size_t>(-shift) : base;
      const size_t dest_at = shift < 0 ? base : base + static_cast<size_t>(shift);
      test::Guarded<unsigned char> arena(initial.size());
      arena.Fill(initial.data(), initial.size());
      std::vector<unsigned char> expected = initial;
      memmove(expected.data() + dest_at, expected.data() + src_at, count);
      unsigned char *d = arena.data();
      ASSERT_EQ(memmove_s(d + dest_at, count, d + src_at, count), ESUCCESS);
      ASSERT_EQ(0, memcmp(d, expected.data(), expected.size()));
      ASSERT_TRUE(arena.OnlyChanged(dest_at, count));
    }
  }
}

// Runs whose addresses differ by whole 4 KiB pages and less than 256 bytes
// more are copied backward, so that no load seems to depend on the store
// just before it; a little further apart, forward. At each such distance,
// with either run first, every count the blocks move gives the C library's
// bytes and touches nothing else.
TEST(LongCounts, CopyAndMoveAtDistancesNearWholePages) {
  // Modulo 4096 these leave 0, 1, 64, 255, 256, 32, 4095 and 4032, so both sides of the 256-byte
  // bound and of the page multiple are covered.
  constexpr size_t kDistances[] = {4096,       4097,      4096 + 64, 4096 + 255,
                                   4096 + 256, 8192 + 32, 4096 - 1,  4096 - 64};
  // The farthest run starts at 63 + 8224 and ends 2048 bytes later, at 10335, within these 10400
  // bytes. A greater distance or lower start must be added here as well.
  constexpr size_t kArenaSize = 64 + 8192 + 32 + 2048 + 64;
  const auto initial = Pattern(kArenaSize, 13);
  for (size_t count : LongCounts()) {
    if (count > 2048) continue;  // past the blocks: the C library's memmove
    for (size_t distance : kDistances) {
      for (size_t low : {40, 63}) {  // where the lower run starts
        for (bool dest_first : {false, true}) {
          SCOPED_TRACE("count " + std::to_string(count) + " distance " +
                       std::to_string(distance) + " low " + std::to_string(low) +
                       (dest_first ? " dest first" : " src first"));
          const size_t dest_at = dest_first ? low : low + distance;
          const size_t src_at = dest_first ? low + distance : low;
          std::vector<unsigned char> expected = initial;
          memmove(expected.data() + dest_at, expected.data() + src_at, count);
          // memcpy_s can take part because the closest runs are 4032 bytes apart and no count here
          // exceeds 2048, so the two never overlap.
          for (CopyFn fn : {&memcpy_s, &memmove_s}) {
            test::Guarded<unsigned char> arena(kArenaSize);
            arena.Fill(initial.data(), initial.size());
            unsigned char *d = arena.data();
            ASSERT_EQ(fn(d + dest_at, count, d + src_at, count), ESUCCESS);
            ASSERT_EQ(0, memcmp(d, expected.data(), expected.size()));
            ASSERT_TRUE(arena.OnlyChanged(dest_at, count));
          }
        }
      }
    }
  }
}

// The short classes at the end of a page: every count up to past the inline
// range, source and destination both ending right before an inaccessible
// page, so that a piece reaching past `count` faults.
TEST(EveryCount, CopyAndMoveReadAndWriteNothingPastCount) {
  test::PageEnd from(kMaxCount);
  test::PageEnd to(kMaxCount);
  for (size_t count = 0; count <= 130; ++count) {
    SCOPED_TRACE("count " + std::to_string(count));
    const auto bytes = Pattern(count + 1, 29);  // never empty: its data is passed on
    const unsigned char *src = from.Place(bytes.data(), count);
    for (CopyFn fn : {&memcpy_s, &memmove_s}) {
      unsigned char *dest = to.Tail<unsigned char>(count);
      // Both functions write to the same tail, so without this the bytes left by memcpy_s could
      // pass for the work of memmove_s.
      memset(dest, 0, count);
      // A size of zero would give ERANGE even for count zero, so the empty run claims one byte.
      // That byte lies past the tail, and the call must succeed without touching it.
      ASSERT_EQ(fn(dest, count == 0 ? 1 : count, src, count), ESUCCESS);
      ASSERT_EQ(0, memcmp(dest, bytes.data(), count));
    }
  }
}

// Runs that end right before an inaccessible page: a read or write past
// `count` faults.
TEST(LongCounts, ReadAndWriteNothingPastCount) {
  // Both buffers are made once for the longest run. Each count then places its run against the
  // end, so the starting address, and with it the alignment, changes from count to count.
  test::PageEnd from(kLongMax);
  test::PageEnd to(kLongMax);
  for (size_t count : LongCounts()) {
    SCOPED_TRACE("count " + std::to_string(count));
    // No spare byte is needed to keep the vector from being empty, as the smallest count here is
    // 127.
    const auto bytes = Pattern(count, 17);
    const unsigned char *src = from.Place(bytes.data(), count);
    for (CopyFn fn : {&memcpy_s, &memmove_s, &memcpy_sOptAsm, &memcpy_sOptTc}) {
      unsigned char *dest = to.Tail<unsigned char>(count);
      // Size and count are equal, so the whole stated destination is used and its last byte is the
      // last one before the inaccessible page.
      ASSERT_EQ(fn(dest, count, src, count), ESUCCESS);
      ASSERT_EQ(0, memcmp(dest, bytes.data(), count));
    }
    for (FillFn fn : {&memset_s, &memset_sOptAsm, &memset_sOptTc}) {
      unsigned char *dest = to.Tail<unsigned char>(count);
      ASSERT_EQ(fn(dest, count, 0x3E, count), ESUCCESS);
      ASSERT_EQ(std::vector<unsigned char>(dest, dest + count),
                std::vector<unsigned char>(count, 0x3E));
    }
  }
}

}  // namespace
