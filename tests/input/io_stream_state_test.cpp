// What a file scan leaves behind: the stream as the same reads through the
// C library would leave it (twin streams, one scanned by the library, one by
// glibc's own fscanf / fwscanf), wide-oriented streams read through their
// wide buffer, and byte-order marks of wide files.
#include <libproperty.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/locale.h"

namespace {

constexpr int kSentinel = 12345;

// A file on disk holding `bytes`; Open gives a stream the C library has not
// positioned yet (it does not know its offset), as a program gets from fopen.
class DiskFile {
 public:
  explicit DiskFile(const std::string &bytes) {
    char name[] = "/tmp/io_stream_state_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    path_ = name;
    ok_ = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
  }
  ~DiskFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  DiskFile(const DiskFile &) = delete;
  DiskFile &operator=(const DiskFile &) = delete;

  bool ok() const { return ok_; }
  FILE *Open(const char *mode = "r") const { return fopen(path_.c_str(), mode); }
  // Changes the file behind the streams' backs.
  void Append(const std::string &bytes) const {
    const int fd = open(path_.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return;
    (void)!write(fd, bytes.data(), bytes.size());
    close(fd);
  }
  void Overwrite(off_t at, const std::string &bytes) const {
    const int fd = open(path_.c_str(), O_WRONLY);
    if (fd < 0) return;
    (void)!pwrite(fd, bytes.data(), bytes.size(), at);
    close(fd);
  }

 private:
  std::string path_;
  bool ok_ = false;
};

// Everything a caller can see of a stream after a scan, the bytes still to
// come included (read last: reading them changes the rest).
struct StreamView {
  bool eof;
  bool error;
  long position;
  int orientation;
  std::string rest;

