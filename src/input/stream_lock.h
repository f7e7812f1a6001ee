// The stream lock a file scan holds from its first read to its end, and
// what ThreadSanitizer must be told of it.
#pragma once

#include <cstdio>

namespace vel {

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

}  // namespace vel
