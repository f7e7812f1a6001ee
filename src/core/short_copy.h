// Inline copies of short runs of bytes: for the few bytes a checked call
// usually moves, a call to the C library costs more than the move itself.
#pragma once

#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#pragma GCC visibility push(hidden)

// On x86-64 the hot exported calls start a 64-byte fetch window, so that
// their common paths span as few windows as possible: one more costs a cycle.
#if defined(__x86_64__)
#define VEL_HOT __attribute__((aligned(64)))
#else
#define VEL_HOT
#endif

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

// 33 to 64 bytes: the first 32 and the last 32. On AArch64 the last 32 are
// addressed from the ends of the runs, so that each 32 bytes is one register
// pair; x86-64 addresses them from the start, which its addressing modes do
// without an add.
template <>
inline __attribute__((always_inline)) void Pieces<32>(unsigned char *to, const unsigned char *from,
                                                      size_t n) {
#if defined(__aarch64__)
  const unsigned char *from_end = from + n;
  unsigned char *to_end = to + n;
  const Piece<32> head = Load<32>(from);
  const Piece<32> tail = Load<32>(from_end - 32);
  Store<32>(to, head);
  Store<32>(to_end - 32, tail);
#else
  const Piece<16> a = Load<16>(from);
  const Piece<16> b = Load<16>(from + 16);
  const Piece<16> c = Load<16>(from + n - 32);
  const Piece<16> d = Load<16>(from + n - 16);
  Store<16>(to, a);
  Store<16>(to + 16, b);
  Store<16>(to + n - 32, c);
  Store<16>(to + n - 16, d);
#endif
}

// 0, made where it is returned: the compiler would otherwise send every size
// class through one shared return with a jump of its own, which costs a
// taken branch per call. K tells the places apart.
template <int K>
inline __attribute__((always_inline)) int Zero() {
  int zero;
  asm("xor %k0, %k0 # %c1" : "=r"(zero) : "i"(K));
  return zero;
}

