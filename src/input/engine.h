// The scan engine, one template for char and wchar_t: walks the format,
// matches white space and literal text, decodes each directive and runs its
// conversion.  Result: values stored, -1 when the input ended before anything
// was stored or completed, -2 for a format error or a null destination.
//
// Two functions per character type, one loop:
// - RunElements walks the format.  It holds the read window's position and
//   end in registers and takes white space, literal text and the simple
//   directives -- the bare %d %u %x %X, %s (%ls wide) and, on a string, the
//   narrow %[ with or without a width -- with no directive record.  It
//   never refills the window, and so calls nothing on its way: a string's
//   window end is the end of input, at a file window's end it hands back.
//   One copy reads strings and files alike.
// - RunDirectives owns what the other directives need: the directive
//   record, the float text, the wide set's bitmap and the file's staged
//   unit.  It runs each such directive (the conversions of scan_integer.h,
//   text.h and float_text.h), and hands every stretch of simple elements
//   to RunElements through RunStretch, which refills a file's window, the
//   window passing between them in a small record.
// A string scan whose format holds simple elements alone never enters
// RunDirectives: its record is the constant kStringStart, no frame for it.
#pragma once

#include "input/char_class.h"
#include "input/directive.h"
#include "input/float_text.h"
#include "input/integer.h"
#include "input/scan_integer.h"
#include "input/scan_state.h"
#include "input/text.h"

#include <cstdarg>

