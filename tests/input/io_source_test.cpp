// The scan sources driven directly: strings, seekable files (blocks, marks,
// positions left behind), pipes, wide units.
#include <libproperty.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/source.h"

namespace {

// The record is part of the exported engines' interface.
TEST(ScanSourceLayout, FieldsOrderAndWidthsArePinned) {
  EXPECT_EQ(offsetof(ScanSource, modeBits), 0u);
  EXPECT_EQ(sizeof(ScanSource::modeBits), 4u);
  EXPECT_EQ(offsetof(ScanSource, bufferStart), 8u);
  EXPECT_EQ(offsetof(ScanSource, readPos), 16u);
  EXPECT_EQ(offsetof(ScanSource, unreadBytes), 24u);
  EXPECT_EQ(sizeof(ScanSource::unreadBytes), 8u);
  EXPECT_EQ(offsetof(ScanSource, file), 32u);
  EXPECT_EQ(offsetof(ScanSource, consumedBytes), 40u);
  EXPECT_EQ(offsetof(ScanSource, startOffset), 48u);
  EXPECT_EQ(sizeof(ScanSource::startOffset), 8u);
  EXPECT_EQ(sizeof(ScanSource), 56u);
  EXPECT_EQ(SOURCE_STRING, 1u);
  EXPECT_EQ(SOURCE_FILE_BUFFERED, 2u);
  EXPECT_EQ(SOURCE_STREAM_DIRECT, 4u);
  EXPECT_EQ(SOURCE_BUFFER_FILLED, 8u);
}

template <typename Char>
ScanSource StringSource(const Char *text, size_t units) {
  ScanSource s{};
  s.modeBits = SOURCE_STRING;
  s.readPos = reinterpret_cast<const char *>(text);
  s.unreadBytes = units * sizeof(Char);
  return s;
}

ScanSource FileSource(FILE *f) {
  ScanSource s{};
  s.modeBits = SOURCE_FILE_BUFFERED;
  s.file = f;
  return s;
}

// A temporary file holding `bytes`, positioned at `offset`.
struct TempFile {
  FILE *f = nullptr;
  explicit TempFile(const std::string &bytes, long offset = 0) {
    f = tmpfile();
    if (f == nullptr) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fseek(f, offset, SEEK_SET);
  }
  ~TempFile() {
    if (f) fclose(f);
  }
};

std::string Units(std::initializer_list<uint32_t> units) {
  std::string bytes(units.size() * 4, '\0');
  size_t i = 0;
  for (uint32_t u : units) memcpy(&bytes[4 * i++], &u, 4);
  return bytes;
}

// A scan's reading in miniature, as a %d-style field reads: drop blanks, take
// digits, give back the character that ended them, release.
template <typename Char>
std::string ScanDigits(ScanSource *s, int *count) {
  std::string digits;
  int c;
  while ((c = vel::VelGetChar<Char>(s, count)) == ' ') {
  }
  while (c >= '0' && c <= '9') {
    digits += static_cast<char>(c);
    c = vel::VelGetChar<Char>(s, count);
  }
  vel::VelPushBackChar<Char>(s, c, count);
  vel::VelReleaseSource<Char>(s);
  return digits;
}

TEST(StringSource, EmptyEndsAtOnceAndStillCounts) {
  ScanSource s = StringSource("", 0);
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), -1);
  EXPECT_EQ(count, 1);
  vel::VelPushBackChar<char>(&s, -1, &count);  // end of input is never given back
  EXPECT_EQ(count, 0);
  EXPECT_EQ(s.unreadBytes, 0u);
}

TEST(StringSource, HighBytesAreNeverNegative) {
  const unsigned char text[] = {0x80, 0xFF, 0x7F, 0x00};
  ScanSource s = StringSource(reinterpret_cast<const char *>(text), 4);
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 128);
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 255);
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 127);
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 0);  // a NUL inside the length is a character
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), -1);
  EXPECT_EQ(count, 5);
}

