// String scans against glibc: sscanf_s vs sscanf and swscanf_s vs swscanf on
// the same input and format.  Ratio = ours / glibc.
#include <libproperty.h>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cwchar>

namespace {

// Eight numbers of one to eight digits, so one scan covers 36 digits and 7 spaces. The narrow and
// wide pairs each read a shared constant, which keeps both sides of a ratio on the same input.
constexpr const char kInts[] = "1 22 333 4444 55555 666666 7777777 88888888";
// The same text as kInts in wide units; change both together, or the narrow and wide figures stop
// describing the same numbers.
constexpr const wchar_t kWideInts[] = L"1 22 333 4444 55555 666666 7777777 88888888";
// Eight conversions for the eight elements of v in the EightInts cases. The scans are variadic, so
// an extra %d here would make them write through a pointer that was not passed.
constexpr const char kEightInts[] = "%d %d %d %d %d %d %d %d";
constexpr const wchar_t kWideEightInts[] = L"%d %d %d %d %d %d %d %d";

// The pattern of the scalar cases: one DoNotOptimize uses the returned conversion count, the other
// the stored value, so the compiler must treat both as needed in every iteration. Here the scan
// returns 1 and leaves 12345 in v.
void Ours_Int(benchmark::State &state) {
  int v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf_s("12345", "%d", &v));
    benchmark::DoNotOptimize(v);
  }
}
void Glibc_Int(benchmark::State &state) {
  int v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf("12345", "%d", &v));
    benchmark::DoNotOptimize(v);
  }
}

void Ours_IntString(benchmark::State &state) {
  int v = 0;
  char s[32];
  for (auto _ : state) {
    // %s takes its buffer's capacity as an extra argument straight after the buffer. It is written
    // 32u because a variadic call does not convert an argument to the type the callee reads.
    benchmark::DoNotOptimize(sscanf_s("12345 hello", "%d %s", &v, s, 32u));
    // The results lie in an int and an array, so a memory barrier stands in for a DoNotOptimize on
    // each.
    benchmark::ClobberMemory();
  }
}
void Glibc_IntString(benchmark::State &state) {
  int v = 0;
  char s[32];
  for (auto _ : state) {
    // sscanf takes no capacity, so the literal itself must fit: "hello" and its terminator use 6
    // of the 32 bytes.
    benchmark::DoNotOptimize(sscanf("12345 hello", "%d %s", &v, s));
    benchmark::ClobberMemory();
  }
}

void Ours_Hex(benchmark::State &state) {
  unsigned v = 0;
  for (auto _ : state) {
    // %x stores through an unsigned pointer and needs no 0x prefix; these eight digits give
    // 2147462093, which is still below 2^31.
    benchmark::DoNotOptimize(sscanf_s("7fffabcd", "%x", &v));
    benchmark::DoNotOptimize(v);
  }
}
void Glibc_Hex(benchmark::State &state) {
  unsigned v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf("7fffabcd", "%x", &v));
    benchmark::DoNotOptimize(v);
  }
}

void Ours_Double(benchmark::State &state) {
  double v = 0;
  for (auto _ : state) {
    // The l in %lf selects a double destination. A plain %f would store a float into v, so the
    // format and the type of v must change together.
    benchmark::DoNotOptimize(sscanf_s("3.14159265358979", "%lf", &v));
    benchmark::DoNotOptimize(v);
  }
}
void Glibc_Double(benchmark::State &state) {
  double v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf("3.14159265358979", "%lf", &v));
    benchmark::DoNotOptimize(v);
  }
}

void Ours_Float(benchmark::State &state) {
  float v = 0;
  for (auto _ : state) {
    // No length modifier here, since v is a float; %lf would write eight bytes into its four.
    benchmark::DoNotOptimize(sscanf_s("2.7182817", "%f", &v));
    benchmark::DoNotOptimize(v);
  }
}
void Glibc_Float(benchmark::State &state) {
  float v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf("2.7182817", "%f", &v));
    benchmark::DoNotOptimize(v);
  }
}