// 65 to 128 bytes: the first 64 and the last 64, each as four 16-byte moves.
template <>
inline __attribute__((always_inline)) void Pieces<64>(unsigned char *to, const unsigned char *from,
                                                      size_t n) {
  const Piece<16> a = Load<16>(from), b = Load<16>(from + 16);
  const Piece<16> c = Load<16>(from + 32), d = Load<16>(from + 48);
  const Piece<16> e = Load<16>(from + n - 64), f = Load<16>(from + n - 48);
  const Piece<16> g = Load<16>(from + n - 32), h = Load<16>(from + n - 16);
  Store<16>(to, a);
  Store<16>(to + 16, b);
  Store<16>(to + 32, c);
  Store<16>(to + 48, d);
  Store<16>(to + n - 64, e);
  Store<16>(to + n - 48, f);
  Store<16>(to + n - 32, g);
  Store<16>(to + n - 16, h);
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

// Longest copy CopyLong keeps out of memcpy (on AArch64 written out in
// memory_aarch64.S, which holds the same number). On AArch64 the call, its
// GOT load and the frame it needs cost more than 32 pairs of 16-byte moves.
// x86-64 has CopyMid instead (below).
#if defined(__aarch64__)
#define VEL_BLOCK_COPY 1
inline constexpr size_t kBlockCopyMax = 512;
#endif

#if !defined(__x86_64__)
// Copies n bytes, n > kShortCopyMax, between runs that do not overlap, and
// returns 0. Out of line, so that the callers' short paths need no frame; its
// arguments sit where memcpy_s has them, so that a tail call moves nothing.
int CopyLong(void *dest, size_t unused, const void *src, size_t n);
#endif

#if defined(__x86_64__)
// On x86-64 a checked call competes with C library routines that reach most
// sizes with one or two predicted branches: every further taken branch, call
// level or fetch window costs a cycle, a tenth of such a call. So the short
// range falls straight through for 32 to 64 bytes (the size class the C
// library serves fastest), the other classes up to 128 bytes take one or two
// branches each, and everything longer leaves with one jump to CopyMid,
// chosen once when the library is loaded: 32-byte moves where the processor
// has AVX2, memmove otherwise. Up to 128 bytes 16-byte moves keep pace with
// 32-byte ones (both store one piece a cycle); past that they fall behind.
#define VEL_MID_COPY 1

// Longest run CopyAny moves inline.
inline constexpr size_t kInlineCopyMax = 128;

// Copies n bytes, n > kInlineCopyMax, and returns 0. The runs may overlap
// (the result is then that of memmove). Its arguments sit where memcpy_s has
// them, so that a tail call moves nothing. Resolved when the library is
// loaded, so every caller reaches it through its GOT entry: declared with
// default visibility (the version script still keeps it out of the dynamic
// symbol table), calls from other files jump through that entry, where a
// hidden declaration would make them call a PLT stub that jumps through it.
__attribute__((visibility("default"))) int CopyMid(void *dest, size_t unused, const void *src,
                                                   size_t n);

namespace short_copy {

// 1 to 31 bytes, for CopyAny and CopyAnyAvx2: one or two branches to each
// class, reading everything before writing.
inline __attribute__((always_inline)) int CopyBelow32(unsigned char *to, const unsigned char *from,
                                                      size_t n) {
  if (n < 16) {
    if (n >= 8) {
      Pieces<8>(to, from, n);
      return Zero<1>();
    }
    if (n >= 4) {
      Pieces<4>(to, from, n);
      return Zero<2>();
    }
    // 1 to 3 bytes: the first, the middle and the last, the same byte
    // more than once where they coincide.
    const unsigned char first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
    return Zero<3>();
  }
  Pieces<16>(to, from, n);
  return Zero<4>();
}

}  // namespace short_copy

// Copies n bytes, n >= 1, and returns 0, for callers to pass on as their
// success code. Each short class reads everything before it writes and
// CopyMid is a memmove, so the runs may overlap.
inline __attribute__((always_inline)) int CopyAny(void *dest, const void *src, size_t n,
                                                  size_t passed_on) {
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  using short_copy::Pieces;
  using short_copy::Zero;
  if (__builtin_expect(n - 32 <= 64 - 32, 1)) {
    Pieces<32>(to, from, n);
    return Zero<0>();
  }
  if (n > kShortCopyMax) {
    if (n > kInlineCopyMax) return CopyMid(dest, passed_on, src, n);
    Pieces<64>(to, from, n);
    return Zero<5>();
  }
  return short_copy::CopyBelow32(to, from, n);
}

// For the resolvers, which the dynamic linker runs while it relocates the
// library or a program that calls it, before any sanitizer runtime is
// ready and before the thread-local variables of coverage builds are
// relocated: instrumented, they crash at load time.
#if defined(__clang__)
#define VEL_LOAD_TIME __attribute__((no_sanitize("address", "thread", "undefined", "coverage")))
#else
#define VEL_LOAD_TIME __attribute__((no_sanitize("address", "thread", "undefined")))
#endif

// The processor has AVX2 and the system saves its registers: for the
// resolvers that pick a routine when the library is loaded.
VEL_LOAD_TIME bool HasAvx2();

// Defines the exported function `name` twice from one body, `call`, which
// reads kAvx2 to tell the builds apart: once for any x86-64 processor and
// once for those with AVX2, flattened, so that the AVX2 moves reach every
// size inline. The dynamic linker binds callers to the build the processor
// takes when the library is loaded, so either costs the caller its usual
// call and nothing more.
#define VEL_TWO_BUILDS(type, name, params, call)                                     \
  namespace {                                                                        \
  VEL_HOT type name##Baseline params {                                               \
    constexpr bool kAvx2 = false;                                                    \
    return call;                                                                     \
  }                                                                                  \
  VEL_HOT VEL_AVX2_BUILD type name##Avx2 params {                                    \
    constexpr bool kAvx2 = true;                                                     \
    return call;                                                                     \
  }                                                                                  \
  }                                                                                  \
  extern "C" VEL_LOAD_TIME decltype(&name##Baseline) VelResolve_##name() {           \
    return HasAvx2() ? &name##Avx2 : &name##Baseline;                                \
  }                                                                                  \
  VEL_EXPORT type name params __attribute__((ifunc("VelResolve_" #name)));
// 32-byte moves, for the routines built a second time for processors with
// AVX2 and chosen when the library is loaded (the exported memory calls):
// their short classes and CopyMid's inline, so that no size pays a further
// indirect jump. Not always_inline, which a caller built for the baseline
// would refuse even where it never reaches them: the AVX2 routines are
// flattened (VEL_AVX2_BUILD) and so take them inline.
#define VEL_AVX2 __attribute__((target("avx2"))) inline
#define VEL_AVX2_BUILD __attribute__((target("avx2"), flatten))

namespace avx2 {

// The 32 bytes a copy moves, typed with an alignment of 1: a value of a
// 32-byte-aligned type such as __m256i, even one that never leaves its
// register, makes GCC realign the stack of any caller that keeps a frame
// (the string calls, around their scan), which costs them ~1.5 ns a call.
typedef unsigned char Bytes32 __attribute__((vector_size(32), aligned(1), may_alias));

VEL_AVX2 Bytes32 Load32(const unsigned char *p) { return *reinterpret_cast<const Bytes32 *>(p); }
VEL_AVX2 void Store32(unsigned char *p, Bytes32 v) { *reinterpret_cast<Bytes32 *>(p) = v; }
VEL_AVX2 void Store32(unsigned char *p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// n bytes, 32K <= n <= 64K, in K 32-byte pieces from the start and K ending
// at the last byte, all loaded before the first store.
template <size_t... I>
VEL_AVX2 void Pieces(unsigned char *to, const unsigned char *from, size_t n,
                     std::index_sequence<I...>) {
  constexpr size_t K = sizeof...(I);
  const Bytes32 head[K] = {Load32(from + 32 * I)...};
  const Bytes32 tail[K] = {Load32(from + n - 32 * (K - I))...};
  (Store32(to + 32 * I, head[I]), ...);
  (Store32(to + n - 32 * (K - I), tail[I]), ...);
}

// K 32-byte stores of v from `to` and K ending at `end`.
template <size_t... I>
VEL_AVX2 void Fill(unsigned char *to, unsigned char *end, __m256i v, std::index_sequence<I...>) {
  constexpr size_t K = sizeof...(I);
  (Store32(to + 32 * I, v), ...);
  (Store32(end - 32 * (K - I), v), ...);
}

// The end of a written-out block that uses the upper halves of the vector
// registers: GCC, seeing them clobbered, clears the halves itself before the
// function returns or calls out; clang does not, and the block does it there.
#if defined(__clang__)
#define VEL_CLEAR_UPPER "\n\tvzeroupper"
#else
#define VEL_CLEAR_UPPER ""
#endif

// The clobbers of a written-out block that uses the vector registers.
#define VEL_VECTOR_REGISTERS                                                                \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", \
      "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"

// n bytes, n > 256, in 128-byte blocks. The blocks are stored at 32-byte
// aligned addresses, since an unaligned 32-byte store that crosses a cache
// line costs two; the 32 bytes at one end and the 128 at the other, which the
// blocks do not reach exactly, are loaded before the loop and stored after
// it. Written out: the string calls take them inline, without the frame GCC
// gives a function that holds 32-byte values, and the compiler's backward
// loop took 1 to 2 cycles more than this one at 511 bytes. Each loop starts
// at a 32-byte boundary, as -falign-loops=32 places the compiler's loops in
// memory.cpp, so that where the code lands does not decide how many fetch
// windows a turn spans.

// Forward, for a destination that does not start inside the source: a
// store ends where the next load starts or before.
inline __attribute__((always_inline)) void BlocksForward(void *to, const void *from, size_t n) {
  void *d, *last;
  const void *s;
  asm volatile(
      "vmovdqu (%[f]), %%ymm0\n\t"
      "vmovdqu -128(%[f],%[n]), %%ymm1\n\t"
      "vmovdqu -96(%[f],%[n]), %%ymm2\n\t"
      "vmovdqu -64(%[f],%[n]), %%ymm3\n\t"
      "vmovdqu -32(%[f],%[n]), %%ymm4\n\t"
      "lea -128(%[t],%[n]), %[last]\n\t"
      "mov %[t], %[d]\n\t"
      "or $31, %[d]\n\t"
      "inc %[d]\n\t"  // the first 32-byte boundary past to
      "mov %[d], %[s]\n\t"
      "sub %[t], %[s]\n\t"
      "add %[f], %[s]\n\t"
      ".p2align 5\n"
      "1:\n\t"
      "vmovdqu (%[s]), %%ymm5\n\t"
      "vmovdqu 32(%[s]), %%ymm6\n\t"
      "vmovdqu 64(%[s]), %%ymm7\n\t"
      "vmovdqu 96(%[s]), %%ymm8\n\t"
      "sub $-128, %[s]\n\t"
      "vmovdqa %%ymm5, (%[d])\n\t"
      "vmovdqa %%ymm6, 32(%[d])\n\t"
      "vmovdqa %%ymm7, 64(%[d])\n\t"
      "vmovdqa %%ymm8, 96(%[d])\n\t"
      "sub $-128, %[d]\n\t"
      "cmp %[last], %[d]\n\t"
      "jb 1b\n\t"
      "vmovdqu %%ymm1, (%[last])\n\t"
      "vmovdqu %%ymm2, 32(%[last])\n\t"
      "vmovdqu %%ymm3, 64(%[last])\n\t"
      "vmovdqu %%ymm4, 96(%[last])\n\t"
      "vmovdqu %%ymm0, (%[t])" VEL_CLEAR_UPPER
      : [d] "=&r"(d), [s] "=&r"(s), [last] "=&r"(last)
      : [t] "r"(to), [f] "r"(from), [n] "r"(n)
      : VEL_VECTOR_REGISTERS, "cc", "memory");
}

// Backward, for a source that does not start inside the destination: a
// store starts where the last load started or after.
inline __attribute__((always_inline)) void BlocksBackward(void *to, const void *from, size_t n) {
  void *d;
  const void *s;
  asm volatile(
      "vmovdqu (%[f]), %%ymm0\n\t"
      "vmovdqu 32(%[f]), %%ymm1\n\t"
      "vmovdqu 64(%[f]), %%ymm2\n\t"
      "vmovdqu 96(%[f]), %%ymm3\n\t"
      "vmovdqu -32(%[f],%[n]), %%ymm4\n\t"
      "lea -129(%[t],%[n]), %[d]\n\t"
      "and $-32, %[d]\n\t"  // the last aligned block that ends before the last byte
      "mov %[d], %[s]\n\t"
      "sub %[t], %[s]\n\t"
      "add %[f], %[s]\n\t"
      ".p2align 5\n"
      "1:\n\t"
      "vmovdqu 96(%[s]), %%ymm5\n\t"
      "vmovdqu 64(%[s]), %%ymm6\n\t"
      "vmovdqu 32(%[s]), %%ymm7\n\t"
      "vmovdqu (%[s]), %%ymm8\n\t"
      "add $-128, %[s]\n\t"
      "vmovdqa %%ymm5, 96(%[d])\n\t"
      "vmovdqa %%ymm6, 64(%[d])\n\t"
      "vmovdqa %%ymm7, 32(%[d])\n\t"
      "vmovdqa %%ymm8, (%[d])\n\t"
      "add $-128, %[d]\n\t"
      "cmp %[d], %[t]\n\t"
      "jb 1b\n\t"
      "vmovdqu %%ymm0, (%[t])\n\t"
      "vmovdqu %%ymm1, 32(%[t])\n\t"
      "vmovdqu %%ymm2, 64(%[t])\n\t"
      "vmovdqu %%ymm3, 96(%[t])\n\t"
      "vmovdqu %%ymm4, -32(%[t],%[n])" VEL_CLEAR_UPPER
      : [d] "=&r"(d), [s] "=&r"(s)
      : [t] "r"(to), [f] "r"(from), [n] "r"(n)
      : VEL_VECTOR_REGISTERS, "cc", "memory");
}

// n bytes, n > 256, as memmove: backward where the destination starts inside
// the source, and also where it starts up to 255 bytes past the source's
// place in a 4 KiB page (and the source does not start inside it): going
// forward, each block's loads would then share the low address bits of the
// last block's stores, and a load waits for a store it only seems to
// depend on. Forward, the common case, falls through; each path makes its
// own 0 to return: a jump to a shared return cost the backward one ~3 cycles
// at 511 bytes.
VEL_AVX2 int Blocks(unsigned char *to, const unsigned char *from, size_t n) {
  const uintptr_t gap = Addr(to) - Addr(from);
  if (__builtin_expect(gap >= n && ((gap & 0xf00) != 0 || -gap < n), 1)) {
    BlocksForward(to, from, n);
    return short_copy::Zero<45>();
  }
  BlocksBackward(to, from, n);
  return short_copy::Zero<46>();
}

}  // namespace avx2

// Longest copy the AVX2 routines make with their own moves; from here on the
// C library's memmove, whose string instructions and cache-aware stores
// win, is worth the call.
inline constexpr size_t kAvx2CopyMax = 2048;

// n bytes, n > 256, as memmove, in 32-byte moves; returns 0.
VEL_AVX2 int CopyAbove256Avx2(unsigned char *to, const unsigned char *from, size_t n) {
  using short_copy::Zero;
  if (__builtin_expect(n <= kAvx2CopyMax, 1)) return avx2::Blocks(to, from, n);
  memmove(to, from, n);
  return 0;
}

// n bytes, n > 64, as memmove, in 32-byte moves; returns 0. kLongFirst: 129
// to 256 bytes fall straight through and 65 to 128 take a branch, else the
// other way round.
template <bool kLongFirst>
VEL_AVX2 int CopyAbove64Avx2(unsigned char *to, const unsigned char *from, size_t n) {
  using short_copy::Zero;
  if (__builtin_expect(n > 128, kLongFirst)) {
    if (__builtin_expect(n > 256, 0)) return CopyAbove256Avx2(to, from, n);
    avx2::Pieces(to, from, n, std::make_index_sequence<4>{});
    return Zero<41>();
  }
  avx2::Pieces(to, from, n, std::make_index_sequence<2>{});
  return Zero<40>();
}

// CopyAny in 32-byte moves, for callers built for AVX2: 32 to 64 bytes and
// 129 to 256 fall straight through, the other classes up to 256 bytes take
// one branch each (with a further one below 16 bytes, as in CopyAny).
VEL_AVX2 int CopyAnyAvx2(void *dest, const void *src, size_t n) {
  using short_copy::Zero;
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  if (__builtin_expect(n > 64, 0)) return CopyAbove64Avx2<true>(to, from, n);
  if (__builtin_expect(n >= 32, 1)) {
    avx2::Pieces(to, from, n, std::make_index_sequence<1>{});
    return Zero<44>();
  }
  return short_copy::CopyBelow32(to, from, n);
}

inline __attribute__((always_inline)) int CopyDisjoint(void *dest, const void *src, size_t n,
                                                       size_t passed_on) {
  return CopyAny(dest, src, n, passed_on);
}

// Longest text copy made inline or by CopyMid. A string call has already
// scanned the text, and past this the C library's memcpy, reached at once,
// beats CopyMid's pieces and blocks, which for a text and its terminator
// (a size just past a power of two) move up to twice the bytes.
inline constexpr size_t kTextCopyMidMax = 256;

// As CopyDisjoint, for the copies of the string calls: below 16 bytes, where
// most texts fall, first, as CopyShort has it. (The AVX2 builds of the string
// calls have their own, in string/text.h.)
inline __attribute__((always_inline)) int CopyTextRun(void *dest, const void *src, size_t n,
                                                      size_t passed_on) {
  if (n < 16) {
    short_copy::CopyBelow16(static_cast<unsigned char *>(dest),
                            static_cast<const unsigned char *>(src), n);
    return 0;
  }
  if (__builtin_expect(n > kTextCopyMidMax, 0)) {
    memcpy(dest, src, n);
    return 0;
  }
  return CopyAny(dest, src, n, passed_on);
}
#else
// Copies n bytes, n >= 1, between runs that do not overlap: inline up to
// kShortCopyMax, then CopyLong (AArch64) or memcpy. Returns 0, for callers to
// pass on as their success code.
inline __attribute__((always_inline)) int CopyDisjoint(void *dest, const void *src, size_t n,
                                                       size_t passed_on) {
  auto *to = static_cast<unsigned char *>(dest);
  const auto *from = static_cast<const unsigned char *>(src);
  if (n < 16) {
    short_copy::CopyBelow16(to, from, n);
  } else if (n <= kShortCopyMax) {
    short_copy::Copy16To64(to, from, n);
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

inline __attribute__((always_inline)) int CopyTextRun(void *dest, const void *src, size_t n,
                                                      size_t passed_on) {
  return CopyDisjoint(dest, src, n, passed_on);
}
#endif

}  // namespace vel

#pragma GCC visibility pop
