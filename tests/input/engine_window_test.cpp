// The engine reads a string as one window that never refills and a file
// through windows refilled from the stream (one unit at a time, or the
// stream's buffer), the element loop taking the simple elements on either.
// Every result, stored element and input position of a string scan must be
// what the same text read from a file gives; the file is the reference for
// the entry points and for the engine over a string source.
#include <gtest/gtest.h>

#include <libproperty.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine_support.h"

namespace {

// How a format takes its arguments: i an int, t a text destination and its
// size.
enum class Shape { kIIII, kITI, kTII, kTT };

struct Row {
  const char *format;
  Shape shape;
};

constexpr Row kRows[] = {
    {"%d", Shape::kIIII},         {"%u", Shape::kIIII},          {"%x", Shape::kIIII},
    {"%X", Shape::kIIII},         {"%d%n", Shape::kIIII},        {"%x%n", Shape::kIIII},
    {" %d%n", Shape::kIIII},      {"%d %d", Shape::kIIII},       {"%d,%d%n", Shape::kIIII},
    {"a%db%n", Shape::kIIII},     {"%d%%%d", Shape::kIIII},      {"%5d%d%n", Shape::kIIII},
    {"%d%2d", Shape::kIIII},      {"%d %i", Shape::kIIII},       {"%hd%d%n", Shape::kIIII},
    {"%d %*d %d", Shape::kIIII},  {"%u%n%x%n", Shape::kIIII},    {"%d%d%d%d", Shape::kIIII},
    {"%d %s", Shape::kITI},       {"%d%s%n", Shape::kITI},       {"%d%3s%n", Shape::kITI},
    {"%x %s%n", Shape::kITI},     {"%s%n", Shape::kTII},         {"%s %d", Shape::kTII},
    {"%s%d%n", Shape::kTII},      {"%c%d%n", Shape::kTII},       {"%s %s", Shape::kTT},
    {"%s%s", Shape::kTT},         {"%[a-z]%s", Shape::kTT},      {"%s%[0-9]", Shape::kTT},
    {"%[a-z]%n", Shape::kTII},    {" %[a-z]%n", Shape::kTII},    {"%[^ ]%d%n", Shape::kTII},
    {"%[]a-z]%n", Shape::kTII},   {"%[^0-9]%n", Shape::kTII},    {"%[a-z", Shape::kTII},
    {"%[z-a]%n", Shape::kTII},    {"%d%[a-z]%n", Shape::kITI},   {"%[a-z]%[0-9]", Shape::kTT},
    {"%[a-z] %s", Shape::kTT},    {"%3[a-z]%n", Shape::kTII},    {"%2[^ ]%d%n", Shape::kTII},
    {"%[^,]%n", Shape::kTII},     {"%7[^,]%s", Shape::kTT},      {"%12[^0-9]%d%n", Shape::kTII},
};

constexpr const char *kInputs[] = {
    "12345", "-42", "+7", "-", "+", "0", "0x", "0xg", "0X1Fq", "-0x10", "0x7fffffff",
    "ffffffffffffffffff", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
    "-9223372036854775809", "4294967296", "-4294967297", "99999999999999999999999", "  42 hello 7",
    "hello world", "\t\n\v\f\r 9", "a5b 6", "12,34", "12%34", "1 2 3 4", "abc123 456", "x", " ", "",
    "7 toolongword 8", "ab", "12345678 123456789", "1a2b3c",
};

// The wide form of a narrow format: text conversions get their 'l'.
std::wstring WidenFormat(const char *f) {
  std::wstring out;
  for (size_t i = 0; f[i] != 0; ++i) {
    out += static_cast<wchar_t>(f[i]);
    if (f[i] != '%') continue;
    size_t j = i + 1;
    while (f[j] >= '0' && f[j] <= '9') out += static_cast<wchar_t>(f[j++]);
    if (f[j] == 's' || f[j] == 'c' || f[j] == '[') out += L'l';
    i = j - 1;
  }
  return out;
}

template <typename Char>
std::basic_string<Char> Widen(const char *s) {
  std::basic_string<Char> out;
  for (; *s != 0; ++s) out += static_cast<Char>(static_cast<unsigned char>(*s));
  return out;
}

template <typename Char>
struct Captured {
  int result = 0;
  int ints[4];
  Char text[2][8];
  std::basic_string<Char> rest;

