// The size letters of the print and scan directives: one table of what each
// letter means, and the set each side accepts.  The two sets differ (print
// takes 'Z', scan takes 'F'); a letter means the same wherever it is taken.
#pragma once

#include <cstdint>

namespace vel {

enum SizeMeaning : uint8_t {
  kSizeNotALetter,
  kSizeHalf,        // h, and hh
  kSizeLong,        // l, and ll
  kSizeLongLong,    // L q: long long, or long double
  kSizeIntmax,      // j
  kSizePtrdiff,     // t
  kSizeSizeT,       // z Z
  kSizeWideChar,    // w
  kSizeMicrosoft,   // I, I32, I64
  kSizeIgnored,     // F N
};

struct SizeLetterTable {
  SizeMeaning of[128];
  bool allKnown;  // every accepted letter has a meaning
};

// Every letter either side knows, with its meaning.
inline constexpr struct {
  char letter;
  SizeMeaning meaning;
} kSizeLetterMeanings[] = {
    {'h', kSizeHalf},      {'l', kSizeLong},      {'L', kSizeLongLong}, {'q', kSizeLongLong},
    {'j', kSizeIntmax},    {'t', kSizePtrdiff},   {'z', kSizeSizeT},    {'Z', kSizeSizeT},
    {'w', kSizeWideChar},  {'I', kSizeMicrosoft}, {'F', kSizeIgnored},  {'N', kSizeIgnored},
};

// The table of the letters in `accepted`.
constexpr SizeLetterTable MakeSizeLetters(const char *accepted) {
  SizeLetterTable t{};
  t.allKnown = true;
  for (; *accepted != '\0'; ++accepted) {
    bool known = false;
    for (const auto &m : kSizeLetterMeanings) {
      if (m.letter == *accepted) {
        t.of[static_cast<unsigned char>(*accepted)] = m.meaning;
        known = true;
      }
    }
    t.allKnown = t.allKnown && known;
  }
  return t;
}

inline constexpr SizeLetterTable kPrintSizeLetters = MakeSizeLetters("ILNZhjlqtwz");
inline constexpr SizeLetterTable kScanSizeLetters = MakeSizeLetters("FILNhjlqtwz");

// The meaning of unit c on one side, kSizeNotALetter for anything else.
template <typename Char>
constexpr SizeMeaning SizeLetterOf(const SizeLetterTable &t, Char c) {
  const uint32_t u = static_cast<uint32_t>(c) & (sizeof(Char) == 1 ? 0xFFu : 0xFFFFFFFFu);
  return u < 128 ? t.of[u] : kSizeNotALetter;
}

constexpr int CountSizeLetters(const SizeLetterTable &t) {
  int n = 0;
  for (const SizeMeaning m : t.of) n += m != kSizeNotALetter;
  return n;
}

static_assert(kPrintSizeLetters.allKnown && kScanSizeLetters.allKnown);
static_assert(CountSizeLetters(kPrintSizeLetters) == 11 && CountSizeLetters(kScanSizeLetters) == 11);
static_assert(kPrintSizeLetters.of[unsigned{'Z'}] == kSizeSizeT && kScanSizeLetters.of[unsigned{'Z'}] == kSizeNotALetter);
static_assert(kScanSizeLetters.of[unsigned{'F'}] == kSizeIgnored && kPrintSizeLetters.of[unsigned{'F'}] == kSizeNotALetter);
// Where both sides take a letter, it means the same.
constexpr bool SidesAgree() {
  for (int c = 0; c < 128; ++c) {
    const SizeMeaning p = kPrintSizeLetters.of[c];
    const SizeMeaning s = kScanSizeLetters.of[c];
    if (p != kSizeNotALetter && s != kSizeNotALetter && p != s) return false;
  }
  return true;
}
static_assert(SidesAgree());
static_assert(SizeLetterOf(kScanSizeLetters, L'\u0168') == kSizeNotALetter &&
              SizeLetterOf(kScanSizeLetters, static_cast<char>(0xE8)) == kSizeNotALetter);

}  // namespace vel
