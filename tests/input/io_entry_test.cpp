// The scanf_s entry points end to end: argument checks, refused strings,
// result mapping, file positions across consecutive scans, pipes, standard
// input.
#include <libproperty.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/guarded.h"

namespace {

// Builds a temporary file and leaves it at `offset`. The fwrite makes it a byte-oriented stream,
// and C requires a positioning call between writing and reading one stream, so the fseek is needed
// even for offset 0.
FILE *FileWith(const std::string &bytes, long offset = 0) {
  FILE *f = tmpfile();
  if (f == nullptr) return nullptr;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fseek(f, offset, SEEK_SET);
  return f;
}

// Raw file bytes of the given units, four per unit in host order. It takes numbers, not
// characters, so a test can write a unit such as 0xFFFFFFFF.
std::string Units(std::initializer_list<uint32_t> units) {
  std::string bytes;
  for (uint32_t u : units) bytes.append(reinterpret_cast<const char *>(&u), 4);
  return bytes;
}

// wcslen stops before the terminator, so no zero unit reaches the file: L"12 34" becomes 20 bytes
// with a 4-byte wchar_t.
std::string Units(const wchar_t *text) {
  return std::string(reinterpret_cast<const char *>(text), wcslen(text) * sizeof(wchar_t));
}

// ---- String scans ----------------------------------------------------------

TEST(StringScan, StoresAndCounts) {
  test::Guarded<int> number(1);
  test::Guarded<char> word(8);
  // A text destination is followed by its size as an unsigned int; a number destination has none.
  EXPECT_EQ(sscanf_s("12 ab", "%d %s", number.data(), word.data(), 8u), 2);
  EXPECT_EQ(*number.data(), 12);
  EXPECT_STREQ(word.data(), "ab");
  // Two letters and the terminator, elements 0 to 2.
  EXPECT_TRUE(word.OnlyChanged(0, 3));
  EXPECT_TRUE(number.OnlyChanged(0, 1));

  test::Guarded<wchar_t> wide(8);
  test::Guarded<char> narrow(8);
  EXPECT_EQ(swscanf_s(L"xy zw", L"%ls %s", wide.data(), 8u, narrow.data(), 8u), 2);
  EXPECT_STREQ(wide.data(), L"xy");
  EXPECT_STREQ(narrow.data(), "zw");
  EXPECT_TRUE(wide.OnlyChanged(0, 3));
  EXPECT_TRUE(narrow.OnlyChanged(0, 3));
}

// Unlike an empty input, a null input or format does not even clear the destination of a leading
// %s.
TEST(StringScan, NullPointersAreRefusedWithoutTouchingAnything) {
  test::Guarded<char> word(8);
  EXPECT_EQ(sscanf_s(nullptr, "%s", word.data(), 8u), -1);
  EXPECT_EQ(sscanf_s("abc", nullptr, word.data(), 8u), -1);
  EXPECT_EQ(swscanf_s(nullptr, L"%s", word.data(), 8u), -1);
  EXPECT_EQ(swscanf_s(L"abc", nullptr, word.data(), 8u), -1);
  EXPECT_TRUE(word.Unchanged());
}

TEST(StringScan, EmptyInputClearsTheFirstTextDestination) {
  test::Guarded<char> word(8);
  EXPECT_EQ(sscanf_s("", "%s", word.data(), 8u), -1);
  EXPECT_TRUE(word.OnlyChanged(0, 1));
  EXPECT_EQ(word.data()[0], '\0');

  // A leading %d has no text destination, so the refusal has nothing to clear.
  test::Guarded<int> number(1);
  EXPECT_EQ(sscanf_s("", "%d", number.data()), -1);
  EXPECT_TRUE(number.Unchanged());

  test::Guarded<wchar_t> wide(8);
  EXPECT_EQ(swscanf_s(L"", L"%ls", wide.data(), 8u), -1);
  // One element here is a whole wchar_t, so the zero covers all of its bytes.
  EXPECT_TRUE(wide.OnlyChanged(0, 1));
  EXPECT_EQ(wide.data()[0], L'\0');

  test::Guarded<char> narrow(8);
  EXPECT_EQ(swscanf_s(L"", L"%s", narrow.data(), 8u), -1);
  EXPECT_TRUE(narrow.OnlyChanged(0, 1));
}

TEST(StringScan, EveryNegativeEngineResultIsMinusOne) {
  test::Guarded<int> number(1);
  struct Case {
    const char *input;
    const char *format;
  };
  // End of input before anything; a format error; a null destination; a
  // width too large.
  const Case cases[] = {{"   ", " %d"}, {"?", "%!"}, {"5 ", "%d"}, {"5", "%214748370d"}};
  for (const Case &c : cases) {
    // The exact format text selects the null destination. The first case has a blank before %d and
    // so keeps its real destination, which leaves "5 " as the one input that converts but has
    // nowhere to go.
    const bool null_destination = std::string(c.format) == "%d";
    EXPECT_EQ(sscanf_s(c.input, c.format, null_destination ? nullptr : number.data()), -1) << c.format;
    EXPECT_EQ(swscanf_s(std::wstring(c.input, c.input + strlen(c.input)).c_str(),
                        std::wstring(c.format, c.format + strlen(c.format)).c_str(),
                        null_destination ? nullptr : number.data()),
              -1)
        << c.format;
  }
  EXPECT_TRUE(number.Unchanged());
}

// The v forms work on a copy: the caller's list still starts at the first
// destination afterwards.
int ScanTwiceFromOneList(const char *input, const char *format, ...) {
  // If the scan had advanced this list, va_arg would yield the second pointer. Where va_list is an
  // array type, as on x86-64 Linux, the callee works on the caller's own state, so the copy inside
  // vsscanf_s is what keeps the position.
  va_list arguments;
  va_start(arguments, format);
  const int first = vsscanf_s(input, format, arguments);
  int *again = va_arg(arguments, int *);
  va_end(arguments);
  return first == 1 && again != nullptr ? *again : -1;
}

int WideScanFromOneList(const wchar_t *input, const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int first = vswscanf_s(input, format, arguments);
  int *again = va_arg(arguments, int *);
  va_end(arguments);
  return first == 1 && again != nullptr ? *again : -1;
}

// The same check for a refused scan, where clearing the destination also has to fetch an argument.
// The list must still start at the cleared text; a list moved past the pointer and its size would
// give the second text, which starts with 'x', and the result would be 0.
int RefusedScanFromOneList(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int first = vsscanf_s("", format, arguments);
  char *again = va_arg(arguments, char *);
  va_end(arguments);
  return first == -1 && again != nullptr && again[0] == '\0' ? 1 : 0;
}

TEST(StringScan, CallersArgumentListIsNotAdvanced) {
  int a = 0;
  int b = 0;
  // b is a decoy holding 0: an advanced list would make the helper return 0 instead of 41.
  EXPECT_EQ(ScanTwiceFromOneList("41", "%d", &a, &b), 41);
  EXPECT_EQ(WideScanFromOneList(L"42", L"%d", &a, &b), 42);
  test::Guarded<char> word(4);
  test::Guarded<char> other(4);
  word.Fill('x');
  other.Fill('x');
  EXPECT_EQ(RefusedScanFromOneList("%s", word.data(), 4u, other.data(), 4u), 1);
  EXPECT_TRUE(word.OnlyChanged(0, 1));
  EXPECT_TRUE(other.Unchanged());
}

// A text of exactly the limit is scanned; one element more is refused and
// its first %s destination cleared.  The 2 GiB text is one small page block
// mapped over and over, so it costs no memory.
class HugeText {
 public:
  // `bytes` bytes of `unit` patterns followed by a zero element of `zero` bytes.
  HugeText(size_t bytes, const void *unit, size_t unit_size, size_t zero) {
    // 1 MiB is a multiple of the page size, as MAP_FIXED needs, and of both unit sizes used here,
    // so the pattern runs on unbroken from one copy to the next.
    const size_t chunk = size_t{1} << 20;
    // Rounds up to whole chunks and adds one. With 1 MiB of text and a 1-byte zero that is 2 + 1 =
    // 3 chunks: one of pattern, one for the tail, and one that stays inaccessible, so a read
    // running far past the text faults.
    total_ = ((bytes + zero + chunk - 1) / chunk + 1) * chunk;
    // Reserves the address range first. The MAP_FIXED calls below replace parts of this
    // reservation and therefore cannot land on someone else's mapping.
    base_ = static_cast<char *>(mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    if (base_ == MAP_FAILED) return;
    const int fd = memfd_create("text", 0);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(chunk)) != 0) return;
    // The pattern is written once through a temporary writable view; the memory file keeps it
    // after the view is unmapped.
    char *pattern = static_cast<char *>(mmap(nullptr, chunk, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (size_t i = 0; i < chunk; i += unit_size) memcpy(pattern + i, unit, unit_size);
    munmap(pattern, chunk);
    const size_t whole = bytes / chunk;
    // Each copy maps the same file offset, so 2 GiB of text takes 2048 mappings of one chunk.
    for (size_t i = 0; i < whole; ++i)
      if (mmap(base_ + i * chunk, chunk, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) return;
    // The mappings keep the memory file alive without the descriptor.
    close(fd);
    // The tail: the rest of the pattern and the zero element, in private memory.
    char *tail = static_cast<char *>(mmap(base_ + whole * chunk, chunk, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0));
    if (tail == MAP_FAILED) return;
    // Fresh anonymous memory is zero, so the terminating element is already there behind the last
    // pattern unit. When `bytes` is a multiple of the chunk this loop writes nothing and the tail
    // starts with the zero.
    for (size_t i = 0; i < bytes - whole * chunk; i += unit_size) memcpy(tail + i, unit, unit_size);
    // Set last, so each early return leaves ok() false. Callers must test it before using data(),
    // which may then be MAP_FAILED or point at inaccessible pages.
    ok_ = true;
  }
  // One munmap of the full range removes the reservation together with the mappings placed inside
  // it, also after a construction that stopped halfway.
  ~HugeText() {
    if (base_ != MAP_FAILED && base_ != nullptr) munmap(base_, total_);
  }
  bool ok() const { return ok_; }
  const char *data() const { return base_; }

 private:
  char *base_ = nullptr;
  size_t total_ = 0;
  bool ok_ = false;
};

TEST(StringScan, LengthLimitIsInclusive) {
  const char a = 'a';
  for (size_t extra : {0, 1}) {
    // The limit is converted before the addition, so the extra element is added in size_t whatever
    // type the constant has.
    HugeText text(size_t{SIZE_LIMIT} + extra, &a, 1, 1);
    ASSERT_TRUE(text.ok());
    test::Guarded<char> word(4);
    // The width 3 keeps the accepted scan short and lets the text and its terminator fill the four
    // elements exactly.
    EXPECT_EQ(sscanf_s(text.data(), "%3s", word.data(), 4u), extra ? -1 : 1);
    if (extra) {
      EXPECT_TRUE(word.OnlyChanged(0, 1));
      EXPECT_EQ(word.data()[0], '\0');
    } else {
      EXPECT_STREQ(word.data(), "aaa");
    }
    test::Guarded<char> c(4);
    EXPECT_EQ(sscanf_s(text.data(), "%c", c.data(), 4u), extra ? -1 : 1);
    EXPECT_TRUE(c.OnlyChanged(0, extra ? 0 : 1));  // %c is not cleared for an over-long text
  }
}

TEST(StringScan, WideLengthLimitIsInclusive) {
  const wchar_t a = L'a';
  for (size_t extra : {0, 1}) {
    // HugeText counts bytes, so the limit in units is multiplied by the unit size, and the zero
    // behind the text is a whole wchar_t.
    HugeText text((size_t{WIDE_SIZE_LIMIT} + extra) * sizeof(wchar_t), &a, sizeof a, sizeof a);
    ASSERT_TRUE(text.ok());
    test::Guarded<wchar_t> word(4);
    EXPECT_EQ(swscanf_s(reinterpret_cast<const wchar_t *>(text.data()), L"%3ls", word.data(), 4u),
              extra ? -1 : 1);
    if (extra) {
      EXPECT_TRUE(word.OnlyChanged(0, 1));
      EXPECT_EQ(word.data()[0], L'\0');
    } else {
      EXPECT_STREQ(word.data(), L"aaa");
    }
  }
}

// ---- File scans ------------------------------------------------------------

TEST(FileScan, NullStreamOrFormatReadsNothing) {
  FILE *f = FileWith("12");
  int n = 0;
  EXPECT_EQ(fscanf_s(nullptr, "%d", &n), -1);
  EXPECT_EQ(fscanf_s(f, nullptr, &n), -1);
  EXPECT_EQ(fwscanf_s(nullptr, L"%d", &n), -1);
  EXPECT_EQ(fwscanf_s(f, nullptr, &n), -1);
  // Still at the start: a refused call has not even looked for a byte order mark.
  EXPECT_EQ(ftell(f), 0);
  EXPECT_EQ(n, 0);
  fclose(f);
}

TEST(FileScan, ByteOrderMarkAndConsecutiveScans) {
  // The literal is split because a hex escape takes as many hex digits as follow; unsplit, "12"
  // would become part of \xBF.
  FILE *f = FileWith("\xEF\xBB\xBF" "12 34");
  int n = 0;
  EXPECT_EQ(fscanf_s(f, "%d", &n), 1);
  EXPECT_EQ(n, 12);
  // Three mark bytes and two digits are used, and the blank that ended the number is given back.
  // The next scan starts at 5, skips the blank and ends at 8.
  EXPECT_EQ(ftell(f), 5);
  EXPECT_EQ(fscanf_s(f, "%d", &n), 1);
  EXPECT_EQ(n, 34);
  EXPECT_EQ(ftell(f), 8);
  EXPECT_EQ(fscanf_s(f, "%d", &n), -1);
  fclose(f);
}

TEST(FileScan, StopsRightBehindWhatEachScanUsed) {
  struct Step {
    const char *format;
    int result;
    long position;
    std::string text;  // the bytes a text destination holds afterwards
  };
  // Number, matching failure on a letter, a word that does not fit (its
  // overflowing character is consumed), then the rest.
  FILE *f = FileWith("xx 12abc defghij k", 2);
  // Offsets in the file: 12 is at 3, abc at 5, defghij at 9, k at 17. In the fourth step d, e and
  // f fill the buffer's first three places, g does not fit and is consumed, so the position is 13
  // and the first element is zeroed in front of "ef". The next word therefore starts at h. Lengths
  // are explicit because the expected bytes contain zeros.
  const Step steps[] = {
      {"%d", 1, 5, ""},
      {"%d", 0, 5, ""},
      {"%s", 1, 8, std::string("abc\0", 4)},
      {"%s", 0, 13, std::string("\0ef", 3)},
      {"%s", 1, 16, std::string("hij\0", 4)},
      {"%c%c", 2, 18, " k"},
      {"%d", -1, 18, ""},
  };
  for (const Step &s : steps) {
    int n = -7;
    test::Guarded<char> text(4);
    const bool words = s.format[1] != 'd';
    // One call serves both text formats: "%c%c" uses both pointer and size pairs, while "%s"
    // leaves the second pair unused.
    const int result =
        words ? fscanf_s(f, s.format, text.data(), 4u, text.data() + 1, 3u) : fscanf_s(f, s.format, &n);
    EXPECT_EQ(result, s.result) << s.format << " at " << s.position;
    EXPECT_EQ(ftell(f), s.position) << s.format;
    EXPECT_EQ(std::string(text.data(), s.text.size()), s.text) << s.format;
    EXPECT_TRUE(text.OnlyChanged(0, s.text.size())) << s.format;
  }
  fclose(f);
}

TEST(FileScan, ManyScansAcrossBlocksFromAnOffset) {
  std::string text = "header\n";
  std::vector<int> numbers;
  for (int i = 0; text.size() < 9000; ++i) {
    // The values run from -500000 upwards in large jumps (-500000, -492081, ...), so sign and
    // digit count vary and block boundaries fall at differing places within the fields.
    numbers.push_back(i * 7919 % 1000003 - 500000);
    text += std::to_string(numbers.back()) + (i % 5 ? " " : "\n");
  }
  // Offset 7 is the length of "header\n"; the first scan starts on a number.
  FILE *f = FileWith(text, 7);
  for (size_t i = 0; i < numbers.size(); ++i) {
    int n = 0;
    ASSERT_EQ(fscanf_s(f, "%d", &n), 1) << i;
    ASSERT_EQ(n, numbers[i]) << i;
  }
  int n = 0;
  EXPECT_EQ(fscanf_s(f, "%d", &n), -1);
  EXPECT_EQ(ftell(f), static_cast<long>(text.size()));
  fclose(f);
}

TEST(FileScan, PipeIsReadDirectly) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "12 34 end", 9), 9);
  // With the write end closed, the reader gets end of input after the 9 bytes; otherwise the scan
  // of the last word would block waiting for more.
  close(fds[1]);
  FILE *f = fdopen(fds[0], "r");
  int a = 0;
  int b = 0;
  EXPECT_EQ(fscanf_s(f, "%d", &a), 1);
  EXPECT_EQ(fgetc(f), ' ');  // the blank that ended 12, given back with ungetc
  EXPECT_EQ(fscanf_s(f, "%d", &b), 1);
  EXPECT_EQ(a + b, 46);
  test::Guarded<char> word(8);
  EXPECT_EQ(fscanf_s(f, "%s", word.data(), 8u), 1);
  EXPECT_STREQ(word.data(), "end");
  EXPECT_TRUE(word.OnlyChanged(0, 4));
  fclose(f);
}

