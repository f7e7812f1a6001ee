// A model of the string functions: the order of checks, the result, the bytes
// a call may read (it must not need more than the pages hold) and the bytes it
// may write, applied to a copy of the arena.
#pragma once

#include "support.h"

#include <cwchar>

namespace fz {

template <typename Char>
constexpr size_t kLimit = sizeof(Char) == 1 ? size_t{SIZE_LIMIT} : size_t{WIDE_SIZE_LIMIT};

// Two guarded pages whose last kWindow bytes hold a text pattern from the
// input (terminators included); pointers are null or lie in either window.
template <typename Char>
struct StringArena {
  static constexpr size_t kWindow = 512;
  Region a{1};
  Region b{1};

  void Prepare(FuzzedDataProvider &in) {
    uint8_t pattern[64];
    const size_t len = in.ConsumeIntegralInRange<size_t>(1, sizeof pattern);
    for (size_t i = 0; i < len; ++i) pattern[i] = in.ConsumeIntegral<uint8_t>();
    for (Region *r : {&a, &b}) {
      Char *p = reinterpret_cast<Char *>(r->begin());
      const size_t n = r->bytes() / sizeof(Char);
      for (size_t i = n - kWindow / sizeof(Char); i < n; ++i) {
        const uint8_t v = pattern[(i + (r == &b ? 17 : 0)) % len];
        // Small alphabets make delimiters and equal characters common.
        p[i] = (v & 7) == 0 ? Char{0} : static_cast<Char>('a' + (v >> 3) % 8);
        if (sizeof(Char) > 1 && (v & 0xC0) == 0xC0) p[i] = static_cast<Char>(0x10000 + v);
      }
      r->Snapshot();
    }
  }

  Char *Pick(FuzzedDataProvider &in) {
    const uint8_t which = in.ConsumeIntegral<uint8_t>() % 8;
    if (which == 0) return nullptr;
    Region &r = which == 1 ? b : a;
    const size_t n = r.bytes() / sizeof(Char);
    // Anywhere in the window, often near the page end.
    size_t off = in.ConsumeIntegralInRange<size_t>(n - kWindow / sizeof(Char), n);
    if (which & 2) off = n - in.ConsumeIntegralInRange<size_t>(0, 80);
    return reinterpret_cast<Char *>(r.begin()) + off;
  }

  Region *Owner(const void *p) {
    if (p == nullptr) return nullptr;
    if (a.Contains(p)) return &a;
    if (b.Contains(p)) return &b;
    return nullptr;
  }
  // Elements left in p's page from p on.
  size_t Room(const Char *p) {
    Region *r = Owner(p);
    if (r == nullptr) return 0;
    return static_cast<size_t>(r->end() - reinterpret_cast<const unsigned char *>(p)) / sizeof(Char);
  }
  // The element at p as it was before the call.
  Char Old(const Char *p) {
    Char c;
    memcpy(&c, Owner(p)->ExpectedAt(p), sizeof c);
    return c;
  }
  Char *Expected(Char *p) { return reinterpret_cast<Char *>(Owner(p)->ExpectedAt(p)); }

