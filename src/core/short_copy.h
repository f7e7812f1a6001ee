// Inline copies of short runs of bytes: for the few bytes a checked call
// usually moves, a call to the C library costs more than the move itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vel {

// Longest run CopyShort moves.
inline constexpr size_t kShortCopyMax = 64;

namespace short_copy {

// One load or store of P bytes at any address. Vector types keep every
// piece a single move even in unoptimised builds; on AArch64 the pieces of 4
// bytes and more live in the SIMD registers (a float is moved, never
// converted), which leaves the argument registers alone. A 32-byte piece is
// two 16-byte ones (a register pair on AArch64).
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
#if defined(__aarch64__)
template <>
struct PieceType<4> {
  typedef float type __attribute__((aligned(1), may_alias));
};
#endif
struct Pair {
  PieceType<16>::type low, high;
};
template <>
struct PieceType<32> {
  using type = Pair;
};
template <size_t P>
using Piece = typename PieceType<P>::type;

template <size_t P>
inline __attribute__((always_inline)) Piece<P> Load(const void *from) {
  if constexpr (P == 32) {
    return Pair{Load<16>(from), Load<16>(static_cast<const unsigned char *>(from) + 16)};
  } else {
    return *static_cast<const Piece<P> *>(from);
  }
}

template <size_t P>
inline __attribute__((always_inline)) void Store(void *to, Piece<P> piece) {
  if constexpr (P == 32) {
    Store<16>(to, piece.low);
    Store<16>(static_cast<unsigned char *>(to) + 16, piece.high);
  } else {
    *static_cast<Piece<P> *>(to) = piece;
  }
}

// n bytes, P <= n <= 2P: one piece from the start and one ending at the last
// byte, covering the middle twice when n < 2P.
template <size_t P>
inline __attribute__((always_inline)) void Pieces(unsigned char *to, const unsigned char *from,
                                                  size_t n) {
  const Piece<P> head = Load<P>(from);
  const Piece<P> tail = Load<P>(from + n - P);
  Store<P>(to, head);
  Store<P>(to + n - P, tail);
}

// 33 to 64 bytes: the first 32 and the last 32, each as two 16-byte moves
// addressed from the start.
template <>
inline __attribute__((always_inline)) void Pieces<32>(unsigned char *to, const unsigned char *from,
                                                      size_t n) {
  const Piece<16> a = Load<16>(from);
  const Piece<16> b = Load<16>(from + 16);
  const Piece<16> c = Load<16>(from + n - 32);
  const Piece<16> d = Load<16>(from + n - 16);
  Store<16>(to, a);
  Store<16>(to + 16, b);
  Store<16>(to + n - 32, c);
  Store<16>(to + n - 16, d);
}

// The two halves of CopyShort: 1 to 16 bytes, and 17 to 64.
inline __attribute__((always_inline)) void CopyUpTo16(unsigned char *to, const unsigned char *from,
                                                      size_t n) {
  if (n >= 8) {
    Pieces<8>(to, from, n);
  } else if (n >= 4) {
    Pieces<4>(to, from, n);
  } else if (n >= 2) {
    Pieces<2>(to, from, n);
  } else {
    to[0] = from[0];
  }
}

inline __attribute__((always_inline)) void CopyUpTo64(unsigned char *to, const unsigned char *from,
                                                      size_t n) {
  if (n <= 32) {
    Pieces<16>(to, from, n);
  } else {
    Pieces<32>(to, from, n);
  }
}

// 128 bytes from `from` to `to`.
inline __attribute__((always_inline)) void Block128(unsigned char *to, const unsigned char *from) {
  const auto a = Load<32>(from);
  const auto b = Load<32>(from + 32);
  const auto c = Load<32>(from + 64);
  const auto d = Load<32>(from + 96);
  Store<32>(to, a);
  Store<32>(to + 32, b);
  Store<32>(to + 64, c);
  Store<32>(to + 96, d);
}

}  // namespace short_copy

// Copies n bytes, 1 <= n <= kShortCopyMax, at any alignment, with two loads
// and two stores of the widest piece that n covers twice. Exactly n bytes are
// read and written, and everything is read before anything is written, so the
// runs may overlap (the result is then that of memmove).
inline __attribute__((always_inline)) void CopyShort(void *dest, const void *src, size_t n) {
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  if (n <= 16) {
    short_copy::CopyUpTo16(to, from, n);
  } else {
    short_copy::CopyUpTo64(to, from, n);
  }
}

// Copies n bytes, n > kShortCopyMax, between runs that do not overlap. Up to
// 128 bytes: the first and the last 64. Beyond: 128-byte blocks from the
// start, then the 128 bytes ending at the last byte.
inline __attribute__((always_inline)) void CopyBlocks(void *dest, const void *src, size_t n) {
  using namespace short_copy;
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  if (n <= 128) {
    const auto a = Load<32>(from);
    const auto b = Load<32>(from + 32);
    const auto c = Load<32>(from + n - 64);
    const auto d = Load<32>(from + n - 32);
    Store<32>(to, a);
    Store<32>(to + 32, b);
    Store<32>(to + n - 64, c);
    Store<32>(to + n - 32, d);
    return;
  }
  unsigned char *const last = to + n - 128;
  const unsigned char *const from_last = from + n - 128;
  do {
    Block128(to, from);
    to += 128;
    from += 128;
    // Opaque to the optimiser, so the loop is not turned back into a call
    // to memcpy.
    asm("" : "+r"(to), "+r"(from));
  } while (to < last);
  Block128(last, from_last);
}

// Longest copy CopyDisjoint keeps out of memcpy. On AArch64 the call, its GOT
// load and the frame it needs cost more than a loop of 64-byte blocks up to
// here; on x86-64 the C library's wider vector moves win sooner.
#if defined(__aarch64__)
inline constexpr size_t kBlockCopyMax = 256;
#else
inline constexpr size_t kBlockCopyMax = kShortCopyMax;
#endif

// Copies n bytes, n > kShortCopyMax, between runs that do not overlap, and
// returns 0. Out of line, so that the callers' short paths need no frame; its
// arguments sit where memcpy_s has them, so that a tail call moves nothing.
int CopyLong(void *dest, size_t unused, const void *src, size_t n);

// Copies n bytes, n >= 1, between runs that do not overlap: inline up to
// kShortCopyMax, CopyLong beyond. Returns 0, for callers to pass on as their
// success code.
inline __attribute__((always_inline)) int CopyDisjoint(void *dest, const void *src, size_t n) {
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  if (n <= 16) {
    short_copy::CopyUpTo16(to, from, n);
  } else if (n <= kShortCopyMax) {
    short_copy::CopyUpTo64(to, from, n);
  } else {
    return CopyLong(dest, 0, src, n);
  }
  return 0;
}

}  // namespace vel
