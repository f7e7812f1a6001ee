// Allocation of the read buffer: its failure, and no block left behind.
#include <libproperty.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "alloc_hook.h"
#include "input/source.h"

namespace {

FILE *FileWith(const std::string &bytes, long offset) {
  FILE *f = tmpfile();
  if (f == nullptr) return nullptr;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fseek(f, offset, SEEK_SET);
  return f;
}

template <typename Char>
void FailedAllocationIsEndOfInputAndChangesNothing() {
  constexpr size_t kBytes = vel::SourceTraits<Char>::kBufferBytes;
  const Char text[] = {'1', '2', '3', '4'};
  FILE *f = FileWith(std::string(16, '\0') + std::string(reinterpret_cast<const char *>(text), sizeof text), 16);
  ASSERT_NE(f, nullptr);
  ScanSource s{};
  s.modeBits = SOURCE_FILE_BUFFERED;
  s.file = f;
  int count = 0;
  test::TrackAllocationsOf(kBytes);
  test::FailNextAllocationOf(kBytes);
  EXPECT_EQ(vel::VelGetChar<Char>(&s, &count), -1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(s.modeBits, SOURCE_FILE_BUFFERED);
  EXPECT_EQ(s.bufferStart, nullptr);
  EXPECT_EQ(s.consumedBytes, 0u);
  EXPECT_EQ(ftell(f), 16);
  vel::VelPushBackChar<Char>(&s, -1, &count);

  // The next read tries again.
  EXPECT_EQ(vel::VelGetChar<Char>(&s, &count), '1');
  EXPECT_EQ(test::LiveTrackedBlocks(), 1);
  vel::VelReleaseSource<Char>(&s);
  EXPECT_EQ(test::LiveTrackedBlocks(), 0);
  EXPECT_EQ(ftell(f), 16 + static_cast<long>(sizeof(Char)));
  fclose(f);
}

TEST(ReadBuffer, FailedAllocationIsEndOfInputNarrow) { FailedAllocationIsEndOfInputAndChangesNothing<char>(); }
TEST(ReadBuffer, FailedAllocationIsEndOfInputWide) { FailedAllocationIsEndOfInputAndChangesNothing<wchar_t>(); }

TEST(ReadBuffer, OneBlockPerScanAndFreedOnRelease) {
  FILE *f = FileWith(std::string(5000, 'z'), 0);
  ASSERT_NE(f, nullptr);
  test::TrackAllocationsOf(vel::SourceTraits<char>::kBufferBytes);
  ScanSource s{};
  s.modeBits = SOURCE_FILE_BUFFERED;
  s.file = f;
  int count = 0;
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(vel::VelGetChar<char>(&s, &count), 'z');
  EXPECT_EQ(test::TrackedAllocations(), 1);  // refills reuse the block
  vel::VelReleaseSource<char>(&s);
  vel::VelReleaseSource<char>(&s);  // a second release finds nothing to do
  EXPECT_EQ(test::LiveTrackedBlocks(), 0);
  EXPECT_EQ(ftell(f), 4000);
  fclose(f);
}

}  // namespace