TEST(FileScan, WideFileOfOddLengthAndItsMark) {
  // 25 bytes: a 2-byte mark, five units and three stray bytes. The explicit length keeps the zeros
  // among the stray bytes.
  FILE *f = FileWith("\xFF\xFE" + Units(L"12 34") + std::string("\x35\x00\x00", 3));
  int a = 0;
  int b = 0;
  EXPECT_EQ(fwscanf_s(f, L"%d", &a), 1);
  EXPECT_EQ(ftell(f), 2 + 8);
  EXPECT_EQ(fwscanf_s(f, L"%d", &b), 1);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  EXPECT_EQ(ftell(f), 2 + 20);  // the three bytes of an incomplete unit stay unread
  EXPECT_EQ(fwscanf_s(f, L"%d", &b), -1);
  EXPECT_EQ(ftell(f), 2 + 20);
  fclose(f);
}

// As an int this unit equals -1, the value that signals end of input. The first scan still reports
// the one field stored before it; the second finds the end at once and returns -1, and neither
// moves past the unit.
TEST(FileScan, WideUnitAllOnesEndsTheInputWhereItStands) {
  FILE *f = FileWith(Units({'7', 0xFFFFFFFF, '8'}));
  int a = 0;
  int b = 0;
  EXPECT_EQ(fwscanf_s(f, L"%d%d", &a, &b), 1);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(ftell(f), 4);
  EXPECT_EQ(fwscanf_s(f, L"%d", &b), -1);
  EXPECT_EQ(ftell(f), 4);
  fclose(f);
}

