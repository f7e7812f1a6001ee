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
// the end.
template <typename Char>
[[gnu::always_inline]] inline int TakeFromSource(ScanSource *source) {
  int count = 0;
  return VelGetChar<Char>(source, &count);
}

// glibc's getc_unlocked reads the stream's buffer from _IO_read_ptr to
// _IO_read_end (VEL_GLIBC_STREAMS): a seekable file's window is that buffer
// itself, and moving _IO_read_ptr to the window's position is what those
// getc_unlocked calls (and an ungetc of the last one) would have left.

// A window after a refill; empty at the end of input.
struct Window {
  const char *pos;
  const char *end;
};

// Hands a window over the stream's buffer back to the stream, up to pos.
// While a file scan holds such a window, source->readPos (null otherwise
// in a file scan) is where it began.
inline void CommitStreamWindow(ScanSource *source, const char *pos) {
#if defined(VEL_GLIBC_STREAMS)
  source->file->_IO_read_ptr = const_cast<char *>(pos);
  source->consumedBytes += static_cast<size_t>(pos - source->readPos);
#else
  (void)pos;
#endif
  source->readPos = nullptr;
}

#if defined(VEL_GLIBC_STREAMS)
// The unread bytes of a locked seekable file's buffer as a window, empty
// where they hold no whole unit or where a unit given back waits.
template <typename Char>
[[gnu::always_inline]] inline Window StreamBufferWindow(ScanSource *source) {
  constexpr size_t kUnit = sizeof(Char);
  constexpr uint32_t kLocked = SOURCE_FILE_BUFFERED | SOURCE_BUFFER_FILLED;
  FILE *const file = source->file;
  if ((source->modeBits & kLocked) != kLocked || source->unreadBytes != 0 ||
      file->_IO_read_end - file->_IO_read_ptr < static_cast<long>(kUnit)) {
    return {nullptr, nullptr};
  }
  const char *const first = file->_IO_read_ptr;
  const size_t units = static_cast<size_t>(file->_IO_read_end - first) / kUnit;
  source->readPos = first;
  return {first, first + units * kUnit};
}
#endif

// The window of a file or direct scan once [pos, end) is used up.  A locked
// seekable file with whole units in its buffer gives the buffer; the first
// read of a scan (which locks the stream and drops a byte-order mark) and a
// refill of the buffer read one unit through the source, which, still in
// the buffer just behind its read pointer, is stepped back over so that the
// window is the buffer again.  A unit that straddles the buffer's end and
// every unit of a direct stream or of the portable build come into *stage.
template <typename Char>
[[gnu::noinline, gnu::cold]] Window RefillWindow(ScanSource *source, const char *pos, Char *stage) {
  constexpr size_t kUnit = sizeof(Char);
  if (source->readPos != nullptr) CommitStreamWindow(source, pos);
#if defined(VEL_GLIBC_STREAMS)
  const Window buffered = StreamBufferWindow<Char>(source);
  if (buffered.pos != nullptr) return buffered;
  const bool mayStepBack = source->unreadBytes == 0 && (source->modeBits & SOURCE_FILE_BUFFERED) != 0;
#endif
  const int c = TakeFromSource<Char>(source);
  if (c == -1) return {pos, pos};
  *stage = static_cast<Char>(c);
  const char *const unit = reinterpret_cast<const char *>(stage);
#if defined(VEL_GLIBC_STREAMS)
  if (mayStepBack && (source->modeBits & SOURCE_FILE_BUFFERED) != 0 &&
      StepBackOver(source->file, reinterpret_cast<const unsigned char *>(unit), kUnit)) {
    source->consumedBytes -= kUnit;
    return StreamBufferWindow<Char>(source);  // (it holds the unit at least)
  }
#endif
  return {unit, unit + kUnit};
}

// Ends a file or direct scan at window position pos: a window over the
// stream's buffer goes back to the stream; a unit given back from the stage
// (givenBack, -1 for none) goes back through the source; then the source
// is released.
template <typename Char>
[[gnu::noinline]] void ReleaseSourceInput(ScanSource *source, const char *pos, int givenBack) {
  int count = 0;
  if (source->readPos != nullptr) {
    CommitStreamWindow(source, pos);
  } else if (givenBack != -1) {
    VelPushBackChar<Char>(source, givenBack, &count);
  }
  VelReleaseSource<Char>(source);
}

// The units a scan reads: the window [pos, end).  A string is one window
// that never refills (source null); a file or direct stream refills it
// from the source: a seekable file's window is the stream's buffer where
// the C library lets it be read, else one unit at a time, in *stage (a
// local of its own, so that no call sees this record's address).  A unit
// read can always be given back by stepping pos back: it is still in the
// window.  The engine keeps this record in its own frame, so that the
// position stays in a register.
template <typename Char>
struct ScanInput {
  static constexpr size_t kUnit = sizeof(Char);
  const char *pos;
  const char *end;
  ScanSource *source;  // null for a string
  Char *stage;

  // A window over `bytes` bytes of string at p (whole units only).
  void OpenString(const char *p, size_t bytes) {
    pos = p;
    end = p + bytes / kUnit * kUnit;
    source = nullptr;
    stage = nullptr;
  }
  // A file or direct scan; the record's readPos is null.
  void OpenSource(ScanSource *s, Char *unit) {
    pos = end = nullptr;
    source = s;
    stage = unit;
  }

  // The unit at pos, -1 at the end.  A wide unit 0xFFFFFFFF is the end too
  // and is never stepped over, so it stays the end for every later read.
  [[gnu::always_inline]] int Take() {
    if (VEL_UNLIKELY(pos == end)) {
      if (source == nullptr) return -1;
      const Window w = RefillWindow<Char>(source, pos, stage);
      pos = w.pos;
      end = w.end;
      if (pos == end) return -1;
    }
    const int c = SourceTraits<Char>::Decode(pos);
    if (kUnit > 1 && c == -1) return -1;
    pos += kUnit;
    return c;
  }
  // Gives back c, the unit the last Take returned; the end is never given
  // back.
  [[gnu::always_inline]] void GiveBack(int c) {
    if (c != -1) pos -= kUnit;
  }
  // Ends a file or direct scan.
  void Release() {
    const bool staged = source->readPos == nullptr && pos != end;
    ReleaseSourceInput<Char>(source, pos, staged ? static_cast<int>(Unit(*stage)) : -1);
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
