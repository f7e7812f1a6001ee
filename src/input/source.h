// The three primitives every scan reads through: VelGetChar, VelPushBackChar
// and VelReleaseSource over a ScanSource (string, seekable file or direct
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

namespace vel {

// Which modes the reads of a scan must handle.  The engine is built for
// strings alone (no mode test per character) and for every mode.
enum class SourceKind { kString, kAny };

#if defined(__SANITIZE_THREAD__)
#define VEL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEL_TSAN 1
#endif
#endif

#if defined(VEL_TSAN)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

// flockfile and funlockfile.  ThreadSanitizer does not see glibc's stream
// lock, so it is told of each acquire and release: the unlocked reads under
// the lock are then not taken for races.
inline void LockStream(FILE *file) {
  flockfile(file);
#if defined(VEL_TSAN)
  __tsan_acquire(file);
#endif
}

inline void UnlockStream(FILE *file) {
#if defined(VEL_TSAN)
  __tsan_release(file);
#endif
  funlockfile(file);
}

// Gives `n` bytes just read from a locked stream back to it, the last one
// first, so that the stream stands where it stood before them.  glibc takes
// back every byte still in its buffer, which is where these are; should
// ungetc refuse one, the rest goes back with a seek.
[[gnu::noinline]] inline void GiveBackBytes(FILE *file, const unsigned char *bytes, size_t n) {
  for (size_t i = n; i-- > 0;) {
    if (ungetc(bytes[i], file) == EOF) {
      (void)fseek(file, -static_cast<long>(i + 1), SEEK_CUR);
      return;
    }
  }
}

template <typename Char>
struct SourceTraits;

template <>
struct SourceTraits<char> {
  static constexpr size_t kUnit = 1;
  static constexpr size_t kMarkBytes = 3;

  static bool IsMark(const unsigned char *p) { return p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF; }
  static int Decode(const char *p) { return static_cast<unsigned char>(*p); }
  static int StreamGet(FILE *file) { return fgetc(file); }
  static void StreamUnget(int c, FILE *file) { (void)ungetc(c, file); }

  // A seekable file, under the lock the scan holds.
  static int FileGet(ScanSource *source) {
    const int c = getc_unlocked(source->file);
    if (c != EOF) ++source->consumedBytes;
    return c;
  }
  static void ReturnToStream(FILE *file, int c) {
    if (ungetc(c, file) == EOF) (void)fseek(file, -1, SEEK_CUR);
  }
};

template <>
struct SourceTraits<wchar_t> {
  static constexpr size_t kUnit = sizeof(wchar_t);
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

