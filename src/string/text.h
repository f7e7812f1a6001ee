// Helpers every string function shares: the bounded length scan, the clearing
// rule and the overlap test of runs of characters.
#pragma once

#include "core/result.h"

#include <cstring>
#include <cwchar>

namespace vel {

// Characters before the terminator among the first `bound`, or `bound` when
// none of them is the terminator. The C library's scans are vectorised yet
// never touch a page the bounded range does not reach, and sanitizers know
// exactly which bytes they consume; a scan of our own would have to choose
// between a byte loop and reads past the terminator.
inline size_t BoundedLength(const char *s, size_t bound) { return strnlen(s, bound); }
inline size_t BoundedLength(const wchar_t *s, size_t bound) { return wcsnlen(s, bound); }

// The clearing rule of the string functions: the destination becomes the empty
// string and nothing else is written.
template <typename Char>
inline errno_t Cleared(Char *dest, errno_t code) {
  dest[0] = Char{0};
  return code;
}

// The run of n + 1 characters at `a` and the run of n + 1 characters at `b`
// share a position. Runs that only touch do not; equal pointers never do
// (callers decide that case themselves).
template <typename Char>
inline bool RunsOverlap(const Char *a, const Char *b, size_t n) {
  const uintptr_t x = Addr(a);
  const uintptr_t y = Addr(b);
  const uintptr_t span = n * sizeof(Char);
  return (x < y && x + span >= y) || (y < x && y + span >= x);
}

}  // namespace vel