  // Length before the terminator, reading at most `bound` elements; sets
  // `feasible` false when that read would leave the page.
  size_t Measure(const Char *p, size_t bound, bool &feasible) {
    const size_t room = Room(p);
    for (size_t i = 0; i < bound; ++i) {
      if (i >= room) {
        feasible = false;
        return i;
      }
      if (Old(p + i) == Char{0}) return i;
    }
    return bound;
  }
  bool Check() { return a.AsExpected() && b.AsExpected(); }
};

struct StringOutcome {
  errno_t code;
  bool feasible = true;
};

inline bool Before(const void *x, const void *y) {
  return reinterpret_cast<uintptr_t>(x) < reinterpret_cast<uintptr_t>(y);
}
template <typename Char>
inline const Char *Plus(const Char *p, size_t n) {  // address arithmetic without UB
  return reinterpret_cast<const Char *>(reinterpret_cast<uintptr_t>(p) + n * sizeof(Char));
}

// Clears the first element and returns code.
template <typename Char>
StringOutcome Cleared(StringArena<Char> &m, Char *dest, errno_t code) {
  if (m.Room(dest) < 1) return {code, false};
  *m.Expected(dest) = Char{0};
  return {code};
}

// Copies n elements from src (as it was) to dest.
template <typename Char>
bool CopyOld(StringArena<Char> &m, Char *dest, const Char *src, size_t n) {
  if (m.Room(dest) < n || m.Room(src) < n) return false;
  Char tmp[4096];
  for (size_t i = 0; i < n; ++i) tmp[i] = m.Old(src + i);
  memcpy(m.Expected(dest), tmp, n * sizeof(Char));
  return true;
}

enum class CopyKind { kCopy, kCopyN, kError, kErrorN };

template <typename Char>
StringOutcome ModelStringCopy(StringArena<Char> &m, CopyKind kind, Char *dest, size_t ds,
                              const Char *src, size_t count) {
  const bool bounded = kind == CopyKind::kCopyN || kind == CopyKind::kErrorN;
  const bool copies = kind == CopyKind::kCopy || kind == CopyKind::kCopyN;
  const size_t limit = kLimit<Char>;
  bool ok = true;
  if (ds - 1 >= limit) return {ERANGE};
  if (dest == nullptr) return {EINVAL};
  if (src == nullptr) return Cleared(m, dest, EINVAL_CLEARED);
  if (bounded && count > limit) return Cleared(m, dest, ERANGE_CLEARED);
  if (bounded && count == 0) return Cleared(m, dest, ESUCCESS);
  if (!copies) {
    if (m.Room(src) < 1) return {ESUCCESS, false};
    if (m.Old(src) == Char{0}) return {ESUCCESS};
  }
  size_t len;
  if (bounded && count < ds) {
    len = m.Measure(src, count, ok);
  } else {
    len = m.Measure(src, ds, ok);
    if (ok && len >= ds) return Cleared(m, dest, ERANGE_CLEARED);
  }
  if (!ok) return {ESUCCESS, false};
  if (!copies) return {ESUCCESS};
  if (!bounded && dest == src) return {ESUCCESS};
  if (dest != src && ((Before(src, dest) && !Before(Plus(src, len), dest)) ||
                      (Before(dest, src) && !Before(Plus<Char>(dest, len), src))))
    return Cleared(m, dest, EOVERLAP_CLEARED);
  // Equal pointers: the bounded forms cut the text in place at the copy
  // length, the wide one too (the library's choice: a success always leaves
  // at most `count` characters).
  if (dest == src) {
    if (m.Room(dest) < len + 1) return {ESUCCESS, false};
    m.Expected(dest)[len] = Char{0};
    return {ESUCCESS};
  }
  if (!bounded) {
    if (!CopyOld(m, dest, src, len + 1)) return {ESUCCESS, false};
  } else {
    if (m.Room(dest) < len + 1 || !CopyOld(m, dest, src, len)) return {ESUCCESS, false};
    m.Expected(dest)[len] = Char{0};
  }
  return {ESUCCESS};
}

template <typename Char>
StringOutcome ModelStringConcat(StringArena<Char> &m, bool bounded, Char *dest, size_t ds,
                                const Char *src, size_t count) {
  const size_t limit = kLimit<Char>;
  bool ok = true;
  if (ds - 1 >= limit) return {ERANGE};
  if (dest == nullptr) return {EINVAL};
  if (src == nullptr) return Cleared(m, dest, EINVAL_CLEARED);
  if (bounded && count > limit) return Cleared(m, dest, ERANGE_CLEARED);
  const size_t dl = m.Measure(dest, ds, ok);
  if (!ok) return {ESUCCESS, false};
  const bool unterminated = dl == ds;
  const size_t sl = bounded ? m.Measure(src, count, ok) : m.Measure(src, ds - dl, ok);
  if (!ok) return {ESUCCESS, false};
  if ((Before(dest, src) && !Before(Plus<Char>(dest, dl + sl), src)) ||
      (Before(src, dest) && !Before(Plus(src, sl), dest)))
    return Cleared(m, dest,
                   unterminated && !Before(src, Plus<Char>(dest, dl)) ? EINVAL_CLEARED
                                                                      : EOVERLAP_CLEARED);
  if (dest == src || dl + sl >= ds)
    return Cleared(m, dest, unterminated ? EINVAL_CLEARED : ERANGE_CLEARED);
  if (m.Room(dest) < dl + sl + 1) return {ESUCCESS, false};
  if (bounded) {
    if (!CopyOld(m, dest + dl, src, sl)) return {ESUCCESS, false};
    m.Expected(dest)[dl + sl] = Char{0};
  } else {
    if (!CopyOld(m, dest + dl, src, sl + 1)) return {ESUCCESS, false};
  }
  return {ESUCCESS};
}

}  // namespace fz
