// String functions against glibc, each pair on the same data and the same
// addresses: strcpy_s vs strcpy and vs strnlen + memcpy, strncpy_s vs
// strnlen + memcpy, strcat_s vs strcat and vs strnlen + strnlen + memcpy (on
// one destination cut back before each call, and on two taken in turn), the
// wide forms vs wcsnlen + wmemcpy, strtok_s vs strtok_r. Each pair is
// registered as "<case>/ours" and "<case>/glibc"; bench/ratios.py turns a
// JSON run into ours/glibc ratios.
// Compiled with -fno-builtin, so glibc's functions are really called.
#include <libproperty.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Room for the longest append, 4000 characters behind 4000 (and 2000 wide
// characters behind 2000).
constexpr size_t kBuffer = 16384;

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

// An append of `length` characters behind as many fits `capacity`: one that
// does not would measure a refusal on our side and a write past the buffer
// on glibc's.
bool AppendFits(benchmark::State &state, size_t length, size_t capacity) {
  if (2 * length + 1 <= capacity) return true;
  state.SkipWithError("the append does not fit the buffer");
  return false;
}

// Appends a text as long as the one held; the held text is cut back to its
// length before every call.
void StrcatS(benchmark::State &state, size_t length) {
  if (!AppendFits(state, length, kBuffer)) return;
  Letters(length);
  memcpy(dest, src, length + 1);
  Run(state, [length] {
    dest[length] = '\0';
    benchmark::DoNotOptimize(strcat_s(dest, kBuffer, src));
  });
}
void Strcat(benchmark::State &state, size_t length) {
  if (!AppendFits(state, length, kBuffer)) return;
  Letters(length);
  memcpy(dest, src, length + 1);
  Run(state, [length] {
    dest[length] = '\0';
    benchmark::DoNotOptimize(strcat(dest, src));
  });
}

// What strcat_s must do at least: the destination's length, the source's
// within the room left, one copy with the terminator.
void StrnlenMemcpyAppend(benchmark::State &state, size_t length) {
  if (!AppendFits(state, length, kBuffer)) return;
  Letters(length);
  memcpy(dest, src, length + 1);
  Run(state, [length] {
    dest[length] = '\0';
    const size_t held = strnlen(dest, kBuffer);
    const size_t n = strnlen(src, kBuffer - held);
    benchmark::DoNotOptimize(memcpy(dest + held, src, n + 1));
  });
}

// As StrcatS and StrnlenMemcpyAppend, on two destinations taken in turn,
// each cut back right after its call: the scan of a destination then no
// longer waits for a byte stored just before it (a wide load that spans a
// narrow store still in flight waits until the store reaches the cache, and
// how long depends on where both sides' code happens to lie, not on the
// work they do).
alignas(64) char dest2[kBuffer];

template <typename Fn>
void RunOnTwoDests(benchmark::State &state, size_t length, Fn append) {
  if (!AppendFits(state, length, kBuffer)) return;
  Letters(length);
  memcpy(dest, src, length + 1);
  memcpy(dest2, src, length + 1);
  char *const dests[2] = {dest, dest2};
  size_t turn = 0;
  Run(state, [&] {
    char *d = dests[turn++ & 1];
    append(d);
    d[length] = '\0';
  });
}
void StrcatSTwoDests(benchmark::State &state, size_t length) {
  RunOnTwoDests(state, length,
                [](char *d) { benchmark::DoNotOptimize(strcat_s(d, kBuffer, src)); });
}
void StrnlenMemcpyAppendTwoDests(benchmark::State &state, size_t length) {
  RunOnTwoDests(state, length, [](char *d) {
    const size_t held = strnlen(d, kBuffer);
    const size_t n = strnlen(src, kBuffer - held);
    benchmark::DoNotOptimize(memcpy(d + held, src, n + 1));
  });
}

