// The first read of a file scan: the stream's lock, the mode the scan reads
// it in and the byte-order marks dropped at offset 0.
#pragma once

#include <libproperty.h>

#include <cstdio>

#include "input/source_traits.h"
#include "input/stream_bytes.h"
#include "input/stream_lock.h"

namespace vel {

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

}  // namespace vel
