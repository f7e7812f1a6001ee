// fscanf_s against glibc's fscanf: 100,000 integers from a seekable file,
// one call per integer.  Each of our calls reads a 1024-byte block and seeks
// back behind the number it used.
#include <libproperty.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kIntegers = 100000;

FILE *IntegerFile() {
  static FILE *file = [] {
    FILE *f = tmpfile();
    std::string text;
    for (int i = 0; i < kIntegers; ++i) text += std::to_string(i * 7919 % 1000003 - 400000) + (i % 10 ? " " : "\n");
    fwrite(text.data(), 1, text.size(), f);
    return f;
  }();
  return file;
}

template <bool kOurs>
void ReadAllIntegers(benchmark::State &state) {
  FILE *f = IntegerFile();
  long long sum = 0;
  for (auto _ : state) {
    rewind(f);
    for (int i = 0; i < kIntegers; ++i) {
      int value = 0;
      const int got = kOurs ? fscanf_s(f, "%d", &value) : fscanf(f, "%d", &value);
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

void BM_fscanf_s_100k_ints(benchmark::State &state) { ReadAllIntegers<true>(state); }
void BM_glibc_fscanf_100k_ints(benchmark::State &state) { ReadAllIntegers<false>(state); }

BENCHMARK(BM_fscanf_s_100k_ints)->Name("fscanf_s 100k ints/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_glibc_fscanf_100k_ints)->Name("fscanf_s 100k ints/glibc")->Unit(benchmark::kMillisecond);

}  // namespace
