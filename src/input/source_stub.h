// Stand-in for the input sources until they land: string mode only, with the
// record laid out as the public header will declare it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifndef SOURCE_STRING
#define SOURCE_STRING 1u
#define SOURCE_FILE_BUFFERED 2u
#define SOURCE_STREAM_DIRECT 4u
#define SOURCE_BUFFER_FILLED 8u
extern "C" {
typedef struct ScanSource {
  uint32_t modeBits;
  unsigned char *bufferStart;
  unsigned char *readPos;
  size_t unreadBytes;
  FILE *file;
  size_t consumedBytes;
  long startOffset;
} ScanSource;
}
#endif

namespace vel {

template <typename Char>
inline int VelGetChar(ScanSource *s, int *readCount) {
  *readCount = static_cast<int>(static_cast<unsigned>(*readCount) + 1u);
  if (s->unreadBytes < sizeof(Char)) return -1;
  int c;
  if constexpr (sizeof(Char) == 1) {
    c = *s->readPos;
  } else {
    uint32_t u;
    memcpy(&u, s->readPos, 4);
    c = static_cast<int>(u);
  }
  s->readPos += sizeof(Char);
  s->unreadBytes -= sizeof(Char);
  return c;
}

template <typename Char>
inline void VelPushBackChar(ScanSource *s, int c, int *readCount) {
  *readCount = static_cast<int>(static_cast<unsigned>(*readCount) - 1u);
  if (c == -1) return;
  s->readPos -= sizeof(Char);
  s->unreadBytes += sizeof(Char);
}

template <typename Char>
inline void VelReleaseSource(ScanSource *) {}

}  // namespace vel
