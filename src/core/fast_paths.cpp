// Fixed-size fast paths: the count picks, through a table with one entry per
// count, a straight-line sequence of loads and stores for exactly that count.
// This C++ form serves the targets and builds without an assembly one
// (fast_paths_aarch64.S; fast_paths_x86_64.S for x86-64 with AVX2).
#include "core/memory.h"
#include "core/short_copy.h"

#include <utility>

namespace vel {
namespace {

constexpr size_t kCopyInlineMax = 64;
constexpr size_t kFillInlineMax = 32;
static_assert(kCopyInlineMax <= kShortCopyMax);

using Byte = unsigned char;

constexpr size_t PieceCovering(size_t n) {  // smallest of 1, 2, 4, 8, 16 >= n
  size_t w = 1;
  while (w < n) w *= 2;
  return w;
}

constexpr size_t PieceWithin(size_t n) {  // largest of 1, 2, 4, 8 <= n
  size_t w = 8;
  while (w > n) w /= 2;
  return w;
}

// Copy of N bytes between 8-aligned pointers: with N known, the short copy
// becomes two loads and two stores of the piece width N picks.
template <size_t N>
errno_t CopyWide(void *dest, size_t, const void *src, size_t) {
  CopyShort(dest, src, N);
  return ESUCCESS;
}

template <size_t N>
errno_t CopyBytes(void *dest, size_t, const void *src, size_t) {
  auto *d = static_cast<Byte *>(dest);
  auto *s = static_cast<const Byte *>(src);
  [&]<size_t... I>(std::index_sequence<I...>) { ((d[I] = s[I]), ...); }
  (std::make_index_sequence<N>{});
  return ESUCCESS;
}

// Fill of N bytes at an 8-aligned pointer with a pattern byte known at compile
// time: 16- and 8-byte pieces from the start, then one piece ending at byte N;
// below 8 bytes one 4-, 2- or 1-byte piece and a final piece.
template <size_t W, Byte V>
inline __attribute__((always_inline)) void Store(Byte *d) {
  Byte block[W];
  for (size_t i = 0; i < W; ++i) block[i] = V;
  __builtin_memcpy(d, block, W);
}

template <Byte V, size_t N>
errno_t FillWide(void *dest, int) {
  auto *d = static_cast<Byte *>(dest);
  constexpr size_t kHead = N >= 8 ? N / 8 * 8 : PieceWithin(N);
  [&]<size_t... I>(std::index_sequence<I...>) { (Store<16, V>(d + 16 * I), ...); }
  (std::make_index_sequence<kHead / 16>{});
  if constexpr (kHead % 16 != 0) Store<kHead % 16, V>(d + kHead / 16 * 16);
  if constexpr (kHead != N) {
    constexpr size_t kPiece = PieceCovering(N - kHead);
    Store<kPiece, V>(d + N - kPiece);
  }
  return ESUCCESS;
}

template <size_t N>
errno_t FillBytes(void *dest, int fill) {
  auto *d = static_cast<Byte *>(dest);
  const auto v = static_cast<Byte>(fill);
  [&]<size_t... I>(std::index_sequence<I...>) { ((d[I] = v), ...); }
  (std::make_index_sequence<N>{});
  return ESUCCESS;
}

// Copy routes take the arguments of the exported function, so that reaching
// one is a tail call that moves no register.
using CopyRoute = errno_t (*)(void *, size_t, const void *, size_t);
using FillRoute = errno_t (*)(void *, int);

// Entry i handles count i + 1.
template <size_t... I>
constexpr auto MakeCopyTable(bool wide, std::index_sequence<I...>) {
  struct Holder { CopyRoute routes[sizeof...(I)]; };
  return wide ? Holder{{&CopyWide<I + 1>...}} : Holder{{&CopyBytes<I + 1>...}};
}

template <size_t... I>
constexpr auto MakeFillTable(int kind, std::index_sequence<I...>) {
  struct Holder { FillRoute routes[sizeof...(I)]; };
  return kind == 0   ? Holder{{&FillWide<0x00, I + 1>...}}
         : kind == 1 ? Holder{{&FillWide<0xFF, I + 1>...}}
                     : Holder{{&FillBytes<I + 1>...}};
}

constexpr auto kCopyWide = MakeCopyTable(true, std::make_index_sequence<kCopyInlineMax>{});
constexpr auto kCopyBytes = MakeCopyTable(false, std::make_index_sequence<kCopyInlineMax>{});
constexpr auto kFillZero = MakeFillTable(0, std::make_index_sequence<kFillInlineMax>{});
constexpr auto kFillOnes = MakeFillTable(1, std::make_index_sequence<kFillInlineMax>{});
constexpr auto kFillBytes = MakeFillTable(2, std::make_index_sequence<kFillInlineMax>{});

inline bool Aligned8(const void *p) { return (Addr(p) & 7) == 0; }

#if defined(__x86_64__)
}  // namespace
}  // namespace vel