TEST(StringSource, PushBackRereadsTheSameCharacter) {
  const char *text = "ab";
  ScanSource s = StringSource(text, 2);
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 'a');
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 'b');
  vel::VelPushBackChar<char>(&s, 'b', &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(s.readPos, text + 1);
  EXPECT_EQ(s.unreadBytes, 1u);
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 'b');
  vel::VelReleaseSource<char>(&s);  // nothing to release for a string
  EXPECT_EQ(s.readPos, text + 2);
}

TEST(StringSource, WideCountsBytesAndEndsBelowOneUnit) {
  const wchar_t text[] = {L'x', static_cast<wchar_t>(0x10061), 0};
  ScanSource s = StringSource(text, 2);
  s.unreadBytes -= 1;  // 7 bytes: one whole unit and three stray bytes
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), L'x');
  EXPECT_EQ(s.unreadBytes, 3u);
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), -1);
  vel::VelPushBackChar<wchar_t>(&s, -1, &count);
  vel::VelPushBackChar<wchar_t>(&s, L'x', &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(s.readPos, reinterpret_cast<const char *>(text));
  EXPECT_EQ(s.unreadBytes, 7u);
}

TEST(StringSource, WideUnitAllOnesIsAnEndThatStays) {
  const wchar_t text[] = {L'a', static_cast<wchar_t>(0xFFFFFFFF), L'b', 0};
  ScanSource s = StringSource(text, 3);
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), L'a');
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), -1);
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), -1);  // 'b' is never reached
  EXPECT_EQ(count, 3);
}

TEST(FileSource, ByteOrderMarkIsDroppedAndCountsAsUsed) {
  TempFile t("\xEF\xBB\xBF" "12 34");
  ASSERT_NE(t.f, nullptr);
  int count = 0;
  ScanSource first = FileSource(t.f);
  EXPECT_EQ(ScanDigits<char>(&first, &count), "12");
  EXPECT_EQ(first.bufferStart, nullptr);
  EXPECT_EQ(ftell(t.f), 5);  // on the space
  EXPECT_EQ(count, 2);

  ScanSource second = FileSource(t.f);
  count = 0;
  EXPECT_EQ(ScanDigits<char>(&second, &count), "34");
  EXPECT_NE(feof(t.f), 0);  // used up to its end: left there without a seek
  EXPECT_EQ(ftell(t.f), 8);
}

TEST(FileSource, MarkTestOnlyAtOffsetZeroAndOnlyForTheWholeMark) {
  struct Case {
    std::string bytes;
    long offset;
    std::vector<int> delivered;
  };
  const Case cases[] = {
      {"\xEF\xBB" "12", 0, {0xEF, 0xBB, '1', '2'}},
      {"\xEF\xBB", 0, {0xEF, 0xBB}},
      {"\xEF\xBB\xBF", 0, {}},
      {"x\xEF\xBB\xBF" "1", 1, {0xEF, 0xBB, 0xBF, '1'}},
      {"\xEF\xBF\xBB" "1", 0, {0xEF, 0xBF, 0xBB, '1'}},
  };
  for (const Case &c : cases) {
    TempFile t(c.bytes, c.offset);
    ASSERT_NE(t.f, nullptr);
    ScanSource s = FileSource(t.f);
    int count = 0;
    std::vector<int> got;
    for (int ch; (ch = vel::VelGetChar<char>(&s, &count)) != -1;) got.push_back(ch);
    vel::VelReleaseSource<char>(&s);
    EXPECT_EQ(got, c.delivered) << "offset " << c.offset;
    EXPECT_EQ(ftell(t.f), static_cast<long>(c.bytes.size()));
    EXPECT_EQ(s.bufferStart, nullptr);
  }
}

// Mark-test bytes not used by the scan, and a character given back behind
// them, are returned to the stream.
TEST(FileSource, UnusedMarkTestBytesAreReturned) {
  TempFile t("1 2");
  ScanSource s = FileSource(t.f);
  int count = 0;
  EXPECT_EQ(ScanDigits<char>(&s, &count), "1");
  EXPECT_EQ(ftell(t.f), 1);
  EXPECT_EQ(fgetc(t.f), ' ');
  EXPECT_EQ(fgetc(t.f), '2');
}