  Captured() {
    for (int &v : ints) v = 0x55555555;
    for (auto &t : text) {
      for (Char &c : t) c = static_cast<Char>('Z');
    }
  }
};

// Calls scan with the arguments of the row's shape; nullFirst passes a null
// first destination.
template <typename Char, typename Scan>
void CallShape(Shape shape, unsigned size, bool nullFirst, Captured<Char> &c, Scan scan) {
  int *i0 = nullFirst ? nullptr : &c.ints[0];
  Char *t0 = nullFirst ? nullptr : c.text[0];
  switch (shape) {
    case Shape::kIIII:
      c.result = scan(i0, &c.ints[1], &c.ints[2], &c.ints[3]);
      break;
    case Shape::kITI:
      c.result = scan(i0, c.text[0], size, &c.ints[1], &c.ints[2]);
      break;
    case Shape::kTII:
      c.result = scan(t0, size, &c.ints[0], &c.ints[1], &c.ints[2]);
      break;
    case Shape::kTT:
      c.result = scan(t0, size, c.text[1], size, &c.ints[0]);
      break;
  }
}

int EntryScan(const char *in, const char *f, auto... a) { return sscanf_s(in, f, a...); }
int EntryScan(const wchar_t *in, const wchar_t *f, auto... a) { return swscanf_s(in, f, a...); }

template <typename Char>
int EngineScan(ScanSource *s, const Char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const int r = test::RunEngine(s, format, ap);
  va_end(ap);
  return r;
}

// A file's buffer: the C library's own, none, or one of this many bytes.
constexpr int kOwnBuffer = 0;
constexpr int kNoBuffer = -1;

// The engine over `input` as a string source, or (fromFile) over a file
// holding its units, read through `buffer`.
template <typename Char>
Captured<Char> RunEngineOn(const std::basic_string<Char> &input, const std::basic_string<Char> &format,
                           Shape shape, unsigned size, bool nullFirst, bool fromFile, int buffer = kOwnBuffer) {
  Captured<Char> c;
  ScanSource s;
  memset(&s, 0, sizeof s);
  std::vector<char> bytes(buffer > 0 ? static_cast<size_t>(buffer) : 1);
  FILE *file = nullptr;
  if (fromFile) {
    file = tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return c;
    if (buffer == kNoBuffer) setvbuf(file, nullptr, _IONBF, 0);
    if (buffer > 0) setvbuf(file, bytes.data(), _IOFBF, bytes.size());
    fwrite(input.data(), sizeof(Char), input.size(), file);
    rewind(file);
    s.modeBits = SOURCE_FILE_BUFFERED;
    s.file = file;
  } else {
    s.modeBits = SOURCE_STRING;
    s.readPos = reinterpret_cast<const char *>(input.data());
    s.unreadBytes = input.size() * sizeof(Char);
  }
  CallShape(shape, size, nullFirst, c, [&](auto... a) { return EngineScan(&s, format.c_str(), a...); });
  if (fromFile) {
    std::basic_string<Char> rest;
    Char unit;
    while (fread(&unit, sizeof unit, 1, file) == 1) rest += unit;
    c.rest = rest;
    fclose(file);
  } else {
    c.rest.assign(reinterpret_cast<const Char *>(s.readPos), s.unreadBytes / sizeof(Char));
  }
  return c;
}

template <typename Char>
void ExpectSameStores(const Captured<Char> &got, const Captured<Char> &want, const std::string &what) {
  for (int k = 0; k < 4; ++k) EXPECT_EQ(got.ints[k], want.ints[k]) << what << " int " << k;
  for (int t = 0; t < 2; ++t) {
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(got.text[t][k], want.text[t][k]) << what << " text " << t << " element " << k;
    }
  }
}