// The tables under C names, for fast_paths_x86_64.S and the builds below
// alike (defined further down).
extern "C" {
#define VEL_FOR_ASSEMBLY __attribute__((visibility("hidden")))
VEL_FOR_ASSEMBLY extern const decltype(vel::kCopyWide) VelCopyWideRoutes;
VEL_FOR_ASSEMBLY extern const decltype(vel::kCopyBytes) VelCopyByteRoutes;
VEL_FOR_ASSEMBLY extern const decltype(vel::kFillZero) VelFillZeroRoutes;
VEL_FOR_ASSEMBLY extern const decltype(vel::kFillOnes) VelFillOnesRoutes;
VEL_FOR_ASSEMBLY extern const decltype(vel::kFillBytes) VelFillByteRoutes;
#undef VEL_FOR_ASSEMBLY
}

namespace vel {
namespace {

// The builds for processors without AVX2; those with it take the routines
// of fast_paths_x86_64.S. The success test of memcpy_s (CopyAccepted: one
// fused compare-and-branch per condition), then the count bound of the
// tables and the alignment test.
template <size_t kSizeLimit>
inline __attribute__((always_inline)) errno_t CopySmall(void *dest, size_t dest_size,
                                                        const void *src, size_t count) {
  if (VEL_UNLIKELY(!CopyAccepted<kSizeLimit>(dest, dest_size, src, count))) {
    return ClassifyCopy(dest, dest_size, src, count);
  }
  const size_t m = count - 1;
  if (VEL_UNLIKELY(m >= kCopyInlineMax)) return CopyAny(dest, src, count, dest_size);
  if (VEL_UNLIKELY(((Addr(dest) | Addr(src)) & 7) != 0)) {
    return VelCopyByteRoutes.routes[m](dest, dest_size, src, count);
  }
  return VelCopyWideRoutes.routes[m](dest, dest_size, src, count);
}

// Past the tables' range the fill takes the short fill's 33..64-byte class
// straight through, as memset_s does, and FillMid after it.
template <size_t kSizeLimit>
inline __attribute__((always_inline)) errno_t FillSmall(void *dest, size_t dest_size, int fill,
                                                        size_t count) {
  if (VEL_LIKELY(FillAccepted<kSizeLimit>(dest, dest_size, count))) {
    static_assert(kFillInlineMax == 32 && kShortFillMax == 64);
    if (VEL_UNLIKELY(count > kFillInlineMax)) {
      if (count > kShortFillMax) return FillMid(dest, dest_size, fill, count);
      const auto v = FillPattern(fill);
      auto *to = static_cast<unsigned char *>(dest);
      short_copy::Store<16>(to, v);
      short_copy::Store<16>(to + 16, v);
      short_copy::Store<16>(to + count - 32, v);
      short_copy::Store<16>(to + count - 16, v);
      return short_copy::Zero<30>();
    }
    if (count == 0) return ESUCCESS;
    const auto *table = &VelFillByteRoutes;
    if (Aligned8(dest)) {
      if (fill == 0) table = &VelFillZeroRoutes;
      else if (fill == 0xFF) table = &VelFillOnesRoutes;
    }
    return table->routes[count - 1](dest, fill);
  }
  return ClassifyFill(dest, dest_size, fill, count);
}
#else
// Other targets: the success test of memcpy_s as a run of compare-and-branch
// pairs, one per condition, with the count bound of the tables among them:
// m = count - 1 and g = dest - src, so that g > m and -g > m say that each
// pointer lies at least count past the other.
template <size_t kSizeLimit>
inline errno_t CopySmall(void *dest, size_t dest_size, const void *src, size_t count) {
  const uintptr_t d = Addr(dest);
  const uintptr_t s = Addr(src);
  const size_t m = count - 1;
  const uintptr_t g = d - s;
  if (VEL_UNLIKELY(m >= dest_size)) return ClassifyCopy(dest, dest_size, src, count);
  if (VEL_UNLIKELY(dest_size > kSizeLimit)) return ClassifyCopy(dest, dest_size, src, count);
  if (VEL_UNLIKELY(d == 0)) return ClassifyCopy(dest, dest_size, src, count);
  if (VEL_UNLIKELY(s == 0)) return ClassifyCopy(dest, dest_size, src, count);
  if (VEL_UNLIKELY(g <= m)) return ClassifyCopy(dest, dest_size, src, count);
  if (VEL_UNLIKELY(-g <= m)) return ClassifyCopy(dest, dest_size, src, count);
  if (VEL_UNLIKELY(m >= kCopyInlineMax)) return CopyLong(dest, dest_size, src, count);
  if (VEL_UNLIKELY(((d | s) & 7) != 0)) return kCopyBytes.routes[m](dest, dest_size, src, count);
  return kCopyWide.routes[m](dest, dest_size, src, count);
}

template <size_t kSizeLimit>
inline errno_t FillSmall(void *dest, size_t dest_size, int fill, size_t count) {
  if (VEL_LIKELY(FillAccepted<kSizeLimit>(dest, dest_size, count))) {
    if (VEL_UNLIKELY(count > kFillInlineMax)) return FillLong(dest, dest_size, fill, count);
    if (count == 0) return ESUCCESS;
    const auto *table = &kFillBytes;
    if (Aligned8(dest)) {
      if (fill == 0) table = &kFillZero;
      else if (fill == 0xFF) table = &kFillOnes;
    }
    return table->routes[count - 1](dest, fill);
  }
  return ClassifyFill(dest, dest_size, fill, count);
}

#endif

}  // namespace
}  // namespace vel

