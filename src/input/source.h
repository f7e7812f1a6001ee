// The three primitives every scan reads through: VelGetChar, VelPushBackChar
// and VelReleaseSource over a ScanSource (string, file or direct stream).
// One template over the character type; SourceTraits carries what differs
// between the narrow and the wide engine.  The engines read only through
// these; they hold a copy of the caller's record for the scan and hand it
// back after VelReleaseSource.
//
// A file scan leaves its stream as the same reads made with getc and ungetc
// would: it never positions the stream, and errno is the caller's again
// after every C library call it makes.
#pragma once

#include <libproperty.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/errno_guard.h"
#include "core/result.h"

// glibc's stdio header reads a stream's buffer through its fields in its own
// getc_unlocked; the file scans do the same where that saves a call.  The
// portable build uses the standard stdio calls only.
#if defined(__GLIBC__) && !defined(LIBPROPERTY_PORTABLE_STREAMS)
#define VEL_GLIBC_STREAMS 1
#endif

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

// getc_unlocked on a locked stream.  Only a refill calls into the C library,
// which may set errno on a read error: errno is put back there, and the
// bytes already in the buffer cost no errno traffic.
[[gnu::noinline]] inline int RefillAndTakeByte(FILE *file) {
  ErrnoGuard guard;
  return getc_unlocked(file);
}

[[gnu::always_inline]] inline int TakeByte(FILE *file) {
#if defined(VEL_GLIBC_STREAMS)
  if (file->_IO_read_ptr < file->_IO_read_end) return static_cast<unsigned char>(*file->_IO_read_ptr++);
#endif
  return RefillAndTakeByte(file);
}

// Gives `n` bytes just read from a locked stream back to it, the last one
// first, so that the stream stands where it stood before them.  The C
// libraries take back bytes still in their buffer, which is where these
// are (glibc and bionic any number, musl up to eight in front of a refill);
// should ungetc refuse one, the rest goes back with a seek.
[[gnu::noinline]] inline void GiveBackBytes(FILE *file, const unsigned char *bytes, size_t n) {
  ErrnoGuard guard;
  for (size_t i = n; i-- > 0;) {
    if (ungetc(bytes[i], file) == EOF) {
      (void)fseek(file, -static_cast<long>(i + 1), SEEK_CUR);
      return;
    }
  }
}

// ftell on a locked stream, -1 when the stream has no position (a pipe, a
// terminal).  glibc's ftell asks the system (lseek) on every call until the
// stream's offset is known to it, which only a positioning call makes it;
// the scan records the descriptor's offset the system gave it, as such a
// call would, without positioning the stream (which would drop its buffer
// and its end-of-file flag).
inline long TellStream(FILE *file) {
#if defined(VEL_GLIBC_STREAMS)
  // A stream reading from its main buffer stands its unread bytes in front
  // of the descriptor's offset, as glibc's ftell computes it (flags: in the
  // backup area, writing).
  constexpr int kInBackup = 0x100;
  constexpr int kPutting = 0x800;
  if (file->_offset != -1 && !(file->_flags & (kInBackup | kPutting))) {
    return static_cast<long>(file->_offset - (file->_IO_read_end - file->_IO_read_ptr));
  }
#endif
  ErrnoGuard guard;
#if defined(VEL_GLIBC_STREAMS)
  if (file->_offset == -1 && file->_fileno >= 0) {
    const off_t at = lseek(file->_fileno, 0, SEEK_CUR);
    if (at == -1) return -1;
    file->_offset = at;
  }
#endif
  return ftell(file);
}

inline bool IsWideOriented(FILE *file) {
#if defined(VEL_GLIBC_STREAMS)
  return file->_mode > 0;  // what fwide(file, 0) reads
#else
  return fwide(file, 0) > 0;
#endif
}

template <typename Char>
struct SourceTraits;

template <>
struct SourceTraits<char> {
  static constexpr size_t kUnit = 1;

  static int Decode(const char *p) { return static_cast<unsigned char>(*p); }
  static int StreamGet(FILE *file) {
    ErrnoGuard guard;
    return fgetc(file);
  }
  static void StreamUnget(int c, FILE *file) {
    ErrnoGuard guard;
    (void)ungetc(c, file);
  }

  // Under the lock the scan holds.
  static int FileGet(ScanSource *source) {
    const int c = TakeByte(source->file);
    if (c != EOF) ++source->consumedBytes;
    return c;
  }
  static void ReturnToStream(FILE *file, int c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    GiveBackBytes(file, &byte, 1);
  }
};

template <>
struct SourceTraits<wchar_t> {
  static constexpr size_t kUnit = sizeof(wchar_t);
  static constexpr uint32_t kMarkUnit = 0xFEFF;

