// A model of the memory functions and their fast paths: the order of checks,
// the result and the bytes a call may write, applied to a copy of the arena.
#pragma once

#include "support.h"

namespace fz {

// Two separate pages; a pointer is null or lies in the last kWindow bytes of
// one of them (the rest of the page is checked, but not refilled every run).
struct MemoryArena {
  static constexpr size_t kWindow = 1536;
  Region a{1};
  Region b{1};

  unsigned char *Pick(FuzzedDataProvider &in, size_t align) {
    const uint8_t which = in.ConsumeIntegral<uint8_t>() % 8;
    if (which == 0) return nullptr;
    Region &r = which == 1 ? b : a;
    size_t off = in.ConsumeIntegralInRange<size_t>(r.bytes() - kWindow, r.bytes());
    off -= off % align;
    return r.begin() + off;
  }
  Region *Owner(const void *p) {
    if (p == nullptr) return nullptr;
    if (a.Contains(p)) return &a;
    if (b.Contains(p)) return &b;
    return nullptr;
  }
  // [p, p + n) lies inside one page.
  bool Fits(const void *p, size_t n) {
    Region *r = Owner(p);
    return r != nullptr && n <= static_cast<size_t>(r->end() - static_cast<const unsigned char *>(p));
  }
  void Prepare(FuzzedDataProvider &in) {
    const uint8_t seed = in.ConsumeIntegral<uint8_t>();
    for (size_t i = a.bytes() - kWindow; i < a.bytes(); ++i) {
      a.begin()[i] = static_cast<unsigned char>(seed + i * 7);
      b.begin()[i] = static_cast<unsigned char>(seed + i * 13 + 1);
    }
    a.Snapshot();
    b.Snapshot();
  }
  unsigned char *Expected(void *p) { return Owner(p)->ExpectedAt(p); }
  void Check() {
    FZ_CHECK(a.AsExpected());
    FZ_CHECK(b.AsExpected());
  }
};

// What a call should do: its result, and whether it may run at all (the model
// skips calls whose effect would reach beyond the pages).
struct Outcome {
  errno_t code;
  bool feasible = true;
};

inline bool Disjoint(const void *d, const void *s, size_t n) {
  const uintptr_t dp = reinterpret_cast<uintptr_t>(d), sp = reinterpret_cast<uintptr_t>(s);
  return !((sp < dp && sp + n > dp) || (dp < sp && dp + n > sp));
}

// memcpy_s (with_overlap) and memmove_s. `size_ok` false skips the size limit
// in the success test, as the Tc fast path does.
inline Outcome ModelCopy(MemoryArena &m, void *dest, size_t ds, const void *src, size_t n,
                         bool with_overlap, bool tc = false) {
  auto clear = [&](errno_t code) -> Outcome {
    if (!m.Fits(dest, ds)) return {code, false};
    memset(m.Expected(dest), 0, ds);
    return {code};
  };
  auto copy = [&]() -> Outcome {
    if (!m.Fits(dest, n) || !m.Fits(src, n)) return {ESUCCESS, false};
    // Sources are read from the arena as it was before the call.
    unsigned char *from = m.Owner(src)->ExpectedAt(src);
    unsigned char tmp[8192];
    memcpy(tmp, from, n);
    memcpy(m.Expected(dest), tmp, n);
    return {ESUCCESS};
  };
  if (tc && n >= 1 && dest != nullptr && src != nullptr && n <= ds && dest != src &&
      Disjoint(dest, src, n))
    return copy();
  if (ds == 0 || ds > SIZE_LIMIT) return {ERANGE};
  if (dest == nullptr) return {EINVAL};
  if (src == nullptr) return clear(EINVAL_CLEARED);
  if (n > ds) return clear(ERANGE_CLEARED);
  if (with_overlap && dest != src && !Disjoint(dest, src, n)) return clear(EOVERLAP_CLEARED);
  if (n == 0 || dest == src) return {ESUCCESS};
  return copy();
}

inline Outcome ModelFill(MemoryArena &m, void *dest, size_t ds, int fill, size_t n,
                         bool tc = false) {
  auto set = [&](size_t k, errno_t code) -> Outcome {
    if (k != 0 && !m.Fits(dest, k)) return {code, false};
    if (k != 0) memset(m.Expected(dest), static_cast<unsigned char>(fill), k);
    return {code};
  };
  if (dest != nullptr && (tc || ds <= SIZE_LIMIT) && n <= ds) return set(n, ESUCCESS);
  if (ds == 0 || ds > SIZE_LIMIT) return {ERANGE};
  if (dest == nullptr) return {EINVAL};
  return set(ds, ERANGE_CLEARED);
}

// wmemcpy_s / wmemmove_s: sizes in wchar_t, then the byte forms.
inline Outcome ModelWideCopy(MemoryArena &m, void *dest, size_t ds, const void *src, size_t n,
                             bool with_overlap) {
  if (ds == 0 || ds > WIDE_SIZE_LIMIT) return {ERANGE};
  if (n > ds) {
    if (dest == nullptr) return {ERANGE};
    if (!m.Fits(dest, ds * 4)) return {ERANGE_CLEARED, false};
    memset(m.Expected(dest), 0, ds * 4);
    return {ERANGE_CLEARED};
  }
  return ModelCopy(m, dest, ds * 4, src, n * 4, with_overlap);
}

}  // namespace fz