TEST(FileSource, PositionLeftOnTheCharacterGivenBack) {
  TempFile t("12 34");
  ASSERT_NE(t.f, nullptr);
  ScanSource s = FileSource(t.f);
  int count = 0;
  EXPECT_EQ(ScanDigits<char>(&s, &count), "12");
  EXPECT_EQ(ftell(t.f), 2);
  EXPECT_EQ(fgetc(t.f), ' ');  // the stream itself continues there

  TempFile only("12");
  ScanSource o = FileSource(only.f);
  EXPECT_EQ(ScanDigits<char>(&o, &count), "12");
  EXPECT_NE(feof(only.f), 0);
  EXPECT_EQ(ftell(only.f), 2);
}

// Consecutive scans walk a file of many blocks, starting mid-file, with every
// boundary of the 1024-byte reads crossed inside a number.
TEST(FileSource, ConsecutiveScansContinueAcrossBlocks) {
  std::string text = "skip";
  std::vector<std::string> numbers;
  for (int i = 0; text.size() < 5000; ++i) {
    numbers.push_back(std::to_string(i * 7919 % 100003));
    text += ' ' + numbers.back();
  }
  TempFile t(text, 4);
  ASSERT_NE(t.f, nullptr);
  for (const std::string &n : numbers) {
    ScanSource s = FileSource(t.f);
    int count = 0;
    ASSERT_EQ(ScanDigits<char>(&s, &count), n);
    ASSERT_EQ(s.bufferStart, nullptr);
  }
  ScanSource s = FileSource(t.f);
  int count = 0;
  EXPECT_EQ(ScanDigits<char>(&s, &count), "");
  EXPECT_EQ(ftell(t.f), static_cast<long>(text.size()));
}

TEST(FileSource, LongFieldPositionsExactlyBehindWhatWasUsed) {
  std::string text(3000, '7');
  text[2500] = 'x';
  TempFile t(text);
  ScanSource s = FileSource(t.f);
  int count = 0;
  EXPECT_EQ(ScanDigits<char>(&s, &count).size(), 2500u);
  EXPECT_EQ(count, 2500);
  EXPECT_EQ(ftell(t.f), 2500);
  EXPECT_EQ(fgetc(t.f), 'x');
}

// A narrow scan needs no position: a pipe is read like a file, under the
// lock, and the character given back returns to it with ungetc.
TEST(FileSource, PipeIsReadLikeAFile) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "12 34", 5), 5);
  close(fds[1]);
  FILE *f = fdopen(fds[0], "r");
  ASSERT_NE(f, nullptr);
  ScanSource s = FileSource(f);
  int count = 0;
  EXPECT_EQ(ScanDigits<char>(&s, &count), "12");
  EXPECT_EQ(s.modeBits, SOURCE_FILE_BUFFERED);
  EXPECT_EQ(s.consumedBytes, 2u);
  EXPECT_EQ(s.bufferStart, nullptr);
  EXPECT_EQ(fgetc(f), ' ');  // given back with ungetc
  EXPECT_EQ(fgetc(f), '3');
  fclose(f);
}

TEST(FileSource, DirectStreamReadsAndGivesBackThroughTheCLibrary) {
  TempFile t("ab");
  ScanSource s{};
  s.modeBits = SOURCE_STREAM_DIRECT;
  s.file = t.f;
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 'a');
  vel::VelPushBackChar<char>(&s, 'a', &count);
  EXPECT_EQ(fgetc(t.f), 'a');
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), 'b');
  EXPECT_EQ(vel::VelGetChar<char>(&s, &count), -1);
  vel::VelReleaseSource<char>(&s);
  EXPECT_EQ(count, 2);  // three reads, one given back
}

TEST(WideFileSource, OddLengthLeavesTheIncompleteUnitUnread) {
  TempFile t(Units({'1', '2'}) + std::string("\x33\x00", 2));  // 10 bytes
  ASSERT_NE(t.f, nullptr);
  ScanSource s = FileSource(t.f);
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), '1');
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), '2');
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), -1);
  EXPECT_EQ(s.consumedBytes, 8u);
  vel::VelReleaseSource<wchar_t>(&s);
  EXPECT_EQ(ftell(t.f), 8);
}