TEST(FileScan, WideTextIntoNarrowAndWideDestinations) {
  FILE *f = FileWith(Units(L"abc defg"));
  test::Guarded<char> narrow(4);
  // Sizes count elements, not bytes: "defg" and its terminator need exactly 5 wide elements.
  test::Guarded<wchar_t> wide(5);
  EXPECT_EQ(fwscanf_s(f, L"%s %ls", narrow.data(), 4u, wide.data(), 5u), 2);
  EXPECT_STREQ(narrow.data(), "abc");
  EXPECT_STREQ(wide.data(), L"defg");
  EXPECT_TRUE(narrow.OnlyChanged(0, 4));
  EXPECT_TRUE(wide.OnlyChanged(0, 5));
  fclose(f);
}

// glibc's fscanf also leaves the stream right behind the last character it
// used; on unsigned decimal, hexadecimal and word fields the two must agree,
// scan by scan, on results, values and positions.  Left out: signs (after
// "-x" glibc cannot give back both characters) and the letter x ("0x" with
// no hex digit behind is the number 0 for glibc, a failed field here).
TEST(FileScan, PositionsAgreeWithGlibcOnRandomFiles) {
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so a failure can be repeated. The comma
  // expression first updates the seed, then returns bits 16 to 30, because the low bits of such a
  // generator have short periods.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  const char alphabet[] = "0123456789abcfyz \n\t.";
  const char *formats[] = {"%d", "%x", "%s", "%d%s", " %3d", "%2s %u", "z%d"};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    // At most 59 characters, so glibc's %s, which knows no size, cannot overrun the 64-byte
    // destination.
    const size_t length = next() % 60;
    for (size_t i = 0; i < length; ++i) text += alphabet[next() % (sizeof alphabet - 1)];
    const char *format = formats[next() % (sizeof formats / sizeof *formats)];
    FILE *ours = FileWith(text);
    FILE *theirs = FileWith(text);
    for (int scan = 0; scan < 40; ++scan) {
      int a = 0;
      int b = 0;
      test::Guarded<char> ours_text(64);
      // Both destinations start as empty strings, so they also compare equal when a scan stores no
      // text.
      ours_text.Fill('\0');
      char *wa = ours_text.data();
      char wb[64] = {};  // glibc's own destination
      int r1;
      int r2;
      // The branches exist because the argument lists differ: the _s form takes a size after each
      // text pointer, glibc's does not. The last branch covers the formats with a single number.
      const std::string f(format);
      if (f == "%s") {
        r1 = fscanf_s(ours, format, wa, 64u);
        r2 = fscanf(theirs, format, wb);
      } else if (f == "%d%s") {
        r1 = fscanf_s(ours, format, &a, wa, 64u);
        r2 = fscanf(theirs, format, &b, wb);
      } else if (f == "%2s %u") {
        r1 = fscanf_s(ours, format, wa, 64u, &a);
        r2 = fscanf(theirs, format, wb, &b);
      } else {
        r1 = fscanf_s(ours, format, &a);
        r2 = fscanf(theirs, format, &b);
      }
      ASSERT_EQ(r1, r2) << format << " on \"" << text << "\" scan " << scan;
      ASSERT_EQ(ftell(ours), ftell(theirs)) << format << " on \"" << text << "\" scan " << scan;
      ASSERT_EQ(a, b) << format << " on \"" << text << "\"";
      ASSERT_STREQ(wa, wb) << format << " on \"" << text << "\"";
      ASSERT_TRUE(ours_text.OnlyChanged(0, strlen(wb) + 1)) << format;
      if (r1 == -1) break;
      // Without this step a '.' facing %d would fail at the same position for the rest of the 40
      // scans.
      if (r1 == 0 && ftell(ours) == ftell(theirs)) {
        // A matching failure does not move on by itself: step over a byte.
        fgetc(ours);
        fgetc(theirs);
      }
    }
    fclose(ours);
    fclose(theirs);
  }
}

