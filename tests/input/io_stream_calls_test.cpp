// What a run of file scans asks of the system: the test runs the scans in a
// child process and counts the child's system calls through ptrace (the
// C library's stdio calls read and lseek internally, where no symbol can be
// interposed).  A run of scans over a positioned stream reads each block of
// the file once, as glibc's fscanf does, and never seeks.
#include <libproperty.h>

#include <elf.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__aarch64__)
#include <asm/ptrace.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Calls {
  int reads = 0;
  int seeks = 0;
  bool skipped = false;  // no ptrace here (e.g. under qemu-user)
  bool bodyPassed = false;
};

long SyscallNumber(pid_t pid) {
#if defined(__x86_64__)
  user_regs_struct regs{};
  iovec io{&regs, sizeof regs};
  if (ptrace(PTRACE_GETREGSET, pid, NT_PRSTATUS, &io) != 0) return -1;
  return static_cast<long>(regs.orig_rax);
#elif defined(__aarch64__)
  user_pt_regs regs{};
  iovec io{&regs, sizeof regs};
  if (ptrace(PTRACE_GETREGSET, pid, NT_PRSTATUS, &io) != 0) return -1;
  return static_cast<long>(regs.regs[8]);
#else
  (void)pid;
  return -1;
#endif
}

// Runs body() in a traced child and counts its read and lseek calls between
// two getppid() markers that the body makes around the part to measure.
// body() returns whether everything it checked held.
Calls CountCalls(bool (*body)()) {
  Calls calls;
  const pid_t pid = fork();
  if (pid == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
    raise(SIGSTOP);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFSTOPPED(status)) {
    calls.skipped = true;
    return calls;
  }
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool entry = true;
  int markers = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) break;
    if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!(WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80))) continue;
    if (entry) {
      const long nr = SyscallNumber(pid);
      if (nr == SYS_getppid) {
        ++markers;
      } else if (markers == 1) {
        if (nr == SYS_read) ++calls.reads;
        if (nr == SYS_lseek) ++calls.seeks;
      }
    }
    entry = !entry;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) calls.skipped = true;
  calls.bodyPassed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return calls;
}

constexpr int kNumbers = 20000;
constexpr int kPipeNumbers = 4000;  // within a pipe's 64 KiB

int Value(int i) { return i * 7919 % 1000003 - 400000; }

std::string Numbers() {
  std::string text;
  for (int i = 0; i < kNumbers; ++i) text += std::to_string(Value(i)) + (i % 10 ? " " : "\n");
  return text;
}

// A stream over `bytes` that the program has positioned (tmpfile, write,
// rewind), so the C library knows its offset.
FILE *PositionedFile(const std::string &bytes) {
  FILE *f = tmpfile();
  if (f == nullptr) return nullptr;
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

// The bytes of the numbers as raw wchar_t units.
std::string WideNumbers() {
  std::string units;
  for (char ch : Numbers()) {
    const wchar_t u = static_cast<unsigned char>(ch);
    units.append(reinterpret_cast<const char *>(&u), sizeof u);
  }
  return units;
}

// The measured part of every case: `count` numbers scanned one per call,
// ours or glibc's, between the two markers; closes the stream.
template <bool kOurs, bool kWide>
bool ScanNumbersAndClose(FILE *f, int count) {
  bool ok = true;
  getppid();
  for (int i = 0; i < count; ++i) {
    int v = 0;
    int got;
    if constexpr (kWide) {
      got = kOurs ? fwscanf_s(f, L"%d", &v) : fwscanf(f, L"%d", &v);
    } else {
      got = kOurs ? fscanf_s(f, "%d", &v) : fscanf(f, "%d", &v);
    }
    ok = ok && got == 1 && v == Value(i);
  }
  getppid();
  fclose(f);
  return ok;
}

template <bool kOurs, bool kWide>
bool ScanAll() {
  FILE *f = PositionedFile(kWide ? WideNumbers() : Numbers());
  if (f == nullptr) return false;
  return ScanNumbersAndClose<kOurs, kWide>(f, kNumbers);
}

// A stream opened and never positioned: the C library does not know its
// offset yet.  A narrow scan needs no offset and asks none; a wide scan,
// which reads a seekable file in raw units and a pipe through fgetwc, asks
// the system once, and the scans after it ask nothing.
template <bool kOurs, bool kWide = false>
bool ScanFreshlyOpened() {
  char path[] = "/tmp/io_stream_calls_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const std::string text = kWide ? WideNumbers() : Numbers();
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  FILE *f = written ? fopen(path, "r") : nullptr;
  unlink(path);
  if (f == nullptr) return false;
  return ScanNumbersAndClose<kOurs, kWide>(f, kNumbers);
}

// Reads of the data through glibc's 4096-byte file buffer: one per block,
// and one that finds the end.
int BlockReads(size_t bytes) { return static_cast<int>(bytes / 4096 + 2); }

TEST(FileScanSystemCalls, NarrowRunMakesNoSeekAndNoMoreReadsThanGlibc) {
  const Calls ours = CountCalls(ScanAll<true, false>);
  if (ours.skipped) GTEST_SKIP() << "ptrace is not available";
  const Calls glibc = CountCalls(ScanAll<false, false>);
  EXPECT_TRUE(ours.bodyPassed);
  EXPECT_TRUE(glibc.bodyPassed);
  EXPECT_EQ(ours.seeks, 0);
  EXPECT_LE(ours.reads, glibc.reads);
  EXPECT_LE(ours.reads, BlockReads(Numbers().size()));
  EXPECT_GE(ours.reads, static_cast<int>(Numbers().size() / 4096));
}

TEST(FileScanSystemCalls, WideRunMakesNoSeekAndReadsEachBlockOnce) {
  const Calls ours = CountCalls(ScanAll<true, true>);
  if (ours.skipped) GTEST_SKIP() << "ptrace is not available";
  EXPECT_TRUE(ours.bodyPassed);
  EXPECT_EQ(ours.seeks, 0);
  EXPECT_LE(ours.reads, BlockReads(WideNumbers().size()));
  EXPECT_GE(ours.reads, static_cast<int>(WideNumbers().size() / 4096));
}

}  // namespace

