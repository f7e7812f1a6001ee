// sscanf_s and swscanf_s against sscanf and swscanf: the string scans of
// bench/input_bench.cpp, on the same inputs and formats (floats are in
// cases_input_float.cpp).
#include <libproperty.h>

#include <cstdio>
#include <cwchar>

#include "insns.h"

namespace {

constexpr const char kInts[] = "1 22 333 4444 55555 666666 7777777 88888888";
constexpr const wchar_t kWideInts[] = L"1 22 333 4444 55555 666666 7777777 88888888";
int g_v[8];
char g_text[32];
wchar_t g_wide[32];

using Narrow = int (*)(const char *, const char *, ...);
using Wide = int (*)(const wchar_t *, const wchar_t *, ...);

}  // namespace

// One pair: the same call through our function and glibc's.  `sized` are
// the size arguments only ours takes.
#define SCAN_PAIR(name, Fn, ours, glibc, input, format, args, sized)                \
  INSNS_CASE(name "/ours") {                                                        \
    auto fn = insns::Opaque<Fn>(&ours);                                             \
    for (long i = 0; i < n; ++i) insns::Keep(fn(input, format, args sized));        \
  }                                                                                 \
  INSNS_CASE(name "/glibc") {                                                       \
    auto fn = insns::Opaque<Fn>(&glibc);                                            \
    for (long i = 0; i < n; ++i) insns::Keep(fn(input, format, args));              \
  }

#define COMMA ,
#define EIGHT &g_v[0], &g_v[1], &g_v[2], &g_v[3], &g_v[4], &g_v[5], &g_v[6], &g_v[7]

SCAN_PAIR("sscanf_s/%d", Narrow, sscanf_s, sscanf, "12345", "%d", &g_v[0], )
SCAN_PAIR("sscanf_s/%x", Narrow, sscanf_s, sscanf, "7fffabcd", "%x", &g_v[0], )
SCAN_PAIR("sscanf_s/%d_%s", Narrow, sscanf_s, sscanf, "12345 hello", "%d %s", &g_v[0] COMMA g_text, COMMA 32u)
SCAN_PAIR("sscanf_s/8ints", Narrow, sscanf_s, sscanf, kInts, "%d %d %d %d %d %d %d %d", EIGHT, )
SCAN_PAIR("sscanf_s/%[a-z]", Narrow, sscanf_s, sscanf, "abcdefghijklmnop,", "%[a-z]", g_text, COMMA 32u)
// A key=value line: a negated set with a width, then an integer.
INSNS_CASE("sscanf_s/key=value/ours") {
  auto fn = insns::Opaque<Narrow>(&sscanf_s);
  for (long i = 0; i < n; ++i) insns::Keep(fn("brightness=128", "%31[^=]=%d", g_text, 32u, &g_v[0]));
}
INSNS_CASE("sscanf_s/key=value/glibc") {
  auto fn = insns::Opaque<Narrow>(&sscanf);
  for (long i = 0; i < n; ++i) insns::Keep(fn("brightness=128", "%31[^=]=%d", g_text, &g_v[0]));
}
SCAN_PAIR("swscanf_s/%d", Wide, swscanf_s, swscanf, L"12345", L"%d", &g_v[0], )
SCAN_PAIR("swscanf_s/%x", Wide, swscanf_s, swscanf, L"7fffabcd", L"%x", &g_v[0], )
SCAN_PAIR("swscanf_s/%d_%ls", Wide, swscanf_s, swscanf, L"12345 hello", L"%d %ls", &g_v[0] COMMA g_wide, COMMA 32u)
SCAN_PAIR("swscanf_s/8ints", Wide, swscanf_s, swscanf, kWideInts, L"%d %d %d %d %d %d %d %d", EIGHT, )
SCAN_PAIR("swscanf_s/%l[a-z]", Wide, swscanf_s, swscanf, L"abcdefghijklmnop,", L"%l[a-z]", g_wide, COMMA 32u)
// A wide set into a char destination: each unit converted to multibyte.
SCAN_PAIR("swscanf_s/%[a-z]", Wide, swscanf_s, swscanf, L"abcdefghijklmnop,", L"%[a-z]", g_text, COMMA 32u)