using namespace vel;

#if defined(__x86_64__)
// What the assembly reaches here has C names.
extern "C" {
#define VEL_FOR_ASSEMBLY __attribute__((visibility("hidden")))
VEL_FOR_ASSEMBLY errno_t VelCopySmallAsmAvx2(void *, size_t, const void *, size_t);
VEL_FOR_ASSEMBLY errno_t VelCopySmallTcAvx2(void *, size_t, const void *, size_t);
VEL_FOR_ASSEMBLY errno_t VelFillSmallAsmAvx2(void *, size_t, int, size_t);
VEL_FOR_ASSEMBLY errno_t VelFillSmallTcAvx2(void *, size_t, int, size_t);

const decltype(kCopyWide) VelCopyWideRoutes = kCopyWide;
const decltype(kCopyBytes) VelCopyByteRoutes = kCopyBytes;
const decltype(kFillZero) VelFillZeroRoutes = kFillZero;
const decltype(kFillOnes) VelFillOnesRoutes = kFillOnes;
const decltype(kFillBytes) VelFillByteRoutes = kFillBytes;

// count > 256, arguments as memcpy_s's.
VEL_FOR_ASSEMBLY VEL_AVX2_BUILD errno_t VelCopyAbove256Avx2(void *dest, size_t, const void *src,
                                                            size_t count) {
  return CopyAbove256Avx2(static_cast<Byte *>(dest), static_cast<const Byte *>(src), count);
}

// count > 256, arguments as memset_s's.
VEL_FOR_ASSEMBLY VEL_AVX2_BUILD errno_t VelFillAbove256Avx2(void *dest, size_t, int fill,
                                                            size_t count) {
  return FillAbove256Avx2(static_cast<Byte *>(dest), _mm256_set1_epi8(static_cast<char>(fill)),
                          fill, count);
}
#undef VEL_FOR_ASSEMBLY
}

namespace {
VEL_HOT errno_t memcpy_sOptAsmBaseline(void *dest, size_t dest_size, const void *src, size_t count) {
  return CopySmall<SIZE_LIMIT>(dest, dest_size, src, count);
}
VEL_HOT errno_t memcpy_sOptTcBaseline(void *dest, size_t dest_size, const void *src, size_t count) {
  return CopySmall<SIZE_MAX>(dest, dest_size, src, count);
}
VEL_HOT errno_t memset_sOptAsmBaseline(void *dest, size_t dest_size, int fill, size_t count) {
  return FillSmall<SIZE_LIMIT>(dest, dest_size, fill, count);
}
VEL_HOT errno_t memset_sOptTcBaseline(void *dest, size_t dest_size, int fill, size_t count) {
  return FillSmall<SIZE_MAX>(dest, dest_size, fill, count);
}
}  // namespace

#define VEL_RESOLVED(name, avx2, params)                                                  \
  extern "C" VEL_LOAD_TIME decltype(&name##Baseline) VelResolve_##name() {                 \
    return HasAvx2() ? &avx2 : &name##Baseline;                                            \
  }                                                                                        \
  VEL_EXPORT errno_t name params __attribute__((ifunc("VelResolve_" #name)));
VEL_RESOLVED(memcpy_sOptAsm, VelCopySmallAsmAvx2, (void *, size_t, const void *, size_t))
VEL_RESOLVED(memcpy_sOptTc, VelCopySmallTcAvx2, (void *, size_t, const void *, size_t))
VEL_RESOLVED(memset_sOptAsm, VelFillSmallAsmAvx2, (void *, size_t, int, size_t))
VEL_RESOLVED(memset_sOptTc, VelFillSmallTcAvx2, (void *, size_t, int, size_t))
#undef VEL_RESOLVED
#else
VEL_EXPORT VEL_HOT errno_t memcpy_sOptAsm(void *dest, size_t dest_size, const void *src, size_t count) {
  return CopySmall<SIZE_LIMIT>(dest, dest_size, src, count);
}

VEL_EXPORT VEL_HOT errno_t memcpy_sOptTc(void *dest, size_t dest_size, const void *src, size_t count) {
  return CopySmall<SIZE_MAX>(dest, dest_size, src, count);
}

VEL_EXPORT VEL_HOT errno_t memset_sOptAsm(void *dest, size_t dest_size, int fill, size_t count) {
  return FillSmall<SIZE_LIMIT>(dest, dest_size, fill, count);
}

VEL_EXPORT VEL_HOT errno_t memset_sOptTc(void *dest, size_t dest_size, int fill, size_t count) {
  return FillSmall<SIZE_MAX>(dest, dest_size, fill, count);
}
#endif
