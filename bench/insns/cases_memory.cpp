// memcpy_s, memmove_s, memset_s, the wide forms and the fast paths against
// memcpy, memmove, memset, wmemcpy and wmemmove.
#include <libproperty.h>

#include <cstring>
#include <cwchar>

#include "insns.h"

namespace {
// 4096 bytes is also the largest count used below, so that case fills the buffer exactly. glibc's
// functions get no capacity, so a larger count would write past the end; enlarge both byte buffers
// before adding one.
alignas(64) unsigned char g_dest[4096];
// A separate array, so source and destination do not overlap, as memcpy requires; the memmove
// cases are therefore measured without overlap as well. The fixed alignment makes g_src + 1 a
// truly misaligned source in the odd case, which reads bytes 1 to 16.
alignas(64) unsigned char g_src[4096];
// WIDE_PAIR passes this length as the literal 1024, because the wide functions take a capacity in
// elements and sizeof would give bytes. Change the array and the macro together.
alignas(64) wchar_t g_wdest[1024];
// The same length as g_wdest, so one limit of 1024 elements covers both the read and the write of
// a wide copy.
alignas(64) wchar_t g_wsrc[1024];
}  // namespace

// Expands to two registered cases; with "memcpy_s" and 8 they are "memcpy_s/8/ours" and
// "memcpy_s/8/glibc". The name is built with #count, which uses the argument's spelling, so pass a
// plain number. n is the iteration count that INSNS_CASE gives the body. Opaque runs once, before
// the loop, so its cost does not grow with n and drops out of the count(3N) - count(N) difference,
// while the calls still go through a pointer the compiler cannot see through.
#define COPY_PAIR(name, ours, theirs, count)                                             \
  INSNS_CASE(name "/" #count "/ours") {                                                  \
    auto fn = insns::Opaque(&ours);                                                      \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, sizeof g_dest, g_src, count));   \
  }                                                                                      \
  INSNS_CASE(name "/" #count "/glibc") {                                                 \
    auto fn = insns::Opaque(&theirs);                                                    \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, g_src, count));                  \
  }

// Takes no glibc function because memset is the counterpart of each fill. Both sides write zero,
// so a shortcut memset may have for that value is part of the comparison. Mind the argument order:
// ours takes the capacity between the destination and the value.
#define FILL_PAIR(name, ours, count)                                                     \
  INSNS_CASE(name "/" #count "/ours") {                                                  \
    auto fn = insns::Opaque(&ours);                                                      \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, sizeof g_dest, 0, count));       \
  }                                                                                      \
  INSNS_CASE(name "/" #count "/glibc") {                                                 \
    auto fn = insns::Opaque(&memset);                                                    \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, 0, count));                      \
  }

// Counts in wide characters.
#define WIDE_PAIR(name, ours, theirs, count)                                             \
  INSNS_CASE(name "/" #count "/ours") {                                                  \
    auto fn = insns::Opaque(&ours);                                                      \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_wdest, 1024, g_wsrc, count));          \
  }                                                                                      \
  INSNS_CASE(name "/" #count "/glibc") {                                                 \
    auto fn = insns::Opaque(&theirs);                                                    \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_wdest, g_wsrc, count));                \
  }

// Each name and count is used once in the lists below. A repeat would still compile, since
// INSNS_CASE numbers its functions with __COUNTER__, but it would register two cases under one
// name.
COPY_PAIR("memcpy_s", memcpy_s, memcpy, 8)
COPY_PAIR("memcpy_s", memcpy_s, memcpy, 256)
COPY_PAIR("memmove_s", memmove_s, memmove, 8)
COPY_PAIR("memmove_s", memmove_s, memmove, 256)
FILL_PAIR("memset_s", memset_s, 64)
COPY_PAIR("memcpy_sOptAsm", memcpy_sOptAsm, memcpy, 16)
COPY_PAIR("memcpy_sOptTc", memcpy_sOptTc, memcpy, 16)
FILL_PAIR("memset_sOptAsm", memset_sOptAsm, 16)
FILL_PAIR("memset_sOptTc", memset_sOptTc, 16)
WIDE_PAIR("wmemcpy_s", wmemcpy_s, wmemcpy, 2)
WIDE_PAIR("wmemcpy_s", wmemcpy_s, wmemcpy, 64)
WIDE_PAIR("wmemmove_s", wmemmove_s, wmemmove, 2)
WIDE_PAIR("wmemmove_s", wmemmove_s, wmemmove, 64)

