// The glibc shortcut of the file scans (reading and giving back through the
// stream's buffer pointers) against the portable path (getc_unlocked and
// ungetc alone): the same scripts of reads, give-backs and scan ends over
// twin streams of every kind must give the same characters, counts,
// positions, flags and rest of the stream.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io_paths.h"

namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state_;
};

enum class Kind {
  kPositioned,
  kFresh,
  kPipe,
  kTinyBuffer,
  kUnbuffered,
  kGivenBackFirst,
  kGivenBackPositioned,
  kGivenBackAtStart,
  kWideOriented
};

const char *NameOf(Kind k) {
  switch (k) {
    case Kind::kPositioned: return "positioned file";
    case Kind::kFresh: return "fresh file";
    case Kind::kPipe: return "pipe";
    case Kind::kTinyBuffer: return "5-byte buffer";
    case Kind::kUnbuffered: return "unbuffered";
    case Kind::kGivenBackFirst: return "caller gave back a byte";
    case Kind::kGivenBackPositioned: return "positioned, caller gave back a byte";
    case Kind::kGivenBackAtStart: return "caller gave back another first byte";
    case Kind::kWideOriented: return "wide-oriented";
  }
  return "";
}

// A stream of the kind over `bytes`; the path names a file on disk.
FILE *Open(Kind kind, const std::string &bytes, const std::string &path) {
  if (kind == Kind::kPipe) {
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    (void)!write(fds[1], bytes.data(), bytes.size());
    close(fds[1]);
    return fdopen(fds[0], "r");
  }
  FILE *f = fopen(path.c_str(), "r");
  if (f == nullptr) return nullptr;
  switch (kind) {
    case Kind::kPositioned: fseek(f, 0, SEEK_SET); break;
    case Kind::kTinyBuffer: setvbuf(f, nullptr, _IOFBF, 5); break;
    case Kind::kUnbuffered: setvbuf(f, nullptr, _IONBF, 0); break;
    case Kind::kGivenBackPositioned:
      fseek(f, 0, SEEK_SET);
      [[fallthrough]];
    case Kind::kGivenBackFirst:
      (void)fgetc(f);
      (void)fgetc(f);
      (void)ungetc('7', f);  // unlike the byte it replaces: glibc's backup area
      break;
    case Kind::kGivenBackAtStart:
      fseek(f, 0, SEEK_SET);
      (void)fgetc(f);
      (void)ungetc(0xFF, f);
      break;
    case Kind::kWideOriented: fwide(f, 1); break;
    default: break;
  }
  return f;
}

std::string Rest(FILE *f) {
  std::string rest;
  if (fwide(f, 0) > 0) {
    for (wint_t c; (c = fgetwc(f)) != WEOF;) rest += std::to_string(c) + ',';
  } else {
    for (int c; (c = fgetc(f)) != EOF;) rest += static_cast<char>(c);
  }
  return rest;
}

// Bytes that matter to the sources: mark bytes, the all-ones unit, NUL,
// digits and blanks; wide contents are mostly whole units with now and then
// a stray byte, so that units cross every buffer boundary.
std::string Content(Random &r, bool wide) {
  static const unsigned char kBytes[] = {0xEF, 0xBB, 0xBF, 0xFE, 0xFF, 0x00, '1', '2', ' ', 'a'};
  std::string bytes;
  const size_t n = r.Below(wide ? 120 : 40);
  if (r.Below(4) == 0) bytes += wide ? std::string("\xFF\xFE\x00\x00", 4) : "\xEF\xBB\xBF";
  for (size_t i = 0; i < n; ++i) {
    if (wide && r.Below(8) != 0) {
      static const uint32_t kUnits[] = {'1', ' ', 0xFEFF, 0xFFFFFFFF, 0x10FFFF, 'x'};
      const uint32_t u = kUnits[r.Below(r.Below(10) == 0 ? 6 : 3)];
      bytes.append(reinterpret_cast<const char *>(&u), 4);
    } else {
      bytes += static_cast<char>(kBytes[r.Below(sizeof kBytes)]);
    }
  }
  return bytes;
}