// ---- Standard input ---------------------------------------------------------

// Points stdin at another stream for one test.
class StdinIs {
 public:
  // glibc's stdin is an assignable variable. The destructor puts the old stream back even when an
  // ASSERT leaves the test early; closing the substitute stays with the test.
  explicit StdinIs(FILE *f) : saved_(stdin) { stdin = f; }
  ~StdinIs() { stdin = saved_; }

 private:
  FILE *saved_;
};

TEST(StdinScan, ReadsTheCurrentStdinDirectly) {
  FILE *f = FileWith("12 34 56");
  {
    StdinIs redirect(f);
    int a = 0;
    int b = 0;
    EXPECT_EQ(scanf_s("%d", &a), 1);
    EXPECT_EQ(ftell(f), 2);  // read one at a time: the blank was given back
    EXPECT_EQ(fscanf_s(stdin, "%d", &b), 1);
    EXPECT_EQ(ftell(f), 5);
    // The named and the implicit form read on from each other: 12 * 100 + 34.
    EXPECT_EQ(a * 100 + b, 1234);
  }
  EXPECT_EQ(fgetc(f), ' ');
  fclose(f);
}

TEST(StdinScan, WideReadsTheCurrentStdinDirectly) {
  // A stream not oriented yet (fwrite would make it a byte stream); fgetwc
  // decodes its bytes.
  FILE *w = FileWith("12 34 ok");
  // A new FILE on a duplicated descriptor has no orientation yet, and the duplicate keeps the
  // temporary file alive once the first stream is closed.
  FILE *f = fdopen(dup(fileno(w)), "r");
  fclose(w);
  ASSERT_NE(f, nullptr);
  // The duplicate shares its file offset with the closed stream, so the start is set explicitly.
  rewind(f);
  StdinIs redirect(f);
  int a = 0;
  int b = 0;
  EXPECT_EQ(wscanf_s(L"%d", &a), 1);
  EXPECT_EQ(fwscanf_s(stdin, L"%d", &b), 1);
  EXPECT_EQ(a * 100 + b, 1234);
  test::Guarded<wchar_t> word(4);
  EXPECT_EQ(fwscanf_s(stdin, L"%ls", word.data(), 4u), 1);
  EXPECT_STREQ(word.data(), L"ok");
  EXPECT_TRUE(word.OnlyChanged(0, 3));
  EXPECT_EQ(wscanf_s(L"%d", &a), -1);
  fclose(f);
}