namespace vel {

enum class ScanEnd { kFormatEnd, kMatchFailure, kFormatError, kNullDestination };

// The scan's result from how it ended.
inline int ScanResult(ScanEnd end, int lastChar, int assigned, int completed) {
  if (lastChar == -1) {
    if (assigned != 0) return assigned;
    return completed == 0 ? -1 : 0;
  }
  if (end == ScanEnd::kFormatError || end == ScanEnd::kNullDestination) return -2;
  return assigned;
}

// The conversion of a simple directive, with `at` just behind the '%' and
// moved to the conversion character: d, u, x, X, s (written "ls" in the wide
// engine: its bare %s converts to multibyte) or, in the narrow engine, the
// '[' of a set with a width of one to four digits or none (*width, 0 for
// none).  0 for every other directive.  A set reads a string's window in
// one piece: over a file it is no simple directive.  kGuess: a width is
// taken as a set's without looking further ('[' for any leading digit 1-9).
template <bool kGuess = false, typename Char>
[[gnu::always_inline]] inline uint32_t SimpleConversion(const Char **at, unsigned *width) {
  const uint32_t c = Unit(**at);
  if constexpr (sizeof(Char) > 1) {
    (void)width;
    if (c == 'l' && Unit((*at)[1]) == 's') {
      ++*at;
      return 's';
    }
    if (c == 's') return 0;
  }
  if constexpr (sizeof(Char) == 1) {  // (wide sets may need the scan's heap bitmap)
    if (c == '[') {
      *width = 0;
      return c;
    }
  }
  if (c == 'd' || c == 'u' || (c | 0x20) == 'x' || c == 's') return c;
  if constexpr (sizeof(Char) == 1) {
    if (c - '1' < 9) {
      if (kGuess) return '[';
      const Char *p = *at;
      unsigned w = 0;
      for (int k = 0; k < 4 && Unit(*p) - '0' < 10; ++k, ++p) w = w * 10 + (Unit(*p) - '0');
      if (Unit(*p) != '[') return 0;
      *at = p;
      *width = w;
      return '[';
    }
  }
  return 0;
}

// Whether RunElements takes the element at f (the format's end included);
// string: the window is a string's.
template <typename Char>
[[gnu::always_inline]] inline bool IsSimpleElement(const Char *f, bool string) {
  if (Unit(*f) != '%') return true;
  const Char *at = f + 1;
  unsigned width;
  const uint32_t c = SimpleConversion(&at, &width);
  return c != 0 && (c != '[' || string);
}

// IsSimpleElement of a string, or a width that may be a set's: the entry's
// test, where RunElements hands a directive it does not take on at once.
template <typename Char>
[[gnu::always_inline]] inline bool MayBeSimpleElement(const Char *f) {
  if (Unit(*f) != '%') return true;
  const Char *at = f + 1;
  unsigned width;
  return SimpleConversion<true>(&at, &width) != 0;
}

// Why RunElements handed a file scan back to RunDirectives, which refills
// the window alone: no call in the element loop, so that its values stay in
// registers no call clobbers (a refill call there cost x86-64 callee-saved
// pushes and spills in the digit runs, a tenth of "%d").
enum class ElementStop : uint8_t {
  kEnded,      // the scan ended: `end` says how
  kDirective,  // at `cursor`, a directive for RunDirectives
  kRefill,     // the window ended between elements or in white space: refill, then come back
  kTextRest,   // a %s reached the window's end: its copy goes on into text.out
};

// What passes between RunDirectives and RunElements: the window and where
// the scan stands.  lastWindow: the window's end is the input's end (a
// string's window, or a refill that found nothing).  direct: the string
// scan of an entry point, whose record is kStringStart, never written; its
// result is RunElements' return value.
template <typename Char>
struct ScanProgress {
  ScanInput<Char> in;
  int lastChar;
  int readCount;
  int assigned;
  int completed;
  const Char *cursor;
  va_list *args;
  bool lastWindow;
  bool direct;
  ElementStop stop;
  ScanEnd end;
  struct {
    Char *start;  // the destination
    Char *out;    // where the next unit goes
    Char *full;   // where only the terminator fits
  } text;
};

// The record of every string scan that starts in RunElements: nothing read,
// nothing assigned, the window the whole input.  RunElements reads its
// counters from a record on every path, so that its entry has no branch.
template <typename Char>
constexpr ScanProgress<Char> StringStart() {
  ScanProgress<Char> p{};
  p.lastWindow = true;
  p.direct = true;
  return p;
}
template <typename Char>
inline constexpr ScanProgress<Char> kStringStart = StringStart<Char>();

// The counters of a scan handed from RunElements to RunDirectives, two
// words in two registers.
struct ScanCounts {
  int lastChar;
  int readCount;
  int assigned;
  int completed;
};
static_assert(sizeof(ScanCounts) == 16);

template <typename Char>
[[gnu::noinline]] int RunDirectives(ScanSource *source, const char *pos, const char *end, const Char *format,
                                    va_list *args, ScanCounts counts);

// The element loop over the window [pos, end) from `format`, the counters
// and the window's kind in *from.  A direct string scan (kStringStart) ends
// here or goes on in RunDirectives at the first directive this loop does
// not take, and returns the scan's result.  Else the owner is RunDirectives:
// back to it with the reason in owner->stop (the return value is then not
// used).
//
// The loop never refills: a string's window end is the end of input, one
// test at the window's end.  A file window's end between elements or in
// white space (whose skip resumes) asks the owner for a refill; inside an
// integer, pos steps back to where its conversion began, still inside the
// window with nothing of it taken from the stream, and the owner runs it
// through ScanInteger; inside a %s, whose arguments are taken, the owner
// goes on with the copy.
template <typename Char>
[[gnu::noinline]] int RunElements(const char *pos, const char *end, const Char *format, va_list *args,
                                  ScanProgress<Char> *const from) {
  using Traits = ScanTraits<Char>;
  using Source = SourceTraits<Char>;
  constexpr size_t kUnit = sizeof(Char);
  const Char *cursor = format;
  int last = from->lastChar;
  int assigned = from->assigned;
  const int count = from->readCount;
  // The owner and the count's base are read only where the loop leaves or
  // meets a window's end: kept in the frame, they leave their registers to
  // the element's values (in registers, x86-64 spilled the position).
  ScanProgress<Char> *volatile const owner = from;
  // Few registers live across the loop: the count of units read is base +
  // pos / kUnit (exact, as a window's units all share their alignment);
  // every element here that completes also assigns, so the completed count
  // is the owner's plus what assigned gained (a fresh scan's completed is
  // its assigned).
  volatile const uint64_t base = static_cast<unsigned>(count) - reinterpret_cast<uintptr_t>(pos) / kUnit;
  const auto countAt = [&]() __attribute__((always_inline)) {
    return static_cast<int>(static_cast<unsigned>(base + reinterpret_cast<uintptr_t>(pos) / kUnit));
  };
  // The unit at pos, -1 at the window's end (and for the wide unit
  // 0xFFFFFFFF, the end of input, never stepped over).  Reading it is a
  // take, stepping pos over it keeps it.  Only where a -1 ends something
  // does `cut` tell a file window's end from the input's, so that the
  // test costs nothing on the way of the units.
  const auto peek = [&]() __attribute__((always_inline)) { return pos == end ? -1 : Source::Decode(pos); };
  // Steps pos over white space; the unit after it as peek gives it.  The
  // narrow run counts its length (gcc's AArch64 code for the pointer loop
  // kept pos twice and a flag, 6 instructions an element of "%d %d"); the
  // wide one, whose test may call iswspace, keeps the pointer.
  const auto skipSpace = [&]() __attribute__((always_inline)) {
    int c;
    if constexpr (sizeof(Char) == 1) {
      const size_t n = static_cast<size_t>(end - pos);
      size_t k = 0;
      c = -1;
      while (k != n && Traits::IsInputSpace(c = Source::Decode(pos + k))) ++k;
      if (k == n) c = -1;
      pos += k;
    } else {
      while (Traits::IsInputSpace(c = peek())) pos += kUnit;
    }
    return c;
  };
  // At a file window's end, more may follow.
  const auto cut = [&]() __attribute__((always_inline)) {
    return pos == end && !owner->lastWindow;
  };
  const auto store = [&]() __attribute__((always_inline)) {
    owner->in.pos = pos;
    owner->in.end = end;
    owner->cursor = cursor;
    owner->lastChar = last;
    owner->readCount = countAt();
    owner->completed += assigned - owner->assigned;
    owner->assigned = assigned;
  };
  const auto leave = [&](ElementStop why) __attribute__((always_inline)) {
    store();
    owner->stop = why;
    return 0;
  };
  const auto finish = [&](ScanEnd how) __attribute__((always_inline)) {
    if (owner->direct) return ScanResult(how, last, assigned, assigned);
    owner->end = how;
    return leave(ElementStop::kEnded);
  };
  for (;;) {
    const uint32_t f = Unit(*cursor);
    // A directive first: one test for the element that does the work.
    if (f != '%') {
      if (f == 0) return finish(ScanEnd::kFormatEnd);
      if (Traits::IsFormatSpace(f)) {
        const int c = skipSpace();
        if (VEL_UNLIKELY(c == -1) && cut()) return leave(ElementStop::kRefill);
        last = c;
        do {
          ++cursor;
        } while (Traits::IsFormatSpace(Unit(*cursor)));
        continue;
      }
      const int c = peek();
      if (!Traits::Matches(c, f)) {
        if (c == -1 && cut()) return leave(ElementStop::kRefill);
        last = c;
        return finish(ScanEnd::kMatchFailure);
      }
      last = c;
      pos += kUnit;
      ++cursor;
      continue;
    }

    const Char *at = cursor + 1;
    unsigned width = 0;
    const uint32_t conversion = SimpleConversion(&at, &width);
    if (conversion == 0 || (conversion == '[' && owner->in.source != nullptr)) {
      if (!owner->direct) return leave(ElementStop::kDirective);
      return RunDirectives<Char>(nullptr, pos, end, cursor, args,
                                 ScanCounts{last, countAt(), assigned, assigned});
    }
    if constexpr (sizeof(Char) == 1) {
      if (conversion == '[') {  // no white space skipped before a set; out of line, it would take the registers
        const char *const open = reinterpret_cast<const char *>(at);
        const SetTaken t = TakeWidthSet(open, pos, end, width, args);
        pos = t.pos;
        last = t.Last();
        if (t.End() == BareSetEnd::kNullDestination) return finish(ScanEnd::kNullDestination);
        if (t.End() == BareSetEnd::kMatchFailure) return finish(ScanEnd::kMatchFailure);
        ++assigned;
        cursor = reinterpret_cast<const Char *>(t.Close(open)) + 1;
        continue;
      }
    }

    int c;
    if constexpr (sizeof(Char) == 1) {
      c = peek();  // (most conversions start at once: no run set up for them)
      if (Traits::IsInputSpace(c)) c = skipSpace();
    } else {
      c = skipSpace();
    }
    last = c;
    if (c == -1) {
      if (cut()) return leave(ElementStop::kRefill);
      return finish(ScanEnd::kMatchFailure);
    }
    // From here on the element has begun: a file window's end steps back to here.
    const char *const begun = pos;

    if (conversion == 's') {
      Char *const start = static_cast<Char *>(va_arg(*args, void *));
      if (start == nullptr) return finish(ScanEnd::kNullDestination);
      const unsigned size = va_arg(*args, unsigned);
      const size_t sizeLimit = sizeof(Char) > 1 ? size_t{WIDE_SIZE_LIMIT} : size_t{SIZE_LIMIT};
      if (size == 0 || size > sizeLimit) return finish(ScanEnd::kMatchFailure);
      Char *const full = start + (size - 1);  // where the terminator is the last that fits
      Char *out = start;
      // c is neither the end nor white space here.
      do {
        pos += kUnit;
        if (out == full) {
          // Does not fit: the characters stored stay, the first is cleared.
          *start = 0;
          last = c;
          return finish(ScanEnd::kMatchFailure);
        }
        *out++ = static_cast<Char>(c);
        c = peek();
      } while (c != -1 && !IsAsciiSpace(static_cast<uint32_t>(c)));
      if (c == -1 && cut()) {
        cursor = at + 1;
        owner->text = {start, out, full};
        return leave(ElementStop::kTextRest);
      }
      *out = 0;
      last = c;
    } else {
      const auto backOut = [&]() __attribute__((always_inline)) {
        pos = begun;
        return leave(ElementStop::kDirective);
      };
      const bool negative = c == '-';
      if (c == '+' || c == '-') {
        pos += kUnit;
        c = peek();
      }
      uint64_t m = 0;
      bool over = false;
      // The bare directives' digit runs, beside ScanInteger's, for speed:
      // these know their base, width (none) and target (int), keep the value
      // and the position in registers and take up to 19 (16) digits with no
      // overflow test, where ScanInteger's loop steps the record's count,
      // last character and accumulator in memory for every digit, for every
      // base, width and size.  Written out per base: one routine for both (a
      // template lambda) cost gcc's AArch64 code 40 to 80 instructions a
      // scan, a sixth to a quarter of "%d" and "%x".  The first digit is
      // tested before the run, so that nothing of it stays live across the
      // run (a flag or a start position there cost x86-64 spills and a
      // fifth of "%d").
      if (conversion != 'x' && conversion != 'X') {
        if (!IsNumberDigit<NumberBase::kDecimal>(c)) {
          if (c == -1 && cut()) return backOut();
          last = c;
          return finish(ScanEnd::kMatchFailure);
        }
        // No run of 19 digits passes 64 bits: those are taken without the test.
        const char *const quick = static_cast<size_t>(end - pos) > 19 * kUnit ? pos + 19 * kUnit : end;
        do {
          m = m * 10 + (static_cast<uint32_t>(c) - '0');
          pos += kUnit;
        } while (pos != quick && IsNumberDigit<NumberBase::kDecimal>(c = Source::Decode(pos)));
        if (pos == quick) {
          while (IsNumberDigit<NumberBase::kDecimal>(c = peek())) {
            m = DecimalAccumulate(m, c, &over);
            pos += kUnit;
          }
          if (c == -1 && cut()) return backOut();
        }
      } else {
        bool zero = false;  // a lone "0": a digit
        if (c == '0') {  // a "0x" prefix, or the digit 0
          pos += kUnit;
          c = peek();
          if (c == 'x' || c == 'X') {
            pos += kUnit;
            c = peek();
          } else {
            zero = true;
          }
        }
        uint32_t v = HexValueOf(c);
        if (v >= 16 && !zero) {
          if (c == -1 && cut()) return backOut();
          last = c;
          return finish(ScanEnd::kMatchFailure);
        }
        // No run of 16 digits passes 64 bits: those are taken without the test.
        const char *const quick = static_cast<size_t>(end - pos) > 16 * kUnit ? pos + 16 * kUnit : end;
        if (v < 16) {  // (c a digit: pos is inside the window)
          do {
            m = m * 16 + v;
            pos += kUnit;
          } while (pos != quick && VEL_LIKELY((v = HexValueOf(c = Source::Decode(pos))) < 16));
        }
        if (pos == quick) {
          while (IsNumberDigit<NumberBase::kHex>(c = peek())) {
            m = HexAccumulate(m, c, &over);
            pos += kUnit;
          }
          if (c == -1 && cut()) return backOut();
        }
      }
      last = c;
      void *const dest = va_arg(*args, void *);
      if (dest == nullptr) return finish(ScanEnd::kNullDestination);
      *static_cast<unsigned *>(dest) = static_cast<unsigned>(FinishNarrowValue(m, negative, over, conversion == 'd', 1));
    }
    ++assigned;
    cursor = at + 1;
  }
}

// A stretch of simple elements from RunDirectives: RunElements, the file's
// window refilled whenever it asks.  Every element there begins with a
// read, so an empty window is refilled before the loop sees it.  Out of
// line, so that the refill stays out of RunDirectives' registers (inline,
// it cost a float scan 11 instructions there on AArch64).
template <typename Char>
[[gnu::noinline]] void RunStretch(ScanProgress<Char> *p) {
  for (;;) {
    if (p->in.pos == p->in.end && !p->lastWindow) {
      const Window w = RefillWindow<Char>(p->in.source, p->in.pos, p->in.stage);
      p->in.pos = w.pos;
      p->in.end = w.end;
      p->lastWindow = w.pos == w.end;
    }
    RunElements<Char>(p->in.pos, p->in.end, p->cursor, p->args, p);
    if (p->stop != ElementStop::kRefill) return;
  }
}

// The scan from `format` with the counters in `counts`.  source: null for
// a string [pos, end); else the caller's record, read and handed back as its
// mode says (pos and end unused).  args: the caller's list, consumed in
// place.  The conversions are inlined here, so the scan's state stays in
// this function's locals; only lastChar and readCount of the record live
// across directives, each directive resets the rest before use.
template <typename Char>
[[gnu::noinline]] int RunDirectives(ScanSource *source, const char *pos, const char *end, const Char *format,
                                    va_list *args, ScanCounts counts) {
  using Traits = ScanTraits<Char>;
  ScanState<Char> s;
  ScanDirective &d = s.d;
  Char stage;
  const bool string = source == nullptr || (source->modeBits & SOURCE_STRING) != 0;
  if (source == nullptr) {
    s.in.OpenString(pos, static_cast<size_t>(end - pos));
  } else if (string) {
    s.in.OpenString(source->readPos, source->unreadBytes);
  } else {
    source->readPos = nullptr;  // the engine's own while the scan runs
    s.in.OpenSource(source, &stage);
  }
  const char *const start = s.in.pos;
  d.lastChar = counts.lastChar;
  d.readCount = counts.readCount;
  int assigned = counts.assigned;
  int completed = counts.completed;
  s.args = args;
  s.cursor = format;
  s.conversionAt = format;
  s.wideSet = nullptr;
  FloatText<Char> ft;
  ft.heapText = nullptr;
  size_t inlineWritten = 0;
  bool floatReady = false;

  // A directive RunElements does not take: kNextElement, or how the scan ended.
  constexpr int kNextElement = -1;
  const auto directive = [&]() __attribute__((always_inline)) -> int {
    ResetScanDirective(&d);
    const Char *at = s.cursor;
    if (VelDecodeScanFlag(&at, &d) != 0) return static_cast<int>(ScanEnd::kFormatError);
    s.conversionAt = at;
    if (d.widthGiven && d.widthLeft < 1) return static_cast<int>(ScanEnd::kMatchFailure);

    const uint32_t written = Unit(*at);
    if (d.charKind == 0) d.charKind = (written == 'C' || written == 'S') ? 1 : -1;
    d.conversion = d.conversionAsWritten = static_cast<int>(written | 0x20);

    Outcome outcome;
    if (d.conversion == 'n') {
      outcome = ScanCount(s);
    } else {
      if (written == 'c' || written == 'C' || written == '[' || written == '{') {
        if (ReadChar(s.in, &d) == -1) return static_cast<int>(ScanEnd::kMatchFailure);
      } else {
        int c;
        while (Traits::IsInputSpace(c = ReadChar(s.in, &d))) {
        }
        if (c == -1) return static_cast<int>(ScanEnd::kMatchFailure);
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
            InitFloatText(&ft);
            floatReady = true;
          }
          outcome = ScanFloat(s, &ft);
          if (ft.heapText == nullptr) {
            const size_t textChars = ft.used < kInlineFloatChars ? ft.used + 1 : kInlineFloatChars;
            if (textChars > inlineWritten) inlineWritten = textChars;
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
            return static_cast<int>(ScanEnd::kFormatError);
          }
          s.cursor = at + 1;
          return kNextElement;
      }
    }

    switch (outcome) {
      case Outcome::kStored:
        ++assigned;
        [[fallthrough]];
      case Outcome::kSkipped:
        s.cursor = s.conversionAt + 1;
        ++completed;
        return kNextElement;
      case Outcome::kMatchFailure:
        return static_cast<int>(ScanEnd::kMatchFailure);
      case Outcome::kNullDestination:
        break;
    }
    return static_cast<int>(ScanEnd::kNullDestination);
  };

