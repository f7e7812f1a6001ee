// The per-directive record, the output cursor and its write primitives.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/result.h"
#include "core/short_copy.h"
#include "output/format_tables.h"

namespace vel {

inline constexpr int32_t kWorkBufferSize = 512;

inline constexpr char kUpperDigits[] = "0123456789ABCDEFX";
inline constexpr char kLowerDigits[] = "0123456789abcdefx";

// The engine's own copy of the caller's argument list, passed by reference so
// that every step reads from the same position on every ABI.
struct ArgList {
  va_list ap;
};

template <typename Char>
struct PrintDirective {
  const char *digitTable;
  const void *fieldText;
  size_t fieldTextCount;
  int32_t fieldTextWide;
  int32_t radix;
  uint32_t flagBits;
  int32_t width;
  int32_t precision;
  int32_t widthFromArg;
  int32_t precisionFromArg;
  size_t padCount;  // 0 when the field needs no padding
  int32_t prefixCount;
  Char prefixChars[2];
  // The engine's kWorkBufferSize characters, kept apart from the record so
  // that the record's fields, whose address is never taken, stay in
  // registers.
  char *workBuffer;

  // Resets the fields a '%' resets; the others are set by each conversion.
  void Start() {
    fieldTextCount = 0;
    fieldTextWide = 0;
    flagBits = 0;
    width = 0;
    precision = -1;
    widthFromArg = 0;
    precisionFromArg = 0;
    prefixCount = 0;
  }
};

// n copies of c at `to`: short runs, the usual padding, as overlapping
// words, with no loop and no call.
[[gnu::always_inline]] inline void FillShort(char *to, char c, size_t n) {
  if (n > 16) {
    memset(to, c, n);
  } else if (n >= 8) {
    const uint64_t word = 0x0101010101010101u * static_cast<unsigned char>(c);
    memcpy(to, &word, 8);
    memcpy(to + n - 8, &word, 8);
  } else if (n >= 4) {
    const uint32_t word = 0x01010101u * static_cast<unsigned char>(c);
    memcpy(to, &word, 4);
    memcpy(to + n - 4, &word, 4);
  } else if (n != 0) {
    to[0] = c;
    to[n / 2] = c;
    to[n - 1] = c;
  }
}

// Outcome of a step: go on, or end the engine one of two ways.
enum class Step : uint8_t { kGo, kError, kTruncated };

// Room is a size from the destination size to the result: a length never
// passes through a narrower type on its way.  What was written is what the
// room lost, dest_size - room, so no count is kept beside it.
template <typename Char>
struct OutputCursor {
  Char *next;
  size_t room;

  Step Put(Char c) {
    if (VEL_UNLIKELY(room == 0)) return Step::kTruncated;
    *next++ = c;
    --room;
    return Step::kGo;
  }

  // Writes n copies of c, or as many as fit.
  [[gnu::always_inline]] Step RepeatInline(Char c, size_t n) {
    const bool fits = n <= room;
    const size_t k = fits ? n : room;
    if constexpr (sizeof(Char) == 1) {
      FillShort(next, c, k);
    } else {
      for (size_t i = 0; i < k; ++i) next[i] = c;
    }
    Advance(k);
    return fits ? Step::kGo : Step::kTruncated;
  }

  // Writes n units as they stand, or as many as fit.  A caller may pass a
  // piece of the destination itself as a string argument: memmove keeps that
  // defined (the text is then whatever the overlap makes of it).
  [[gnu::always_inline]] Step CopyInline(const Char *text, size_t n) {
    if (VEL_LIKELY(n <= room)) {
      if (n > 11) {
        memmove(next, text, n * sizeof(Char));
      } else {
        CopyShort(next, text, n);
      }
      Advance(n);
      return Step::kGo;
    }
    memmove(next, text, room * sizeof(Char));
    Advance(room);
    return Step::kTruncated;
  }

  // Up to 11 units: two overlapping moves, so that short fields cost no loop;
  // everything is read before anything is written.
  static void CopyShort(Char *to, const Char *from, size_t n) {
    if (n > 0) vel::CopyShort(to, from, n * sizeof(Char));
  }

  // The same, left to the compiler's judgement; the engine's own paths take
  // the forms above, in line, since a call would keep the cursor in memory.
  Step Repeat(Char c, size_t n) { return RepeatInline(c, n); }
  Step Copy(const Char *text, size_t n) { return CopyInline(text, n); }

  void Advance(size_t n) {
    next += n;
    room -= n;
  }
};

}  // namespace vel
