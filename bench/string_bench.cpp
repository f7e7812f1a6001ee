// String functions against glibc, each pair on the same data and the same
// addresses: strcpy_s vs strcpy, strncpy_s vs strnlen + memcpy, strcat_s vs
// strcat, strtok_s vs strtok_r. Each pair is registered as "<case>/ours" and
// "<case>/glibc"; bench/ratios.py turns a JSON run into ours/glibc ratios.
// Compiled with -fno-builtin, so glibc's functions are really called.
#include <libproperty.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t kBuffer = 8192;

// One source and one destination for every benchmark: the distance between
// them decides 4K-aliasing stalls, so both sides of a pair see the same one.
alignas(64) char src[kBuffer];
alignas(64) char dest[kBuffer];

// `length` letters and a terminator in src.
void Letters(size_t length) {
  for (size_t i = 0; i < length; ++i) src[i] = static_cast<char>('a' + i % 26);
  src[length] = '\0';
}

template <typename Fn>
void Run(benchmark::State &state, Fn fn) {
  for (auto _ : state) {
    fn();
    benchmark::ClobberMemory();
  }
}

void RegisterPair(const std::string &name, void (*ours)(benchmark::State &),
                  void (*glibc)(benchmark::State &)) {
  benchmark::RegisterBenchmark((name + "/ours").c_str(), ours);
  benchmark::RegisterBenchmark((name + "/glibc").c_str(), glibc);
}

using Case = void (*)(benchmark::State &, size_t length);

void RegisterPair(const std::string &name, size_t length, Case ours, Case glibc) {
  const std::string base = name + "/" + std::to_string(length);
  benchmark::RegisterBenchmark((base + "/ours").c_str(), ours, length);
  benchmark::RegisterBenchmark((base + "/glibc").c_str(), glibc, length);
}

void StrcpyS(benchmark::State &state, size_t length) {
  Letters(length);
  Run(state, [] { benchmark::DoNotOptimize(strcpy_s(dest, kBuffer, src)); });
}
void Strcpy(benchmark::State &state, size_t length) {
  Letters(length);
  Run(state, [] { benchmark::DoNotOptimize(strcpy(dest, src)); });
}

// What strcpy_s must do at least: one bounded scan and one copy.
void StrnlenMemcpyWhole(benchmark::State &state, size_t length) {
  Letters(length);
  Run(state, [] {
    const size_t n = strnlen(src, kBuffer);
    benchmark::DoNotOptimize(memcpy(dest, src, n + 1));
  });
}

// A count above the length, as a caller passing its capacity would: the scan
// finds the terminator.
void StrncpyS(benchmark::State &state, size_t length) {
  const size_t count = length + 16;
  Letters(length);
  Run(state, [count] { benchmark::DoNotOptimize(strncpy_s(dest, kBuffer, src, count)); });
}
void StrnlenMemcpy(benchmark::State &state, size_t length) {
  const size_t count = length + 16;
  Letters(length);
  Run(state, [count] {
    const size_t n = strnlen(src, count);
    memcpy(dest, src, n);
    dest[n] = '\0';
  });
}

// Appends a text as long as the one held; the held text is cut back to its
// length before every call.
void StrcatS(benchmark::State &state, size_t length) {
  Letters(length);
  memcpy(dest, src, length + 1);
  Run(state, [length] {
    dest[length] = '\0';
    benchmark::DoNotOptimize(strcat_s(dest, kBuffer, src));
  });
}
void Strcat(benchmark::State &state, size_t length) {
  Letters(length);
  memcpy(dest, src, length + 1);
  Run(state, [length] {
    dest[length] = '\0';
    benchmark::DoNotOptimize(strcat(dest, src));
  });
}

// A 4 KiB line of comma-separated fields of 6 to 12 characters. Both sides
// restore it with one memcpy per run, a small share of the time.
void CsvLine() {
  std::string line;
  for (unsigned i = 0; line.size() < 4095; ++i) {
    line += "field" + std::to_string(i % 7 == 0 ? i * 1000 : i % 100);
    line += ',';
  }
  line.resize(4095);
  memcpy(src, line.c_str(), line.size() + 1);
}

template <char *(*tokenize)(char *, const char *, char **)>
void Tokens(benchmark::State &state) {
  CsvLine();
  Run(state, [] {
    memcpy(dest, src, 4096);
    char *context = nullptr;
    size_t tokens = 0;
    for (char *t = tokenize(dest, ",", &context); t != nullptr; t = tokenize(nullptr, ",", &context))
      ++tokens;
    benchmark::DoNotOptimize(tokens);
  });
}

const int kRegistered = [] {
  for (size_t n : {8, 31, 32, 200, 4000}) RegisterPair("strcpy_s", n, StrcpyS, Strcpy);
  for (size_t n : {1, 8, 15, 16, 31, 32, 63, 64, 100, 200, 255, 256, 511, 1000, 4000})
    RegisterPair("strcpy_s_vs_strnlen_memcpy", n, StrcpyS, StrnlenMemcpyWhole);
  for (size_t n : {8, 32, 200, 4000}) RegisterPair("strncpy_s", n, StrncpyS, StrnlenMemcpy);
  for (size_t n : {8, 100, 2000}) RegisterPair("strcat_s", n, StrcatS, Strcat);
  RegisterPair("strtok_s/4KiB_csv", Tokens<strtok_s>, Tokens<strtok_r>);
  return 0;
}();

}  // namespace