// An incomplete last unit of one, two or three bytes ends the input; its
// bytes stay in the stream, uncounted.
TEST(WideFileSource, IncompleteLastUnitOfAnyLengthStaysUnread) {
  for (const std::string &tail : {std::string("\x35", 1), std::string("\x35\x00", 2), std::string("\x35\x00\x00", 3)}) {
    TempFile t(Units({'1', '2'}) + tail);
    ASSERT_NE(t.f, nullptr);
    ScanSource s = FileSource(t.f);
    int count = 0;
    EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), '1');
    EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), '2');
    EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), -1) << tail.size();
    EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), -1) << tail.size();
    EXPECT_EQ(s.consumedBytes, 8u);
    vel::VelReleaseSource<wchar_t>(&s);
    EXPECT_EQ(ftell(t.f), 8) << tail.size();
    std::string rest;
    for (int c; (c = fgetc(t.f)) != EOF;) rest += static_cast<char>(c);
    EXPECT_EQ(rest, tail);
  }
}

// With a 4096-byte buffer and a two-byte mark, the unit at bytes 4094..4097
// is split by the refill.  Given back by one scan (half of it is in front
// of the new buffer, half in the old one), it is read whole by the next.
TEST(WideFileSource, UnitGivenBackAcrossARefillIsReadAgain) {
  std::string bytes = "\xFF\xFE";
  std::vector<uint32_t> units(1021, ' ');
  units.insert(units.end(), {'4', '2', 0x10FFFF, '7', ' '});
  for (uint32_t u : units) bytes.append(reinterpret_cast<const char *>(&u), 4);
  for (bool throughEngine : {false, true}) {
    TempFile t(bytes);
    ASSERT_NE(t.f, nullptr);
    ASSERT_EQ(setvbuf(t.f, nullptr, _IOFBF, 4096), 0);
    if (throughEngine) {
      int v = 0;
      wchar_t c = 0;
      EXPECT_EQ(fwscanf_s(t.f, L"%d", &v), 1);
      EXPECT_EQ(v, 42);
      EXPECT_EQ(ftell(t.f), 4094);
      EXPECT_EQ(fwscanf_s(t.f, L"%lc%d", &c, 1u, &v), 2);
      EXPECT_EQ(c, static_cast<wchar_t>(0x10FFFF));
      EXPECT_EQ(v, 7);
      EXPECT_EQ(ftell(t.f), 4094 + 8);
    } else {
      ScanSource s = FileSource(t.f);
      int count = 0;
      EXPECT_EQ(ScanDigits<wchar_t>(&s, &count), "42");
      EXPECT_EQ(s.consumedBytes, 4094u);
      EXPECT_EQ(ftell(t.f), 4094);
      ScanSource next = FileSource(t.f);
      EXPECT_EQ(vel::VelGetChar<wchar_t>(&next, &count), 0x10FFFF);
      EXPECT_EQ(vel::VelGetChar<wchar_t>(&next, &count), '7');
      vel::VelReleaseSource<wchar_t>(&next);
      EXPECT_EQ(next.consumedBytes, 8u);
    }
  }
}

// consumedBytes after a narrow scan through the exported engine: the bytes
// used, a dropped mark included, the character given back not.
int EngineScan(ScanSource *s, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int r = VelInputS(s, format, arguments);
  va_end(arguments);
  return r;
}

TEST(FileSource, ConsumedBytesOfANarrowScan) {
  struct Case {
    std::string bytes;
    long offset;
    size_t consumed;
    long position;
  };
  const Case cases[] = {
      {"123 45", 0, 3, 3},
      {"\xEF\xBB\xBF" "123 45", 0, 6, 6},
      {"  \t123x", 0, 6, 6},
      {"x 123", 1, 4, 5},
      {"77", 0, 2, 2},
  };
  for (const Case &c : cases) {
    TempFile t(c.bytes, c.offset);
    ASSERT_NE(t.f, nullptr);
    ScanSource s = FileSource(t.f);
    int v = 0;
    EXPECT_EQ(EngineScan(&s, "%d", &v), 1) << c.bytes;
    EXPECT_EQ(s.consumedBytes, c.consumed) << c.bytes;
    EXPECT_EQ(s.unreadBytes, 0u);
    EXPECT_EQ(s.modeBits, SOURCE_FILE_BUFFERED);
    EXPECT_EQ(ftell(t.f), c.position) << c.bytes;
  }
}