template <typename Char>
void CompareOne(const std::basic_string<Char> &input, const std::basic_string<Char> &format, Shape shape,
                const std::string &what) {
  for (unsigned size : {1u, 4u, 8u}) {
    for (bool nullFirst : {false, true}) {
      const std::string at = what + " size " + std::to_string(size) + (nullFirst ? " null" : "");
      const Captured<Char> want = RunEngineOn(input, format, shape, size, nullFirst, true);
      const Captured<Char> engine = RunEngineOn(input, format, shape, size, nullFirst, false);
      EXPECT_EQ(engine.result, want.result) << at;
      EXPECT_EQ(engine.rest, want.rest) << at;
      ExpectSameStores(engine, want, at + " engine");
      if (input.empty()) continue;  // the entry points refuse it
      Captured<Char> entry;
      CallShape(shape, size, nullFirst, entry,
                [&](auto... a) { return EntryScan(input.c_str(), format.c_str(), a...); });
      EXPECT_EQ(entry.result, want.result < 0 ? -1 : want.result) << at;
      ExpectSameStores(entry, want, at + " entry");
    }
  }
}

// A small buffer ends the window inside white space, literals, signs,
// prefixes, digit runs and copies (and, wide, inside units): the scan must
// not see where.
template <typename Char>
void CompareBuffers(const std::basic_string<Char> &input, const std::basic_string<Char> &format, Shape shape,
                    const std::string &what) {
  for (unsigned size : {1u, 4u, 8u}) {
    const Captured<Char> want = RunEngineOn(input, format, shape, size, false, true);
    for (int buffer : {kNoBuffer, 1, 2, 3, 5}) {
      const std::string at = what + " size " + std::to_string(size) + " buffer " + std::to_string(buffer);
      const Captured<Char> got = RunEngineOn(input, format, shape, size, false, true, buffer);
      EXPECT_EQ(got.result, want.result) << at;
      EXPECT_EQ(got.rest, want.rest) << at;
      ExpectSameStores(got, want, at);
    }
  }
}

TEST(ScanWindows, SmallFileBuffersSameAsLarge) {
  for (const Row &row : kRows) {
    for (const char *input : kInputs) {
      const std::string what = std::string("\"") + row.format + "\" on \"" + input + "\"";
      CompareBuffers<char>(input, row.format, row.shape, what);
      CompareBuffers<wchar_t>(Widen<wchar_t>(input), WidenFormat(row.format), row.shape, what + " (wide)");
    }
  }
}

TEST(ScanWindows, NarrowStringSameAsFile) {
  for (const Row &row : kRows) {
    for (const char *input : kInputs) {
      CompareOne<char>(input, row.format, row.shape, std::string("\"") + row.format + "\" on \"" + input + "\"");
    }
  }
}

TEST(ScanWindows, WideStringSameAsFile) {
  std::vector<std::wstring> inputs;
  for (const char *input : kInputs) inputs.push_back(Widen<wchar_t>(input));
  // The unit 0xFFFFFFFF ends the input; units from 0x80000000 up are neither
  // digits nor white space; U+3000 is white space only where the locale says.
  inputs.push_back({L'1', L'2', static_cast<wchar_t>(0xFFFFFFFFu), L'3'});
  inputs.push_back({L'4', static_cast<wchar_t>(0x80000000u), L' ', L'5'});
  inputs.push_back({L'a', static_cast<wchar_t>(0xFFFFFFFFu), L' ', L'b'});
  inputs.push_back({static_cast<wchar_t>(0x3000), L'6', L' ', L'x'});
  for (const Row &row : kRows) {
    const std::wstring format = WidenFormat(row.format);
    for (size_t k = 0; k < inputs.size(); ++k) {
      CompareOne<wchar_t>(inputs[k], format, row.shape,
                          std::string("\"") + row.format + "\" (wide) on input " + std::to_string(k));
    }
  }
}

// The wide engine's bare %s is no simple directive: it stores multibyte text.
TEST(ScanWindows, WideBareSIsMultibyte) {
  char text[8];
  int v = 0;
  memset(text, 'Z', sizeof text);
  EXPECT_EQ(swscanf_s(L"7 hi", L"%d %s", &v, text, 8u), 2);
  EXPECT_EQ(v, 7);
  EXPECT_STREQ(text, "hi");
}

}  // namespace
