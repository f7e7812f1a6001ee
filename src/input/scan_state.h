// The state of one scan: its read window, the directive record, the
// argument list and the format position.  Every character is read with
// ReadChar and given back with PushBackChar, which keep lastChar and
// readCount of the directive.
#pragma once

#include "input/directive.h"
#include "input/source.h"

#include <cstdarg>
#include <cstdint>

namespace vel {

// The next unit of a file or direct scan from the caller's record, -1 at
// the end.  Out of line: it runs once per character of a file, where the
// stream's own read costs far more than the call.
template <typename Char>
[[gnu::noinline]] int TakeFromSource(ScanSource *source) {
  int count = 0;
  return VelGetChar<Char>(source, &count);
}

// Ends a file or direct scan: the unit given back last (-1 for none) goes
// back to the source, then the source is released.
template <typename Char>
[[gnu::noinline]] void ReleaseSourceInput(ScanSource *source, int givenBack) {
  int count = 0;
  if (givenBack != -1) VelPushBackChar<Char>(source, givenBack, &count);
  VelReleaseSource<Char>(source);
}

// The units a scan reads: the window [pos, end).  A string is one window
// that never refills (source null); a file or direct stream refills it
// with one unit at a time from the source, into `stage`.  A unit read can
// always be given back by stepping pos back: it is still in the window.
// The engine keeps this record in its own frame, so that the position
// stays in a register.
template <typename Char>
struct ScanInput {
  static constexpr size_t kUnit = sizeof(Char);
  const char *pos;
  const char *end;
  ScanSource *source;  // null for a string
  Char stage;

  // A window over `bytes` bytes of string at p (whole units only).
  void OpenString(const char *p, size_t bytes) {
    pos = p;
    end = p + bytes / kUnit * kUnit;
    source = nullptr;
  }
  void OpenSource(ScanSource *s) {
    pos = end = nullptr;
    source = s;
  }

  // The unit at pos, -1 at the end.  A wide unit 0xFFFFFFFF is the end too
  // and is never stepped over, so it stays the end for every later read.
  [[gnu::always_inline]] int Take() {
    if (VEL_LIKELY(pos != end)) {
      const int c = SourceTraits<Char>::Decode(pos);
      if (kUnit > 1 && c == -1) return -1;
      pos += kUnit;
      return c;
    }
    return Refill();
  }
  [[gnu::always_inline]] int Refill() {
    if (source == nullptr) return -1;
    const int c = TakeFromSource<Char>(source);
    if (c == -1) return -1;
    stage = static_cast<Char>(c);
    pos = reinterpret_cast<const char *>(&stage) + kUnit;
    end = pos;
    return c;
  }
  // Gives back c, the unit the last Take returned; the end is never given
  // back.
  [[gnu::always_inline]] void GiveBack(int c) {
    if (c != -1) pos -= kUnit;
  }
};

// Reads into lastChar, counting in readCount.
template <typename Char>
[[gnu::always_inline]] inline int ReadChar(ScanInput<Char> &in, ScanDirective *d) {
  StepCount(&d->readCount, 1);
  return d->lastChar = in.Take();
}

template <typename Char>
[[gnu::always_inline]] inline void PushBackChar(ScanInput<Char> &in, ScanDirective *d, int c) {
  StepCount(&d->readCount, ~0u);
  in.GiveBack(c);
}

// The same two reads with the counter held by the caller: the digit loops
// keep it, and their copy of the record, in registers.
template <typename Char>
[[gnu::always_inline]] inline int ReadChar(ScanInput<Char> &in, int *readCount) {
  StepCount(readCount, 1);
  return in.Take();
}

template <typename Char>
[[gnu::always_inline]] inline void PushBackChar(ScanInput<Char> &in, int *readCount, int c) {
  StepCount(readCount, ~0u);
  in.GiveBack(c);
}

template <typename Char, typename Input = ScanInput<Char>>
struct ScanState {
  Input in;
  ScanDirective d;
  va_list *args;  // the engine's copy of the argument list
  const Char *cursor;      // the format position
  const Char *conversionAt;  // the current directive's conversion character
  int assignedCount;
  int completedCount;
  uint8_t *wideSet;  // wide engine: allocated at the first %[ and kept

  bool WidthLeft() const { return !d.widthGiven || d.widthLeft >= 1; }
  void TakeWidth() {
    if (d.widthGiven) --d.widthLeft;
  }
};

}  // namespace vel
