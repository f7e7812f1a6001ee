// memcpy_s, memmove_s, memset_s, the wide forms and the fast paths against
// glibc's memcpy / memmove / memset / wmemcpy / wmemmove, for counts known only
// at run time, from 1 byte to 64 KiB. Each pair is registered as
// "<case>/<count>/ours" and "<case>/<count>/glibc"; bench/ratios.py turns a
// JSON run into ours/glibc ratios.
#include <libproperty.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr size_t kBuffer = 65536 + 64;

// One pair of buffers for every benchmark, so that ours and glibc's run on the
// same addresses (their distance decides 4K-aliasing stalls).
alignas(64) unsigned char dest[kBuffer];
alignas(64) unsigned char src[kBuffer];

template <typename Fn>
void Run(benchmark::State &state, size_t count, Fn fn) {
  memset(src, 0x5A, sizeof src);
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(dest, src, count));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count));
}

template <typename Ours, typename Glibc>
void RegisterPair(const std::string &name, size_t count, Ours ours, Glibc glibc) {
  const std::string base = name + "/" + std::to_string(count);
  benchmark::RegisterBenchmark((base + "/ours").c_str(),
                               [=](benchmark::State &s) { Run(s, count, ours); });
  benchmark::RegisterBenchmark((base + "/glibc").c_str(),
                               [=](benchmark::State &s) { Run(s, count, glibc); });
}

// The function under test is a template argument, so that ours and glibc's are
// both direct calls.
template <auto ours>
void RegisterCopy(const std::string &name, size_t count) {
  RegisterPair(
      name, count, [](void *d, const void *from, size_t n) { return ours(d, kBuffer, from, n); },
      [](void *d, const void *from, size_t n) { return memcpy(d, from, n); });
}

void RegisterMove(size_t count) {
  RegisterPair(
      "memmove_s", count,
      [](void *d, const void *from, size_t n) { return memmove_s(d, kBuffer, from, n); },
      [](void *d, const void *from, size_t n) { return memmove(d, from, n); });
}

template <auto ours>
void RegisterFill(const std::string &name, size_t count) {
  RegisterPair(
      name, count, [](void *d, const void *, size_t n) { return ours(d, kBuffer, 0, n); },
      [](void *d, const void *, size_t n) { return memset(d, 0, n); });
}

// Counts in wide characters.
void RegisterWide(size_t count) {
  constexpr size_t kWide = kBuffer / sizeof(wchar_t);
  RegisterPair(
      "wmemcpy_s", count,
      [](void *d, const void *from, size_t n) {
        return wmemcpy_s(static_cast<wchar_t *>(d), kWide, static_cast<const wchar_t *>(from), n);
      },
      [](void *d, const void *from, size_t n) {
        return wmemcpy(static_cast<wchar_t *>(d), static_cast<const wchar_t *>(from), n);
      });
  RegisterPair(
      "wmemmove_s", count,
      [](void *d, const void *from, size_t n) {
        return wmemmove_s(static_cast<wchar_t *>(d), kWide, static_cast<const wchar_t *>(from), n);
      },
      [](void *d, const void *from, size_t n) {
        return wmemmove(static_cast<wchar_t *>(d), static_cast<const wchar_t *>(from), n);
      });
}

// Every count up to 64, where the routes change every few bytes, then the
// route boundaries past it (each side of every power of two) and points
// between them, up to 4 KiB; 64 KiB for the long copies.
std::vector<size_t> Counts() {
  std::vector<size_t> counts;
  for (size_t n = 1; n <= 64; ++n) counts.push_back(n);
  for (size_t n : {65, 80, 96, 100, 112, 127, 128, 129, 160, 192, 200, 224, 255, 256, 257, 300,
                   384, 511, 512, 513, 640, 768, 1000, 1023, 1024, 1025, 1500, 2047, 2048, 2049,
                   2500, 3000, 3500, 4000, 4095, 4096, 65536})
    counts.push_back(n);
  return counts;
}

const int kRegistered = [] {
  for (size_t n : Counts()) {
    RegisterCopy<&memcpy_s>("memcpy_s", n);
    RegisterMove(n);
    RegisterFill<&memset_s>("memset_s", n);
    RegisterCopy<&memcpy_sOptAsm>("memcpy_sOptAsm", n);
    RegisterCopy<&memcpy_sOptTc>("memcpy_sOptTc", n);
    RegisterFill<&memset_sOptAsm>("memset_sOptAsm", n);
    RegisterFill<&memset_sOptTc>("memset_sOptTc", n);
    if (n % 4 == 0 && n <= 4096) RegisterWide(n / 4);
  }
  return 0;
}();

}  // namespace
