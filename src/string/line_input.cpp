// gets_s: one line of standard input into a buffer of known size.
#include "core/errno_guard.h"
#include "core/result.h"

#include <cstdio>
#include <cstring>

VEL_EXPORT char *gets_s(char *buffer, size_t buffer_size) {
  if (buffer == nullptr || !vel::SizeInRange(buffer_size, SIZE_LIMIT)) return nullptr;
  // The limit keeps the size within an int. A line longer than the buffer
  // is no error: its rest stays in the stream for the next call.
  const vel::ErrnoGuard guard;  // a read error is the stream's, not errno's
  if (fgets(buffer, static_cast<int>(buffer_size), stdin) == nullptr) return nullptr;
  // Every trailing carriage return and line feed goes, in any mix.
  size_t length = strlen(buffer);
  while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n')) {
    buffer[--length] = '\0';
  }
  return buffer;
}
