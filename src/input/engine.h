// The scan engine, one template for char and wchar_t: walks the format,
// matches white space and literal text, decodes each directive and runs its
// conversion.  Result: values stored, -1 when the input ended before anything
// was stored or completed, -2 for a format error or a null destination.
//
// The conversions live in scan_integer.h, text.h and float_text.h; the
// common elements of a string scan, which the engine hands each stretch of
// them, in common_elements.h.
#pragma once

#include "input/common_elements.h"
#include "input/directive.h"
#include "input/float_text.h"
#include "input/scan_integer.h"
#include "input/scan_state.h"
#include "input/text.h"

#include <cstdarg>

namespace vel {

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
// The engine from where the common elements stopped, the progress passed
// in registers: the caller then takes no local's address (in hardened
// builds, needs no canary).
template <typename Char>
[[gnu::noinline]] int ResumeFrom(const char *readPos, size_t unreadBytes, int readCount, int lastChar, int assigned,
                                 int completed, const Char *cursor, va_list *args) {
  return RunFrom<Char>(nullptr, CommonProgress<Char>{readPos, unreadBytes, readCount, lastChar, assigned, completed,
                                                     cursor, args});
}

template <typename Char>
[[gnu::noinline]] int ScanCommonFirst(const Char *input, size_t bytes, const Char *format, va_list *args) {
  CommonProgress<Char> p{reinterpret_cast<const char *>(input), bytes, 0, 0, 0, 0, format, args};
  ScanEnd end;
  if (RunCommonElements(p, &end)) return ScanResult(end, p.lastChar, p.assigned, p.completed);
  return ResumeFrom(p.readPos, p.unreadBytes, p.readCount, p.lastChar, p.assigned, p.completed, p.cursor, p.args);
}

// A string scan from the entry points whose format starts elsewhere.  Its
// own function, so that the entry's test needs no frame (nor, in hardened
// builds, a canary) before either tail call.
template <typename Char>
[[gnu::noinline]] int ScanGeneralFirst(const Char *input, size_t bytes, const Char *format, va_list *args) {
  return RunFrom<Char>(nullptr, CommonProgress<Char>{reinterpret_cast<const char *>(input), bytes, 0, 0, 0, 0,
                                                     format, args});
}

template <typename Char>
[[gnu::always_inline]] inline int ScanStringOf(const Char *input, size_t bytes, const Char *format,
                                               va_list *args) {
  if (MayBeCommonElement(format)) return ScanCommonFirst(input, bytes, format, args);
  return ScanGeneralFirst(input, bytes, format, args);
}

template <typename Char>
int VelInput(ScanSource *source, const Char *format, va_list *args) {
  return RunFrom<Char>(source, CommonProgress<Char>{source->readPos, source->unreadBytes, 0, 0, 0, 0, format, args});
}

}  // namespace vel
