// %c, %s and %[: sized destinations of char or wchar_t.  Text that does not
// fit fails the conversion and leaves an empty string behind.
#pragma once

#include "input/scan_state.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace vel {

// One zero element: a byte for char, a unit for wchar_t.
inline void ClearFirst(void *start, int8_t charKind) {
  if (charKind == 1) {
    *static_cast<wchar_t *>(start) = 0;
  } else {
    *static_cast<char *>(start) = 0;
  }
}

inline void MarkSetMember(uint8_t *set, uint32_t v) { set[v >> 3] |= static_cast<uint8_t>(1u << (v & 7)); }
inline bool IsSetMember(const uint8_t *set, uint32_t v) { return (set[v >> 3] >> (v & 7)) & 1; }

// Marks [p, n] in a bitmap of 2^bits values, the values taken modulo 2^bits.
inline void MarkSetRange(uint8_t *set, uint32_t p, uint32_t n, uint32_t mask) {
  if (n - p >= mask) {
    memset(set, 0xFF, (size_t{mask} + 1) / 8);
    return;
  }
  for (uint32_t v = p;; ++v) {
    MarkSetMember(set, v & mask);
    if (v == n) break;
  }
}

// Parses the set that starts at the '[' under conversionAt into `set`.
// Returns the closing ']' or null when the format ends first.
template <typename Char>
const Char *ParseScanSet(const Char *at, uint8_t *set, bool *negated) {
  constexpr uint32_t kMask = sizeof(Char) == 1 ? 0xFF : 0xFFFF;
  constexpr uint64_t kNoPrevious = uint64_t{1} << 32;  // above every unit
  const Char *p = at + 1;
  *negated = false;
  if (Unit(*p) == '^') {
    *negated = true;
    ++p;
  }
  uint64_t prev = kNoPrevious;
  if (Unit(*p) == ']') {
    MarkSetMember(set, ']');
    prev = ']';
    ++p;
  }
  for (;; ++p) {
    const uint32_t c = Unit(*p);
    if (c == 0) return nullptr;
    if (c == ']') return p;
    if (c == '-' && prev != kNoPrevious) {
      const uint32_t n = Unit(p[1]);
      if (n == ']') {
        MarkSetMember(set, '-');
        prev = '-';
        continue;
      }
      if (n == 0) return nullptr;
      const uint32_t from = static_cast<uint32_t>(prev);
      if (from <= n) {
        MarkSetRange(set, from, n, kMask);
      } else {
        MarkSetMember(set, '-');
        MarkSetMember(set, n & kMask);
      }
      prev = kNoPrevious;
      ++p;
      continue;
    }
    MarkSetMember(set, c & kMask);
    prev = c;
  }
}

// Narrow input into a wchar_t destination: one multibyte character, read
// byte by byte until mbtowc accepts it; '?' when it never does.
[[gnu::always_inline]] inline wchar_t MultibyteToWide(ScanState<char> &s, int c) {
  char buf[7] = {};
  buf[0] = static_cast<char>(c);
  wchar_t wc = L'?';
  if (c < 0x80) {
    if (mbtowc(&wc, buf, sizeof buf) < 1) wc = L'?';
    return wc;
  }
  const int maxLen = static_cast<int>(MB_CUR_MAX);
  for (int k = 1;; ++k) {
    if (k > 5 || k >= maxLen) return L'?';
    buf[k] = static_cast<char>(s.Get());  // end of input enters as 0xFF
    buf[k + 1] = 0;
    if (mbtowc(&wc, buf, sizeof buf) >= 1) return wc;
  }
}

enum class StoreResult { kStored, kDropped, kFull };

