// The state of one scan: the engine's copy of the source, the directive
// record, the argument list and the format position.  Every character is
// read with ReadChar and given back with PushBackChar: the source
// primitives, plus lastChar and readCount of the directive.
#pragma once

#include "input/directive.h"
#include "input/source.h"

#include <cstdarg>
#include <cstdint>

namespace vel {

// The caller's ScanSource, copied for the scan and handed back at its end
// (so that a string scan's position can stay in registers); kKind says
// which modes the reads must handle.
template <typename Char, SourceKind kKind>
struct ScanInput {
  static constexpr bool kString = kKind == SourceKind::kString;
  ScanSource source;
};

// Reads into lastChar, counting in readCount.
template <typename Char, SourceKind kKind>
[[gnu::always_inline]] inline int ReadChar(ScanInput<Char, kKind> &in, ScanDirective *d) {
  return d->lastChar = VelGetChar<Char, kKind>(&in.source, &d->readCount);
}

template <typename Char, SourceKind kKind>
[[gnu::always_inline]] inline void PushBackChar(ScanInput<Char, kKind> &in, ScanDirective *d, int c) {
  VelPushBackChar<Char, kKind>(&in.source, c, &d->readCount);
}

// The same two reads with the counter held by the caller: the digit loops
// keep it, and their copy of the record, in registers.
template <typename Char, SourceKind kKind>
[[gnu::always_inline]] inline int ReadChar(ScanInput<Char, kKind> &in, int *readCount) {
  return VelGetChar<Char, kKind>(&in.source, readCount);
}

template <typename Char, SourceKind kKind>
[[gnu::always_inline]] inline void PushBackChar(ScanInput<Char, kKind> &in, int *readCount, int c) {
  VelPushBackChar<Char, kKind>(&in.source, c, readCount);
}

// Ends the scan's reading (VelReleaseSource) and hands the record back.
template <typename Char, SourceKind kKind>
void ReleaseInput(ScanInput<Char, kKind> &in, ScanSource *source) {
  VelReleaseSource<Char, kKind>(&in.source);
  if constexpr (kKind == SourceKind::kString) {
    // Only the position moves in a string scan.
    source->readPos = in.source.readPos;
    source->unreadBytes = in.source.unreadBytes;
  } else {
    *source = in.source;
  }
}

template <typename Char, typename Input>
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
