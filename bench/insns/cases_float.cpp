// sprintf_s against snprintf on the float conversions.
#include <libproperty.h>

#include <cstdio>

#include "insns.h"

namespace {
// Registers an ours and a glibc case for each float format. Both print the same double into one
// shared buffer through an opaque pointer, with identical arguments, so only the callee differs.
char g_text[64];
// Volatile forces a fresh load on every pass, so the compiler cannot treat the argument as a known
// constant.
volatile double g_value = 3.14159;
}  // namespace

#define FLOAT_PAIR(name, format)                                                        \
  INSNS_CASE("sprintf_s/" name "/ours") {                                               \
    auto fn = insns::Opaque(&sprintf_s);                                                \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_text, sizeof g_text, format, g_value)); \
  }                                                                                     \
  INSNS_CASE("sprintf_s/" name "/glibc") {                                              \
    auto fn = insns::Opaque(&snprintf);                                                 \
    for (long i = 0; i < n; ++i) insns::Keep(fn(g_text, sizeof g_text, format, g_value)); \
  }

FLOAT_PAIR("%5.2f", "%5.2f")
FLOAT_PAIR("%e", "%e")
FLOAT_PAIR("%g", "%g")
FLOAT_PAIR("%.17g", "%.17g")