  // Raw 4-byte units of a seekable file.  An incomplete last unit and the
  // unit 0xFFFFFFFF are the end of input: their bytes go back, so the stream
  // stays on them, and they are not counted.
  static int FileGet(ScanSource *source) {
    FILE *const file = source->file;
    unsigned char bytes[kUnit];
#ifdef __GLIBC__
    // getc_unlocked four times in one: glibc's stdio header reads the
    // stream's buffer through these fields in its own getc_unlocked.
    if (file->_IO_read_end - file->_IO_read_ptr >= static_cast<long>(kUnit)) {
      memcpy(bytes, file->_IO_read_ptr, kUnit);
      const int c = Decode(reinterpret_cast<const char *>(bytes));
      if (c != -1) {
        file->_IO_read_ptr += kUnit;
        source->consumedBytes += kUnit;
        return c;
      }
      return -1;  // the unit stays unread
    }
#endif
    for (size_t i = 0; i < kUnit; ++i) {
      const int b = getc_unlocked(file);
      if (b == EOF) {
        if (i != 0) GiveBackBytes(file, bytes, i);
        return -1;
      }
      bytes[i] = static_cast<unsigned char>(b);
    }
    const int c = Decode(reinterpret_cast<const char *>(bytes));
    if (c == -1) {
      GiveBackBytes(file, bytes, kUnit);
      return -1;
    }
    source->consumedBytes += kUnit;
    return c;
  }
  static void ReturnToStream(FILE *file, int c) {
    const uint32_t unit = static_cast<uint32_t>(c);
    unsigned char bytes[kUnit];
    memcpy(bytes, &unit, kUnit);
#ifdef __GLIBC__
    // ungetc four times in one, as glibc's ungetc takes back a byte that is
    // still in front of the read pointer (its end-of-file flag is clear).
    if (!feof_unlocked(file) && file->_IO_read_ptr - file->_IO_read_base >= static_cast<long>(kUnit) &&
        memcmp(file->_IO_read_ptr - kUnit, bytes, kUnit) == 0) {
      file->_IO_read_ptr -= kUnit;
      return;
    }
#endif
    GiveBackBytes(file, bytes, kUnit);
  }
};

static_assert(sizeof(wchar_t) == 4, "wide scans count in 4-byte units");

// readCount moves on every call, also at the end of input; it wraps instead
// of overflowing when a scan reads a whole SIZE_LIMIT-byte string.
inline void StepCount(int *readCount, unsigned delta) {
  *readCount = static_cast<int>(static_cast<unsigned>(*readCount) + delta);
}

// Outcome of starting a file scan: either the stream is ready, or the call
// that started it already has its answer.
struct StartOutcome {
  bool answered;
  int value;
};

// The first read of a file scan: the stream is locked for the rest of the
// scan, so that the scan is atomic against other threads using it, and its
// position decides the mode and the mark test.  Kept out of line: it runs
// once per scan.
template <typename Char>
[[gnu::noinline]] StartOutcome VelStartFileScan(ScanSource *source) {
  using Traits = SourceTraits<Char>;
  FILE *const file = source->file;
  LockStream(file);
  const long offset = ftell(file);
  if (offset == -1) {
    // A pipe or a terminal: no position to keep, read it directly.
    UnlockStream(file);
    source->modeBits = SOURCE_STREAM_DIRECT;
    return {true, Traits::StreamGet(file)};
  }
#ifdef __GLIBC__
  // glibc's ftell asks the system (lseek) until the stream's offset is known
  // to it, which only a positioning call makes it: this scan positions the
  // stream where it stands, once, so that the scans after it ask nothing.
  // Not over characters the caller gave back (a backup area exists), which
  // positioning would drop.
  if (file->_offset == -1 && file->_IO_save_base == nullptr) (void)fseek(file, 0, SEEK_CUR);
#endif
  source->modeBits |= SOURCE_BUFFER_FILLED;
  if (offset == 0) {
    unsigned char mark[Traits::kMarkBytes];
    size_t got = 0;
    for (int b; got < Traits::kMarkBytes && (b = getc_unlocked(file)) != EOF;) mark[got++] = static_cast<unsigned char>(b);
    if (got == Traits::kMarkBytes && Traits::IsMark(mark)) {
      source->consumedBytes = Traits::kMarkBytes;  // the mark counts as used
    } else if (got != 0) {
      GiveBackBytes(file, mark, got);
    }
  }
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
  } else if (mode & SOURCE_BUFFER_FILLED) {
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
// gives up the stream's lock.  Nothing to do for strings and direct streams.
template <typename Char, SourceKind kKind = SourceKind::kAny>
inline void VelReleaseSource(ScanSource *source) {
  if (kKind == SourceKind::kString) return;
  const uint32_t mode = source->modeBits;
  if (!(mode & SOURCE_FILE_BUFFERED) || !(mode & SOURCE_BUFFER_FILLED)) return;
  if (source->unreadBytes != 0) {
    SourceTraits<Char>::ReturnToStream(source->file, static_cast<int>(source->startOffset));
    source->unreadBytes = 0;
    source->startOffset = 0;
  }
  source->modeBits = mode & ~SOURCE_BUFFER_FILLED;
  UnlockStream(source->file);
}

}  // namespace vel