  static bool IsTwoByteMark(const unsigned char *p) {
    return (p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE);
  }
  // A raw unit in the machine's byte order; 0xFFFFFFFF reads as -1.
  static int Decode(const char *p) {
    uint32_t unit;
    memcpy(&unit, p, sizeof unit);
    return static_cast<int>(unit);
  }
  // fgetwc converts with the locale's multibyte rules and may set errno
  // (EILSEQ) on bytes that are no character.
  static int StreamGet(FILE *file) {
    ErrnoGuard guard;
    return static_cast<int>(fgetwc(file));
  }
  static void StreamUnget(int c, FILE *file) {
    ErrnoGuard guard;
    (void)ungetwc(static_cast<wint_t>(c), file);
  }

  // Raw 4-byte units of a seekable file.  An incomplete last unit and the
  // unit 0xFFFFFFFF are the end of input: their bytes go back, so the stream
  // stays on them, and they are not counted.
  static int FileGet(ScanSource *source) {
#if defined(VEL_GLIBC_STREAMS)
    // TakeByte four times in one.
    FILE *const file = source->file;
    if (file->_IO_read_end - file->_IO_read_ptr >= static_cast<long>(kUnit)) {
      const int c = Decode(file->_IO_read_ptr);
      if (c != -1) {
        file->_IO_read_ptr += kUnit;
        source->consumedBytes += kUnit;
        return c;
      }
      return -1;  // the unit stays unread
    }
#endif
    return FileGetByBytes(source);
  }
  // A unit across a refill (or every unit, in the portable build).
  [[gnu::noinline]] static int FileGetByBytes(ScanSource *source) {
    FILE *const file = source->file;
    unsigned char bytes[kUnit];
    for (size_t i = 0; i < kUnit; ++i) {
      const int b = TakeByte(file);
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
#if defined(VEL_GLIBC_STREAMS)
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

// The first read of a file scan.  The stream is locked for the rest of the
// scan, whatever the stream, so that the scan is atomic against other
// threads using it.  Kept out of line: it runs once per scan.
//
// A narrow scan reads every stream with getc_unlocked and needs no position
// for that; it asks for one only when the first byte could begin a mark,
// and reads the mark's other bytes only when it stands at offset 0 (a pipe
// is never read ahead).
inline StartOutcome StartNarrowFileScan(ScanSource *source) {
  FILE *const file = source->file;
  LockStream(file);
  source->modeBits |= SOURCE_BUFFER_FILLED;
  const int first = TakeByte(file);
  if (first == EOF) return {true, -1};
  ++source->consumedBytes;
  if (first != 0xEF || TellStream(file) != 1) return {true, first};
  unsigned char rest[2];
  size_t got = 0;
  for (int b; got < 2 && (b = TakeByte(file)) != EOF;) rest[got++] = static_cast<unsigned char>(b);
  if (got == 2 && rest[0] == 0xBB && rest[1] == 0xBF) {
    source->consumedBytes = 3;  // the mark counts as used
    return {false, 0};
  }
  if (got != 0) GiveBackBytes(file, rest, got);
  return {true, first};
}

// A wide scan reads a wide-oriented stream through its own wide functions,
// which hold the characters glibc has already converted, and a stream
// without a position (a pipe) the same way; any other stream in raw 4-byte
// units.  At offset 0 a leading unit U+FEFF is dropped; failing that, a
// two-byte mark FE FF / FF FE.
inline StartOutcome StartWideFileScan(ScanSource *source) {
  using Traits = SourceTraits<wchar_t>;
  FILE *const file = source->file;
  LockStream(file);
  const long offset = IsWideOriented(file) ? -1 : TellStream(file);
  if (offset == -1) {
    source->modeBits = SOURCE_STREAM_DIRECT | SOURCE_BUFFER_FILLED;
    return {true, Traits::StreamGet(file)};
  }
  source->modeBits |= SOURCE_BUFFER_FILLED;
  if (offset != 0) return {false, 0};
  unsigned char mark[Traits::kUnit];
  size_t got = 0;
  for (int b; got < Traits::kUnit && (b = TakeByte(file)) != EOF;) mark[got++] = static_cast<unsigned char>(b);
  size_t dropped = 0;
  if (got == Traits::kUnit && static_cast<uint32_t>(Traits::Decode(reinterpret_cast<const char *>(mark))) == Traits::kMarkUnit) {
    dropped = Traits::kUnit;
  } else if (got >= 2 && Traits::IsTwoByteMark(mark)) {
    dropped = 2;
  }
  source->consumedBytes = dropped;  // a mark counts as used
  if (got > dropped) GiveBackBytes(file, mark + dropped, got - dropped);
  return {false, 0};
}

template <typename Char>
[[gnu::noinline]] StartOutcome VelStartFileScan(ScanSource *source) {
  if constexpr (sizeof(Char) == 1) {
    return StartNarrowFileScan(source);
  } else {
    return StartWideFileScan(source);
  }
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
