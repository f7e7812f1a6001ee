// Bytes of a locked stream: taken, given back, and the stream's position
// and orientation.  glibc's stdio header reads a stream's buffer through its
// fields in its own getc_unlocked; these do the same where that saves a
// call (VEL_GLIBC_STREAMS).  The portable build uses the standard stdio
// calls only.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "core/errno_guard.h"

#if defined(__GLIBC__) && !defined(LIBPROPERTY_PORTABLE_STREAMS)
#define VEL_GLIBC_STREAMS 1
#endif

namespace vel {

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
// first, so that the stream stands where it stood before them.  C
// libraries take back more than the one byte C promises when the bytes are
// still in their buffer, which is where these are; should ungetc refuse
// one, the rest goes back with a seek.
[[gnu::noinline]] inline void GiveBackBytes(FILE *file, const unsigned char *bytes, size_t n) {
  ErrnoGuard guard;
  for (size_t i = n; i-- > 0;) {
    if (ungetc(bytes[i], file) == EOF) {
      (void)fseek(file, -static_cast<long>(i + 1), SEEK_CUR);
      return;
    }
  }
}

// ungetc of bytes just read, all at once, as glibc's ungetc takes back a
// byte that is still in front of the read pointer (the end-of-file flag,
// which ungetc would clear, is clear); false where it must go through
// GiveBackBytes.
[[gnu::always_inline]] inline bool StepBackOver(FILE *file, const unsigned char *bytes, size_t n) {
#if defined(VEL_GLIBC_STREAMS)
  if (!feof_unlocked(file) && file->_IO_read_ptr - file->_IO_read_base >= static_cast<long>(n) &&
      memcmp(file->_IO_read_ptr - n, bytes, n) == 0) {
    file->_IO_read_ptr -= n;
    return true;
  }
#else
  (void)file;
  (void)bytes;
  (void)n;
#endif
  return false;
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

}  // namespace vel
