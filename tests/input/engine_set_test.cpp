// %[ over a string takes its run of members in one piece; over a file it
// reads character by character.  Random sets, texts, widths and sizes give
// the same result, stored text, count, next character and position both ways.
#include <libproperty.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

#if defined(SET_DIFFERENTIAL_SCALE)
constexpr int kCases = 20000 / SET_DIFFERENTIAL_SCALE;
#else
constexpr int kCases = 20000;
#endif

constexpr unsigned char kGuard = 0xA5;

template <typename Char>
struct Outcome {
  int result = 0;
  int count = -1;
  Char next = 0;
  long position = 0;
  unsigned char dest[64];
};

template <typename Char>
int ScanEngine(ScanSource *s, const Char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int r;
  if constexpr (sizeof(Char) == 1) {
    r = VelInputS(s, format, ap);
  } else {
    r = VelInputSW(s, format, ap);
  }
  va_end(ap);
  return r;
}

template <typename Char, typename... Args>
int ScanFile(FILE *f, const Char *format, Args... args) {
  if constexpr (sizeof(Char) == 1) {
    return fscanf_s(f, format, args...);
  } else {
    return fwscanf_s(f, format, args...);
  }
}

// The text's units; the destination holds units of the engine's own type.
template <typename Char>
struct Case {
  std::basic_string<Char> format;
  std::basic_string<Char> text;
  unsigned size;
  bool assign;
};

template <typename Char>
Outcome<Char> ThroughString(const Case<Char> &c) {
  Outcome<Char> o;
  memset(o.dest, kGuard, sizeof o.dest);
  ScanSource src{};
  src.modeBits = SOURCE_STRING;
  src.readPos = reinterpret_cast<const char *>(c.text.data());
  src.unreadBytes = c.text.size() * sizeof(Char);
  o.result = c.assign ? ScanEngine(&src, c.format.c_str(), o.dest, c.size, &o.count, &o.next, 1u)
                      : ScanEngine(&src, c.format.c_str(), &o.count, &o.next, 1u);
  o.position = src.readPos - reinterpret_cast<const char *>(c.text.data());
  return o;
}

template <typename Char>
Outcome<Char> ThroughFile(const Case<Char> &c) {
  Outcome<Char> o;
  memset(o.dest, kGuard, sizeof o.dest);
  std::string bytes(reinterpret_cast<const char *>(c.text.data()), c.text.size() * sizeof(Char));
  FILE *f = fmemopen(bytes.data(), bytes.size(), "r");
  if (f == nullptr) return o;
  o.result = c.assign ? ScanFile(f, c.format.c_str(), o.dest, c.size, &o.count, &o.next, 1u)
                      : ScanFile(f, c.format.c_str(), &o.count, &o.next, 1u);
  o.position = ftell(f);
  fclose(f);
  return o;
}

// Members and non-members of a few small sets, the set syntax's own
// characters, the end of a range, bytes from 0x80 up; wide: units from 256
// up, above 0xFFFF, and the unit that reads as the end.  Never a byte-order
// mark at the start of the file.
template <typename Char>
std::basic_string<Char> Alphabet() {
  std::basic_string<Char> a;
  for (const char *p = "abcdefz-]^,0 "; *p != 0; ++p) a.push_back(static_cast<Char>(*p));
  a.push_back(static_cast<Char>(0));
  a.push_back(static_cast<Char>(0x80));
  a.push_back(static_cast<Char>(0xFF));
  if constexpr (sizeof(Char) > 1) {
    for (uint32_t u : {0x100u, 0x161u, 0x1FFu, 0xFFFFu, 0x10061u, 0xFFFFFFFFu}) a.push_back(static_cast<Char>(u));
  }
  return a;
}

template <typename Char>
Case<Char> RandomCase(std::mt19937 &rng) {
  const std::basic_string<Char> alphabet = Alphabet<Char>();
  const auto pick = [&]() { return alphabet[rng() % alphabet.size()]; };
  Case<Char> c;
  c.assign = rng() % 6 != 0;
  c.size = 1 + rng() % 12;
  c.format.push_back('%');
  if (!c.assign) c.format.push_back('*');
  if (rng() % 3 == 0) {
    const unsigned width = 1 + rng() % 14;
    if (width >= 10) c.format.push_back('1');
    c.format.push_back(static_cast<Char>('0' + width % 10));
  }
  if (sizeof(Char) > 1) c.format.push_back('l');  // wchar_t destinations
  c.format.push_back('[');
  if (rng() % 3 == 0) c.format.push_back('^');
  for (unsigned n = rng() % 6; n > 0; --n) {
    const Char u = pick();
    // A NUL or the end unit would end the format; a ']' mostly ends the set.
    if (u == 0 || static_cast<uint32_t>(u) == 0xFFFFFFFFu) continue;
    c.format.push_back(u);
  }
  c.format.push_back(']');
  // The end of the format right after the set decides the result by the
  // last character read.
  const char *const tails[] = {"%n%c", "%n", ""};
  for (const char *p = tails[rng() % 3]; *p != 0; ++p) c.format.push_back(static_cast<Char>(*p));
  for (unsigned n = 1 + rng() % 20; n > 0; --n) c.text.push_back(pick());
  // Long runs of members past the room and the width.
  if (rng() % 4 == 0) c.text.insert(0, 1 + rng() % 30, static_cast<Char>('a' + rng() % 3));
  return c;
}

template <typename Char>
std::string Show(const Case<Char> &c) {
  std::string s = "format";
  for (Char u : c.format) s += " " + std::to_string(static_cast<uint32_t>(u));
  s += "; text";
  for (Char u : c.text) s += " " + std::to_string(static_cast<uint32_t>(u));
  return s + "; size " + std::to_string(c.size);
}

template <typename Char>
void Compare(unsigned seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < kCases; ++i) {
    const Case<Char> c = RandomCase<Char>(rng);
    const Outcome<Char> s = ThroughString(c);
    const Outcome<Char> f = ThroughFile(c);
    ASSERT_EQ(f.result, s.result) << Show(c);
    ASSERT_EQ(f.count, s.count) << Show(c);
    ASSERT_EQ(f.next, s.next) << Show(c);
    ASSERT_EQ(f.position, s.position) << Show(c);
    ASSERT_EQ(0, memcmp(f.dest, s.dest, sizeof s.dest)) << Show(c);
  }
}

TEST(SetRun, NarrowStringAgreesWithFile) { Compare<char>(1); }
TEST(SetRun, WideStringAgreesWithFile) { Compare<wchar_t>(2); }

}  // namespace
