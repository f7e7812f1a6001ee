// fscanf_s and fwscanf_s against fscanf and fwscanf: one integer per call
// from a seekable file, as bench/input_file_bench.cpp reads it (ours reads
// raw wchar_t units, glibc's fwscanf decodes bytes: each gets its form of
// the same numbers).  The file is written once per run; (3N - N) cancels
// that.
#include <libproperty.h>

#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "insns.h"

namespace {

constexpr int kIntegers = 4000;  // more than 3N calls of any run

std::string IntegerText() {
  std::string text;
  for (int i = 0; i < kIntegers; ++i) text += std::to_string(i * 7919 % 1000003 - 400000) + (i % 10 ? " " : "\n");
  return text;
}

// A fresh stream over `bytes`, positioned at its start.
FILE *FileOf(const std::string &bytes) {
  FILE *written = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), written);
  fflush(written);
  FILE *f = fdopen(dup(fileno(written)), "r");
  fclose(written);
  rewind(f);
  return f;
}

std::string Units(const std::string &text) {
  std::string units;
  for (char c : text) {
    const wchar_t u = static_cast<unsigned char>(c);
    units.append(reinterpret_cast<const char *>(&u), sizeof u);
  }
  return units;
}

using Narrow = int (*)(FILE *, const char *, ...);
using Wide = int (*)(FILE *, const wchar_t *, ...);
int g_value;

}  // namespace

INSNS_CASE("fscanf_s/%d/ours") {
  FILE *f = FileOf(IntegerText());
  auto fn = insns::Opaque<Narrow>(&fscanf_s);
  for (long i = 0; i < n; ++i) insns::Keep(fn(f, "%d", &g_value));
  fclose(f);
}
INSNS_CASE("fscanf_s/%d/glibc") {
  FILE *f = FileOf(IntegerText());
  auto fn = insns::Opaque<Narrow>(&fscanf);
  for (long i = 0; i < n; ++i) insns::Keep(fn(f, "%d", &g_value));
  fclose(f);
}
INSNS_CASE("fwscanf_s/%d/ours") {
  FILE *f = FileOf(Units(IntegerText()));
  auto fn = insns::Opaque<Wide>(&fwscanf_s);
  for (long i = 0; i < n; ++i) insns::Keep(fn(f, L"%d", &g_value));
  fclose(f);
}
INSNS_CASE("fwscanf_s/%d/glibc") {
  FILE *f = FileOf(IntegerText());
  auto fn = insns::Opaque<Wide>(&fwscanf);
  for (long i = 0; i < n; ++i) insns::Keep(fn(f, L"%d", &g_value));
  fclose(f);
}
