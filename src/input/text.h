// %c, %s and %[: sized destinations of char or wchar_t.  Text that does not
// fit fails the conversion and leaves an empty string behind.
#pragma once

#include "input/alloc.h"
#include "input/char_class.h"
#include "input/scan_state.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace vel {

// Set bitmap sizes: 256 bits indexed by byte, 65536 bits by the low 16 bits.
inline constexpr size_t kNarrowSetBytes = 32;
inline constexpr size_t kWideSetBytes = 8192;

// One zero element: a byte for char, a unit for wchar_t.
inline void ClearFirst(void *start, int8_t charKind) {
  if (charKind == 1) {
    *static_cast<wchar_t *>(start) = 0;
  } else {
    *static_cast<char *>(start) = 0;
  }
}

// A set bitmap, bit (v AND 7) of byte (v >> 3) for the value v.  Bytes
// outside [lo, hi) read as zero: a cleared bitmap is an empty range, and a
// byte is zero-filled when a member first needs it, so clearing the 8192-byte
// wide bitmap for every %[ costs only what the previous set used.
struct ScanSet {
  uint8_t *bits;
  size_t lo;
  size_t hi;
};

inline void ClearScanSet(ScanSet *set) { set->lo = set->hi = 0; }

inline void MarkSetMember(ScanSet *set, uint32_t v) {
  const size_t k = v >> 3;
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
  set->bits[k] = static_cast<uint8_t>(set->bits[k] | (1u << (v & 7)));
}

inline bool IsSetMember(const ScanSet *set, uint32_t v) {
  const size_t k = v >> 3;
  return k >= set->lo && k < set->hi && ((set->bits[k] >> (v & 7)) & 1);
}

// Marks a <= v <= b: the two ends extend the written range, the values
// between are then inside it.
inline void MarkSetSpan(ScanSet *set, uint32_t a, uint32_t b) {
  MarkSetMember(set, a);
  MarkSetMember(set, b);
  const size_t ka = a >> 3;
  const size_t kb = b >> 3;
  const unsigned low = 0xFFu << (a & 7);
  const unsigned high = 0xFFu >> (7 - (b & 7));
  if (ka == kb) {
    set->bits[ka] = static_cast<uint8_t>(set->bits[ka] | (low & high));
    return;
  }
  set->bits[ka] = static_cast<uint8_t>(set->bits[ka] | low);
  for (size_t k = ka + 1; k < kb; ++k) set->bits[k] = 0xFF;
  set->bits[kb] = static_cast<uint8_t>(set->bits[kb] | high);
}

// Marks [p, n], the values taken modulo mask + 1 (a power of two).
inline void MarkSetRange(ScanSet *set, uint32_t p, uint32_t n, uint32_t mask) {
  if (n - p >= mask) {
    MarkSetSpan(set, 0, mask);
    return;
  }
  const uint32_t a = p & mask;
  const uint32_t b = n & mask;
  if (a <= b) {
    MarkSetSpan(set, a, b);
  } else {
    MarkSetSpan(set, a, mask);
    MarkSetSpan(set, 0, b);
  }
}