int VscanfOf(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int r = vscanf_s(format, arguments);
  va_end(arguments);
  return r;
}

int VwscanfOf(const wchar_t *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int r = vwscanf_s(format, arguments);
  va_end(arguments);
  return r;
}

FILE *PipeWith(const std::string &bytes) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return nullptr;
  close(fds[1]);
  return fdopen(fds[0], "r");
}

// A file stream nothing has oriented yet (fwrite would make it a byte
// stream, which fgetwc refuses).
FILE *UnorientedFileWith(const std::string &bytes) {
  FILE *w = FileWith(bytes);
  if (w == nullptr) return nullptr;
  fflush(w);
  FILE *f = fdopen(dup(fileno(w)), "r");
  fclose(w);
  if (f != nullptr) rewind(f);
  return f;
}

// The argument-list forms read the current stdin, a file or a pipe, store
// through the list, and give back the one character read too many.
TEST(StdinScan, ArgumentListFormsReadTheCurrentStdin) {
  for (bool pipeInput : {false, true}) {
    for (bool wide : {false, true}) {
      const std::string text = "12 ab 7";
      FILE *f = pipeInput ? PipeWith(text) : UnorientedFileWith(text);
      ASSERT_NE(f, nullptr);
      StdinIs redirect(f);
      int a = 0;
      int b = 0;
      test::Guarded<char> word(4);
      test::Guarded<wchar_t> wideWord(4);
      if (wide) {
        EXPECT_EQ(VwscanfOf(L"%d %3ls", &a, wideWord.data(), 4u), 2);
        EXPECT_STREQ(wideWord.data(), L"ab");
        EXPECT_EQ(fgetwc(f), static_cast<wint_t>(L' '));
        EXPECT_EQ(VwscanfOf(L"%d", &b), 1);
        EXPECT_EQ(VwscanfOf(L"%d", &b), -1);
      } else {
        EXPECT_EQ(VscanfOf("%d %3s", &a, word.data(), 4u), 2);
        EXPECT_STREQ(word.data(), "ab");
        EXPECT_EQ(fgetc(f), ' ');
        EXPECT_EQ(VscanfOf("%d", &b), 1);
        EXPECT_EQ(VscanfOf("%d", &b), -1);
      }
      EXPECT_EQ(a, 12);
      EXPECT_EQ(b, 7);
      EXPECT_TRUE(word.OnlyChanged(0, 3));
      EXPECT_TRUE(wideWord.OnlyChanged(0, 3));
      EXPECT_EQ(VscanfOf(nullptr, &a), -1);
      EXPECT_EQ(VwscanfOf(nullptr, &a), -1);
      fclose(f);
    }
  }
}

