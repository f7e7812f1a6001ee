// A file scan holds the stream's lock from its first read to its end: no
// way out leaves it locked, and concurrent scans of one stream each take
// whole fields.
#include <libproperty.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/guarded.h"

namespace {

FILE *FileWith(const std::string &bytes, long offset) {
  FILE *f = tmpfile();
  if (f == nullptr) return nullptr;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fseek(f, offset, SEEK_SET);
  return f;
}

// Another thread can lock the stream: the scan has given the lock up.
bool UnlockedForOthers(FILE *f) {
  bool free = false;
  std::thread([&] {
    free = ftrylockfile(f) == 0;
    if (free) funlockfile(f);
  }).join();
  return free;
}

// Every way out of a file scan unlocks the stream: completed, matching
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
void UnlockedOnEveryWayOut() {
  struct Case {
    const char *text;
    int result;
    int (*scan)(FILE *);
  };
  static int number;
  static double real;
  static char *word;
  static char *letter;
  test::Guarded<char> word_dest(4);
  test::Guarded<char> letter_dest(1);
  word = word_dest.data();
  letter = letter_dest.data();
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
  for (const Case &c : cases) {
    std::string content;
    for (const char *p = c.text; *p; ++p) {
      const Char u = static_cast<Char>(static_cast<unsigned char>(*p));
      content.append(reinterpret_cast<const char *>(&u), sizeof u);
    }
    FILE *f = FileWith(content, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(c.scan(f), c.result) << c.text;
    EXPECT_TRUE(UnlockedForOthers(f)) << c.text;
    EXPECT_TRUE(word_dest.OnlyChanged(0, 4)) << c.text;
    EXPECT_TRUE(letter_dest.OnlyChanged(0, 1)) << c.text;
    fclose(f);
  }
}

TEST(FileScanLock, UnlockedOnEveryWayOutNarrow) { UnlockedOnEveryWayOut<char>(); }
TEST(FileScanLock, UnlockedOnEveryWayOutWide) { UnlockedOnEveryWayOut<wchar_t>(); }

// A pipe is locked for the scan like a file, and unlocked at its end.
TEST(FileScanLock, PipeIsNotLeftLocked) {
  for (bool wide : {false, true}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "5 6", 3), 3);
    close(fds[1]);
    FILE *f = fdopen(fds[0], "r");
    int n = 0;
    EXPECT_EQ(wide ? fwscanf_s(f, L"%d", &n) : fscanf_s(f, "%d", &n), 1);
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(UnlockedForOthers(f)) << "wide " << wide;
    fclose(f);
  }
}

// Threads scanning one stream at once: every scan holds the lock for its
// whole field, so each number arrives whole, exactly once; over a file, and
// over a pipe whose bytes a writer thread sends, narrow and wide.
enum class Feed { kFile, kPipe };

FILE *StreamOf(const std::string &text, Feed feed, std::thread *writer) {
  if (feed == Feed::kFile) return FileWith(text, 0);
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  *writer = std::thread([fd = fds[1], &text] {
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(fd, text.data() + done, std::min<size_t>(text.size() - done, 509));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  return fdopen(fds[0], "r");
}

void ConcurrentScansTakeWholeFields(Feed feed, bool wide) {
  constexpr int kNumbers = 20000;
  std::string text;
  for (int i = 0; i < kNumbers; ++i) text += std::to_string(1000000 + i) + ' ';
  std::thread writer;
  FILE *f = StreamOf(text, feed, &writer);
  ASSERT_NE(f, nullptr);
  std::vector<std::vector<int>> seen(4);
  std::vector<std::thread> threads;
  for (auto &mine : seen) {
    threads.emplace_back([f, wide, &mine] {
      for (int v; (wide ? fwscanf_s(f, L"%d", &v) : fscanf_s(f, "%d", &v)) == 1;) mine.push_back(v);
    });
  }
  for (auto &t : threads) t.join();
  // Readers that stopped early leave the writer on a full pipe: closing the
  // read end frees it (SIGPIPE ignored, its write fails).
  fclose(f);
  if (writer.joinable()) writer.join();
  std::vector<int> all;
  for (const auto &mine : seen) all.insert(all.end(), mine.begin(), mine.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<size_t>(kNumbers));
  for (int i = 0; i < kNumbers; ++i) ASSERT_EQ(all[i], 1000000 + i);
}

TEST(FileScanLock, ConcurrentScansOfOneStreamTakeWholeFields) {
  ConcurrentScansTakeWholeFields(Feed::kFile, false);
}

TEST(FileScanLock, ConcurrentScansOfOnePipeTakeWholeFields) {
  ConcurrentScansTakeWholeFields(Feed::kPipe, false);
}

TEST(FileScanLock, ConcurrentWideScansOfOnePipeTakeWholeFields) {
  ConcurrentScansTakeWholeFields(Feed::kPipe, true);
}

}  // namespace