// The wide forms on the same lengths, in wide characters.
constexpr size_t kWideBuffer = kBuffer / sizeof(wchar_t);
alignas(64) wchar_t wsrc[kWideBuffer];
alignas(64) wchar_t wdest[kWideBuffer];

void WideLetters(size_t length) {
  for (size_t i = 0; i < length; ++i) wsrc[i] = static_cast<wchar_t>(L'a' + i % 26);
  wsrc[length] = L'\0';
}

void WcscpyS(benchmark::State &state, size_t length) {
  WideLetters(length);
  Run(state, [] { benchmark::DoNotOptimize(wcscpy_s(wdest, kWideBuffer, wsrc)); });
}
void WcsnlenWmemcpyWhole(benchmark::State &state, size_t length) {
  WideLetters(length);
  Run(state, [] {
    const size_t n = wcsnlen(wsrc, kWideBuffer);
    benchmark::DoNotOptimize(wmemcpy(wdest, wsrc, n + 1));
  });
}
void WcsncpyS(benchmark::State &state, size_t length) {
  const size_t count = length + 16;
  WideLetters(length);
  Run(state, [count] { benchmark::DoNotOptimize(wcsncpy_s(wdest, kWideBuffer, wsrc, count)); });
}
void WcsnlenWmemcpy(benchmark::State &state, size_t length) {
  const size_t count = length + 16;
  WideLetters(length);
  Run(state, [count] {
    const size_t n = wcsnlen(wsrc, count);
    wmemcpy(wdest, wsrc, n);
    wdest[n] = L'\0';
  });
}
void WcscatS(benchmark::State &state, size_t length) {
  if (!AppendFits(state, length, kWideBuffer)) return;
  WideLetters(length);
  wmemcpy(wdest, wsrc, length + 1);
  Run(state, [length] {
    wdest[length] = L'\0';
    benchmark::DoNotOptimize(wcscat_s(wdest, kWideBuffer, wsrc));
  });
}
void WcsnlenWmemcpyAppend(benchmark::State &state, size_t length) {
  if (!AppendFits(state, length, kWideBuffer)) return;
  WideLetters(length);
  wmemcpy(wdest, wsrc, length + 1);
  Run(state, [length] {
    wdest[length] = L'\0';
    const size_t held = wcsnlen(wdest, kWideBuffer);
    const size_t n = wcsnlen(wsrc, kWideBuffer - held);
    benchmark::DoNotOptimize(wmemcpy(wdest + held, wsrc, n + 1));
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
  for (size_t n : {8, 100, 2000}) RegisterPair("strcat_s", n, StrcatS, Strcat);
  // Lengths from 1 to 4000: each side of the piece widths and powers of two.
  // The wide lengths stop at 2000, the same bytes as 8000 narrow characters.
  for (size_t n : {1, 2, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 100, 127, 128, 129,
                   200, 255, 256, 257, 511, 512, 1000, 1024, 2000, 2048, 3000, 4000}) {
    RegisterPair("strcpy_s_vs_strnlen_memcpy", n, StrcpyS, StrnlenMemcpyWhole);
    RegisterPair("strncpy_s", n, StrncpyS, StrnlenMemcpy);
    RegisterPair("strcat_s_vs_strnlen_memcpy", n, StrcatS, StrnlenMemcpyAppend);
    RegisterPair("strcat_s_two_dests_vs_strnlen_memcpy", n, StrcatSTwoDests,
                 StrnlenMemcpyAppendTwoDests);
    if (n > 2000) continue;
    RegisterPair("wcscpy_s_vs_wcsnlen_wmemcpy", n, WcscpyS, WcsnlenWmemcpyWhole);
    RegisterPair("wcsncpy_s", n, WcsncpyS, WcsnlenWmemcpy);
    RegisterPair("wcscat_s_vs_wcsnlen_wmemcpy", n, WcscatS, WcsnlenWmemcpyAppend);
  }
  RegisterPair("strtok_s/4KiB_csv", Tokens<strtok_s>, Tokens<strtok_r>);
  return 0;
}();

}  // namespace