// The fast paths across their inline range and just past it.
COPY_PAIR("memcpy_sOptAsm", memcpy_sOptAsm, memcpy, 1)
COPY_PAIR("memcpy_sOptAsm", memcpy_sOptAsm, memcpy, 8)
COPY_PAIR("memcpy_sOptAsm", memcpy_sOptAsm, memcpy, 32)
COPY_PAIR("memcpy_sOptAsm", memcpy_sOptAsm, memcpy, 64)
COPY_PAIR("memcpy_sOptAsm", memcpy_sOptAsm, memcpy, 65)
COPY_PAIR("memcpy_sOptTc", memcpy_sOptTc, memcpy, 1)
COPY_PAIR("memcpy_sOptTc", memcpy_sOptTc, memcpy, 8)
COPY_PAIR("memcpy_sOptTc", memcpy_sOptTc, memcpy, 32)
COPY_PAIR("memcpy_sOptTc", memcpy_sOptTc, memcpy, 64)
COPY_PAIR("memcpy_sOptTc", memcpy_sOptTc, memcpy, 65)
FILL_PAIR("memset_sOptAsm", memset_sOptAsm, 1)
FILL_PAIR("memset_sOptAsm", memset_sOptAsm, 8)
FILL_PAIR("memset_sOptAsm", memset_sOptAsm, 32)
FILL_PAIR("memset_sOptAsm", memset_sOptAsm, 33)
FILL_PAIR("memset_sOptTc", memset_sOptTc, 1)
FILL_PAIR("memset_sOptTc", memset_sOptTc, 8)
FILL_PAIR("memset_sOptTc", memset_sOptTc, 32)
FILL_PAIR("memset_sOptTc", memset_sOptTc, 33)

// Misaligned source: the byte route.
#define COPY_PAIR_ODD(name, ours, theirs, count)                                          \
  INSNS_CASE(name "/" #count "/odd/ours") {                                              \
    auto fn = insns::Opaque(&ours);                                                      \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, sizeof g_dest, g_src + 1, count)); \
  }                                                                                      \
  INSNS_CASE(name "/" #count "/odd/glibc") {                                             \
    auto fn = insns::Opaque(&theirs);                                                    \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, g_src + 1, count));              \
  }
COPY_PAIR_ODD("memcpy_sOptAsm", memcpy_sOptAsm, memcpy, 16)

// Across the sizes where the routes change, up to a page.
COPY_PAIR("memcpy_s", memcpy_s, memcpy, 1)
COPY_PAIR("memcpy_s", memcpy_s, memcpy, 32)
COPY_PAIR("memcpy_s", memcpy_s, memcpy, 64)
COPY_PAIR("memcpy_s", memcpy_s, memcpy, 128)
COPY_PAIR("memcpy_s", memcpy_s, memcpy, 1024)
COPY_PAIR("memcpy_s", memcpy_s, memcpy, 4096)
COPY_PAIR("memmove_s", memmove_s, memmove, 64)
COPY_PAIR("memmove_s", memmove_s, memmove, 1024)
COPY_PAIR("memmove_s", memmove_s, memmove, 4096)
FILL_PAIR("memset_s", memset_s, 8)
FILL_PAIR("memset_s", memset_s, 256)
FILL_PAIR("memset_s", memset_s, 1024)
FILL_PAIR("memset_s", memset_s, 4096)
COPY_PAIR("memcpy_sOptAsm", memcpy_sOptAsm, memcpy, 256)
COPY_PAIR("memcpy_sOptTc", memcpy_sOptTc, memcpy, 256)
FILL_PAIR("memset_sOptAsm", memset_sOptAsm, 256)
FILL_PAIR("memset_sOptTc", memset_sOptTc, 256)
