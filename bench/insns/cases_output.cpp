// sprintf_s against glibc's snprintf on the formats of the x86-64 benchmark.
#include <libproperty.h>

#include <cstdio>
#include <cwchar>

#include "insns.h"

namespace {
// Every case formats into a static buffer through an opaque pointer, and the paired calls share
// one argument list. The inputs are volatile, so they are loaded again on each pass.
char g_buffer[256];
// The pointer is volatile, not the characters, so the compiler cannot assume which string is
// printed.
const char *volatile g_word = "bench";
volatile int g_int = 1234567;
}  // namespace

#define OUTPUT_PAIR(label, format, ...)                                                 \
  INSNS_CASE("sprintf_s/" label "/ours") {                                              \
    auto fn = insns::Opaque(&sprintf_s);                                                \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_buffer, sizeof g_buffer, format, __VA_ARGS__)); \
  }                                                                                     \
  INSNS_CASE("sprintf_s/" label "/glibc") {                                             \
    auto fn = insns::Opaque(&snprintf);                                                 \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_buffer, sizeof g_buffer, format, __VA_ARGS__)); \
  }

// The cast gives %x the unsigned type it expects. 1234567 is 12d687 in hex, so the text is
// "0012d687|bench     ", with the word padded on the right to ten columns.
OUTPUT_PAIR("%08x|%-10s", "%08x|%-10s", static_cast<unsigned>(g_int), g_word)
OUTPUT_PAIR("%d", "%d", g_int)
OUTPUT_PAIR("%s", "%s", g_word)
OUTPUT_PAIR("%d %s", "%d %s", g_int, g_word)

namespace {
wchar_t g_wide[256];
}  // namespace

INSNS_CASE("swprintf_s/%d %ls/ours") {
  auto fn = insns::Opaque(&swprintf_s);
  // 256 is the capacity in wide characters; sizeof would give bytes.
  for (long i = 0; i < n; ++i) insns::Keep(fn(g_wide, 256, L"%d %ls", g_int, L"bench"));
}
INSNS_CASE("swprintf_s/%d %ls/glibc") {
  auto fn = insns::Opaque(&swprintf);
  for (long i = 0; i < n; ++i) insns::Keep(fn(g_wide, 256, L"%d %ls", g_int, L"bench"));
}
