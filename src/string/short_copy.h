// Inline copy of a short narrow text, terminator included, for strcpy_s: a
// library call costs more than moving 32 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

// Longest copy, in bytes with the terminator, that stays inline.
inline constexpr size_t kShortCopyMax = 32;

namespace short_copy {

// One load or store of P bytes at any address; the vector types keep 16- and
// 32-byte pieces single moves even in unoptimised builds.
template <size_t P>
struct PieceType {
  typedef unsigned char type __attribute__((vector_size(P), aligned(1), may_alias));
};
template <>
struct PieceType<1> {
  using type = unsigned char;
};
template <>
struct PieceType<2> {
  typedef uint16_t type __attribute__((aligned(1), may_alias));
};
template <>
struct PieceType<4> {
  typedef uint32_t type __attribute__((aligned(1), may_alias));
};
template <>
struct PieceType<8> {
  typedef uint64_t type __attribute__((aligned(1), may_alias));
};
template <size_t P>
using Piece = typename PieceType<P>::type;

// n bytes, P <= n <= 2P: one piece from the start and one ending at the last
// byte, covering the middle twice when n < 2P. Both are read before either is
// written.
template <size_t P>
inline __attribute__((always_inline)) void Pieces(char *dest, const char *src, size_t n) {
  const Piece<P> head = *reinterpret_cast<const Piece<P> *>(src);
  const Piece<P> tail = *reinterpret_cast<const Piece<P> *>(src + n - P);
  *reinterpret_cast<Piece<P> *>(dest) = head;
  *reinterpret_cast<Piece<P> *>(dest + n - P) = tail;
}

}  // namespace short_copy

// Copies n bytes, 1 <= n <= kShortCopyMax, between non-overlapping texts.
// Exactly n bytes are read and written.
inline void ShortCopy(char *dest, const char *src, size_t n) {
  using short_copy::Pieces;
  if (((reinterpret_cast<uintptr_t>(dest) | reinterpret_cast<uintptr_t>(src)) & 7) == 0) {
    if (n >= 16) {
      if (n == 32) {
        Pieces<32>(dest, src, 32);
      } else {
        Pieces<16>(dest, src, n);
      }
    } else if (n >= 8) {
      Pieces<8>(dest, src, n);
    } else if (n >= 4) {
      Pieces<4>(dest, src, n);
    } else if (n >= 2) {
      Pieces<2>(dest, src, n);
    } else {
      dest[0] = src[0];
    }
    return;
  }
  // The build keeps this loop a loop: it must not turn into a memcpy call.
  for (size_t i = 0; i < n; ++i) dest[i] = src[i];
}

}  // namespace vel
