// Allocation of the read buffer: its failure, and no block left behind.
#include <libproperty.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "alloc_hook.h"
#include "support/guarded.h"
#include "input/source.h"

namespace {

// Returns a temporary file that holds exactly these bytes and is positioned at offset, or null
// when tmpfile fails. The caller closes it, and fclose then deletes it.
FILE *FileWith(const std::string &bytes, long offset) {
  FILE *f = tmpfile();
  if (f == nullptr) return nullptr;
  fwrite(bytes.data(), 1, bytes.size(), f);
  // Needed even for offset 0: an update stream must be repositioned between the write above and
  // the first read.
  fseek(f, offset, SEEK_SET);
  return f;
}

template <typename Char>
void FailedAllocationIsEndOfInputAndChangesNothing() {
  constexpr size_t kBytes = vel::SourceTraits<Char>::kBufferBytes;
  const Char text[] = {'1', '2', '3', '4'};
  // The 16 bytes of padding give the text a nonzero position, so a failed read that rewound the
  // file to 0 would show in the ftell check.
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
  // Hands the end of input back with the same count, as a scan does with a character it cannot
  // use; the read that follows must still deliver '1'.
  vel::VelPushBackChar<Char>(&s, -1, &count);

  // The next read tries again.
  EXPECT_EQ(vel::VelGetChar<Char>(&s, &count), '1');
  EXPECT_EQ(test::LiveTrackedBlocks(), 1);
  vel::VelReleaseSource<Char>(&s);
  EXPECT_EQ(test::LiveTrackedBlocks(), 0);
  // The release leaves the file just after the one character taken, with the other three unread:
  // at 17 for char, at 20 where wchar_t has four bytes.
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
  // Stops 1000 characters short of the end, so the position after the release tells what was
  // consumed (4000) from what the file holds (5000).
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(vel::VelGetChar<char>(&s, &count), 'z');
  EXPECT_EQ(test::TrackedAllocations(), 1);  // refills reuse the block
  vel::VelReleaseSource<char>(&s);
  vel::VelReleaseSource<char>(&s);  // a second release finds nothing to do
  EXPECT_EQ(test::LiveTrackedBlocks(), 0);
  EXPECT_EQ(ftell(f), 4000);
  fclose(f);
}

// ---- Through the entry points ------------------------------------------

TEST(FileScanAllocation, FailedReadBufferIsEndOfInput) {
  FILE *f = FileWith("xx 12 34", 2);
  ASSERT_NE(f, nullptr);
  test::Guarded<int> n(1);
  test::FailNextAllocationOf(vel::SourceTraits<char>::kBufferBytes);
  EXPECT_EQ(fscanf_s(f, "%d", n.data()), -1);
  EXPECT_TRUE(n.Unchanged());
  EXPECT_EQ(ftell(f), 2);
  EXPECT_EQ(fscanf_s(f, "%d", n.data()), 1);  // nothing was lost
  EXPECT_EQ(*n.data(), 12);
  fclose(f);

  const wchar_t units[] = {L'4', L'2'};
  // The wide scan takes raw wchar_t units from the file, so the array's bytes are written as they
  // lie in memory, not as multibyte text.
  FILE *w = FileWith(std::string(reinterpret_cast<const char *>(units), sizeof units), 0);
  test::FailNextAllocationOf(vel::SourceTraits<wchar_t>::kBufferBytes);
  EXPECT_EQ(fwscanf_s(w, L"%d", n.data()), -1);
  EXPECT_EQ(ftell(w), 0);
  EXPECT_EQ(fwscanf_s(w, L"%d", n.data()), 1);
  EXPECT_EQ(*n.data(), 42);
  fclose(w);
}

// Every way out of a file scan frees its read buffer: completed, matching
// failure, text that does not fit, format error, null destination, end of
// input, zero and refused widths, unclosed set.
template <typename Char>
int ScanFile(FILE *f, const char *narrow_format, ...) {
  va_list arguments;
  va_start(arguments, narrow_format);
  int result;
  if constexpr (sizeof(Char) == 1) {
    result = vfscanf_s(f, narrow_format, arguments);
  } else {
    const std::wstring format(narrow_format, narrow_format + strlen(narrow_format));
    result = vfwscanf_s(f, format.c_str(), arguments);
  }
  va_end(arguments);
  return result;
}

template <typename Char>
void NoReadBufferLeftOnAnyPath() {
  struct Case {
    const char *text;
    int result;
    int (*scan)(FILE *);
  };
  // Static so that the lambdas can use them without a capture; a capturing lambda would not
  // convert to the plain function pointer in Case. The two pointers are assigned below rather than
  // initialized, because the guarded buffers are new on each call.
  static int number;
  static double real;
  static char *word;
  static char *letter;
  test::Guarded<char> word_dest(4);
  test::Guarded<char> letter_dest(1);
  word = word_dest.data();
  letter = letter_dest.data();
  // A result of 0 means the scan stopped with nothing stored, as for "abcdefgh", which needs nine
  // characters with its terminator and has room for four. In "%[^]]" the ] right after ^ belongs
  // to the set, so "ab]" stores "ab" and counts 1.
  const Case cases[] = {
      {"12 ab", 2, [](FILE *f) { return ScanFile<Char>(f, "%d %s", &number, word, 4u); }},
      {"x", 0, [](FILE *f) { return ScanFile<Char>(f, "%d", &number); }},
      {"abcdefgh", 0, [](FILE *f) { return ScanFile<Char>(f, "%s", word, 4u); }},
      {"?", -1, [](FILE *f) { return ScanFile<Char>(f, "%!"); }},
      {"5 ", -1, [](FILE *f) { return ScanFile<Char>(f, "%d", static_cast<int *>(nullptr)); }},
      {"", -1, [](FILE *f) { return ScanFile<Char>(f, "%d", &number); }},
      {"7", 0, [](FILE *f) { return ScanFile<Char>(f, "%0d", &number); }},
      {"1", -1, [](FILE *f) { return ScanFile<Char>(f, "%214748370d", &number); }},
      {"1.5e3 z", 2, [](FILE *f) { return ScanFile<Char>(f, "%lf %c", &real, letter, 1u); }},
      {"ab]", 1, [](FILE *f) { return ScanFile<Char>(f, "%[^]]", word, 4u); }},
      {"ab", 0, [](FILE *f) { return ScanFile<Char>(f, "%[a", word, 4u); }},
  };
  const size_t bytes = vel::SourceTraits<Char>::kBufferBytes;
  for (const Case &c : cases) {
    std::string content;
    for (const char *p = c.text; *p; ++p) {
      const Char u = static_cast<Char>(static_cast<unsigned char>(*p));
      content.append(reinterpret_cast<const char *>(&u), sizeof u);
    }
    FILE *f = FileWith(content, 0);
    ASSERT_NE(f, nullptr);
    test::TrackAllocationsOf(bytes);
    EXPECT_EQ(c.scan(f), c.result) << c.text;
    EXPECT_EQ(test::LiveTrackedBlocks(), 0) << c.text;
    // At most one rather than exactly one, since a scan may end on its format before it reads
    // anything.
    EXPECT_LE(test::TrackedAllocations(), 1) << c.text;
    EXPECT_TRUE(word_dest.OnlyChanged(0, 4)) << c.text;
    EXPECT_TRUE(letter_dest.OnlyChanged(0, 1)) << c.text;
    fclose(f);
  }
}

TEST(FileScanAllocation, NoReadBufferLeftOnAnyPathNarrow) { NoReadBufferLeftOnAnyPath<char>(); }
TEST(FileScanAllocation, NoReadBufferLeftOnAnyPathWide) { NoReadBufferLeftOnAnyPath<wchar_t>(); }

TEST(ScanAllocation, StringsAndStandardInputUseNoReadBuffer) {
  int n = 0;
  test::TrackAllocationsOf(vel::SourceTraits<char>::kBufferBytes);
  EXPECT_EQ(sscanf_s("12", "%d", &n), 1);
  // The space ends the number 34; the second scan skips it, meets the end of the file and returns
  // -1.
  FILE *f = FileWith("34 ", 0);
  FILE *saved = stdin;
  stdin = f;
  EXPECT_EQ(fscanf_s(stdin, "%d", &n), 1);
  EXPECT_EQ(scanf_s("%d", &n), -1);
  // Restored before fclose, or stdin would be left pointing at a closed stream. The checks in
  // between are EXPECT, which does not return from the test on failure, so this line is still
  // reached.
  stdin = saved;
  EXPECT_EQ(test::TrackedAllocations(), 0);
  fclose(f);
}

}  // namespace
