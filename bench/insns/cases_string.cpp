// strcpy_s and strncpy_s against strcpy and strnlen + memcpy, and the wide
// forms against wcscpy and wcsnlen + wmemcpy.
#include <libproperty.h>

#include <cstring>
#include <cwchar>

#include "insns.h"

namespace {

// An append of 4000 to 4000 needs 8001 bytes with the terminator. The append cases do not fill
// this buffer first: whatever an earlier case left, the first append leaves at least `length`
// characters, so from the second iteration on the cut at g_dest[length] leaves exactly that many.
alignas(64) char g_dest[8192];  // room for two texts of 4000
// Holds the longest text, 4000 letters, and its terminator. Letters does not check its argument,
// so 4095 is the largest length that fits.
alignas(64) char g_src[4096];
// Half the elements of g_dest are enough because no wide append is measured. The macros pass this
// length as the literal 4096, so the two must change together.
alignas(64) wchar_t g_wdest[4096];
// Filled along with g_src, so the narrow and wide cases of one length copy the same letters.
alignas(64) wchar_t g_wsrc[4096];

// `length` letters and a terminator in both sources.
void Letters(size_t length) {
  // The alphabet repeats every 26 characters: a length of 32 gives a to z and then a to f. No zero
  // is written inside the text, so its length is exactly `length`.
  for (size_t i = 0; i < length; ++i) {
    g_src[i] = static_cast<char>('a' + i % 26);
    g_wsrc[i] = static_cast<wchar_t>('a' + i % 26);
  }
  // The cases share these buffers, and a longer text from an earlier case may still lie beyond
  // this point. After 4000 letters, a call with 8 rewrites indexes 0 to 7, and the zero at index 8
  // hides the rest.
  g_src[length] = '\0';
  g_wsrc[length] = L'\0';
}

// What a bounded copy costs without the checks: one scan, one copy, a store.
char *StrnlenMemcpy(char *dest, const char *src, size_t count) {
  // Both pointers are fetched inside the function, so the compiler cannot fold the scan or the
  // copy, and the volatile accesses are paid on every call. Ours fetches its pointer once, before
  // the loop.
  auto scan = insns::Opaque(&strnlen);
  auto copy = insns::Opaque(&memcpy);
  // The smaller of the text's length and count. For 8 letters STRNCPY_PAIR passes a count of 24,
  // so the scan ends at the terminator with m = 8.
  const size_t m = scan(src, count);
  copy(dest, src, m);
  // The copy stops before the source's terminator, so it has to be stored here. The destination
  // needs m + 1 elements, and this helper takes no capacity to check that against.
  dest[m] = '\0';
  return dest;
}

// The wide twin of StrnlenMemcpy. wcsnlen returns and wmemcpy takes counts of wide characters, so
// m passes between them without scaling by sizeof(wchar_t).
wchar_t *WcsnlenWmemcpy(wchar_t *dest, const wchar_t *src, size_t count) {
  auto scan = insns::Opaque(&wcsnlen);
  auto copy = insns::Opaque(&wmemcpy);
  const size_t m = scan(src, count);
  copy(dest, src, m);
  dest[m] = L'\0';
  return dest;
}

}  // namespace

// Makes four cases from one length. Each body calls Letters itself because the sources are shared
// and another case may have left a different text; that cost is the same for N and 3N iterations,
// so it cancels. The narrow capacity can be sizeof g_dest since a char is one byte, while the wide
// one must be given in elements.
#define STRCPY_PAIR(length)                                                              \
  INSNS_CASE("strcpy_s/" #length "/ours") {                                              \
    Letters(length);                                                                     \
    auto fn = insns::Opaque(&strcpy_s);                                                  \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, sizeof g_dest, g_src));         \
  }                                                                                      \
  INSNS_CASE("strcpy_s/" #length "/glibc") {                                             \
    Letters(length);                                                                     \
    auto fn = insns::Opaque(&strcpy);                                                    \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, g_src));                         \
  }                                                                                      \
  INSNS_CASE("wcscpy_s/" #length "/ours") {                                              \
    Letters(length);                                                                     \
    auto fn = insns::Opaque(&wcscpy_s);                                                  \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_wdest, 4096, g_wsrc));                 \
  }                                                                                      \
  INSNS_CASE("wcscpy_s/" #length "/glibc") {                                             \
    Letters(length);                                                                     \
    auto fn = insns::Opaque(&wcscpy);                                                    \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_wdest, g_wsrc));                       \
  }

