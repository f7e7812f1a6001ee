// memcpy_s and memset_s against memcpy and memset.
#include <libproperty.h>

#include <cstring>

#include "insns.h"

namespace {
alignas(64) unsigned char g_dest[4096];
alignas(64) unsigned char g_src[4096];
}  // namespace

#define COPY_PAIR(count)                                                                   \
  INSNS_CASE("memcpy_s/" #count "/ours") {                                                 \
    auto fn = insns::Opaque(&memcpy_s);                                                    \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, sizeof g_dest, g_src, count));     \
  }                                                                                        \
  INSNS_CASE("memcpy_s/" #count "/glibc") {                                                \
    auto fn = insns::Opaque(&memcpy);                                                      \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_dest, g_src, count));                    \
  }

COPY_PAIR(8)
COPY_PAIR(256)
