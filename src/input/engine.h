// The scan engine, one template for char and wchar_t: walks the format,
// matches white space and literal text, decodes each directive and runs its
// conversion.  Result: values stored, -1 when the input ended before anything
// was stored or completed, -2 for a format error or a null destination.
#pragma once

#include "input/char_class.h"
#include "input/directive.h"
#include "input/float_text.h"
#include "input/integer.h"
#include "input/scan_state.h"
#include "input/text.h"

#include <cstdarg>

namespace vel {

// The digit loop of one base and target width, with or without a width.
template <NumberBase kBase, int kIndex, bool kWidth, typename Input>
[[gnu::always_inline]] inline void DigitLoop(Input &in, ScanDirective *d) {
  bool any = false;
  for (;;) {
    if (kWidth && d->widthLeft < 1) break;
    ReadChar(in, d);
    if (!VelDecodeNumber<kBase, kIndex>(d)) {
      PushBackChar(in, d, d->lastChar);
      break;
    }
    if (kWidth) --d->widthLeft;
    any = true;
  }
  if (any) d->digitsSeen = 1;
}

template <NumberBase kBase, typename Input>
[[gnu::always_inline]] inline void DigitsOfBase(Input &in, ScanDirective *d) {
  if (d->target64) {
    d->widthGiven ? DigitLoop<kBase, 1, true>(in, d) : DigitLoop<kBase, 1, false>(in, d);
  } else {
    d->widthGiven ? DigitLoop<kBase, 0, true>(in, d) : DigitLoop<kBase, 0, false>(in, d);
  }
}

// VelInputNumberDigital: digits under the width, then the finishing routine.
template <typename Char, typename Input>
[[gnu::always_inline]] inline void VelInputNumberDigital(Input &in, ScanDirective *d) {
  switch (d->conversion) {
    case 'x':
    case 'p':
      DigitsOfBase<NumberBase::kHex>(in, d);
      break;
    case 'o':
      DigitsOfBase<NumberBase::kOctal>(in, d);
      break;
    default:
      DigitsOfBase<NumberBase::kDecimal>(in, d);
      break;
  }
  CallByTarget(velFinishNumber, d);
}

// Sign, prefix and digits of an integer field.  False for a matching
// failure (no digit).
template <typename Char, typename Input>
[[gnu::always_inline]] inline bool ReadIntegerField(Input &in, ScanDirective *d) {
  PushBackChar(in, d, d->lastChar);
  const int first = d->lastChar;
  if (first == '+' || first == '-') {
    if (first == '-') d->signNegative = 1;
    if (d->widthGiven) --d->widthLeft;
    ReadChar(in, d);
    PushBackChar(in, d, ReadChar(in, d));
  }

  if (d->conversionAsWritten == 'i') d->conversion = 'd';
  if (d->lastChar == '0' && (d->conversionAsWritten == 'x' || d->conversionAsWritten == 'i')) {
    if (!(d->widthGiven && d->widthLeft < 1)) {
      if (d->widthGiven) --d->widthLeft;
      ReadChar(in, d);
      if (d->widthGiven && d->widthLeft < 1) return true;  // the field is just "0"
      const int c = ReadChar(in, d);
      if (c == 'x' || c == 'X') {
        d->conversion = 'x';
        if (d->widthGiven) --d->widthLeft;
      } else {
        if (d->conversionAsWritten == 'i') d->conversion = 'o';
        PushBackChar(in, d, c);
        d->digitsSeen = 1;
      }
    }
  }
  VelInputNumberDigital<Char>(in, d);
  return d->digitsSeen != 0;
}

// The one integer store: the value, already reduced to the target's width by
// the finishing routine, through the unsigned form of the object's type
// (which may access the signed object too).
[[gnu::always_inline]] inline void StoreInteger(void *dest, StoreType type, uint64_t v) {
  switch (type) {
    case kStoreChar:
      *static_cast<unsigned char *>(dest) = static_cast<unsigned char>(v);
      break;
    case kStoreShort:
      *static_cast<unsigned short *>(dest) = static_cast<unsigned short>(v);
      break;
    case kStoreInt:
      *static_cast<unsigned *>(dest) = static_cast<unsigned>(v);
      break;
    case kStoreLong:
      *static_cast<unsigned long *>(dest) = v;
      break;
    case kStoreLongLong:
      *static_cast<unsigned long long *>(dest) = v;
      break;
    case kStorePointer:
      *static_cast<void **>(dest) = reinterpret_cast<void *>(static_cast<uintptr_t>(v));
      break;
  }
}

// int, short or char by sizeClass (1, 0, below 0).
constexpr StoreType NarrowStoreType(int sizeClass) {
  return sizeClass >= 1 ? kStoreInt : sizeClass == 0 ? kStoreShort : kStoreChar;
}

// Sign, prefix, digits, finishing and store of the integer conversions.
template <typename Char, typename Input>
[[gnu::always_inline]] inline Outcome ScanInteger(ScanState<Char, Input> &s) {
  ScanDirective &d = s.d;
  const bool matched = ReadIntegerField<Char>(s.in, &d);
  if (!matched) return Outcome::kMatchFailure;
  if (d.noAssign) return Outcome::kSkipped;
  void *dest = va_arg(*s.args, void *);
  d.destination = dest;
  if (dest == nullptr) return Outcome::kNullDestination;
  if (d.target64) {
    StoreInteger(dest, d.type64, d.accum64);
  } else {
    StoreInteger(dest, NarrowStoreType(d.sizeClass), d.accum);
  }
  return Outcome::kStored;
}

// %n: the characters consumed so far; never counted as an assignment.  The
// size letters alone decide the object (%I64n stores an int).
template <typename Char, typename Input>
[[gnu::always_inline]] inline Outcome ScanCount(ScanState<Char, Input> &s) {
  ScanDirective &d = s.d;
  if (d.noAssign) return Outcome::kSkipped;
  d.destination = va_arg(*s.args, void *);
  if (d.destination == nullptr) return Outcome::kNullDestination;
  const uint32_t count = static_cast<uint32_t>(d.readCount);
  StoreInteger(d.destination, d.sizeClass >= 2 ? d.type64 : NarrowStoreType(d.sizeClass), count);
  return Outcome::kSkipped;
}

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
          const SetTaken t = TakeWidthSet(reinterpret_cast<const char *>(at), pos, limit, width, s.args);
          pos = t.pos;
          last = t.last;
          if (t.end == BareSetEnd::kNullDestination) return leave(true, ScanEnd::kNullDestination);
          if (t.end == BareSetEnd::kMatchFailure) return leave(true, ScanEnd::kMatchFailure);
          ++assigned;
          ++completed;
          cursor = reinterpret_cast<const Char *>(t.close) + 1;
          continue;
        }
      }
      return leave(false, ScanEnd::kFormatEnd);
    }
    if constexpr (sizeof(Char) == 1) {
      if (conversion == '[') {  // no white space skipped before a set
        const char *close = nullptr;
        const BareSetEnd r = TakeBareSet(reinterpret_cast<const char *>(at), &pos, limit, 0, &last, s.args, &close);
        if (r == BareSetEnd::kNullDestination) return leave(true, ScanEnd::kNullDestination);
        if (r == BareSetEnd::kMatchFailure) return leave(true, ScanEnd::kMatchFailure);
        ++assigned;
        ++completed;
        cursor = reinterpret_cast<const Char *>(close) + 1;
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

// The counters live in the loop's locals and reach the state when it ends.
template <typename Char>
[[gnu::always_inline]] inline ScanEnd RunScan(ScanState<Char> &s, FloatText<Char> *ft, size_t *inlineWritten) {
  using Traits = ScanTraits<Char>;
  ScanDirective &d = s.d;
  int assigned = s.assignedCount;
  int completed = s.completedCount;
  const auto stop = [&](ScanEnd end) {
    s.assignedCount = assigned;
    s.completedCount = completed;
    return end;
  };
  // A string (a window that never refills) hands each stretch of common
  // elements to RunCommonElements.
  const bool common = s.in.source == nullptr;
  bool floatReady = false;
  for (;;) {
    if (common && Unit(*s.cursor) == '%' && IsCommonElement(s.cursor)) {
      CommonProgress<Char> p{s.in.pos, static_cast<size_t>(s.in.end - s.in.pos), d.readCount, d.lastChar,
                             assigned, completed, s.cursor, s.args};
      ScanEnd end;
      const bool ended = RunCommonElementsOutOfLine(p, &end);
      s.in.pos = p.readPos;
      d.readCount = p.readCount;
      d.lastChar = p.lastChar;
      assigned = p.assigned;
      completed = p.completed;
      s.cursor = p.cursor;
      if (ended) return stop(end);
    }
    const uint32_t f = Unit(*s.cursor);
    if (f == 0) return stop(ScanEnd::kFormatEnd);

    if (Traits::IsFormatSpace(f)) {
      int c;
      while (Traits::IsInputSpace(c = ReadChar(s.in, &d))) {
      }
      PushBackChar(s.in, &d, c);
      do {
        ++s.cursor;
      } while (Traits::IsFormatSpace(Unit(*s.cursor)));
      continue;
    }

    if (f != '%') {
      const int c = ReadChar(s.in, &d);
      if (!Traits::Matches(c, f)) {
        PushBackChar(s.in, &d, c);
        return stop(ScanEnd::kMatchFailure);
      }
      ++s.cursor;
      continue;
    }

    ResetScanDirective(&d);
    const Char *at = s.cursor;
    if (VelDecodeScanFlag(&at, &d) != 0) return stop(ScanEnd::kFormatError);
    s.conversionAt = at;
    if (d.widthGiven && d.widthLeft < 1) return stop(ScanEnd::kMatchFailure);

    const uint32_t written = Unit(*at);
    if (d.charKind == 0) d.charKind = (written == 'C' || written == 'S') ? 1 : -1;
    d.conversion = d.conversionAsWritten = static_cast<int>(written | 0x20);

    Outcome outcome;
    if (d.conversion == 'n') {
      outcome = ScanCount(s);
    } else {
      if (written == 'c' || written == 'C' || written == '[' || written == '{') {
        if (ReadChar(s.in, &d) == -1) return stop(ScanEnd::kMatchFailure);
      } else {
        int c;
        while (Traits::IsInputSpace(c = ReadChar(s.in, &d))) {
        }
        if (c == -1) return stop(ScanEnd::kMatchFailure);
      }
      switch (d.conversion) {
        case 'p':
          d.sizeClass = 1;
          d.target64 = 1;
          d.type64 = kStorePointer;
          [[fallthrough]];
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
          outcome = ScanInteger(s);
          break;
        case 'e':
        case 'f':
        case 'g':
          if (!floatReady) {  // set up at the first float, never for a scan without one
            InitFloatText(ft);
            floatReady = true;
          }
          outcome = ScanFloat(s, ft);
          if (ft->heapText == nullptr) {
            const size_t textChars = ft->used < kInlineFloatChars ? ft->used + 1 : kInlineFloatChars;
            if (textChars > *inlineWritten) *inlineWritten = textChars;
          }
          break;
        case 'c':
          if (!d.widthGiven) {
            d.widthLeft = 1;
            d.widthGiven = 1;
          }
          [[fallthrough]];
        case 's':
        case '{':
          outcome = ScanText(s);
          break;
        default:
          // No conversion: the character must match itself.  A directive cut
          // off by the end of the format has NUL here, which matches nothing.
          if (written == 0 || !Traits::Matches(d.lastChar, written)) {
            PushBackChar(s.in, &d, d.lastChar);
            return stop(ScanEnd::kFormatError);
          }
          s.cursor = at + 1;
          continue;
      }
    }

    switch (outcome) {
      case Outcome::kStored:
        ++assigned;
        [[fallthrough]];
      case Outcome::kSkipped:
        s.cursor = s.conversionAt + 1;
        ++completed;
        break;
      case Outcome::kMatchFailure:
        return stop(ScanEnd::kMatchFailure);
      case Outcome::kNullDestination:
        return stop(ScanEnd::kNullDestination);
    }
  }
}

// The engine from a given point: the format position, counters and
// argument list in `from` (a fresh scan, or where the common elements of a
// string scan stopped).  source: null for a string scan from the entry
// points, whose text is from.readPos and from.unreadBytes; else the
// caller's record, read and handed back as its mode says.  args: the
// caller's list, consumed in place.  One instance per character type.
template <typename Char>
[[gnu::noinline]] int RunFrom(ScanSource *source, const CommonProgress<Char> &from) {
  // The conversions are inlined into this one function, so the scan's state
  // stays in its locals.  Only lastChar and readCount of the record live
  // across directives; each directive resets the rest before use.
  ScanState<Char> s;
  Char stage;
  const bool string = source == nullptr || (source->modeBits & SOURCE_STRING) != 0;
  if (string) {
    s.in.OpenString(from.readPos, from.unreadBytes);
  } else {
    source->readPos = nullptr;  // the engine's own while the scan runs
    s.in.OpenSource(source, &stage);
  }
  const char *const start = s.in.pos;
  s.d.lastChar = from.lastChar;
  s.d.readCount = from.readCount;
  s.args = from.args;
  s.cursor = from.cursor;
  s.conversionAt = from.cursor;
  s.assignedCount = from.assigned;
  s.completedCount = from.completed;
  s.wideSet = nullptr;
  FloatText<Char> ft;
  ft.heapText = nullptr;
  size_t inlineWritten = 0;

  const ScanEnd end = RunScan(s, &ft, &inlineWritten);

  if (sizeof(Char) > 1 && s.wideSet != nullptr) free(s.wideSet);
  VelReleaseFloatText(&ft, inlineWritten);
  if (source != nullptr) {
    if (string) {
      const size_t used = static_cast<size_t>(s.in.pos - start);
      source->readPos = s.in.pos;
      source->unreadBytes -= used;
    } else {
      s.in.Release();
    }
  }
  return ScanResult(end, s.d.lastChar, s.assignedCount, s.completedCount);
}

// A string scan from the entry points whose format starts with a common
// element: those first, in a small frame; the engine only from the first
// element they leave.
template <typename Char>
[[gnu::noinline]] int ScanCommonFirst(const Char *input, size_t bytes, const Char *format, va_list *args) {
  CommonProgress<Char> p{reinterpret_cast<const char *>(input), bytes, 0, 0, 0, 0, format, args};
  ScanEnd end;
  if (RunCommonElements(p, &end)) return ScanResult(end, p.lastChar, p.assigned, p.completed);
  return RunFrom<Char>(nullptr, p);
}

template <typename Char>
[[gnu::always_inline]] inline int ScanStringOf(const Char *input, size_t bytes, const Char *format,
                                               va_list *args) {
  if (MayBeCommonElement(format)) return ScanCommonFirst(input, bytes, format, args);
  return RunFrom<Char>(nullptr, CommonProgress<Char>{reinterpret_cast<const char *>(input), bytes, 0, 0, 0, 0,
                                                     format, args});
}

template <typename Char>
int VelInput(ScanSource *source, const Char *format, va_list *args) {
  return RunFrom<Char>(source, CommonProgress<Char>{source->readPos, source->unreadBytes, 0, 0, 0, 0, format, args});
}

}  // namespace vel