// A long mantissa with an exponent: the digits beyond 19 need the exact path.
void Ours_LongDouble(benchmark::State &state) {
  double v = 0;
  for (auto _ : state) {
    // The mantissa has 29 significant digits. The value, about 1.23e-300, is still a normal
    // double, so the case measures neither underflow nor subnormal results. Despite the function's
    // name the destination is a double, hence %lf and not %Lf.
    benchmark::DoNotOptimize(sscanf_s("1.2345678901234567890123456789e-300", "%lf", &v));
    benchmark::DoNotOptimize(v);
  }
}
void Glibc_LongDouble(benchmark::State &state) {
  double v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf("1.2345678901234567890123456789e-300", "%lf", &v));
    benchmark::DoNotOptimize(v);
  }
}

void Ours_EightInts(benchmark::State &state) {
  // Left uninitialised because a full scan writes all eight elements before anything could read
  // them.
  int v[8];
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf_s(kInts, kEightInts, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    benchmark::ClobberMemory();
  }
}
void Glibc_EightInts(benchmark::State &state) {
  int v[8];
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf(kInts, kEightInts, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    benchmark::ClobberMemory();
  }
}

// A key=value line: a negated set with a width, then an integer.
void Ours_KeyValue(benchmark::State &state) {
  char key[32];
  int v = 0;
  for (auto _ : state) {
    // The set stops at '=' after the ten letters of "brightness", the literal '=' in the format
    // consumes that character, and %d reads 128, so two conversions succeed. The capacity 32u
    // belongs to the set and therefore comes before &v; the width 31 leaves one byte for the
    // terminator.
    benchmark::DoNotOptimize(sscanf_s("brightness=128", "%31[^=]=%d", key, 32u, &v));
    benchmark::ClobberMemory();
  }
}
void Glibc_KeyValue(benchmark::State &state) {
  char key[32];
  int v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf("brightness=128", "%31[^=]=%d", key, &v));
    benchmark::ClobberMemory();
  }
}

void Ours_Set(benchmark::State &state) {
  char s[32];
  for (auto _ : state) {
    // The set matches the 16 letters a to p and stops at the comma, which stays unread. With the
    // terminator that fills 17 of the 32 bytes.
    benchmark::DoNotOptimize(sscanf_s("abcdefghijklmnop,", "%[a-z]", s, 32u));
    benchmark::ClobberMemory();
  }
}
void Glibc_Set(benchmark::State &state) {
  char s[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf("abcdefghijklmnop,", "%[a-z]", s));
    benchmark::ClobberMemory();
  }
}

// Wide forms, in C.UTF-8 as a device would run them.
struct Utf8 {
  // setlocale changes the whole process, so the narrow cases run in this locale too. If C.UTF-8 is
  // not installed the call returns null and the locale stays as it was.
  Utf8() { setlocale(LC_ALL, "C.UTF-8"); }
};
// Exists for its constructor's side effect: being a namespace-scope object, it sets the locale
// during static initialisation, before the benchmarks run.
const Utf8 kUtf8;

void OursW_Int(benchmark::State &state) {
  int v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf_s(L"12345", L"%d", &v));
    benchmark::DoNotOptimize(v);
  }
}
void GlibcW_Int(benchmark::State &state) {
  int v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf(L"12345", L"%d", &v));
    benchmark::DoNotOptimize(v);
  }
}

void OursW_IntString(benchmark::State &state) {
  int v = 0;
  wchar_t s[32];
  for (auto _ : state) {
    // The l in %ls asks for a wchar_t destination; in a standard wide scan a plain %s stores
    // multibyte chars. The 32u counts elements of s, not its bytes.
    benchmark::DoNotOptimize(swscanf_s(L"12345 hello", L"%d %ls", &v, s, 32u));
    benchmark::ClobberMemory();
  }
}
void GlibcW_IntString(benchmark::State &state) {
  int v = 0;
  wchar_t s[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf(L"12345 hello", L"%d %ls", &v, s));
    benchmark::ClobberMemory();
  }
}

void OursW_Hex(benchmark::State &state) {
  unsigned v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf_s(L"7fffabcd", L"%x", &v));
    benchmark::DoNotOptimize(v);
  }
}
void GlibcW_Hex(benchmark::State &state) {
  unsigned v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf(L"7fffabcd", L"%x", &v));
    benchmark::DoNotOptimize(v);
  }
}

