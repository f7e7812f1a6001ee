// The state of one scan and what differs between the narrow and the wide
// engine: white space, text stores, the set bitmap, the float text handed to
// strtod.
#pragma once

#include "core/result.h"
#include "input/directive.h"
#include "input/source.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace vel {

// Every heap block of the engines comes from here, so that a test can make
// the allocations fail by interposing malloc.
inline void *ScanAlloc(size_t bytes) { return malloc(bytes); }

// The six white-space bytes 9 to 13 and 32, with no locale test.
constexpr bool IsAsciiSpace(uint32_t u) { return u == 32 || u - 9 < 5; }

enum class Outcome { kStored, kSkipped, kMatchFailure, kNullDestination };

template <typename Char>
struct ScanTraits;

template <>
struct ScanTraits<char> {
  static bool IsFormatSpace(uint32_t u) { return IsAsciiSpace(u); }
  static bool IsInputSpace(int c) { return IsAsciiSpace(static_cast<uint32_t>(c)); }
  // Literals and conversion characters: byte compare.
  static bool Matches(int c, uint32_t unit) { return static_cast<uint32_t>(c) == unit; }
};

// iswspace without the call where every POSIX locale gives the same answer:
// the six blanks are always in the space class, the printable ASCII
// characters never (they are graph characters).
inline bool IsWideSpace(uint32_t u) {
  if (IsAsciiSpace(u)) return true;
  if (u - 0x21 < 0x5E) return false;
  return iswspace(static_cast<wint_t>(u)) != 0;
}

template <>
struct ScanTraits<wchar_t> {
  static bool IsFormatSpace(uint32_t u) { return IsWideSpace(u); }
  static bool IsInputSpace(int c) { return c != -1 && IsWideSpace(static_cast<uint32_t>(c)); }
  // The unit 0xFFFFFFFF reads as end of input, which never matches.
  static bool Matches(int c, uint32_t unit) { return c != -1 && static_cast<uint32_t>(c) == unit; }
};

// Set bitmap sizes: 256 bits indexed by byte, 65536 bits by the low 16 bits.
inline constexpr size_t kNarrowSetBytes = 32;
inline constexpr size_t kWideSetBytes = 8192;

// Any source, through the primitives.
template <typename Char>
struct SourceReader {
  ScanSource *source;

  static SourceReader Open(ScanSource *source) { return SourceReader{source}; }
  [[gnu::always_inline]] int Get(int *readCount) { return VelGetChar<Char>(source, readCount); }
  [[gnu::always_inline]] void PushBack(int c, int *readCount) { VelPushBackChar<Char>(source, c, readCount); }
  void Release() { VelReleaseSource<Char>(source); }
};

// A string source: what VelGetChar and VelPushBackChar do in string mode,
// on a copy of the position that stays in registers; the position goes back
// to the record when the scan ends.
template <typename Char>
struct StringReader {
  ScanSource *source;
  const char *pos;
  size_t left;
  uintptr_t floor;  // the record's bufferStart, null for strings

  static StringReader Open(ScanSource *source) {
    return StringReader{source, source->readPos, source->unreadBytes, Addr(source->bufferStart)};
  }

  [[gnu::always_inline]] int Get(int *readCount) {
    *readCount = static_cast<int>(static_cast<unsigned>(*readCount) + 1u);
    if (left < sizeof(Char)) return -1;
    int c;
    if constexpr (sizeof(Char) == 1) {
      c = static_cast<unsigned char>(*pos);
    } else {
      uint32_t unit;
      memcpy(&unit, pos, sizeof unit);
      c = static_cast<int>(unit);
      if (c == -1) return -1;  // the unit 0xFFFFFFFF is the end, and stays it
    }
    pos += sizeof(Char);
    left -= sizeof(Char);
    return c;
  }
  [[gnu::always_inline]] void PushBack(int c, int *readCount) {
    *readCount = static_cast<int>(static_cast<unsigned>(*readCount) - 1u);
    if (c == -1) return;
    if (Addr(pos) > floor) {  // as VelPushBackChar: never below bufferStart (compared as addresses)
      pos -= sizeof(Char);
      left += sizeof(Char);
    }
  }
  void Release() {
    source->readPos = pos;
    source->unreadBytes = left;
    VelReleaseSource<Char>(source);
  }
};

// Reads into lastChar, counting in readCount.
template <typename Reader>
[[gnu::always_inline]] inline int ReadChar(Reader &in, ScanDirective *d) {
  return d->lastChar = in.Get(&d->readCount);
}

template <typename Reader>
[[gnu::always_inline]] inline void PushBackChar(Reader &in, ScanDirective *d, int c) {
  in.PushBack(c, &d->readCount);
}

template <typename Char, typename Reader>
struct ScanState {
  Reader in;
  ScanDirective d;
  va_list *args;  // the engine's copy of the argument list
  const Char *cursor;      // the format position
  const Char *conversionAt;  // the current directive's conversion character
  int assignedCount;
  int completedCount;
  uint8_t *narrowSet;  // narrow engine: the set bitmap on the engine's stack
  uint8_t *wideSet;  // wide engine: allocated at the first %[ and kept

  [[gnu::always_inline]] int Get() { return d.lastChar = in.Get(&d.readCount); }
  [[gnu::always_inline]] void PushBack(int c) { in.PushBack(c, &d.readCount); }
  bool WidthLeft() const { return !d.widthGiven || d.widthLeft >= 1; }
  void TakeWidth() {
    if (d.widthGiven) --d.widthLeft;
  }
};

}  // namespace vel