// Parses the set that starts at the '[' under conversionAt into `set`.
// Returns the closing ']' or null when the format ends first.
template <typename Char>
const Char *ParseScanSet(const Char *at, ScanSet *set, bool *negated) {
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
// byte by byte until mbrtowc accepts it; '?' when it never does.  Every try
// starts from the state the field had before this character (the buffer is
// converted from its first byte each time); only a success moves it on.
template <typename Input>
[[gnu::always_inline]] inline wchar_t MultibyteToWide(Input &in, ScanDirective *d, int c, mbstate_t *state) {
  char buf[7] = {};
  buf[0] = static_cast<char>(c);
  wchar_t wc = L'?';
  const auto convert = [&]() {
    mbstate_t attempt = *state;
    const size_t r = mbrtowc(&wc, buf, sizeof buf, &attempt);
    // 0 is the NUL character, (size_t)-1 and -2 no character.
    if (r == 0 || r > sizeof buf) return false;
    *state = attempt;
    return true;
  };
  if (c < 0x80) {
    if (!convert()) wc = L'?';
    return wc;
  }
  const int maxLen = static_cast<int>(MB_CUR_MAX);
  for (int k = 1;; ++k) {
    if (k > 5 || k >= maxLen) return L'?';
    const int next = ReadChar(in, d);
    // End of input enters as 0xFF; it is no character, so it is not counted.
    if (next == -1) PushBackChar(in, d, next);
    buf[k] = static_cast<char>(next);
    buf[k + 1] = 0;
    if (convert()) return wc;
  }
}

enum class StoreResult { kStored, kDropped, kFull };

// Stores one accepted character c into the destination.
// `state` is the field's conversion state (multibyte input into wchar_t, or
// wide input into char).
template <typename Char, typename Input>
[[gnu::always_inline]] inline StoreResult StoreTextChar(Input &in, ScanDirective &d, int c, mbstate_t *state) {
  if constexpr (sizeof(Char) == 1) {
    if (d.roomLeft == 0) return StoreResult::kFull;
    if (d.charKind == 1) {
      wchar_t *dest = static_cast<wchar_t *>(d.destination);
      *dest = MultibyteToWide(in, &d, c, state);
      d.destination = dest + 1;
    } else {
      char *dest = static_cast<char *>(d.destination);
      *dest = static_cast<char>(c);
      d.destination = dest + 1;
    }
    --d.roomLeft;
    return StoreResult::kStored;
  } else {
    (void)in;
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
    const size_t n = wcrtomb(buf, static_cast<wchar_t>(c), state);
    if (n == 0 || n > sizeof buf) {
      *state = mbstate_t{};  // undefined after a failure
      return StoreResult::kDropped;
    }
    if (n > d.roomLeft) return StoreResult::kFull;
    if (memcpy_s(d.destination, d.roomLeft, buf, n) != ESUCCESS) return StoreResult::kFull;
    d.destination = static_cast<char *>(d.destination) + n;
    d.roomLeft -= n;
    return StoreResult::kStored;
  }
}

template <typename Char>
[[gnu::always_inline]] inline bool AcceptTextChar(int conversion, int c, const ScanSet *set, bool negated) {
  switch (conversion) {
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
// block per wide scan.  False when that block cannot be had.
template <typename Char, typename Input>
[[gnu::always_inline]] inline bool ScanSetBitmap(ScanState<Char, Input> &s, ScanSet *set) {
  if constexpr (sizeof(Char) == 1) {
    // 32 bytes: cleared whole, so every byte lies inside the written range.
    memset(s.narrowSet, 0, kNarrowSetBytes);
    set->bits = s.narrowSet;
    set->lo = 0;
    set->hi = kNarrowSetBytes;
  } else {
    if (s.wideSet == nullptr) {
      s.wideSet = static_cast<uint8_t *>(ScanAlloc(kWideSetBytes));
      if (s.wideSet == nullptr) return false;
    }
    set->bits = s.wideSet;
    ClearScanSet(set);
  }
  return true;
}

// The reading loop and the end of a text field.
template <typename Char, int kConversion, typename Input>
[[gnu::always_inline]] inline Outcome ReadTextField(Input &in, ScanDirective &d, void *start,
                                                    const ScanSet *set, bool negated) {
  bool acceptedNothing = true;
  mbstate_t state{};  // owned by this field, never the C library's hidden one
  for (;;) {
    if (d.widthGiven) {
      if (d.widthLeft < 1) break;
      --d.widthLeft;
    }
    const int c = ReadChar(in, &d);
    if (c == -1) {
      PushBackChar(in, &d, c);
      break;
    }
    if (!AcceptTextChar<Char>(kConversion, c, set, negated)) {
      PushBackChar(in, &d, c);
      break;
    }
    if (d.noAssign) {
      acceptedNothing = false;
      continue;
    }
    if (StoreTextChar<Char>(in, d, c, &state) == StoreResult::kFull) {
      ClearFirst(start, d.charKind);
      return Outcome::kMatchFailure;
    }
  }

  if (d.noAssign) return acceptedNothing ? Outcome::kMatchFailure : Outcome::kSkipped;
  if (d.destination == start) return Outcome::kMatchFailure;
  if (kConversion != 'c') ClearFirst(d.destination, d.charKind);  // the terminator
  return Outcome::kStored;
}

template <typename Char, typename Input>
[[gnu::always_inline]] inline Outcome ScanText(ScanState<Char, Input> &s) {
  ScanDirective &d = s.d;
  PushBackChar(s.in, &d, d.lastChar);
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

  ScanSet set{};
  bool negated = false;
  if (d.conversion == '{') {
    if (!ScanSetBitmap(s, &set)) return Outcome::kMatchFailure;
    if (Unit(*s.conversionAt) != '[') return Outcome::kMatchFailure;
    const Char *close = ParseScanSet(s.conversionAt, &set, &negated);
    if (close == nullptr) {
      if (!d.noAssign) ClearFirst(start, d.charKind);
      return Outcome::kMatchFailure;
    }
    s.conversionAt = close;
  }

  // One loop per conversion: the acceptance test is decided outside it.
  Outcome outcome;
  switch (d.conversion) {
    case 'c':
      outcome = ReadTextField<Char, 'c'>(s.in, d, start, &set, negated);
      break;
    case 's':
      outcome = ReadTextField<Char, 's'>(s.in, d, start, &set, negated);
      break;
    default:
      outcome = ReadTextField<Char, '{'>(s.in, d, start, &set, negated);
      break;
  }
  return outcome;
}

}  // namespace vel
