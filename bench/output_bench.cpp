// sprintf_s and swprintf_s against glibc's snprintf and swprintf on the same
// formats and values, side by side; the ratio is ours/glibc.
#include <benchmark/benchmark.h>
#include <libproperty.h>

#include <cstdio>
#include <cwchar>

namespace {

// Both sides of a pair write to this buffer, so they share one destination address. The longest
// result here is the 40-character literal, so nothing is cut at 256 and no failure path is timed.
char g_buffer[256];
wchar_t g_wide[256];
// The pointer is volatile, not the characters. Like the numbers below, it is reloaded on each
// iteration, so the compiler cannot format a known value ahead of time.
const char *volatile g_word = "bench";
volatile int g_int = 1234567;
volatile long long g_large = 9007199254740993LL;
volatile double g_double = 3.14159;

// The arguments are expanded inside the timed loop, so the volatile reads are repeated and cost
// both sides the same. A comma precedes __VA_ARGS__, so a pair needs at least one argument;
// Literal passes a 0 that its format never uses.
#define NARROW_PAIR(name, format, ...)                                                     \
  void Ours_##name(benchmark::State &state) {                                              \
    for (auto _ : state) {                                                                 \
      benchmark::DoNotOptimize(sprintf_s(g_buffer, sizeof g_buffer, format, __VA_ARGS__)); \
      benchmark::ClobberMemory();                                                          \
    }                                                                                      \
  }                                                                                        \
  void Glibc_##name(benchmark::State &state) {                                             \
    for (auto _ : state) {                                                                 \
      benchmark::DoNotOptimize(snprintf(g_buffer, sizeof g_buffer, format, __VA_ARGS__));  \
      benchmark::ClobberMemory();                                                          \
    }                                                                                      \
  }                                                                                        \
  BENCHMARK(Ours_##name);                                                                  \
  BENCHMARK(Glibc_##name);

NARROW_PAIR(Int, "%d", g_int)
NARROW_PAIR(IntString, "%d %s", g_int, g_word)
NARROW_PAIR(HexPadded, "%08x|%-10s", static_cast<unsigned>(g_int), g_word)
NARROW_PAIR(LongLong, "%lld", g_large)
NARROW_PAIR(StringPrecision, "%.3s", g_word)
NARROW_PAIR(Literal, "a literal line of text, forty characters", 0)
NARROW_PAIR(Float, "%5.2f", g_double)
NARROW_PAIR(FloatE, "%e", g_double)
NARROW_PAIR(FloatG, "%g", g_double)
NARROW_PAIR(FloatG17, "%.17g", g_double)

void Ours_WideIntString(benchmark::State &state) {
  for (auto _ : state) {
    // The size is 256 wide characters, not bytes, so sizeof g_wide would overstate it. "%ls" takes
    // a wide string on both sides.
    benchmark::DoNotOptimize(swprintf_s(g_wide, 256, L"%d %ls", g_int, L"bench"));
    benchmark::ClobberMemory();
  }
}
void Glibc_WideIntString(benchmark::State &state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(swprintf(g_wide, 256, L"%d %ls", g_int, L"bench"));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Ours_WideIntString);
BENCHMARK(Glibc_WideIntString);

// The floor of the float case: the one C library call the engine makes for
// "%5.2f", by itself.
void Floor_FloatCall(benchmark::State &state) {
  char text[400];
  for (auto _ : state) {
    // The stars take width 5 and precision 2 from the int arguments, giving " 3.14". The limit 357
    // stays within the 400 bytes of text.
    benchmark::DoNotOptimize(snprintf(text, 357, "%*.*f", 5, 2, g_double));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Floor_FloatCall);

}  // namespace
