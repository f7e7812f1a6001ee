// memcpy_s, memset_s and the fast paths against glibc's memcpy / memset, for
// counts known only at run time. Each pair is registered as "<case>/ours" and
// "<case>/glibc"; bench/ratios.py turns a JSON run into ours/glibc ratios.
#include <libproperty.h>

#include <benchmark/benchmark.h>

#include <cstring>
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

// The function under test is a template argument, so that ours and glibc's are
// both direct calls.
template <auto ours>
void RegisterCopy(const std::string &name, size_t count) {
  const std::string base = name + "/" + std::to_string(count);
  benchmark::RegisterBenchmark((base + "/ours").c_str(), [=](benchmark::State &s) {
    Run(s, count, [](void *d, const void *from, size_t n) { return ours(d, kBuffer, from, n); });
  });
  benchmark::RegisterBenchmark((base + "/glibc").c_str(), [=](benchmark::State &s) {
    Run(s, count, [](void *d, const void *from, size_t n) { return memcpy(d, from, n); });
  });
}

template <auto ours>
void RegisterFill(const std::string &name, size_t count) {
  const std::string base = name + "/" + std::to_string(count);
  benchmark::RegisterBenchmark((base + "/ours").c_str(), [=](benchmark::State &s) {
    Run(s, count, [](void *d, const void *, size_t n) { return ours(d, kBuffer, 0, n); });
  });
  benchmark::RegisterBenchmark((base + "/glibc").c_str(), [=](benchmark::State &s) {
    Run(s, count, [](void *d, const void *, size_t n) { return memset(d, 0, n); });
  });
}

const int kRegistered = [] {
  std::vector<size_t> counts;
  for (size_t n = 1; n <= 64; ++n) counts.push_back(n);
  for (size_t n : {256, 4096, 65536}) counts.push_back(n);
  for (size_t n : counts) {
    RegisterCopy<&memcpy_s>("memcpy_s", n);
    RegisterFill<&memset_s>("memset_s", n);
    if (n <= 64) {
      RegisterCopy<&memcpy_sOptAsm>("memcpy_sOptAsm", n);
      RegisterCopy<&memcpy_sOptTc>("memcpy_sOptTc", n);
    }
    if (n <= 32) {
      RegisterFill<&memset_sOptAsm>("memset_sOptAsm", n);
      RegisterFill<&memset_sOptTc>("memset_sOptTc", n);
    }
  }
  return 0;
}();

}  // namespace

namespace {

// memcpy_s between 64 and 256 bytes, where the copy leaves the inline pieces.
const int kRegisteredMid = [] {
  for (size_t n : {80, 96, 112, 128, 160, 192, 224, 255}) RegisterCopy<&memcpy_s>("memcpy_s", n);
  return 0;
}();

}  // namespace