  ScanEnd how;
  for (;;) {
    if (Unit(*s.cursor) == 0) {
      how = ScanEnd::kFormatEnd;
      break;
    }
    if (IsSimpleElement(s.cursor, s.in.source == nullptr)) {
      ScanProgress<Char> p;
      p.in = s.in;
      p.lastChar = d.lastChar;
      p.readCount = d.readCount;
      p.assigned = assigned;
      p.completed = completed;
      p.cursor = s.cursor;
      p.args = s.args;
      p.lastWindow = s.in.source == nullptr;
      p.direct = false;
      RunStretch(&p);
      s.in.pos = p.in.pos;
      s.in.end = p.in.end;
      s.cursor = p.cursor;
      d.lastChar = p.lastChar;
      d.readCount = p.readCount;
      assigned = p.assigned;
      completed = p.completed;
      if (p.stop == ElementStop::kEnded) {
        how = p.end;
        break;
      }
      if (p.stop == ElementStop::kTextRest) {  // the bare %s's copy, past the window's end
        ResetScanDirective(&d);
        d.conversion = 's';
        d.charKind = sizeof(Char) == 1 ? -1 : 1;
        d.destination = p.text.out;
        d.roomLeft = static_cast<size_t>(p.text.full - p.text.out);
        if (ReadTextField<Char, 's'>(s.in, d, p.text.start, nullptr) != Outcome::kStored) {
          how = ScanEnd::kMatchFailure;
          break;
        }
        ++assigned;
        ++completed;
        continue;
      }
    }

    const int step = directive();
    if (step != kNextElement) {
      how = static_cast<ScanEnd>(step);
      break;
    }
  }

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
  return ScanResult(how, d.lastChar, assigned, completed);
}

// A string scan from the entry points: the element loop, or the directives
// at once when the format starts with one of theirs.
template <typename Char>
[[gnu::always_inline]] inline int ScanStringOf(const Char *input, size_t bytes, const Char *format,
                                               va_list *args) {
  const char *const pos = reinterpret_cast<const char *>(input);
  const char *const end = pos + bytes / sizeof(Char) * sizeof(Char);
  if (MayBeSimpleElement(format)) {
    return RunElements<Char>(pos, end, format, args, const_cast<ScanProgress<Char> *>(&kStringStart<Char>));
  }
  return RunDirectives<Char>(nullptr, pos, end, format, args, ScanCounts{});
}

template <typename Char>
int VelInput(ScanSource *source, const Char *format, va_list *args) {
  return RunDirectives<Char>(source, nullptr, nullptr, format, args, ScanCounts{});
}

}  // namespace vel
