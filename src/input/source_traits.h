// What the sources do differently for the narrow and the wide engine: how
// a unit is decoded from memory, read from a direct stream or a locked file,
// and given back to the stream.
#pragma once

#include <libproperty.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "core/errno_guard.h"
#include "input/stream_bytes.h"

namespace vel {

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
    if (!StepBackOver(file, &byte, 1)) GiveBackBytes(file, &byte, 1);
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
    if (!StepBackOver(file, bytes, kUnit)) GiveBackBytes(file, bytes, kUnit);
  }
};

static_assert(sizeof(wchar_t) == 4, "wide scans count in 4-byte units");

}  // namespace vel
