// The bounded length scan of narrow text, inline on AArch64: there a call to
// strnlen and the frame around it cost more than the scan of a short text.
// On x86-64 the C library's wider vector scans win past the first block,
// which is scanned inline.
#pragma once

#include "core/result.h"

#include <cstring>

#if defined(__aarch64__)
#include <arm_neon.h>
#define VEL_BLOCK_SCAN 1
#elif defined(__x86_64__)
#include <immintrin.h>
#define VEL_PREFIX_SCAN 1
#endif

// The scan reads whole aligned 16-byte blocks, bytes around the text
// included; a sanitizer would report those bytes, so sanitized builds keep
// strnlen, which reads exactly what it uses.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef VEL_BLOCK_SCAN
#undef VEL_PREFIX_SCAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#undef VEL_BLOCK_SCAN
#undef VEL_PREFIX_SCAN
#endif
#endif

namespace vel {

#if defined(VEL_BLOCK_SCAN)
namespace block_scan {

// An aligned 16-byte block never straddles a page, so reading all of the
// block that holds a byte the scan may read cannot fault, whatever lies
// around the text. Pairs of blocks are read only from 32-byte boundaries,
// for the same reason.
using Block = uint8x16_t;
inline constexpr unsigned kBitsPerByte = 4;
inline Block Load(uintptr_t p) { return vld1q_u8(reinterpret_cast<const uint8_t *>(p)); }
inline Block Min(Block a, Block b) { return vminq_u8(a, b); }
// Four bits per byte of the block, all set where the byte is 0.
inline uint64_t ZeroBits(Block b) {
  const uint8x8_t narrowed = vshrn_n_u16(vreinterpretq_u16_u8(vceqzq_u8(b)), 4);
  return vget_lane_u64(vreinterpret_u64_u8(narrowed), 0);
}

// Position of the first 0 that `bits` marks, in a block `at` bytes into the
// text.
inline size_t Found(size_t at, uint64_t bits) {
  return at + static_cast<size_t>(__builtin_ctzll(bits)) / kBitsPerByte;
}

// Characters of the text at `start` before its terminator, any value of
// `bound` or more when none lies among the first `bound`: the scan from
// `block` on, an aligned block that starts inside the bound, every earlier
// block known to hold no terminator.
inline size_t ScanRest(uintptr_t start, uintptr_t block, size_t bound) {
  if ((block & 16) != 0) {  // one more single block up to a 32-byte boundary
    const uint64_t bits = ZeroBits(Load(block));
    if (bits != 0) return Found(block - start, bits);
    block += 16;
  }
  // Pairs of blocks up to the one that starts at or past the bound.
  const uintptr_t limit = start + bound < start ? UINTPTR_MAX : start + bound;
  for (; block < limit; block += 32) {
    const Block low = Load(block);
    const Block high = Load(block + 16);
    if (ZeroBits(Min(low, high)) != 0) {
      const uint64_t bits = ZeroBits(low);
      if (bits != 0) return Found(block - start, bits);
      return Found(block + 16 - start, ZeroBits(high));
    }
  }
  return bound;
}

}  // namespace block_scan
#endif

#if defined(VEL_PREFIX_SCAN)
namespace prefix_scan {

// On x86-64 the C library's scans are wider than the baseline's 16-byte
// blocks, but a call to one, and the frame a caller then needs, cost more than
// the scan of a short text: the aligned block that holds the start is scanned
// inline, the rest by strnlen. More blocks inline would win for texts of a
// few dozen characters and lose as much for every longer one, which then pays
// for them before the call. An aligned block never straddles a page, as on
// AArch64.

// One bit per byte of the aligned 16-byte block at p, set where the byte is 0.
inline unsigned ZeroBits(uintptr_t p) {
  const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i *>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
}

}  // namespace prefix_scan
#endif

// Characters of s before its terminator when one lies among the first
// `bound`, bound >= 1; any value of `bound` or more when none does. Bytes at
// or past the bound never decide the result.
inline size_t ScanLengthNonEmpty(const char *s, size_t bound) {
#if defined(VEL_PREFIX_SCAN)
  using namespace prefix_scan;
  const uintptr_t start = Addr(s);
  const uintptr_t first = start & ~uintptr_t{15};
  const unsigned bits = ZeroBits(first) >> (start - first);
  if (bits != 0) return static_cast<size_t>(__builtin_ctz(bits));
  const size_t at = first + 16 - start;  // the next block, from the start
  if (at >= bound) return bound;
  return at + strnlen(s + at, bound - at);
#elif defined(VEL_BLOCK_SCAN)
  using namespace block_scan;
  const uintptr_t start = Addr(s);
  uintptr_t block = start & ~uintptr_t{15};
  const uint64_t first = ZeroBits(Load(block)) >> ((start - block) * kBitsPerByte);
  if (first != 0) return Found(0, first);
  block += 16;
  if (block - start >= bound) return bound;
  return block_scan::ScanRest(start, block, bound);
#else
  return strnlen(s, bound);
#endif
}

// As ScanLengthNonEmpty, for any bound; a bound of 0 reads nothing.
inline size_t ScanLength(const char *s, size_t bound) {
  return bound == 0 ? 0 : ScanLengthNonEmpty(s, bound);
}

// Characters of s before its terminator among the first `bound`, or `bound`
// when none of them is the terminator.
inline size_t BoundedScanLength(const char *s, size_t bound) {
  const size_t length = ScanLength(s, bound);
  return length < bound ? length : bound;
}

}  // namespace vel
