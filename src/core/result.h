// Result codes, limits and the checks every bounds-checked family shares.
#pragma once

#include <libproperty.h>

#include <cstddef>
#include <cstdint>

// Exported C entry points; everything else stays hidden.
#define VEL_EXPORT extern "C" __attribute__((visibility("default")))

#define VEL_LIKELY(x) __builtin_expect(!!(x), 1)
#define VEL_UNLIKELY(x) __builtin_expect(!!(x), 0)

// A function kept whole and called with its declared arguments: gcc would
// otherwise split off its body or drop an unused argument, and a caller's
// tail call would then have to move registers.
#if defined(__clang__)
#define VEL_KEEP_WHOLE __attribute__((noinline))
#else
#define VEL_KEEP_WHOLE __attribute__((noipa))
#endif

namespace vel {

// Size limit for an element type: narrow units count in bytes, wide in wchar_t.
template <typename Char>
inline constexpr size_t kLimit = sizeof(Char) == 1 ? size_t{SIZE_LIMIT} : size_t{WIDE_SIZE_LIMIT};

// One unsigned comparison rejects 0 and everything above the limit.
constexpr bool SizeInRange(size_t size, size_t limit) { return size - 1 <= limit - 1; }

template <typename Char>
constexpr bool SizeInRange(size_t size) { return SizeInRange(size, kLimit<Char>); }

inline uintptr_t Addr(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// The half-open ranges [a, a+n) and [b, b+n) share a byte; equal pointers are
// never overlap (callers test equality separately).
inline bool RangesOverlap(const void *a, const void *b, size_t n) {
  const uintptr_t x = Addr(a);
  const uintptr_t y = Addr(b);
  return (x < y && x + n > y) || (y < x && y + n > x);
}

}  // namespace vel
