// The three primitives every scan reads through: VelGetChar, VelPushBackChar
// and VelReleaseSource over a ScanSource (string, buffered file or direct
// stream).  One template over the character type; SourceTraits carries what
// differs between the narrow and the wide engine.  The engines read only
// through these; they hold a copy of the caller's record for the scan and
// hand it back after VelReleaseSource.
#pragma once

#include <libproperty.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/result.h"
#include "input/alloc.h"

namespace vel {

// Which modes the reads of a scan must handle.  The engine is built for
// strings alone (no mode test per character) and for every mode.
enum class SourceKind { kString, kAny };

template <typename Char>
struct SourceTraits;

template <>
struct SourceTraits<char> {
  static constexpr size_t kUnit = 1;
  // Up to 3 bytes of the mark test, one block, the zero byte.
  static constexpr size_t kBufferBytes = 1028;
  static constexpr size_t kMarkBytes = 3;

  static bool IsMark(const unsigned char *p) { return p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF; }
  static int Decode(const char *p) { return static_cast<unsigned char>(*p); }
  static int StreamGet(FILE *file) { return fgetc(file); }
  static void StreamUnget(int c, FILE *file) { (void)ungetc(c, file); }
};

template <>
struct SourceTraits<wchar_t> {
  static constexpr size_t kUnit = sizeof(wchar_t);
  // Up to 3 bytes of an incomplete unit, one block, the zero byte, 2 spare.
  static constexpr size_t kBufferBytes = 1030;
  static constexpr size_t kMarkBytes = 2;

  static bool IsMark(const unsigned char *p) {
    return (p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE);
  }
  // A raw unit in the machine's byte order; 0xFFFFFFFF reads as -1.
  static int Decode(const char *p) {
    uint32_t unit;
    memcpy(&unit, p, sizeof unit);
    return static_cast<int>(unit);
  }
  static int StreamGet(FILE *file) { return static_cast<int>(fgetwc(file)); }
  static void StreamUnget(int c, FILE *file) { (void)ungetwc(static_cast<wint_t>(c), file); }
};

static_assert(sizeof(wchar_t) == 4, "wide scans count in 4-byte units");
constexpr size_t kBlockBytes = 1024;
static_assert(SourceTraits<char>::kMarkBytes + kBlockBytes + 1 <= SourceTraits<char>::kBufferBytes);
static_assert(3 + kBlockBytes + 1 <= SourceTraits<wchar_t>::kBufferBytes);

// readCount moves on every call, also at the end of input; it wraps instead
// of overflowing when a scan reads a whole SIZE_LIMIT-byte string.
inline void StepCount(int *readCount, unsigned delta) {
  *readCount = static_cast<int>(static_cast<unsigned>(*readCount) + delta);
}

// Outcome of a fill: either the buffer is ready (possibly empty), or the call
// that asked for it already has its answer.
struct FillOutcome {
  bool answered;
  int value;
};

// First fill (ftell, allocation, mark test) and every refill.  Kept out of
// line: it runs once per 1024 bytes.
template <typename Char>
[[gnu::noinline]] FillOutcome VelFillBuffer(ScanSource *source) {
  using Traits = SourceTraits<Char>;
  if (source->bufferStart == nullptr) {
    const long offset = ftell(source->file);
    if (offset == -1) {
      // A pipe or a terminal: no position to restore, read it directly.
      source->modeBits = SOURCE_STREAM_DIRECT;
      return {true, Traits::StreamGet(source->file)};
    }
    char *buffer = static_cast<char *>(ScanAlloc(Traits::kBufferBytes));
    if (buffer == nullptr) return {true, -1};  // nothing read, nothing to restore
    source->startOffset = offset;
    source->bufferStart = buffer;
    source->unreadBytes = 0;
    if (offset == 0) {
      const size_t got = fread(buffer, 1, Traits::kMarkBytes, source->file);
      source->unreadBytes = got;
      if (got == Traits::kMarkBytes && Traits::IsMark(reinterpret_cast<unsigned char *>(buffer))) {
        source->unreadBytes = 0;
        source->consumedBytes = Traits::kMarkBytes;  // the mark counts as used
      }
    }
  } else {
    // Bytes of an incomplete wide unit move to the front; a narrow refill
    // starts empty.
    char *front = source->bufferStart;
    for (size_t i = 0; i < source->unreadBytes; ++i) front[i] = source->readPos[i];
  }
  char *buffer = source->bufferStart;
  source->unreadBytes += fread(buffer + source->unreadBytes, 1, kBlockBytes, source->file);
  source->readPos = buffer;
  source->modeBits |= SOURCE_BUFFER_FILLED;
  buffer[source->unreadBytes] = 0;
  return {false, 0};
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
    if (source->unreadBytes < Traits::kUnit) {
      const FillOutcome fill = VelFillBuffer<Char>(source);
      if (fill.answered) return fill.value;
      if (source->unreadBytes < Traits::kUnit) return -1;
    }
    const int c = Traits::Decode(source->readPos);
    // Not counted and not stepped over: the stream is left on the unit.
    if (Traits::kUnit > 1 && c == -1) return -1;
    source->readPos += Traits::kUnit;
    source->unreadBytes -= Traits::kUnit;
    source->consumedBytes += Traits::kUnit;
    return c;
  }
  if (mode & SOURCE_STREAM_DIRECT) return Traits::StreamGet(source->file);
  return -1;
}

// Gives back c, the character the last VelGetChar returned.  The end of
// input is never given back; the byte stepped back over is still in the
// string or the buffer, so nothing is written.
template <typename Char, SourceKind kKind = SourceKind::kAny>
[[gnu::always_inline]] inline void VelPushBackChar(ScanSource *source, int c, int *readCount) {
  using Traits = SourceTraits<Char>;
  StepCount(readCount, ~0u);
  if (c == -1) return;
  const uint32_t mode = source->modeBits;
  // Compared as addresses: in string mode bufferStart is null.
  const bool above = Addr(source->readPos) > Addr(source->bufferStart);
  if (kKind == SourceKind::kString || (mode & SOURCE_STRING)) {
    if (above) {
      source->readPos -= Traits::kUnit;
      source->unreadBytes += Traits::kUnit;
    }
  } else if (mode & SOURCE_BUFFER_FILLED) {
    if (above) {
      source->readPos -= Traits::kUnit;
      source->unreadBytes += Traits::kUnit;
    }
    if (source->consumedBytes >= Traits::kUnit) source->consumedBytes -= Traits::kUnit;
  } else if (mode & SOURCE_STREAM_DIRECT) {
    Traits::StreamUnget(c, source->file);
  }
}

// Ends a scan: a buffered file goes back to just behind the last character
// used, and the read buffer is freed.  Nothing to do for strings and direct
// streams.
template <typename Char, SourceKind kKind = SourceKind::kAny>
inline void VelReleaseSource(ScanSource *source) {
  if (kKind == SourceKind::kString) return;
  if (!(source->modeBits & SOURCE_FILE_BUFFERED) || source->bufferStart == nullptr) return;
  // Everything read was used and the file is at its end: it stays there.
  if (!(source->unreadBytes == 0 && feof(source->file))) {
    if (fseek(source->file, source->startOffset, SEEK_SET) == 0 && source->consumedBytes != 0)
      (void)fseek(source->file, static_cast<long>(source->consumedBytes), SEEK_CUR);
  }
  free(source->bufferStart);
  source->bufferStart = nullptr;
}

}  // namespace vel
