// The three primitives every scan reads through: VelGetChar, VelPushBackChar
// and VelReleaseSource over a ScanSource (string, file or direct stream).
// One template over the character type; SourceTraits carries what differs
// between the narrow and the wide engine.  The engines read only through
// these, or through the window of input/scan_state.h over them.
//
// A file scan leaves its stream as the same reads made with getc and ungetc
// would: it never positions the stream, and errno is the caller's again
// after every C library call it makes.
//
// The pieces: stream_lock.h (the lock and its ThreadSanitizer notes),
// stream_bytes.h (a locked stream's bytes, the glibc shortcut),
// source_traits.h (narrow against wide), file_start.h (the first read of a
// file scan, byte-order marks).
#pragma once

#include <libproperty.h>

#include <cstdint>
#include <cstdio>

#include "core/result.h"
#include "input/file_start.h"
#include "input/source_traits.h"
#include "input/stream_bytes.h"
#include "input/stream_lock.h"

namespace vel {

// Which modes the reads must handle: strings alone (no mode test per
// character) or every mode.  The engine reads strings through its own
// window and calls these for files and direct streams only.
enum class SourceKind { kString, kAny };

// readCount moves on every call, also at the end of input; it wraps instead
// of overflowing when a scan reads a whole SIZE_LIMIT-byte string.
inline void StepCount(int *readCount, unsigned delta) {
  *readCount = static_cast<int>(static_cast<unsigned>(*readCount) + delta);
}

// The next character: a byte 0..255 or a wchar_t unit, -1 at the end.
template <typename Char, SourceKind kKind = SourceKind::kAny>
[[gnu::always_inline]] inline int VelGetChar(ScanSource *source, int *readCount) {
  using Traits = SourceTraits<Char>;
  StepCount(readCount, 1);
  const uint32_t mode = source->modeBits;
  if (kKind == SourceKind::kString || (mode & SOURCE_STRING)) {
    if (source->unreadBytes < Traits::kUnit) return -1;
    const int c = Traits::Decode(source->readPos);
    // A wide unit 0xFFFFFFFF is the end of input; it is not stepped over, so
    // the end stays the end for every later read.
    if (Traits::kUnit > 1 && c == -1) return -1;
    source->readPos += Traits::kUnit;
    source->unreadBytes -= Traits::kUnit;
    return c;
  }
  if (mode & SOURCE_FILE_BUFFERED) {
    if (!(mode & SOURCE_BUFFER_FILLED)) {
      const StartOutcome start = VelStartFileScan<Char>(source);
      if (start.answered) return start.value;
    }
    if (source->unreadBytes != 0) {  // the character given back last
      source->unreadBytes = 0;
      source->consumedBytes += Traits::kUnit;
      return static_cast<int>(source->startOffset);
    }
    return Traits::FileGet(source);
  }
  if (mode & SOURCE_STREAM_DIRECT) return Traits::StreamGet(source->file);
  return -1;
}

// Gives back c, the character the last VelGetChar returned.  The end of
// input is never given back.  A string steps back over the character, which
// is still there (nothing is written); a file scan returns it to the stream.
template <typename Char, SourceKind kKind = SourceKind::kAny>
[[gnu::always_inline]] inline void VelPushBackChar(ScanSource *source, int c, int *readCount) {
  using Traits = SourceTraits<Char>;
  StepCount(readCount, ~0u);
  if (c == -1) return;
  const uint32_t mode = source->modeBits;
  if (kKind == SourceKind::kString || (mode & SOURCE_STRING)) {
    // Compared as addresses: in string mode bufferStart is null.
    if (Addr(source->readPos) > Addr(source->bufferStart)) {
      source->readPos -= Traits::kUnit;
      source->unreadBytes += Traits::kUnit;
    }
  } else if ((mode & SOURCE_FILE_BUFFERED) && (mode & SOURCE_BUFFER_FILLED)) {
    // A file scan that has read keeps the character for its next read; it
    // goes back to the stream when the scan ends (or when a second one is
    // given back first, which the engines never do).
    if (source->unreadBytes != 0) Traits::ReturnToStream(source->file, static_cast<int>(source->startOffset));
    source->unreadBytes = Traits::kUnit;
    source->startOffset = static_cast<uint32_t>(c);
    source->consumedBytes -= Traits::kUnit;
  } else if (mode & SOURCE_STREAM_DIRECT) {
    Traits::StreamUnget(c, source->file);
  }
}

// Ends a scan: a file scan returns the character it was given back to the
// stream, which then stands right behind the last character used, and
// gives up the stream's lock.  Nothing to do for strings and for direct
// streams the scan did not lock.
template <typename Char, SourceKind kKind = SourceKind::kAny>
inline void VelReleaseSource(ScanSource *source) {
  if (kKind == SourceKind::kString) return;
  const uint32_t mode = source->modeBits;
  if (!(mode & SOURCE_BUFFER_FILLED) || !(mode & (SOURCE_FILE_BUFFERED | SOURCE_STREAM_DIRECT))) return;
  if (source->unreadBytes != 0) {
    SourceTraits<Char>::ReturnToStream(source->file, static_cast<int>(source->startOffset));
    source->unreadBytes = 0;
    source->startOffset = 0;
  }
  source->modeBits = mode & ~SOURCE_BUFFER_FILLED;
  UnlockStream(source->file);
}

}  // namespace vel