// Reads, with a give-back after a read now and then and scan ends between.
std::vector<int> Script(Random &r) {
  std::vector<int> ops;
  const size_t n = 1 + r.Below(60);
  bool afterRead = false;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t pick = r.Below(10);
    if (pick < 6 || !afterRead) {
      ops.push_back(0);
      afterRead = true;
    } else if (pick < 9) {
      ops.push_back(1);
      afterRead = false;
    } else {
      ops.push_back(2);
      afterRead = false;
    }
  }
  return ops;
}

TEST(StreamPaths, GlibcShortcutAndPortablePathAgree) {
  char name[] = "/tmp/io_paths_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string path = name;
  Random r(20270103);
  for (int round = 0; round < 400; ++round) {
    const bool wide = round % 2 == 1;
    const std::string bytes = Content(r, wide);
    {
      FILE *w = fopen(path.c_str(), "w");
      ASSERT_NE(w, nullptr);
      fwrite(bytes.data(), 1, bytes.size(), w);
      fclose(w);
    }
    const std::vector<int> ops = Script(r);
    for (Kind kind : {Kind::kPositioned, Kind::kFresh, Kind::kPipe, Kind::kTinyBuffer, Kind::kUnbuffered,
                      Kind::kGivenBackFirst, Kind::kGivenBackPositioned, Kind::kGivenBackAtStart,
                      Kind::kWideOriented}) {
      FILE *a = Open(kind, bytes, path);
      FILE *b = Open(kind, bytes, path);
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      const std::vector<long> shortcut = RunDefaultPath(a, wide, ops);
      const std::vector<long> portable = RunPortablePath(b, wide, ops);
      ASSERT_EQ(shortcut, portable) << NameOf(kind) << ", wide " << wide << ", round " << round;
      ASSERT_EQ(Rest(a), Rest(b)) << NameOf(kind) << ", wide " << wide << ", round " << round;
      fclose(a);
      fclose(b);
    }
  }
  unlink(path.c_str());
}

// A caller that gave back another byte than the file's first one leaves the
// stream in glibc's backup area at offset 0: with the bytes behind it, that
// byte begins a mark, which both paths must treat alike.
TEST(StreamPaths, AgreeWhereTheCallerGaveBackTheStartOfAMark) {
  const uint32_t five = '5';
  const struct {
    std::string bytes;
    int givenBack;
    bool wide;
  } cases[] = {
      {"x\xBB\xBF" "12", 0xEF, false},
      {"x\xBB" "12", 0xEF, false},
      {std::string("\x00\xFE\x00\x00", 4) + std::string(reinterpret_cast<const char *>(&five), 4), 0xFF, true},
      {std::string("\x00\xFE", 2) + std::string(reinterpret_cast<const char *>(&five), 4), 0xFF, true},
  };
  char name[] = "/tmp/io_paths_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::vector<int> readAll(12, 0);
  for (const auto &c : cases) {
    FILE *w = fopen(name, "w");
    ASSERT_NE(w, nullptr);
    fwrite(c.bytes.data(), 1, c.bytes.size(), w);
    fclose(w);
    std::vector<long> traces[2];
    std::string rests[2];
    for (int path = 0; path < 2; ++path) {
      FILE *f = fopen(name, "r");
      ASSERT_NE(f, nullptr);
      fseek(f, 0, SEEK_SET);
      (void)fgetc(f);
      ASSERT_EQ(ungetc(c.givenBack, f), c.givenBack);
      traces[path] = path == 0 ? RunDefaultPath(f, c.wide, readAll) : RunPortablePath(f, c.wide, readAll);
      rests[path] = Rest(f);
      fclose(f);
    }
    EXPECT_EQ(traces[0], traces[1]) << "wide " << c.wide;
    EXPECT_EQ(rests[0], rests[1]) << "wide " << c.wide;
  }
  unlink(name);
}

}  // namespace
