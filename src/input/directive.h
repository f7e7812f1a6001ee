// The per-directive record of both scan engines and the decoding of a
// directive's flags, width and size letters.
#pragma once

#include "core/size_letters.h"

#include <cstddef>
#include <cstdint>

namespace vel {

// The object an integer conversion stores into, named by its size letters.
enum StoreType : int8_t {
  kStoreChar,      // hh
  kStoreShort,     // h
  kStoreInt,       // none, I32
  kStoreLong,      // l, j, t, z, I
  kStoreLongLong,  // ll, L, q, I64
  kStorePointer,   // %p
};

// intmax_t, ptrdiff_t and size_t are long-sized on the targets we build for;
// both 64-bit types are stored as unsigned long or unsigned long long.
static_assert(sizeof(long) == 8 && sizeof(long long) == 8 && sizeof(void *) == 8);
static_assert(sizeof(intmax_t) == sizeof(long) && sizeof(ptrdiff_t) == sizeof(long) &&
              sizeof(size_t) == sizeof(long));

struct ScanDirective {
  int lastChar;           // last character read; -1 once the input has ended
  int readCount;          // characters taken so far in this scan (what %n stores)
  void *destination;      // where the current conversion stores
  size_t roomLeft;        // %c, %s, %[: elements still free in the destination
  uint64_t accum64;       // digit accumulator of a 64-bit target
  uint64_t accum;         // digit accumulator of an int-or-narrower target
  int sizeClass;          // 1 int/float; each 'h' -1; 'l' 2; ll, L, j, q, t, z 3
  int target64;           // the integer target is 64 bits wide
  int signNegative;
  int overflowed;         // the accumulator passed 64 bits
  int digitsSeen;
  int widthLeft;
  int widthGiven;
  int conversion;         // conversion character OR 0x20; %i may become d, o or x
  int conversionAsWritten;
  int8_t charKind;        // text destinations: -1 char, 1 wchar_t, 0 undecided
  uint8_t noAssign;       // '*': read and match, store nothing
  StoreType type64;       // the object of a 64-bit target (set with target64)
};

// How a conversion ends.
enum class Outcome { kStored, kSkipped, kMatchFailure, kNullDestination };

// Every field but the two that live for the whole scan.
inline void ResetScanDirective(ScanDirective *d) {
  const int lastChar = d->lastChar;
  const int readCount = d->readCount;
  *d = ScanDirective{};
  d->lastChar = lastChar;
  d->readCount = readCount;
  d->sizeClass = 1;
}

// What a character after '%' means while the flags are decoded.
enum ScanFlagClass : uint8_t {
  kFlagEnd,    // the conversion character
  kFlagDigit,
  kFlagStar,
  kFlagShort,  // h
  kFlagLong,   // l, or ll
  kFlagWide64, // L j q t z
  kFlagWideChar,  // w
  kFlagMsInt,  // I, I32, I64
  kFlagIgnored,   // F N
};

// Flag characters all lie below 0x7B; everything above ends the flags.
inline constexpr int kFlagTableSize = 0x7B;

constexpr auto MakeScanFlagTable() {
  struct Table {
    ScanFlagClass cls[kFlagTableSize];
  } t{};
  auto mark = [&t](const char *chars, ScanFlagClass cls) {
    for (; *chars != '\0'; ++chars) t.cls[static_cast<unsigned char>(*chars)] = cls;
  };
  mark("0123456789", kFlagDigit);
  mark("*", kFlagStar);
  // The size letters from the grammar both sides share.
  for (int c = 0; c < kFlagTableSize; ++c) {
    switch (kScanSizeLetters.of[c]) {
      case kSizeNotALetter:
        break;
      case kSizeHalf:
        t.cls[c] = kFlagShort;
        break;
      case kSizeLong:
        t.cls[c] = kFlagLong;
        break;
      case kSizeLongLong:
      case kSizeIntmax:
      case kSizePtrdiff:
      case kSizeSizeT:
        t.cls[c] = kFlagWide64;
        break;
      case kSizeWideChar:
        t.cls[c] = kFlagWideChar;
        break;
      case kSizeMicrosoft:
        t.cls[c] = kFlagMsInt;
        break;
      case kSizeIgnored:
        t.cls[c] = kFlagIgnored;
        break;
    }
  }
  return t;
}

inline constexpr auto kScanFlagTable = MakeScanFlagTable();
static_assert(kScanFlagTable.cls[unsigned{'%'}] == kFlagEnd && kScanFlagTable.cls[0] == kFlagEnd);
static_assert(kScanFlagTable.cls[unsigned{'9'}] == kFlagDigit &&
              kScanFlagTable.cls[unsigned{'z'}] == kFlagWide64);
static_assert(kScanFlagTable.cls[unsigned{'h'}] == kFlagShort && kScanFlagTable.cls[unsigned{'l'}] == kFlagLong &&
              kScanFlagTable.cls[unsigned{'L'}] == kFlagWide64 && kScanFlagTable.cls[unsigned{'q'}] == kFlagWide64 &&
              kScanFlagTable.cls[unsigned{'j'}] == kFlagWide64 && kScanFlagTable.cls[unsigned{'t'}] == kFlagWide64 &&
              kScanFlagTable.cls[unsigned{'w'}] == kFlagWideChar && kScanFlagTable.cls[unsigned{'I'}] == kFlagMsInt &&
              kScanFlagTable.cls[unsigned{'F'}] == kFlagIgnored && kScanFlagTable.cls[unsigned{'N'}] == kFlagIgnored &&
              kScanFlagTable.cls[unsigned{'Z'}] == kFlagEnd);

// A width above this before one more digit would pass 214748369.
inline constexpr int kWidthDigitLimit = 21474836;

// Units compared as unsigned values whatever the signedness of wchar_t.
template <typename Char>
constexpr uint32_t Unit(Char c) {
  if constexpr (sizeof(Char) == 1) {
    return static_cast<unsigned char>(c);
  } else {
    return static_cast<uint32_t>(c);
  }
}

// On entry *format points at the '%'; on success it points at the conversion
// character.  -1 for a width that is too large, *format unchanged.
template <typename Char>
[[gnu::always_inline]] inline int VelDecodeScanFlag(const Char **format, ScanDirective *d) {
  const Char *p = *format + 1;
  for (;; ++p) {
    const uint32_t c = Unit(*p);
    const ScanFlagClass cls = c < kFlagTableSize ? kScanFlagTable.cls[c] : kFlagEnd;
    if (cls == kFlagEnd) {  // the common case first: a bare conversion
      *format = p;
      return 0;
    }
    switch (cls) {
      case kFlagEnd:
        break;
      case kFlagDigit:
        if (d->widthLeft > kWidthDigitLimit) return -1;
        d->widthGiven = 1;
        d->widthLeft = d->widthLeft * 10 + static_cast<int>(c - '0');
        break;
      case kFlagStar:
        d->noAssign = 1;
        break;
      case kFlagShort:
        // Below -1 every value means char; stopping at -2 keeps an absurdly
        // long run of 'h' from overflowing.
        if (d->sizeClass > -2) --d->sizeClass;
        d->charKind = -1;
        break;
      case kFlagLong:
        d->target64 = 1;
        if (Unit(p[1]) == 'l') {
          ++p;
          d->sizeClass = 3;
          d->type64 = kStoreLongLong;
        } else {
          d->type64 = kStoreLong;
          d->sizeClass = 2;
          d->charKind = 1;
        }
        break;
      case kFlagWide64:
        d->sizeClass = 3;
        d->target64 = 1;
        d->type64 = (c == 'L' || c == 'q') ? kStoreLongLong : kStoreLong;
        break;
      case kFlagWideChar:
        d->charKind = 1;
        break;
      case kFlagMsInt: {
        const uint32_t next = Unit(p[1]);
        if (next == '3' && Unit(p[2]) == '2') {  // I32 changes nothing
          p += 2;
          break;
        }
        d->target64 = 1;
        d->type64 = kStoreLong;  // pointer-sized
        if (next == 'd' || next == 'i' || next == 'o' || next == 'x' || next == 'X') break;
        if (next == '6' && Unit(p[2]) == '4') {
          p += 2;
          d->type64 = kStoreLongLong;
          break;
        }
        *format = p;  // the 'I' itself is the conversion character
        return 0;
      }
      case kFlagIgnored:
        break;
    }
  }
}

}  // namespace vel
