// Float scans against glibc beside the "%lf" cases of cases_input.cpp: a
// float target, a long mantissa with an exponent, and the wide float.
#include <libproperty.h>

#include <cstdio>
#include <cwchar>

#include "insns.h"

// Each use registers two cases that parse one fixed text into a local variable, differing only in
// the function called. The return value is kept on every pass, the parsed value once after the
// loop. No size argument appears, since a float conversion stores no text.
#define FLOAT_SCAN_PAIR(name, Type, ours, glibc, text, format)      \
  INSNS_CASE(name "/ours") {                                        \
    auto fn = insns::Opaque(&ours);                                 \
    Type v = 0;                                                     \
    for (long i = 0; i < n; ++i) insns::Keep(fn(text, format, &v)); \
    insns::Keep(v);                                                 \
  }                                                                 \
  INSNS_CASE(name "/glibc") {                                       \
    auto fn = insns::Opaque(&glibc);                                \
    Type v = 0;                                                     \
    for (long i = 0; i < n; ++i) insns::Keep(fn(text, format, &v)); \
    insns::Keep(v);                                                 \
  }

// Type and format must agree, because variadic pointers are not converted: %f writes a float, %lf
// and %le a double. The text and format must also be wide for the wide functions.
FLOAT_SCAN_PAIR("sscanf_s/%f", float, sscanf_s, sscanf, "2.7182817", "%f")
FLOAT_SCAN_PAIR("sscanf_s/%lf", double, sscanf_s, sscanf, "3.14159265358979", "%lf")
FLOAT_SCAN_PAIR("sscanf_s/%le", double, sscanf_s, sscanf, "6.02214076e23", "%le")
FLOAT_SCAN_PAIR("sscanf_s/%lf-long", double, sscanf_s, sscanf, "1.2345678901234567890123456789e-300", "%lf")
FLOAT_SCAN_PAIR("swscanf_s/%f", float, swscanf_s, swscanf, L"2.7182817", L"%f")
