// File scans against glibc: fscanf_s vs fscanf and fwscanf_s vs fwscanf,
// 100,000 integers from a seekable file, one call per integer.  Ours reads
// the stream under its lock and gives characters back with ungetc; glibc's
// fwscanf decodes the file's bytes, ours reads raw wchar_t units, so the
// wide pair reads the same numbers from files of either form.
// System calls per call: strace -c -e trace=read,lseek on one case, divided
// by its items.
#include <libproperty.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int kIntegers = 100000;

std::string IntegerText() {
  std::string text;
  for (int i = 0; i < kIntegers; ++i) text += std::to_string(i * 7919 % 1000003 - 400000) + (i % 10 ? " " : "\n");
  return text;
}

FILE *FileOf(const std::string &bytes) {
  FILE *f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  return f;
}

FILE *NarrowFile() {
  static FILE *file = FileOf(IntegerText());
  return file;
}

// For glibc's fwscanf: the same text, decoded by the C locale, through a
// stream of its own (fwrite gave the writing one byte orientation).
FILE *WideTextFile() {
  static FILE *file = [] {
    FILE *written = FileOf(IntegerText());
    fflush(written);
    return fdopen(dup(fileno(written)), "r");
  }();
  return file;
}

// For fwscanf_s: the text as raw wchar_t units.
FILE *WideUnitFile() {
  static FILE *file = [] {
    std::string units;
    for (char c : IntegerText()) {
      const wchar_t u = static_cast<unsigned char>(c);
      units.append(reinterpret_cast<const char *>(&u), sizeof u);
    }
    return FileOf(units);
  }();
  return file;
}

enum class Scan { kOurs, kGlibc, kOursWide, kGlibcWide };

template <Scan kScan>
void ReadAllIntegers(benchmark::State &state) {
  FILE *f = kScan == Scan::kOurs ? NarrowFile() : kScan == Scan::kGlibc ? NarrowFile()
          : kScan == Scan::kOursWide ? WideUnitFile() : WideTextFile();
  long long sum = 0;
  for (auto _ : state) {
    rewind(f);
    for (int i = 0; i < kIntegers; ++i) {
      int value = 0;
      int got;
      switch (kScan) {
        case Scan::kOurs: got = fscanf_s(f, "%d", &value); break;
        case Scan::kGlibc: got = fscanf(f, "%d", &value); break;
        case Scan::kOursWide: got = fwscanf_s(f, L"%d", &value); break;
        default: got = fwscanf(f, L"%d", &value); break;
      }
      if (got != 1) {
        state.SkipWithError("short read");
        return;
      }
      sum += value;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kIntegers);
}

BENCHMARK(ReadAllIntegers<Scan::kOurs>)->Name("fscanf_s 100k ints/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllIntegers<Scan::kGlibc>)->Name("fscanf_s 100k ints/glibc")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllIntegers<Scan::kOursWide>)->Name("fwscanf_s 100k ints/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllIntegers<Scan::kGlibcWide>)->Name("fwscanf_s 100k ints/glibc")->Unit(benchmark::kMillisecond);

}  // namespace