// Stores one accepted character c into the destination.
template <typename Char>
[[gnu::always_inline]] inline StoreResult StoreTextChar(ScanState<Char> &s, int c) {
  ScanDirective &d = s.d;
  if constexpr (sizeof(Char) == 1) {
    if (d.roomLeft == 0) return StoreResult::kFull;
    if (d.charKind == 1) {
      wchar_t *dest = static_cast<wchar_t *>(d.destination);
      *dest = MultibyteToWide(s, c);
      d.destination = dest + 1;
    } else {
      char *dest = static_cast<char *>(d.destination);
      *dest = static_cast<char>(c);
      d.destination = dest + 1;
    }
    --d.roomLeft;
    return StoreResult::kStored;
  } else {
    if (d.roomLeft == 0) return StoreResult::kFull;
    if (d.charKind == 1) {
      wchar_t *dest = static_cast<wchar_t *>(d.destination);
      *dest = static_cast<wchar_t>(c);
      d.destination = dest + 1;
      --d.roomLeft;
      return StoreResult::kStored;
    }
    // A char destination gets the unit's multibyte form; roomLeft counts bytes.
    char buf[17] = {};
    const int r = wctomb(buf, static_cast<wchar_t>(c));
    if (r < 1 || r > 17) return StoreResult::kDropped;
    const size_t n = static_cast<size_t>(r);
    if (n > d.roomLeft) return StoreResult::kFull;
    if (memcpy_s(d.destination, d.roomLeft, buf, n) != ESUCCESS) return StoreResult::kFull;
    d.destination = static_cast<char *>(d.destination) + n;
    d.roomLeft -= n;
    return StoreResult::kStored;
  }
}

template <typename Char>
[[gnu::always_inline]] inline bool AcceptTextChar(const ScanState<Char> &s, int c, const uint8_t *set, bool negated) {
  switch (s.d.conversion) {
    case 'c':
      return true;
    case 's':
      return !IsAsciiSpace(static_cast<uint32_t>(c));
    default: {
      const uint32_t u = static_cast<uint32_t>(c);
      if (sizeof(Char) > 1 && u > 0xFFFF) return false;
      return IsSetMember(set, u) != negated;
    }
  }
}

// The set bitmap of this directive: on the stack for narrow scans, one heap
// block per wide scan.  Null when that block cannot be had.
template <typename Char>
[[gnu::always_inline]] inline uint8_t *ScanSetBitmap(ScanState<Char> &s) {
  if constexpr (sizeof(Char) == 1) {
    memset(s.narrowSet, 0, kNarrowSetBytes);
    return s.narrowSet;
  } else {
    if (s.wideSet == nullptr) {
      s.wideSet = static_cast<uint8_t *>(ScanAlloc(kWideSetBytes));
      if (s.wideSet == nullptr) return nullptr;
    }
    memset(s.wideSet, 0, kWideSetBytes);
    return s.wideSet;
  }
}

template <typename Char>
[[gnu::always_inline]] inline Outcome ScanText(ScanState<Char> &s) {
  ScanDirective &d = s.d;
  s.PushBack(d.lastChar);
  void *start = nullptr;
  if (!d.noAssign) {
    start = va_arg(*s.args, void *);
    d.destination = start;
    if (start == nullptr) return Outcome::kNullDestination;
    const unsigned size = va_arg(*s.args, unsigned);
    const size_t limit = d.charKind == 1 ? size_t{WIDE_SIZE_LIMIT} : size_t{SIZE_LIMIT};
    if (size == 0 || size > limit) return Outcome::kMatchFailure;
    d.roomLeft = d.conversion == 'c' ? size : size - 1;
  }

  uint8_t *set = nullptr;
  bool negated = false;
  if (d.conversion == '{') {
    set = ScanSetBitmap(s);
    if (set == nullptr) return Outcome::kMatchFailure;
    if (Unit(*s.conversionAt) != '[') return Outcome::kMatchFailure;
    const Char *close = ParseScanSet(s.conversionAt, set, &negated);
    if (close == nullptr) {
      if (!d.noAssign) ClearFirst(start, d.charKind);
      return Outcome::kMatchFailure;
    }
    s.conversionAt = close;
  }

  bool acceptedNothing = true;
  for (;;) {
    if (d.widthGiven) {
      if (d.widthLeft < 1) break;
      --d.widthLeft;
    }
    const int c = s.Get();
    if (c == -1) {
      s.PushBack(c);
      break;
    }
    if (!AcceptTextChar(s, c, set, negated)) {
      s.PushBack(c);
      break;
    }
    if (d.noAssign) {
      acceptedNothing = false;
      continue;
    }
    if (StoreTextChar(s, c) == StoreResult::kFull) {
      ClearFirst(start, d.charKind);
      return Outcome::kMatchFailure;
    }
  }

  if (d.noAssign) return acceptedNothing ? Outcome::kMatchFailure : Outcome::kSkipped;
  if (d.destination == start) return Outcome::kMatchFailure;
  if (d.conversion != 'c') ClearFirst(d.destination, d.charKind);  // the terminator
  ++s.assignedCount;
  return Outcome::kStored;
}

}  // namespace vel
