// Inline copies of short runs of bytes: for the few bytes a checked call
// usually moves, a call to the C library costs more than the move itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#pragma GCC visibility push(hidden)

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

// The two halves of CopyShort: 1 to 15 bytes, and 16 to 64.
inline __attribute__((always_inline)) void CopyBelow16(unsigned char *to, const unsigned char *from,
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

inline __attribute__((always_inline)) void Copy16To64(unsigned char *to, const unsigned char *from,
                                                      size_t n) {
  if (n <= 32) {
    Pieces<16>(to, from, n);
  } else {
    Pieces<32>(to, from, n);
  }
}

// n bytes, B <= n <= 2B, between runs that do not overlap: the first B
// bytes and the last B, in 32-byte pieces.
template <size_t B>
inline __attribute__((always_inline)) void Blocks(unsigned char *to, const unsigned char *from,
                                                  size_t n) {
  unsigned char *const to_end = to + n;
  const unsigned char *const from_end = from + n;
  [&]<size_t... I>(std::index_sequence<I...>) {
    (Store<32>(to + 32 * I, Load<32>(from + 32 * I)), ...);
    (Store<32>(to_end - B + 32 * I, Load<32>(from_end - B + 32 * I)), ...);
  }(std::make_index_sequence<B / 32>{});
}

}  // namespace short_copy

// Copies n bytes, 1 <= n <= kShortCopyMax, at any alignment, with two loads
// and two stores of the widest piece that n covers twice. Exactly n bytes are
// read and written, and everything is read before anything is written, so the
// runs may overlap (the result is then that of memmove).
inline __attribute__((always_inline)) void CopyShort(void *dest, const void *src, size_t n) {
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  if (n < 16) {
    short_copy::CopyBelow16(to, from, n);
  } else {
    short_copy::Copy16To64(to, from, n);
  }
}

// Longest copy CopyLong keeps out of memcpy. On AArch64 the call, its GOT
// load and the frame it needs cost more than 32 pairs of 16-byte moves; on
// x86-64 the C library's wider vector moves win sooner.
#if defined(__aarch64__)
#define VEL_BLOCK_COPY 1
inline constexpr size_t kBlockCopyMax = 512;
#else
inline constexpr size_t kBlockCopyMax = kShortCopyMax;
#endif

// Copies n bytes, n > kShortCopyMax, between runs that do not overlap, and
// returns 0. Out of line, so that the callers' short paths need no frame; its
// arguments sit where memcpy_s has them, so that a tail call moves nothing.
int CopyLong(void *dest, size_t unused, const void *src, size_t n);

#if defined(__x86_64__)
// On x86-64 a call into the C library from inside a checked call costs as
// much as the move of a few hundred bytes, and past kShortCopyMax the 16-byte
// moves of the baseline instruction set lose to the C library's wider ones.
// Runs of kMidCopyMin to kMidCopyMax bytes therefore go to CopyMid, chosen
// once when the library is loaded: 32-byte moves where the processor has
// AVX2, memmove otherwise. Callers reach it with a jump, without a frame.
#define VEL_MID_COPY 1
inline constexpr size_t kMidCopyMin = kShortCopyMax + 1;
inline constexpr size_t kMidCopyMax = 256;

// Copies n bytes, kMidCopyMin <= n <= kMidCopyMax, and returns 0. Everything
// is read before anything is written, so the runs may overlap (the result is
// then that of memmove). Arguments as CopyLong's.
int CopyMid(void *dest, size_t unused, const void *src, size_t n);
#endif

// Copies n bytes, n >= 1, between runs that do not overlap: inline up to
// kShortCopyMax, then CopyMid (x86-64), CopyLong (AArch64) or memcpy. Returns
// 0, for callers to pass on as their success code.
inline __attribute__((always_inline)) int CopyDisjoint(void *dest, const void *src, size_t n,
                                                       size_t passed_on) {
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  if (n < 16) {
    short_copy::CopyBelow16(to, from, n);
#if defined(VEL_MID_COPY)
  } else if (n < kMidCopyMin) {
    short_copy::Copy16To64(to, from, n);
  } else if (n <= kMidCopyMax) {
    return CopyMid(dest, passed_on, src, n);
#else
  } else if (n <= kShortCopyMax) {
    short_copy::Copy16To64(to, from, n);
#endif
  } else {
#if defined(VEL_BLOCK_COPY)
    return CopyLong(dest, passed_on, src, n);
#else
    (void)passed_on;
    memcpy(dest, src, n);
#endif
  }
  return 0;
}

}  // namespace vel

#pragma GCC visibility pop