namespace {

TEST(FileScanSystemCalls, FreshlyOpenedStreamAsksNoPosition) {
  const Calls ours = CountCalls(ScanFreshlyOpened<true>);
  if (ours.skipped) GTEST_SKIP() << "ptrace is not available";
  const Calls glibc = CountCalls(ScanFreshlyOpened<false>);
  EXPECT_TRUE(ours.bodyPassed);
  EXPECT_TRUE(glibc.bodyPassed);
  EXPECT_EQ(ours.seeks, 0);
  EXPECT_EQ(glibc.seeks, 0);
  EXPECT_LE(ours.reads, glibc.reads);
}

// The portable build asks the C library for the position at every wide
// scan, which musl's and bionic's ftell take from the system each time.
#if !defined(LIBPROPERTY_PORTABLE_STREAMS)
TEST(FileScanSystemCalls, FreshlyOpenedStreamIsAskedItsPositionOnceByWideScans) {
  const Calls ours = CountCalls(ScanFreshlyOpened<true, true>);
  if (ours.skipped) GTEST_SKIP() << "ptrace is not available";
  EXPECT_TRUE(ours.bodyPassed);
  EXPECT_EQ(ours.seeks, 1);
  EXPECT_LE(ours.reads, BlockReads(WideNumbers().size()));
}
#endif

// Scans of a pipe ask no position (narrow), or once, before the first
// wide read orients the stream; and read no more than glibc's fscanf does.
template <bool kOurs, bool kWide>
bool ScanPipe() {
  std::string text;
  for (int i = 0; i < kPipeNumbers; ++i) text += std::to_string(Value(i)) + ' ';
  int fds[2];
  if (pipe(fds) != 0) return false;
  const bool written = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fds[1]);
  FILE *f = fdopen(fds[0], "r");
  if (!written || f == nullptr) return false;
  return ScanNumbersAndClose<kOurs, kWide>(f, kPipeNumbers);
}

TEST(FileScanSystemCalls, PipeRunAsksNoPositionPerScan) {
  const Calls narrow = CountCalls(ScanPipe<true, false>);
  if (narrow.skipped) GTEST_SKIP() << "ptrace is not available";
  const Calls wide = CountCalls(ScanPipe<true, true>);
  const Calls glibcNarrow = CountCalls(ScanPipe<false, false>);
  const Calls glibcWide = CountCalls(ScanPipe<false, true>);
  EXPECT_TRUE(narrow.bodyPassed);
  EXPECT_TRUE(wide.bodyPassed);
  EXPECT_EQ(narrow.seeks, 0);
  EXPECT_LE(wide.seeks, 1);
  EXPECT_LE(narrow.reads, glibcNarrow.reads);
  EXPECT_LE(wide.reads, glibcWide.reads);
}

}  // namespace
