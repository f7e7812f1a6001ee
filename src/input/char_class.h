// Character classes of the scan engines, per character type: white space in
// the format and in the input, literal matching, and the %[ sets.
#pragma once

#include "input/alloc.h"
#include "input/directive.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwctype>

namespace vel {

// The six white-space bytes 9 to 13 and 32, with no locale test.
constexpr bool IsAsciiSpace(uint32_t u) { return u == 32 || u - 9 < 5; }

// iswspace without the call where every POSIX locale gives the same answer:
// the six blanks are always in the space class, the printable ASCII
// characters never (they are graph characters).
inline bool IsWideSpace(uint32_t u) {
  if (IsAsciiSpace(u)) return true;
  if (u - 0x21 < 0x5E) return false;
  return iswspace(static_cast<wint_t>(u)) != 0;
}

template <typename Char>
struct ScanTraits;

template <>
struct ScanTraits<char> {
  static bool IsFormatSpace(uint32_t u) { return IsAsciiSpace(u); }
  static bool IsInputSpace(int c) { return IsAsciiSpace(static_cast<uint32_t>(c)); }
  // Literals and conversion characters: byte compare.
  static bool Matches(int c, uint32_t unit) { return static_cast<uint32_t>(c) == unit; }
};

template <>
struct ScanTraits<wchar_t> {
  static bool IsFormatSpace(uint32_t u) { return IsWideSpace(u); }
  static bool IsInputSpace(int c) { return c != -1 && IsWideSpace(static_cast<uint32_t>(c)); }
  // The unit 0xFFFFFFFF reads as end of input, which never matches.
  static bool Matches(int c, uint32_t unit) { return c != -1 && static_cast<uint32_t>(c) == unit; }
};

// A %[ set.  The values below 256 are a table of one byte each, 1 for a
// member with the negation already applied, so that the common test is one
// load: filling 256 bytes once per set costs less than a bit test per
// character of a field.  The wide engine keeps
// 256..65535 in an 8192-byte heap bitmap, bit (v AND 7) of byte (v >> 3),
// allocated when a set first names such a value and kept for the rest of
// the scan in `block`; a set that names none (the usual one) needs no block.
// Only the bytes in [lo, hi) belong to this set: the others read as zero,
// and a byte is zero-filled when a member first needs it.
struct ScanSet {
  alignas(16) uint8_t low[256];
  uint8_t *block;  // the scan's bitmap, null until a set takes one
  uint8_t *bits;   // block once this set marks a value from 256 up
  size_t lo;
  size_t hi;
  bool negated;
  bool allocFailed;
};

inline constexpr uint32_t kLowSetEnd = 256;
inline constexpr size_t kHighSetBytes = 8192;

typedef uint8_t SetPiece __attribute__((vector_size(16), may_alias, aligned(1)));

// n >= 1 bytes of value v at t, in pieces of 16 or fewer (the last one
// overlapping the one before).
[[gnu::always_inline]] inline void FillSetBytes(uint8_t *t, size_t n, uint8_t v) {
  if (n >= 16) {
    const SetPiece w = SetPiece{} + v;
    for (size_t i = 0; i + 16 < n; i += 16) *reinterpret_cast<SetPiece *>(t + i) = w;
    *reinterpret_cast<SetPiece *>(t + n - 16) = w;
  } else if (n >= 8) {
    const uint64_t w = uint64_t{0x0101010101010101} * v;
    memcpy(t, &w, 8);
    memcpy(t + n - 8, &w, 8);
  } else if (n >= 4) {
    const uint32_t w = 0x01010101u * v;
    memcpy(t, &w, 4);
    memcpy(t + n - 4, &w, 4);
  } else {
    t[0] = t[n / 2] = t[n - 1] = v;
  }
}

// A set that has no member yet; `negated` decides what every value reads as.
inline void ClearScanSet(ScanSet *set, uint8_t *block, bool negated) {
  const SetPiece fill = SetPiece{} + static_cast<uint8_t>(negated);
#pragma GCC unroll 16
  for (size_t i = 0; i < sizeof set->low; i += 16) *reinterpret_cast<SetPiece *>(set->low + i) = fill;
  set->block = block;
  set->bits = nullptr;
  set->lo = set->hi = 0;
  set->negated = negated;
  set->allocFailed = false;
}

// Zero-fills the bytes of `bits` that [k, k + 1) adds to the written range.
inline void TakeHighSetByte(ScanSet *set, size_t k) {
  if (set->lo == set->hi) {
    set->bits[k] = 0;
    set->lo = k;
    set->hi = k + 1;
  } else if (k < set->lo) {
    memset(set->bits + k, 0, set->lo - k);
    set->lo = k;
  } else if (k >= set->hi) {
    memset(set->bits + set->hi, 0, k + 1 - set->hi);
    set->hi = k + 1;
  }
}

// The heap bitmap for this set; false (and allocFailed) when it cannot be
// had, which is tried once per set.
[[gnu::noinline]] inline bool TakeHighSet(ScanSet *set) {
  if (set->allocFailed) return false;
  if (set->block == nullptr) {
    set->block = static_cast<uint8_t *>(ScanAlloc(kHighSetBytes));
    if (set->block == nullptr) {
      set->allocFailed = true;
      return false;
    }
  }
  set->bits = set->block;
  return true;
}

// The marking routines take m, what low[] holds for a member: 1, or 0 in a
// negated set.

// Marks a <= v <= b, all below 256.
inline void MarkLowSpan(ScanSet *set, uint32_t a, uint32_t b, uint8_t m) { FillSetBytes(set->low + a, b - a + 1, m); }

// Marks a <= v <= b, all in 256..65535: the two ends extend the written
// range, the bytes between are then inside it.
inline void MarkHighSpan(ScanSet *set, uint32_t a, uint32_t b) {
  if (set->bits == nullptr && !TakeHighSet(set)) return;
  const size_t ka = a >> 3;
  const size_t kb = b >> 3;
  TakeHighSetByte(set, ka);
  TakeHighSetByte(set, kb);
  const unsigned low = 0xFFu << (a & 7);
  const unsigned high = 0xFFu >> (7 - (b & 7));
  if (ka == kb) {
    set->bits[ka] = static_cast<uint8_t>(set->bits[ka] | (low & high));
    return;
  }
  set->bits[ka] = static_cast<uint8_t>(set->bits[ka] | low);
  if (kb > ka + 1) memset(set->bits + ka + 1, 0xFF, kb - ka - 1);
  set->bits[kb] = static_cast<uint8_t>(set->bits[kb] | high);
}

// Values up to kMask: 0xFF for narrow sets, 0xFFFF for wide ones.
template <uint32_t kMask>
void MarkSetSpan(ScanSet *set, uint32_t a, uint32_t b, uint8_t m) {
  if (kMask < kLowSetEnd) {
    MarkLowSpan(set, a, b, m);
    return;
  }
  if (a < kLowSetEnd) MarkLowSpan(set, a, b < kLowSetEnd ? b : kLowSetEnd - 1, m);
  if (b >= kLowSetEnd) MarkHighSpan(set, a < kLowSetEnd ? kLowSetEnd : a, b);
}

template <uint32_t kMask>
void MarkSetMember(ScanSet *set, uint32_t v, uint8_t m) {
  if (kMask < kLowSetEnd || v < kLowSetEnd) {
    set->low[v] = m;
  } else {
    MarkHighSpan(set, v, v);
  }
}

// Marks [p, n], the values taken modulo kMask + 1.
template <uint32_t kMask>
void MarkSetRange(ScanSet *set, uint32_t p, uint32_t n, uint8_t m) {
  if (n - p >= kMask) {
    MarkSetSpan<kMask>(set, 0, kMask, m);
    return;
  }
  const uint32_t a = p & kMask;
  const uint32_t b = n & kMask;
  if (a <= b) {
    MarkSetSpan<kMask>(set, a, b, m);
  } else {
    MarkSetSpan<kMask>(set, a, kMask, m);
    MarkSetSpan<kMask>(set, 0, b, m);
  }
}

// Parses the set whose '[' is at `at` into `set`.  Returns the
// closing ']', or null when the format ends first or the heap bitmap cannot
// be had (allocFailed).
template <typename Char>
[[gnu::always_inline]] inline const Char *ParseScanSetInline(const Char *at, ScanSet *set, uint8_t *block) {
  constexpr uint32_t kMask = sizeof(Char) == 1 ? 0xFF : 0xFFFF;
  constexpr uint64_t kNoPrevious = uint64_t{1} << 32;  // above every unit
  const Char *p = at + 1;
  const bool negated = Unit(*p) == '^';
  if (negated) ++p;
  ClearScanSet(set, block, negated);
  const uint8_t m = negated ? 0 : 1;
  uint64_t prev = kNoPrevious;
  if (Unit(*p) == ']') {
    MarkSetMember<kMask>(set, ']', m);
    prev = ']';
    ++p;
  }
  for (;; ++p) {
    const uint32_t c = Unit(*p);
    if (c == 0) return nullptr;
    if (c == ']') return kMask >= kLowSetEnd && set->allocFailed ? nullptr : p;
    if (c == '-' && prev != kNoPrevious) {
      const uint32_t n = Unit(p[1]);
      if (n == ']') {
        MarkSetMember<kMask>(set, '-', m);
        prev = '-';
        continue;
      }
      if (n == 0) return nullptr;
      const uint32_t from = static_cast<uint32_t>(prev);
      if (from <= n) {
        MarkSetRange<kMask>(set, from, n, m);
      } else {
        MarkSetMember<kMask>(set, '-', m);
        MarkSetMember<kMask>(set, n & kMask, m);
      }
      prev = kNoPrevious;
      ++p;
      continue;
    }
    MarkSetMember<kMask>(set, c & kMask, m);
    prev = c;
  }
}

template <typename Char>
[[gnu::noinline]] const Char *ParseScanSet(const Char *at, ScanSet *set, uint8_t *block) {
  return ParseScanSetInline(at, set, block);
}

inline bool InLowSet(const ScanSet *set, uint32_t u) { return set->low[u] != 0; }

// Membership of an input character: a byte, or a wide unit (never one above
// 0xFFFF, negated or not).
template <typename Char>
[[gnu::always_inline]] inline bool InScanSet(const ScanSet *set, uint32_t u) {
  if constexpr (sizeof(Char) == 1) {
    return InLowSet(set, u & 0xFF);
  } else {
    if (u < kLowSetEnd) return InLowSet(set, u);
    if (u > 0xFFFF) return false;
    const size_t k = u >> 3;
    // lo == hi when no value from 256 up is marked (bits may be null then).
    const bool marked = k >= set->lo && k < set->hi && ((set->bits[k] >> (u & 7)) & 1);
    return marked != set->negated;
  }
}

// How many of the n units at p, from the first, are members: eight tests to
// one bound check.
template <typename Char>
[[gnu::always_inline]] inline size_t ScanSetRun(const ScanSet *set, const char *p, size_t n) {
  const auto member = [set, p](size_t i) {
    if constexpr (sizeof(Char) == 1) {
      return InLowSet(set, static_cast<unsigned char>(p[i]));
    } else {
      uint32_t u;
      memcpy(&u, p + i * sizeof(Char), sizeof u);
      return InScanSet<Char>(set, u);
    }
  };
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
#pragma GCC unroll 8
    for (size_t i = 0; i < 8; ++i) {
      if (!member(k + i)) return k + i;
    }
  }
  while (k < n && member(k)) ++k;
  return k;
}

}  // namespace vel