// A count above the length, as a caller passing its capacity would.
#define STRNCPY_PAIR(length)                                                             \
  INSNS_CASE("strncpy_s/" #length "/ours") {                                             \
    Letters(length);                                                                     \
    auto fn = insns::Opaque(&strncpy_s);                                                 \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, sizeof g_dest, g_src, length + 16)); \
  }                                                                                      \
  INSNS_CASE("strncpy_s/" #length "/glibc") {                                            \
    Letters(length);                                                                     \
    for (long i = 0; i < n; ++i) insns::Keep(StrnlenMemcpy(g_dest, g_src, length + 16)); \
  }                                                                                      \
  INSNS_CASE("wcsncpy_s/" #length "/ours") {                                             \
    Letters(length);                                                                     \
    auto fn = insns::Opaque(&wcsncpy_s);                                                 \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_wdest, 4096, g_wsrc, length + 16));    \
  }                                                                                      \
  INSNS_CASE("wcsncpy_s/" #length "/glibc") {                                            \
    Letters(length);                                                                     \
    for (long i = 0; i < n; ++i) insns::Keep(WcsnlenWmemcpy(g_wdest, g_wsrc, length + 16)); \
  }

// Lengths are plain numbers because they become part of the case name. At 4000, STRNCPY_PAIR
// passes a count of 4016, still within the 4096 elements of the wide buffers.
STRCPY_PAIR(1)
STRCPY_PAIR(8)
STRCPY_PAIR(32)
STRCPY_PAIR(64)
STRCPY_PAIR(128)
STRCPY_PAIR(256)
STRCPY_PAIR(512)
STRCPY_PAIR(1024)
STRCPY_PAIR(4000)
STRNCPY_PAIR(1)
STRNCPY_PAIR(8)
STRNCPY_PAIR(32)
STRNCPY_PAIR(64)
STRNCPY_PAIR(128)
STRNCPY_PAIR(256)
STRNCPY_PAIR(512)
STRNCPY_PAIR(1024)
STRNCPY_PAIR(4000)

// Appends a text as long as the one held, cut back to its length first.
#define STRCAT_PAIR(length)                                                              \
  INSNS_CASE("strcat_s/" #length "/ours") {                                              \
    Letters(length);                                                                     \
    auto fn = insns::Opaque(&strcat_s);                                                  \
    for (long i = 0; i < n; ++i) {                                                       \
      g_dest[length] = '\0';                                                             \
      insns::Keep(fn(g_dest, sizeof g_dest, g_src));                                     \
    }                                                                                    \
  }                                                                                      \
  INSNS_CASE("strcat_s/" #length "/glibc") {                                             \
    Letters(length);                                                                     \
    auto fn = insns::Opaque(&strcat);                                                    \
    for (long i = 0; i < n; ++i) {                                                       \
      g_dest[length] = '\0';                                                             \
      insns::Keep(fn(g_dest, g_src));                                                    \
    }                                                                                    \
  }

STRCAT_PAIR(1)
STRCAT_PAIR(8)
STRCAT_PAIR(32)
STRCAT_PAIR(64)
STRCAT_PAIR(128)
STRCAT_PAIR(200)
STRCAT_PAIR(256)
STRCAT_PAIR(512)
STRCAT_PAIR(1024)
STRCAT_PAIR(4000)
