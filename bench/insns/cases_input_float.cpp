// Float scans against glibc: sscanf_s vs sscanf and swscanf_s vs swscanf on
// the same text and format.
#include <libproperty.h>

#include <clocale>
#include <cstdio>
#include <cwchar>

#include "insns.h"

namespace {

// The wide scans run in C.UTF-8, as a device would run them.
struct Utf8 {
  Utf8() { setlocale(LC_ALL, "C.UTF-8"); }
};
const Utf8 kUtf8;

}  // namespace

#define SCAN_PAIR(name, Type, ours, glibc, text, format)          \
  INSNS_CASE(name "/ours") {                                      \
    auto fn = insns::Opaque(&ours);                               \
    Type v = 0;                                                   \
    for (long i = 0; i < n; ++i) insns::Keep(fn(text, format, &v)); \
    insns::Keep(v);                                               \
  }                                                               \
  INSNS_CASE(name "/glibc") {                                     \
    auto fn = insns::Opaque(&glibc);                              \
    Type v = 0;                                                   \
    for (long i = 0; i < n; ++i) insns::Keep(fn(text, format, &v)); \
    insns::Keep(v);                                               \
  }

SCAN_PAIR("sscanf_s/%lf", double, sscanf_s, sscanf, "3.14159265358979", "%lf")
SCAN_PAIR("sscanf_s/%f", float, sscanf_s, sscanf, "2.7182817", "%f")
SCAN_PAIR("sscanf_s/%lf-long", double, sscanf_s, sscanf, "1.2345678901234567890123456789e-300", "%lf")
SCAN_PAIR("swscanf_s/%lf", double, swscanf_s, swscanf, L"3.14159265358979", L"%lf")
SCAN_PAIR("swscanf_s/%f", float, swscanf_s, swscanf, L"2.7182817", L"%f")
