// The common elements of a string scan: white space, literal text and the
// bare %d %u %x %X, %s (%ls wide) and the narrow %[, on a position held in
// a register and with no directive record, and the result rule both they
// and the engine end with.
#pragma once

#include "input/char_class.h"
#include "input/directive.h"
#include "input/integer.h"
#include "input/scan_state.h"
#include "input/text.h"

#include <cstdarg>

namespace vel {

enum class ScanEnd { kFormatEnd, kMatchFailure, kFormatError, kNullDestination };

// Where a scan stands between format elements: all the common elements
// need, and all the general loop takes over from them.
template <typename Char>
struct CommonProgress {
  const char *readPos;
  size_t unreadBytes;
  int readCount;
  int lastChar;
  int assigned;
  int completed;
  const Char *cursor;
  va_list *args;
};

// The scan's result from how it ended.
inline int ScanResult(ScanEnd end, int lastChar, int assigned, int completed) {
  if (lastChar == -1) {
    if (assigned != 0) return assigned;
    return completed == 0 ? -1 : 0;
  }
  if (end == ScanEnd::kFormatError || end == ScanEnd::kNullDestination) return -2;
  return assigned;
}

// The conversion of a directive the common elements take, with `at` just
// behind the '%' and moved to the conversion character: d, u, x, X, s
// (written "ls" in the wide engine: its bare %s converts to multibyte) or,
// in the narrow engine, the '[' of a set.  0 for every other directive.
template <typename Char>
[[gnu::always_inline]] inline uint32_t CommonConversion(const Char **at) {
  uint32_t c = Unit(**at);
  if constexpr (sizeof(Char) > 1) {
    if (c == 'l' && Unit((*at)[1]) == 's') {
      ++*at;
      return 's';
    }
    if (c == 's') return 0;
  }
  if constexpr (sizeof(Char) == 1) {
    if (c == '[') return c;  // (wide sets may need the scan's heap bitmap)
  }
  return c == 'd' || c == 'u' || (c | 0x20) == 'x' || c == 's' ? c : 0;
}

// A narrow set's width of one to four digits, `at` behind the '%' and moved
// to the '[' (false for anything else): "%31[^=]" and the like.
template <typename Char>
[[gnu::always_inline]] inline bool CommonSetWidth(const Char **at, unsigned *width) {
  if constexpr (sizeof(Char) > 1) {
    return false;
  } else {
    const Char *p = *at;
    if (Unit(*p) - '1' >= 9) return false;
    unsigned w = 0;
    for (int k = 0; k < 4 && Unit(*p) - '0' < 10; ++k, ++p) w = w * 10 + (Unit(*p) - '0');
    if (Unit(*p) != '[') return false;
    *at = p;
    *width = w;
    return true;
  }
}

// Whether the element at f is a common one (the format's end included).
template <typename Char>
[[gnu::always_inline]] inline bool IsCommonElement(const Char *f) {
  if (Unit(*f) != '%') return true;
  const Char *at = f + 1;
  unsigned width;
  return CommonConversion(&at) != 0 || CommonSetWidth(&at, &width);
}

// IsCommonElement, or a width that may be a set's: the entry's test, where
// the common elements give up at once on a directive they do not take.
template <typename Char>
[[gnu::always_inline]] inline bool MayBeCommonElement(const Char *f) {
  if (Unit(*f) != '%') return true;
  const Char *at = f + 1;
  return CommonConversion(&at) != 0 || (sizeof(Char) == 1 && Unit(*at) - '1' < 9);
}

// A string scan's common format elements -- white space, literal text and
// the bare conversions %d %u %x %X, %s (%ls in the wide engine) and the
// narrow %[ with or without a width -- run on a position held in a
// register, with no directive record: they read
// exactly what the general loop would and leave lastChar, readCount and the
// position as it would.  True when the scan ended (*end says how); false
// with s.cursor on an element the general loop must take.
template <typename Char>
[[gnu::always_inline]] inline bool RunCommonElements(CommonProgress<Char> &s, ScanEnd *end) {
  using Traits = ScanTraits<Char>;
  using Source = SourceTraits<Char>;
  constexpr size_t kUnit = sizeof(Char);
  const char *const begin = s.readPos;
  const char *const limit = begin + s.unreadBytes / kUnit * kUnit;
  const char *pos = begin;
  const Char *cursor = s.cursor;
  int last = s.lastChar;
  int assigned = s.assigned;
  int completed = s.completed;
  // The next unit, -1 at the end (the wide unit 0xFFFFFFFF included).
  const auto peek = [&]() __attribute__((always_inline)) { return pos == limit ? -1 : Source::Decode(pos); };
  const auto leave = [&](bool ended, ScanEnd how) __attribute__((always_inline)) {
    const size_t used = static_cast<size_t>(pos - begin);
    s.readPos = pos;
    s.unreadBytes -= used;
    StepCount(&s.readCount, static_cast<unsigned>(used / kUnit));
    s.lastChar = last;
    s.cursor = cursor;
    s.assigned = assigned;
    s.completed = completed;
    *end = how;
    return ended;
  };
  for (;;) {
    const uint32_t f = Unit(*cursor);
    if (f == 0) return leave(true, ScanEnd::kFormatEnd);

    if (Traits::IsFormatSpace(f)) {
      int c;
      while (Traits::IsInputSpace(c = peek())) pos += kUnit;
      last = c;
      do {
        ++cursor;
      } while (Traits::IsFormatSpace(Unit(*cursor)));
      continue;
    }

    if (f != '%') {
      last = peek();
      if (!Traits::Matches(last, f)) return leave(true, ScanEnd::kMatchFailure);
      pos += kUnit;
      ++cursor;
      continue;
    }

    const Char *at = cursor + 1;
    const uint32_t conversion = CommonConversion(&at);
    if (conversion == 0) {
      if constexpr (sizeof(Char) == 1) {
        unsigned width;
        if (CommonSetWidth(&at, &width)) {  // out of line: it would take the loop's registers
          const char *const open = reinterpret_cast<const char *>(at);
          const SetTaken t = TakeWidthSet(open, pos, limit, width, s.args);
          pos = t.pos;
          last = t.Last();
          if (t.End() == BareSetEnd::kNullDestination) return leave(true, ScanEnd::kNullDestination);
          if (t.End() == BareSetEnd::kMatchFailure) return leave(true, ScanEnd::kMatchFailure);
          ++assigned;
          ++completed;
          cursor = reinterpret_cast<const Char *>(t.Close(open)) + 1;
          continue;
        }
      }
      return leave(false, ScanEnd::kFormatEnd);
    }
    if constexpr (sizeof(Char) == 1) {
      if (conversion == '[') {  // no white space skipped before a set; out of line, as with a width
        const char *const open = reinterpret_cast<const char *>(at);
        const SetTaken t = TakeWidthSet(open, pos, limit, 0, s.args);
        pos = t.pos;
        last = t.Last();
        if (t.End() == BareSetEnd::kNullDestination) return leave(true, ScanEnd::kNullDestination);
        if (t.End() == BareSetEnd::kMatchFailure) return leave(true, ScanEnd::kMatchFailure);
        ++assigned;
        ++completed;
        cursor = reinterpret_cast<const Char *>(t.Close(open)) + 1;
        continue;
      }
    }
    const bool text = conversion == 's';

    int c;
    while (Traits::IsInputSpace(c = peek())) pos += kUnit;
    last = c;
    if (c == -1) return leave(true, ScanEnd::kMatchFailure);

    if (text) {
      Char *const start = static_cast<Char *>(va_arg(*s.args, void *));
      if (start == nullptr) return leave(true, ScanEnd::kNullDestination);
      const unsigned size = va_arg(*s.args, unsigned);
      const size_t sizeLimit = sizeof(Char) > 1 ? size_t{WIDE_SIZE_LIMIT} : size_t{SIZE_LIMIT};
      if (size == 0 || size > sizeLimit) return leave(true, ScanEnd::kMatchFailure);
      const size_t room = size - 1;
      Char *out = start;
      // c is neither the end nor white space here.
      do {
        pos += kUnit;
        if (static_cast<size_t>(out - start) == room) {
          // Does not fit: the characters stored stay, the first is cleared.
          *start = 0;
          last = c;
          return leave(true, ScanEnd::kMatchFailure);
        }
        *out++ = static_cast<Char>(c);
        c = peek();
      } while (c != -1 && !IsAsciiSpace(static_cast<uint32_t>(c)));
      *out = 0;
      last = c;
    } else {
      const bool negative = c == '-';
      if (c == '+' || c == '-') {
        pos += kUnit;
        c = peek();
      }
      uint64_t m = 0;
      bool over = false;
      bool digits = false;
      // The two digit runs are written out per base: one routine for both
      // (a template lambda) cost gcc's AArch64 code 40 to 80 instructions a
      // scan, a sixth to a quarter of "%d" and "%x".
      if (conversion != 'x' && conversion != 'X') {
        // No run of 19 digits passes 64 bits: those are taken without the test.
        const char *const first = pos;
        const char *const quick = static_cast<size_t>(limit - pos) > 19 * kUnit ? pos + 19 * kUnit : limit;
        while (pos != quick && IsNumberDigit<NumberBase::kDecimal>(c = Source::Decode(pos))) {
          m = m * 10 + (static_cast<uint32_t>(c) - '0');
          pos += kUnit;
        }
        if (pos == quick) {
          c = peek();
          while (IsNumberDigit<NumberBase::kDecimal>(c)) {
            m = DecimalAccumulate(m, c, &over);
            pos += kUnit;
            c = peek();
          }
        }
        digits = pos != first;
      } else {
        if (c == '0') {  // a "0x" prefix, or the digit 0
          pos += kUnit;
          c = peek();
          if (c == 'x' || c == 'X') {
            pos += kUnit;
            c = peek();
          } else {
            digits = true;
          }
        }
        // No run of 16 digits passes 64 bits: those are taken without the test.
        const char *const first = pos;
        const char *const quick = static_cast<size_t>(limit - pos) > 16 * kUnit ? pos + 16 * kUnit : limit;
        for (uint32_t v; pos != quick && (v = HexValueOf(c = Source::Decode(pos))) < 16; pos += kUnit) m = m * 16 + v;
        if (pos == quick) {
          c = peek();
          while (IsNumberDigit<NumberBase::kHex>(c)) {
            m = HexAccumulate(m, c, &over);
            pos += kUnit;
            c = peek();
          }
        }
        if (pos != first) digits = true;
      }
      last = c;
      if (!digits) return leave(true, ScanEnd::kMatchFailure);
      void *const dest = va_arg(*s.args, void *);
      if (dest == nullptr) return leave(true, ScanEnd::kNullDestination);
      *static_cast<unsigned *>(dest) = static_cast<unsigned>(FinishNarrowValue(m, negative, over, conversion == 'd', 1));
    }
    ++assigned;
    ++completed;
    cursor = at + 1;
  }
}

// Kept out of the general loop, whose registers it would otherwise take.
template <typename Char>
[[gnu::noinline]] bool RunCommonElementsOutOfLine(CommonProgress<Char> &p, ScanEnd *end) {
  return RunCommonElements(p, end);
}

}  // namespace vel