TEST(StdinScan, NullStdinOrFormat) {
  int n = 0;
  {
    StdinIs redirect(nullptr);
    EXPECT_EQ(scanf_s("%d", &n), -1);
    EXPECT_EQ(wscanf_s(L"%d", &n), -1);
  }
  EXPECT_EQ(scanf_s(nullptr, &n), -1);
  EXPECT_EQ(wscanf_s(nullptr, &n), -1);
  EXPECT_EQ(n, 0);
}

// The process's own standard input, redirected from a file.
TEST(StdinScan, RedirectedStandardInput) {
  char path[] = "/tmp/io_entry_stdinXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "7 8\n", 4), 4);
  close(fd);
  const int saved = dup(0);
  ASSERT_NE(freopen(path, "r", stdin), nullptr);
  int a = 0;
  int b = 0;
  EXPECT_EQ(scanf_s("%d", &a), 1);
  EXPECT_EQ(scanf_s("%d", &b), 1);
  EXPECT_EQ(a * 10 + b, 78);
  EXPECT_EQ(scanf_s("%d", &a), -1);
  // Again through the argument-list forms, narrow and wide.
  ASSERT_NE(freopen(path, "r", stdin), nullptr);
  EXPECT_EQ(VscanfOf("%d", &a), 1);
  EXPECT_EQ(VscanfOf("%d", &b), 1);
  EXPECT_EQ(a * 10 + b, 78);
  EXPECT_EQ(VscanfOf("%d", &a), -1);
  ASSERT_NE(freopen(path, "r", stdin), nullptr);
  EXPECT_EQ(VwscanfOf(L"%d", &b), 1);
  EXPECT_EQ(VwscanfOf(L"%d", &a), 1);
  EXPECT_EQ(b * 10 + a, 78);
  EXPECT_EQ(VwscanfOf(L"%d", &a), -1);
  dup2(saved, 0);
  close(saved);
  clearerr(stdin);
  unlink(path);
}

}  // namespace