  bool operator==(const StreamView &) const = default;
};

std::ostream &operator<<(std::ostream &os, const StreamView &v) {
  return os << "{eof " << v.eof << ", error " << v.error << ", at " << v.position << ", fwide "
            << v.orientation << ", rest \"" << v.rest.substr(0, 40) << (v.rest.size() > 40 ? "...\"}" : "\"}");
}

StreamView ViewOf(FILE *f, bool wide) {
  StreamView v{feof(f) != 0, ferror(f) != 0, ftell(f), fwide(f, 0), {}};
  if (wide) {
    for (wint_t c; (c = fgetwc(f)) != WEOF;) v.rest += static_cast<char>(c);
  } else {
    for (int c; (c = fgetc(f)) != EOF;) v.rest += static_cast<char>(c);
  }
  return v;
}

// ---- Narrow scans against glibc's fscanf -----------------------------------

struct NarrowCase {
  const char *name;
  std::string content;
  void (*before)(FILE *);              // the caller's reads before the scan
  void (*meanwhile)(const DiskFile &);  // the file changes before the scan
  const char *format;
};

void ReadToTheEnd(FILE *f) {
  while (fgetc(f) != EOF) {
  }
}
void ReadOne(FILE *f) { (void)fgetc(f); }
void ReadOneAndGiveBackAnother(FILE *f) {
  (void)fgetc(f);
  (void)ungetc('4', f);
}
void Nothing(FILE *) {}
void Unchanged(const DiskFile &) {}

// The end-of-file flag is sticky (glibc 2.28 and later): a stream read to its
// end stays at its end when the file grows.  The read buffer is the
// stream's: bytes it holds are read from it, not again from the file.
TEST(StreamStateAfterScan, NarrowAgreesWithGlibcFscanf) {
  const NarrowCase cases[] = {
      {"end of file stays", "5", ReadToTheEnd, [](const DiskFile &d) { d.Append(" 7"); }, "%d"},
      {"end of file stays, fresh field", "5 ", ReadToTheEnd, [](const DiskFile &d) { d.Append("8"); }, " %d"},
      {"buffered bytes are kept", "1 2 3", ReadOne, [](const DiskFile &d) { d.Overwrite(2, "9"); }, "%d"},
      {"buffered bytes are kept, long", "1 " + std::string(3000, '2') + " 3", ReadOne,
       [](const DiskFile &d) { d.Overwrite(100, "x"); }, "%d"},
      {"a character given back first", "1 2", ReadOneAndGiveBackAnother,
       [](const DiskFile &d) { d.Overwrite(1, "5"); }, "%d"},
      {"fresh stream", "31 32", Nothing, Unchanged, "%d"},
      {"fresh stream at its end", "", Nothing, Unchanged, "%d"},
      {"matching failure", "ab", Nothing, Unchanged, "%d"},
  };
  for (const NarrowCase &c : cases) {
    DiskFile file(c.content);
    ASSERT_TRUE(file.ok());
    FILE *ours = file.Open();
    FILE *theirs = file.Open();
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    c.before(ours);
    c.before(theirs);
    c.meanwhile(file);
    int a = -7;
    int b = -7;
    errno = kSentinel;
    const int r1 = fscanf_s(ours, c.format, &a);
    EXPECT_EQ(errno, kSentinel) << c.name;
    const int r2 = fscanf(theirs, c.format, &b);
    EXPECT_EQ(r1, r2) << c.name;
    EXPECT_EQ(a, b) << c.name;
    EXPECT_EQ(ViewOf(ours, false), ViewOf(theirs, false)) << c.name;
    fclose(ours);
    fclose(theirs);
  }
}

// An update stream with output not yet written when the scan starts (glibc
// lets a read follow a write): glibc's fscanf writes it out as it switches
// to reading and reads on behind it; so does the scan.
TEST(StreamStateAfterScan, PendingOutputOfAnUpdateStream) {
  DiskFile file("0123456789");
  ASSERT_TRUE(file.ok());
  FILE *ours = file.Open("r+");
  FILE *theirs = file.Open("r+");
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(theirs, nullptr);
  for (FILE *f : {ours, theirs}) {
    (void)fgetc(f);
    fseek(f, 0, SEEK_CUR);  // as C asks between reading and writing
    fputs("7 ", f);
  }
  int a = 0;
  int b = 0;
  errno = kSentinel;
  EXPECT_EQ(fscanf_s(ours, "%d", &a), 1);
  EXPECT_EQ(errno, kSentinel);
  EXPECT_EQ(fscanf(theirs, "%d", &b), 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ViewOf(ours, false), ViewOf(theirs, false));
  fclose(ours);
  fclose(theirs);
  FILE *f = file.Open();
  char all[16] = {};
  EXPECT_EQ(fread(all, 1, sizeof all, f), 10u);
  EXPECT_STREQ(all, "07 3456789");
  fclose(f);
}

// ---- Wide-oriented streams -------------------------------------------------

struct WideCase {
  const char *locale;
  const wchar_t *written;
  const wchar_t *format;
  int firstTaken;  // characters the caller reads with fgetwc first
};

// glibc has converted a wide-oriented stream's bytes into its wide buffer:
// the scan reads them from there, through fgetwc and ungetwc, and leaves the
// stream where glibc's fwscanf leaves its twin.
TEST(StreamStateAfterScan, WideOrientedStreamIsReadThroughItsWideBuffer) {
  const WideCase cases[] = {
      {"C", L"12 34", L"%d", 1},
      {"C", L"12 34", L"%d%d", 0},
      {"C.UTF-8", L"x\u00e9 5", L"%lc", 1},
      {"C.UTF-8", L"\u00e9\u00e8 42 z", L"%*lc %d", 1},
      {"de_DE.UTF-8", L"7\u20ac9 1", L"%d", 2},
  };
  const std::string saved = setlocale(LC_ALL, nullptr);
  for (const WideCase &c : cases) {
    REQUIRE_LOCALE(c.locale);
    ASSERT_NE(setlocale(LC_ALL, c.locale), nullptr);
    FILE *ours = tmpfile();
    FILE *theirs = tmpfile();
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    for (FILE *f : {ours, theirs}) {
      fputws(c.written, f);
      rewind(f);
      for (int i = 0; i < c.firstTaken; ++i) (void)fgetwc(f);
    }
    int a = -7;
    int b = -7;
    wchar_t wa = 0;
    wchar_t wb = 0;
    const bool isChar = wcscmp(c.format, L"%lc") == 0;
    errno = kSentinel;
    const int r1 = isChar ? fwscanf_s(ours, c.format, &wa, 1u) : fwscanf_s(ours, c.format, &a, &a);
    EXPECT_EQ(errno, kSentinel) << c.locale;
    const int r2 = isChar ? fwscanf(theirs, c.format, &wb) : fwscanf(theirs, c.format, &b, &b);
    EXPECT_EQ(r1, r2) << c.locale;
    EXPECT_GE(r1, 1) << c.locale;
    EXPECT_EQ(a, b) << c.locale;
    EXPECT_EQ(wa, wb) << c.locale;
    EXPECT_EQ(ViewOf(ours, true), ViewOf(theirs, true)) << c.locale;
    fclose(ours);
    fclose(theirs);
  }
  setlocale(LC_ALL, saved.c_str());
}

// Consecutive wide scans of a wide-oriented stream continue where the last
// one stopped, the character given back included.
TEST(StreamStateAfterScan, WideOrientedStreamConsecutiveScans) {
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  fputws(L"1 22 333 x", f);
  rewind(f);
  EXPECT_EQ(fgetwc(f), static_cast<wint_t>(L'1'));
  int v = 0;
  int sum = 0;
  while (fwscanf_s(f, L"%d", &v) == 1) sum += v;
  EXPECT_EQ(sum, 355);
  EXPECT_EQ(fgetwc(f), static_cast<wint_t>(L'x'));
  EXPECT_GT(fwide(f, 0), 0);
  fclose(f);
}

// ---- Byte-order marks of wide files ----------------------------------------

std::string Units(std::initializer_list<uint32_t> units) {
  std::string bytes;
  for (uint32_t u : units) bytes.append(reinterpret_cast<const char *>(&u), 4);
  return bytes;
}

std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

struct MarkCase {
  const char *name;
  std::string content;
  long offset;
  int result;
  int value;
  long after;
};

// A seekable wide file is read in 4-byte units: a mark that is one such unit
// (U+FEFF in the machine's order) is dropped as a whole; a two-byte mark only
// where the first unit is not U+FEFF.
TEST(WideByteOrderMark, DroppedAsOneUnitOrAsTwoBytes) {
  const std::string feff = Units({0xFEFF});
  const MarkCase cases[] = {
      {"unit mark", feff + Units({'4', '2', ' '}), 0, 1, 42, 12},
      {"unit mark only", feff, 0, -1, 0, 4},
      {"unit mark, then blanks", feff + Units({' ', '7'}), 0, 1, 7, 12},
      {"two-byte mark FE FF", Bytes({0xFE, 0xFF}) + Units({'4', '2'}), 0, 1, 42, 10},
      {"two-byte mark FF FE", Bytes({0xFF, 0xFE}) + Units({'4', '2'}), 0, 1, 42, 10},
      {"two-byte mark, one more byte", Bytes({0xFF, 0xFE, '5'}), 0, -1, 0, 2},
      {"no mark", Units({'4', '2'}), 0, 1, 42, 8},
      {"unit mark not at offset 0", Units({'1'}) + feff + Units({'2'}), 4, 0, 0, 4},
  };
  for (const MarkCase &c : cases) {
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(c.content.data(), 1, c.content.size(), f);
    fseek(f, c.offset, SEEK_SET);
    int v = 0;
    EXPECT_EQ(fwscanf_s(f, L"%d", &v), c.result) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
    EXPECT_EQ(ftell(f), c.after) << c.name;
    fclose(f);
  }
}

}  // namespace