void OursW_Double(benchmark::State &state) {
  double v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf_s(L"3.14159265358979", L"%lf", &v));
    benchmark::DoNotOptimize(v);
  }
}
void GlibcW_Double(benchmark::State &state) {
  double v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf(L"3.14159265358979", L"%lf", &v));
    benchmark::DoNotOptimize(v);
  }
}

void OursW_Float(benchmark::State &state) {
  float v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf_s(L"2.7182817", L"%f", &v));
    benchmark::DoNotOptimize(v);
  }
}
void GlibcW_Float(benchmark::State &state) {
  float v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf(L"2.7182817", L"%f", &v));
    benchmark::DoNotOptimize(v);
  }
}

// Only the input and format are wide: %d still stores plain ints, so the destinations match those
// of the narrow case.
void OursW_EightInts(benchmark::State &state) {
  int v[8];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        swscanf_s(kWideInts, kWideEightInts, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    benchmark::ClobberMemory();
  }
}
void GlibcW_EightInts(benchmark::State &state) {
  int v[8];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        swscanf(kWideInts, kWideEightInts, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    benchmark::ClobberMemory();
  }
}

void OursW_Set(benchmark::State &state) {
  wchar_t s[32];
  for (auto _ : state) {
    // The l before the set keeps the destination wide. Without it the same set stores chars, which
    // is what the SetNarrow pair further down measures.
    benchmark::DoNotOptimize(swscanf_s(L"abcdefghijklmnop,", L"%l[a-z]", s, 32u));
    benchmark::ClobberMemory();
  }
}
void GlibcW_Set(benchmark::State &state) {
  wchar_t s[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf(L"abcdefghijklmnop,", L"%l[a-z]", s));
    benchmark::ClobberMemory();
  }
}

}  // namespace

// A function runs only if it is registered here. Ours and glibc's are registered next to each
// other, so the two halves of a ratio appear together in the results.
BENCHMARK(Ours_Int);
BENCHMARK(Glibc_Int);
BENCHMARK(Ours_IntString);
BENCHMARK(Glibc_IntString);
BENCHMARK(Ours_Hex);
BENCHMARK(Glibc_Hex);
BENCHMARK(Ours_Double);
BENCHMARK(Glibc_Double);
BENCHMARK(Ours_Float);
BENCHMARK(Glibc_Float);
BENCHMARK(Ours_LongDouble);
BENCHMARK(Glibc_LongDouble);
BENCHMARK(Ours_EightInts);
BENCHMARK(Glibc_EightInts);
BENCHMARK(Ours_Set);
BENCHMARK(Glibc_Set);
BENCHMARK(Ours_KeyValue);
BENCHMARK(Glibc_KeyValue);
BENCHMARK(OursW_Int);
BENCHMARK(GlibcW_Int);
BENCHMARK(OursW_IntString);
BENCHMARK(GlibcW_IntString);
BENCHMARK(OursW_Hex);
BENCHMARK(GlibcW_Hex);
BENCHMARK(OursW_Double);
BENCHMARK(GlibcW_Double);
BENCHMARK(OursW_Float);
BENCHMARK(GlibcW_Float);
BENCHMARK(OursW_EightInts);
BENCHMARK(GlibcW_EightInts);
BENCHMARK(OursW_Set);
BENCHMARK(GlibcW_Set);

// A wide set into a char destination: each unit converted to multibyte.
void OursW_SetNarrow(benchmark::State &state) {
  char s[32];
  for (auto _ : state) {
    // Here 32u counts chars, although the input is wide. The letters are ASCII and take one byte
    // each in UTF-8, so the result is 16 bytes and a terminator.
    benchmark::DoNotOptimize(swscanf_s(L"abcdefghijklmnop,", L"%[a-z]", s, 32u));
    benchmark::ClobberMemory();
  }
}
void GlibcW_SetNarrow(benchmark::State &state) {
  char s[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(swscanf(L"abcdefghijklmnop,", L"%[a-z]", s));
    benchmark::ClobberMemory();
  }
}
// Registered here because BENCHMARK needs the function declared first, and this pair is defined
// below the main list.
BENCHMARK(OursW_SetNarrow);
BENCHMARK(GlibcW_SetNarrow);
