// String functions against glibc, each pair on the same data: strcpy_s vs
// strcpy, strncpy_s vs strnlen + memcpy, strcat_s vs strcat, strtok_s vs
// strtok_r. Compiled with -fno-builtin so glibc's functions are really called.
#include <libproperty.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t kBuffer = 8192;

// Text of `length` letters and a terminator in an 8-aligned buffer.
struct Text {
  explicit Text(size_t length) {
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    bytes[length] = '\0';
  }
  alignas(64) char bytes[kBuffer];
};

alignas(64) char g_dest[kBuffer];

void StrcpyS(benchmark::State &state) {
  const Text src(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(strcpy_s(g_dest, kBuffer, src.bytes));
    benchmark::ClobberMemory();
  }
}

void Strcpy(benchmark::State &state) {
  const Text src(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(strcpy(g_dest, src.bytes));
    benchmark::ClobberMemory();
  }
}

// The bounded copy with a count above the length: the scan finds the
// terminator, as a caller passing its buffer's capacity would see.
void StrncpyS(benchmark::State &state) {
  const size_t length = static_cast<size_t>(state.range(0));
  const Text src(length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(strncpy_s(g_dest, kBuffer, src.bytes, length + 16));
    benchmark::ClobberMemory();
  }
}

void StrnlenMemcpy(benchmark::State &state) {
  const size_t length = static_cast<size_t>(state.range(0));
  const Text src(length);
  for (auto _ : state) {
    const size_t n = strnlen(src.bytes, length + 16);
    memcpy(g_dest, src.bytes, n);
    g_dest[n] = '\0';
    benchmark::ClobberMemory();
  }
}

// Appends a text of the same length as the one held; the held text is cut
// back before every call.
void StrcatS(benchmark::State &state) {
  const size_t length = static_cast<size_t>(state.range(0));
  const Text src(length);
  memcpy(g_dest, src.bytes, length + 1);
  for (auto _ : state) {
    g_dest[length] = '\0';
    benchmark::DoNotOptimize(strcat_s(g_dest, kBuffer, src.bytes));
    benchmark::ClobberMemory();
  }
}

void Strcat(benchmark::State &state) {
  const size_t length = static_cast<size_t>(state.range(0));
  const Text src(length);
  memcpy(g_dest, src.bytes, length + 1);
  for (auto _ : state) {
    g_dest[length] = '\0';
    benchmark::DoNotOptimize(strcat(g_dest, src.bytes));
    benchmark::ClobberMemory();
  }
}

// A 4 KiB line of comma-separated fields of 3 to 12 characters; both sides
// restore it with one memcpy per run, a small share of the time.
std::string CsvLine() {
  std::string line;
  for (unsigned i = 0; line.size() < 4095; ++i) {
    line += "field" + std::to_string(i % 7 == 0 ? i * 1000 : i % 100);
    line += ',';
  }
  line.resize(4095);
  return line;
}

void StrtokS(benchmark::State &state) {
  const std::string line = CsvLine();
  static char buffer[4096];
  for (auto _ : state) {
    memcpy(buffer, line.c_str(), line.size() + 1);
    char *context = nullptr;
    size_t tokens = 0;
    for (char *t = strtok_s(buffer, ",", &context); t != nullptr; t = strtok_s(nullptr, ",", &context))
      ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
}

void StrtokR(benchmark::State &state) {
  const std::string line = CsvLine();
  static char buffer[4096];
  for (auto _ : state) {
    memcpy(buffer, line.c_str(), line.size() + 1);
    char *context = nullptr;
    size_t tokens = 0;
    for (char *t = strtok_r(buffer, ",", &context); t != nullptr; t = strtok_r(nullptr, ",", &context))
      ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
}

}  // namespace

// Each of our cases runs right beside glibc's, so drifting machine load
// touches both sides of a ratio alike.
#define PAIR(ours, theirs, n) \
  BENCHMARK(ours)->Arg(n);    \
  BENCHMARK(theirs)->Arg(n)

PAIR(StrcpyS, Strcpy, 8);
PAIR(StrcpyS, Strcpy, 31);
PAIR(StrcpyS, Strcpy, 32);
PAIR(StrcpyS, Strcpy, 200);
PAIR(StrcpyS, Strcpy, 4000);
PAIR(StrncpyS, StrnlenMemcpy, 8);
PAIR(StrncpyS, StrnlenMemcpy, 32);
PAIR(StrncpyS, StrnlenMemcpy, 200);
PAIR(StrncpyS, StrnlenMemcpy, 4000);
PAIR(StrcatS, Strcat, 8);
PAIR(StrcatS, Strcat, 100);
PAIR(StrcatS, Strcat, 2000);
BENCHMARK(StrtokS);
BENCHMARK(StrtokR);