TEST(WideFileSource, ByteOrderMarksOfBothOrdersAreDropped) {
  for (const char *mark : {"\xFF\xFE", "\xFE\xFF"}) {
    TempFile t(std::string(mark, 2) + Units({'7', ' '}));
    ScanSource s = FileSource(t.f);
    int count = 0;
    EXPECT_EQ(ScanDigits<wchar_t>(&s, &count), "7");
    EXPECT_EQ(ftell(t.f), 6);  // mark and one unit used, the blank given back
  }
  // Not at offset 0: the same bytes are part of a unit.
  TempFile t(Units({'x'}) + std::string("\xFF\xFE\x00\x00", 4), 4);
  ScanSource s = FileSource(t.f);
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), 0xFEFF);
  vel::VelReleaseSource<wchar_t>(&s);
}

// 2 mark-test bytes + 1024 leave half a unit at the end of the first block;
// it moves to the front of the buffer and is completed by the refill.
TEST(WideFileSource, UnitsSplitAcrossBlocksArriveWhole) {
  std::string bytes;
  for (uint32_t i = 0; i < 700; ++i) {
    const uint32_t u = 0x10000u * (i % 7) + i;
    bytes.append(reinterpret_cast<const char *>(&u), 4);
  }
  TempFile t(bytes);
  ScanSource s = FileSource(t.f);
  int count = 0;
  for (uint32_t i = 0; i < 650; ++i)
    ASSERT_EQ(vel::VelGetChar<wchar_t>(&s, &count), static_cast<int>(0x10000u * (i % 7) + i)) << i;
  const int c = vel::VelGetChar<wchar_t>(&s, &count);
  vel::VelPushBackChar<wchar_t>(&s, c, &count);
  vel::VelReleaseSource<wchar_t>(&s);
  EXPECT_EQ(ftell(t.f), 650 * 4);
  EXPECT_EQ(count, 650);
}

TEST(WideFileSource, UnitAllOnesEndsTheInputAndTheStreamStaysOnIt) {
  // In the middle of the file, and as the file's last unit.
  for (bool last : {false, true}) {
    TempFile t(last ? Units({'a', 0xFFFFFFFF}) : Units({'a', 0xFFFFFFFF, 'b'}));
    ScanSource s = FileSource(t.f);
    int count = 0;
    EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), 'a');
    EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), -1);
    EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), -1);
    vel::VelPushBackChar<wchar_t>(&s, -1, &count);
    EXPECT_EQ(s.consumedBytes, 4u);
    vel::VelReleaseSource<wchar_t>(&s);
    EXPECT_EQ(ftell(t.f), 4) << "last unit: " << last;
  }
}

TEST(WideFileSource, PipeReadsWideCharactersDirectly) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "ok", 2), 2);
  close(fds[1]);
  FILE *f = fdopen(fds[0], "r");
  ScanSource s = FileSource(f);
  int count = 0;
  EXPECT_EQ(vel::VelGetChar<wchar_t>(&s, &count), L'o');
  EXPECT_EQ(s.modeBits, SOURCE_STREAM_DIRECT | SOURCE_BUFFER_FILLED);  // still locked
  vel::VelPushBackChar<wchar_t>(&s, L'o', &count);
  EXPECT_EQ(fgetwc(f), static_cast<wint_t>(L'o'));
  vel::VelReleaseSource<wchar_t>(&s);
  EXPECT_EQ(s.modeBits, SOURCE_STREAM_DIRECT);
  fclose(f);
}

// A character the caller gave back before the scan is the scan's first,
// also when it differs from the file's byte there.
TEST(FileSource, CharacterGivenBackByTheCallerIsReadFirst) {
  char path[] = "/tmp/io_source_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "a12 x", 5), 5);
  close(fd);
  FILE *f = fopen(path, "r");
  unlink(path);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetc(f), 'a');
  EXPECT_EQ(ungetc('7', f), '7');
  int n = 0;
  EXPECT_EQ(fscanf_s(f, "%d", &n), 1);
  EXPECT_EQ(n, 712);
  EXPECT_EQ(fgetc(f), ' ');
  fclose(f);
}

}  // namespace
