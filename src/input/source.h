// The three primitives every scan reads through: VelGetChar, VelPushBackChar
// and VelReleaseSource over a ScanSource (string, buffered file or direct
// stream).  One template over the character type; SourceTraits carries what
// differs between the narrow and the wide engine.  Nothing else touches a
// source's fields once a scan has started.
#pragma once

#include <libproperty.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/result.h"

namespace vel {

template <typename Char>
struct SourceTraits;

template <>
struct SourceTraits<char> {
  static constexpr size_t kUnit = 1;
  // The read buffer keeps the size of the 1024-byte block reads it was made
  // for; it now holds at most the mark-test bytes, one unit and a zero byte.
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
template <typename Char>
constexpr bool kBufferHoldsMarkAndUnit =
    SourceTraits<Char>::kMarkBytes + SourceTraits<Char>::kUnit + 1 <= SourceTraits<Char>::kBufferBytes;
static_assert(kBufferHoldsMarkAndUnit<char> && kBufferHoldsMarkAndUnit<wchar_t>);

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

// Bytes come from the stream only as the scan asks for them, so when the
// scan ends the stream already stands behind the last byte taken: there is
// nothing to seek back over unless a character was given back (glibc's fseek
// always makes a system call, which would cost more than the whole scan).
// The buffer holds the bytes taken and not used yet: the mark-test bytes,
// an incomplete wide unit, a character given back.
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
    char *buffer = static_cast<char *>(malloc(Traits::kBufferBytes));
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
    // Bytes of an incomplete wide unit move to the front.
    char *front = source->bufferStart;
    for (size_t i = 0; i < source->unreadBytes; ++i) front[i] = source->readPos[i];
  }
  char *buffer = source->bufferStart;
  while (source->unreadBytes < Traits::kUnit) {
    const int byte = getc(source->file);
    if (byte == EOF) break;
    buffer[source->unreadBytes++] = static_cast<char>(byte);
  }
  source->readPos = buffer;
  source->modeBits |= SOURCE_BUFFER_FILLED;
  buffer[source->unreadBytes] = 0;
  return {false, 0};
}

// The next character: a byte 0..255 or a wchar_t unit, -1 at the end.
template <typename Char>
inline int VelGetChar(ScanSource *source, int *readCount) {
  using Traits = SourceTraits<Char>;
  StepCount(readCount, 1);
  const uint32_t mode = source->modeBits;
  if (mode & SOURCE_STRING) {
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
      if (Traits::kUnit == 1 && source->bufferStart != nullptr) {
        // The common narrow step, inline: one byte from the stream's buffer.
        const int byte = getc(source->file);
        if (byte == EOF) return -1;
        source->bufferStart[0] = static_cast<char>(byte);
        source->readPos = source->bufferStart + 1;
        ++source->consumedBytes;
        return byte;
      }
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
template <typename Char>
inline void VelPushBackChar(ScanSource *source, int c, int *readCount) {
  using Traits = SourceTraits<Char>;
  StepCount(readCount, ~0u);
  if (c == -1) return;
  const uint32_t mode = source->modeBits;
  // Compared as addresses: in string mode bufferStart is null.
  const bool above = Addr(source->readPos) > Addr(source->bufferStart);
  if (mode & SOURCE_STRING) {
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
template <typename Char>
inline void VelReleaseSource(ScanSource *source) {
  if (!(source->modeBits & SOURCE_FILE_BUFFERED) || source->bufferStart == nullptr) return;
  // Every byte taken from the stream was used, or dropped as the mark: it
  // stands right behind them already.  One narrow byte given back returns
  // through the one push-back the C library guarantees; anything else is
  // sought back to.
  if (source->unreadBytes != 0) {
    const bool returned = SourceTraits<Char>::kUnit == 1 && source->unreadBytes == 1 &&
                          ungetc(static_cast<unsigned char>(source->readPos[0]), source->file) != EOF;
    if (!returned && fseek(source->file, source->startOffset, SEEK_SET) == 0 && source->consumedBytes != 0)
      (void)fseek(source->file, static_cast<long>(source->consumedBytes), SEEK_CUR);
  }
  free(source->bufferStart);
  source->bufferStart = nullptr;
}

}  // namespace vel
