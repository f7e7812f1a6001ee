// %c, %s and %[: sized destinations of char or wchar_t.  Text that does not
// fit fails the conversion and leaves an empty string behind.
#pragma once

#include "core/multibyte.h"
#include "core/short_copy.h"
#include "input/alloc.h"
#include "input/char_class.h"
#include "input/scan_state.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

namespace vel {

// One zero element: a byte for char, a unit for wchar_t.
inline void ClearFirst(void *start, int8_t charKind) {
  if (charKind == 1) {
    *static_cast<wchar_t *>(start) = 0;
  } else {
    *static_cast<char *>(start) = 0;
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
  const auto convert = [&]() { return DecodeMultibyte(&wc, buf, sizeof buf, state) != 0; };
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

// True when wcrtomb gives every unit 1 to 0x7F as that one byte and keeps
// no shift state: the C library's C and UTF-8 charsets.
inline bool AsciiConvertsToItself() {
  const char *const codeset = nl_langinfo(CODESET);
  return strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

// Stores one accepted character c into the destination.
// `state` is the field's conversion state (multibyte input into wchar_t, or
// wide input into char); `asciiSelf` says AsciiConvertsToItself for a wide
// unit into char, which then needs no wcrtomb for units 1 to 0x7F.
template <typename Char, typename Input>
[[gnu::always_inline]] inline StoreResult StoreTextChar(Input &in, ScanDirective &d, int c, mbstate_t *state,
                                                        bool asciiSelf) {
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
    if (asciiSelf && static_cast<uint32_t>(c) - 1 < 0x7F) {
      char *dest = static_cast<char *>(d.destination);
      *dest = static_cast<char>(c);
      d.destination = dest + 1;
      --d.roomLeft;
      return StoreResult::kStored;
    }
    char buf[kMultibyteMax] = {};
    const size_t n = EncodeMultibyte(buf, static_cast<wchar_t>(c), state);
    if (n == 0) {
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
[[gnu::always_inline]] inline bool AcceptTextChar(int conversion, int c, const ScanSet *set) {
  switch (conversion) {
    case 'c':
      return true;
    case 's':
      return !IsAsciiSpace(static_cast<uint32_t>(c));
    default:
      return InScanSet<Char>(set, static_cast<uint32_t>(c));
  }
}

// How a run of set members ended: `matched` members counted, `used` units
// consumed, and whether they did not fit.
struct SetRunEnd {
  size_t matched;
  size_t used;
  bool overflow;
};

// The members at the front of the `limit` units at p, for a field whose
// units are stored unchanged into dest (null when nothing is stored) with
// room for `room` units: counted up to room + 1 (count(cap) gives the
// members among the first cap units), copied in one piece and terminated.
// One member more than fits is consumed and fails the field: what fitted
// stays stored and the first unit is cleared.
template <typename Char, typename Count>
[[gnu::always_inline]] inline SetRunEnd TakeRun(const char *p, size_t limit, Char *dest, size_t room, Count count) {
  constexpr size_t kUnit = sizeof(Char);
  const size_t cap = dest == nullptr || room >= limit ? limit : room + 1;
  const size_t k = count(cap);
  if (dest == nullptr) return {k, k, false};
  const bool overflow = k > room;
  const size_t stored = overflow ? room : k;
  if (stored * kUnit > kShortCopyMax) {
    memmove(dest, p, stored * kUnit);
  } else if (stored != 0) {
    CopyShort(dest, p, stored * kUnit);
  }
  if (overflow) {
    dest[0] = 0;
    return {k, room + 1, true};
  }
  if (k != 0) dest[k] = 0;
  return {k, k, false};
}

template <typename Char>
[[gnu::always_inline]] inline SetRunEnd TakeSetRun(const ScanSet *set, const char *p, size_t limit, Char *dest,
                                                   size_t room) {
  return TakeRun<Char>(p, limit, dest, room, [set, p](size_t cap) { return ScanSetRun<Char>(set, p, cap); });
}

// The unit i of a string, -1 for a wide 0xFFFFFFFF (the end).
template <typename Char>
[[gnu::always_inline]] inline int StringUnitAt(const char *p, size_t i) {
  Char c;
  memcpy(&c, p + i * sizeof(Char), sizeof(Char));
  return static_cast<int>(Unit(c));
}

// A %[ field of a string scan (a window that never refills) whose units are stored as they are read (or not
// at all): TakeSetRun, with the reads, the counter, lastChar and the
// destination left as the reading loop leaves them.
template <typename Char, typename Input>
[[gnu::always_inline]] inline Outcome ReadSetRun(Input &in, ScanDirective &d, void *start, const ScanSet *set) {
  constexpr size_t kUnit = sizeof(Char);
  const char *const p = in.pos;
  const size_t avail = static_cast<size_t>(in.end - p) / kUnit;
  // The loop tests the width before each read, so a field cut by its width
  // reads nothing after it.
  const size_t width = d.widthGiven ? static_cast<size_t>(d.widthLeft) : SIZE_MAX;
  const bool widthEnds = width <= avail;
  const size_t limit = widthEnds ? width : avail;
  Char *const dest = d.noAssign ? nullptr : static_cast<Char *>(start);
  const SetRunEnd run = TakeSetRun<Char>(set, p, limit, dest, d.roomLeft);

  bool readPast = true;  // a read after the last one used, given back
  int last;
  if (run.overflow) {
    readPast = false;
    last = StringUnitAt<Char>(p, run.used - 1);
  } else if (run.matched < limit) {
    last = StringUnitAt<Char>(p, run.matched);
  } else if (widthEnds) {
    readPast = false;
    last = StringUnitAt<Char>(p, run.matched - 1);
  } else {
    last = -1;
  }
  in.pos = p + run.used * kUnit;
  StepCount(&d.readCount, static_cast<unsigned>(run.used));
  d.lastChar = last;
  if (d.widthGiven) d.widthLeft -= static_cast<int>(run.used + (readPast ? 1 : 0));

  if (run.overflow || run.matched == 0) return Outcome::kMatchFailure;
  if (d.noAssign) return Outcome::kSkipped;
  d.destination = dest + run.matched;
  d.roomLeft -= run.matched;
  return Outcome::kStored;
}

// A narrow set parsed and its run taken (TakeSetRun into dest with room
// for `room` bytes), out of line with the set's table: the element loop
// that calls it keeps no array of its own (in hardened builds, no canary).
// close: null when the format does not close the set.
struct SetTaken2 {
  size_t matched;
  const char *close;
};

[[gnu::noinline]] inline SetTaken2 ParseAndTakeSet(const char *at, const char *p, size_t n, char *dest, size_t room) {
  ScanSet set;
  const char *const close = ParseScanSet(at, &set, nullptr);
  if (close == nullptr) return {0, nullptr};
  return {TakeSetRun<char>(&set, p, n, dest, room).matched, close};
}

// A %[ of a narrow string scan with no size letter, '*' or flag (units
// stored unchanged, no heap bitmap), run on a position of its own, `at` on
// the '[' and `width` its width (0 for none): it reads, takes its
// arguments, stores and fails as ScanText does, moves *pos past
// the units it used, sets *last to the last unit read and *close to the
// set's ']'.
enum class BareSetEnd { kStored, kMatchFailure, kNullDestination };

[[gnu::always_inline]] inline BareSetEnd TakeBareSet(const char *at, const char **pos, const char *limit,
                                                     unsigned width, int *last, va_list *args,
                                                     const char **close) {
  const char *const p = *pos;
  const size_t avail = static_cast<size_t>(limit - p);
  if (avail == 0) {  // the input ended
    *last = -1;
    return BareSetEnd::kMatchFailure;
  }
  *last = static_cast<unsigned char>(*p);
  char *const start = static_cast<char *>(va_arg(*args, void *));
  if (start == nullptr) return BareSetEnd::kNullDestination;
  const unsigned size = va_arg(*args, unsigned);
  if (size == 0 || size > SIZE_LIMIT) return BareSetEnd::kMatchFailure;
  // A field cut by its width reads nothing after it.
  const bool widthEnds = width != 0 && width <= avail;
  const size_t n = widthEnds ? width : avail;
  SetRunEnd run;
  // (Each byte is read only when the one before is no terminator.)
  if (at[1] == '^' && at[2] != 0 && at[2] != ']' && at[3] == ']') {
    const unsigned char excluded = static_cast<unsigned char>(at[2]);
    // Every byte but one, as in "%[^=]": no table to fill.
    *close = at + 3;
    run = TakeRun<char>(p, n, start, size - 1, [p, excluded](size_t cap) {
      const void *const hit = memchr(p, excluded, cap);
      return hit == nullptr ? cap : static_cast<size_t>(static_cast<const char *>(hit) - p);
    });
  } else if (at[1] != 0 && at[1] != '^' && at[1] != ']' && at[2] == '-' && at[3] != 0 && at[3] != ']' &&
             at[4] == ']' && static_cast<unsigned char>(at[1]) <= static_cast<unsigned char>(at[3])) {
    // One range, as in "%[a-z]": a subtraction and a compare per byte, the
    // bound tested once for four bytes while four remain.
    const unsigned first = static_cast<unsigned char>(at[1]);
    const unsigned span = static_cast<unsigned char>(at[3]) - first;
    *close = at + 4;
    run = TakeRun<char>(p, n, start, size - 1, [p, first, span](size_t cap) {
      const auto in = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(p[k])) - first <= span; };
      size_t k = 0;
      for (; k + 4 <= cap; k += 4) {
        if (!in(k)) return k;
        if (!in(k + 1)) return k + 1;
        if (!in(k + 2)) return k + 2;
        if (!in(k + 3)) return k + 3;
      }
      while (k < cap && in(k)) ++k;
      return k;
    });
  } else {
    const SetTaken2 t = ParseAndTakeSet(at, p, n, start, size - 1);
    *close = t.close;
    if (t.close == nullptr) {  // a set the format does not close
      start[0] = 0;
      return BareSetEnd::kMatchFailure;
    }
    const bool overflow = t.matched > size - 1;
    run = {t.matched, overflow ? size_t{size} : t.matched, overflow};
  }
  if (run.overflow) {
    *last = static_cast<unsigned char>(p[run.used - 1]);
  } else if (run.matched < n) {
    *last = static_cast<unsigned char>(p[run.matched]);
  } else {
    *last = widthEnds ? static_cast<unsigned char>(p[run.matched - 1]) : -1;
  }
  *pos = p + run.used;
  return run.overflow || run.matched == 0 ? BareSetEnd::kMatchFailure : BareSetEnd::kStored;
}

// TakeBareSet (width 0 for none), its results by value in two words (a
// larger record would come back through memory, whose address would cost
// the caller a canary in hardened builds): the position, and the set's end
// (as an offset from `at`), the last unit read plus one and the outcome.
struct SetTaken {
  const char *pos;
  uint64_t packed;

  const char *Close(const char *at) const { return at + (packed >> 12); }
  int Last() const { return static_cast<int>((packed >> 2) & 0x3FF) - 1; }
  BareSetEnd End() const { return static_cast<BareSetEnd>(packed & 3); }
};
static_assert(sizeof(SetTaken) == 16);

[[gnu::noinline]] inline SetTaken TakeWidthSet(const char *at, const char *pos, const char *limit, unsigned width,
                                               va_list *args) {
  const char *close = at;
  int last = 0;
  const BareSetEnd end = TakeBareSet(at, &pos, limit, width, &last, args, &close);
  if (close == nullptr) close = at;
  return {pos, static_cast<uint64_t>(close - at) << 12 | static_cast<uint64_t>(last + 1) << 2 |
                   static_cast<uint64_t>(end)};
}

// The reading loop and the end of a text field.
template <typename Char, int kConversion, typename Input>
[[gnu::always_inline]] inline Outcome ReadTextField(Input &in, ScanDirective &d, void *start,
                                                    const ScanSet *set) {
  bool acceptedNothing = true;
  mbstate_t state{};  // owned by this field, never the C library's hidden one
  const bool asciiSelf = sizeof(Char) > 1 && d.charKind != 1 && !d.noAssign && AsciiConvertsToItself();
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
    if (!AcceptTextChar<Char>(kConversion, c, set)) {
      PushBackChar(in, &d, c);
      break;
    }
    if (d.noAssign) {
      acceptedNothing = false;
      continue;
    }
    if (StoreTextChar<Char>(in, d, c, &state, asciiSelf) == StoreResult::kFull) {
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

  ScanSet set;
  if (d.conversion == '{') {
    if (Unit(*s.conversionAt) != '[') return Outcome::kMatchFailure;
    const Char *close = ParseScanSet(s.conversionAt, &set, sizeof(Char) == 1 ? nullptr : s.wideSet);
    // The scan keeps a block the set took (it frees it at the end); passing
    // the slot by value keeps the scan's state out of memory.
    if (sizeof(Char) > 1) s.wideSet = set.block;
    if (close == nullptr) {
      // A bitmap that cannot be had leaves the destination as it is.
      if (!d.noAssign && !set.allocFailed) ClearFirst(start, d.charKind);
      return Outcome::kMatchFailure;
    }
    s.conversionAt = close;
    // Units stored unchanged: a char destination of the narrow engine, a
    // wchar_t one of the wide engine.
    if (s.in.source == nullptr && (d.noAssign || (sizeof(Char) == 1) == (d.charKind != 1))) {
      return ReadSetRun<Char>(s.in, d, start, &set);
    }
  }

  // One loop per conversion: the acceptance test is decided outside it.
  Outcome outcome;
  switch (d.conversion) {
    case 'c':
      outcome = ReadTextField<Char, 'c'>(s.in, d, start, &set);
      break;
    case 's':
      outcome = ReadTextField<Char, 's'>(s.in, d, start, &set);
      break;
    default:
      outcome = ReadTextField<Char, '{'>(s.in, d, start, &set);
      break;
  }
  return outcome;
}

}  // namespace vel
